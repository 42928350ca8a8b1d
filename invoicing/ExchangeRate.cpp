#include "ExchangeRate.h"

#include "Currencies.h"
#include "TUniSQLQuery.h"

#include <cmath>

namespace exchangerate {

namespace {

/// Rounding of the stored and shown rates: half to even on the binary value.
double roundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(value * scale) / scale;
}

} // namespace

Step decide(const QDate& issueDate, const QString& currency, const QString& stornoCode, const QString& ftafakell) {
    // An invalid date counts as earlier than every date.
    if (!issueDate.isValid() || issueDate < QDate(2008, 1, 1)) return Step::Clear;
    if (currencies::isForint(currency)) return Step::Clear;
    if (stornoCode.trimmed() == QLatin1String("3")) return Step::Keep;
    if (ftafakell.trimmed().toUpper() != QLatin1String("I")) return Step::Clear;
    return Step::Ask;
}

double proposal(TUniSQLDatabase& db, const QString& rateDate, const QString& currency, int ownNumber) {
    if (rateDate.trimmed().isEmpty()) return 0;
    TUniSQLQuery q;
    q.setDatabase(&db);
    // No ORDER BY: the rows come in the table's order, and the last usable one wins.
    q.setSQL(QStringLiteral("select SZLASZAM, ARFOLYAM, STORNOKOD from SZLAFEJ "
                            "where ARFDATUM = ':PARFDATUM' and PENZNEM = ':PPENZNEM'"));
    q.SetParam(QStringLiteral("PARFDATUM"), rateDate);
    q.SetParam(QStringLiteral("PPENZNEM"), currency);
    q.open();
    double rate = 0;
    Field* number = q.fieldByName(QStringLiteral("SZLASZAM"));
    Field* arfolyam = q.fieldByName(QStringLiteral("ARFOLYAM"));
    Field* storno = q.fieldByName(QStringLiteral("STORNOKOD"));
    for (q.first(); !q.eof(); q.next()) {
        if (number->asInteger() == ownNumber) {
            rate = arfolyam->asFloat();
            break;
        }
        const QString code = storno->asString().trimmed();
        if (std::fabs(arfolyam->asFloat()) >= 0.000001 && code != QLatin1String("2") && code != QLatin1String("3"))
            rate = arfolyam->asFloat();
    }
    q.close();
    return rate;
}

Display display(double rate, qint64 currentUnits) {
    Display d;
    const double r = roundTo(rate, 6);
    if (r == 0) {
        d.units = currentUnits;
        d.forints = 0;
        return d;
    }
    // f: the digits of r's fraction, written in shortest form.
    QString fraction = QString::number(std::fabs(r), 'f', 6).section(QLatin1Char('.'), 1);
    while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    const int f = int(fraction.size());
    qint64 units = 1;
    for (int i = 2; i < f; ++i) units *= 10;
    // A negative rate (never stored by the dialog) is scaled by its size, so that the loop ends.
    while (double(units) * std::fabs(r) < 1) units *= 10;
    d.units = units;
    d.forints = r * double(units);
    return d;
}

QString check(double units, double forints) {
    if (!(units > 0) || units != std::floor(units)) return QStringLiteral("A darabszám csak pozitív egész szám lehet!");
    if (units > 1 && std::fmod(units, 10.0) != 0) return QStringLiteral("A darabszámnak tízzel oszthatónak kell lennie!");
    if (!(forints / units > 0)) return QStringLiteral("A forint érték nem lehet nulla vagy negatív!");
    return {};
}

double storedRate(double forints, qint64 units) {
    const double scale = 100.0 * double(units);
    return std::nearbyint(forints / double(units) * 100.0 * double(units)) / scale;
}

} // namespace exchangerate
