/*
 * Builds the daily summary of invoices for one date, payment method and currency. openDailySummary
 * fetches the matching invoice headers ordered by machine and invoice number. buildDailySummary
 * lays them out as an outer group, with the page header and a grand-total footer, around an inner
 * group on GEPSZAM that holds the detail rows and a per-machine footer. writeDailySummary runs
 * both and writes Napi_Lista.xml. dailySummaryCommand checks the command-line options and looks up
 * the payment name before any of this runs.
 */
#include "DailySummary.h"

#include "DatabaseError.h"
#include "FileLookup.h"
#include "ReportComponents.h"
#include "TUniSQLQuery.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <tuple>

namespace reports {
namespace {

// Used when penzek.ini is missing or unreadable, and written out as its first contents when
// missing.
const QStringList kDefaultCurrencies = {QStringLiteral("HUF"), QStringLiteral("EUR"), QStringLiteral("DEM"),
                                        QStringLiteral("USD")};

QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy.MM.dd")); }

void buildDailySummary(Report& r, const DataSource& src, const DailySummaryOptions& o) {
    Component& main = r.root().add(Tag::Group, QStringLiteral("WGroup1"));
    main.dataSource = &src;

    Component& head = main.add(Tag::Header, QStringLiteral("WHeader2"));
    head.width = 720, head.height = 72;
    head.addLabel(QStringLiteral("WLabel1"), QStringLiteral("Készült:"), 10, 2, 60, 16);
    head.addHintField(QStringLiteral("WFKeszult"), dateText(o.madeOn), 72, 2, 90, 16);
    Component& title = head.addLabel(QStringLiteral("WLabel4"), QStringLiteral("Napi Összesítő"), 240, 2, 240, 20);
    title.font.size = 14, title.font.bold = true, title.alignment = Alignment::Center;
    // Only left is set here; the loop below sets the rest of the page-number geometry.
    head.add(Tag::PageNo, QStringLiteral("WPageNo1")).left = 620;
    head.addLabel(QStringLiteral("WLabel5"), QStringLiteral(".lap"), 660, 2, 40, 16);
    head.addLabel(QStringLiteral("WLabel6"), QStringLiteral("Dátum:"), 10, 26, 60, 16);
    head.addField(QStringLiteral("WDatum"), &src, QStringLiteral("SZLAKELT"), 72, 26, 90, 16);
    head.addLabel(QStringLiteral("WLabel3"), QStringLiteral("Fizetési mód:"), 200, 26, 90, 16);
    head.addHintField(QStringLiteral("WFizmod"), o.paymentName, 292, 26, 160, 16);
    head.addLabel(QStringLiteral("WLabel2"), QStringLiteral("Pénznem"), 480, 26, 60, 16);
    head.addField(QStringLiteral("WPenznem"), &src, QStringLiteral("PENZNEM"), 545, 26, 50, 16);
    head.addLabel(QStringLiteral("WLabel7"), QStringLiteral("Gépszám"), 10, 52, 80, 16).font.bold = true;
    head.addLabel(QStringLiteral("WLabel8"), QStringLiteral("Számlaszám"), 100, 52, 100, 16).font.bold = true;
    // The two money captions share a style and sit at the left edges used by the money columns
    // below.
    for (auto [name, caption, left] : {std::tuple{"WLabel9", "Nettó összeg", 280}, std::tuple{"WLabel10", "Bruttó összeg", 460}}) {
        Component& l = head.addLabel(QLatin1String(name), QString::fromUtf8(caption), left, 52, 150, 16);
        l.font.bold = true, l.alignment = Alignment::Right;
    }
    // Sets top, size and right alignment on every PageNo child of the header.
    for (const auto& p : head.children())
        if (p->tag() == Tag::PageNo) p->top = 2, p->width = 36, p->height = 16, p->alignment = Alignment::Right;

    Component& ws = main.add(Tag::Group, QStringLiteral("WGroup2"));
    ws.dataSource = &src;
    // The query orders rows by GEPSZAM, so each machine number's rows come in one run.
    ws.dataField = QStringLiteral("GEPSZAM");
    Component& detail = ws.add(Tag::Detail, QStringLiteral("WDetail1"));
    detail.width = 720, detail.height = 18;
    detail.addField(QStringLiteral("WField5"), &src, QStringLiteral("GEPSZAM"), 10, 1, 80, 16);
    detail.addField(QStringLiteral("WField6"), &src, QStringLiteral("SZLASZAM"), 100, 1, 100, 16);
    detail.addField(QStringLiteral("WField7"), &src, QStringLiteral("SZNETTO"), 280, 1, 150, 16).alignment = Alignment::Right;
    detail.addField(QStringLiteral("WField8"), &src, QStringLiteral("SZBRUTTO"), 460, 1, 150, 16).alignment = Alignment::Right;

    Component& sub = ws.add(Tag::Footer, QStringLiteral("WFooter2"));
    sub.width = 720, sub.height = 22;
    sub.addLabel(QStringLiteral("WLabel11"), QStringLiteral("Gépszám összesen::"), 10, 3, 200, 16);
    sub.addField(QStringLiteral("WField9"), &src, QStringLiteral("SZNETTO"), 280, 3, 150, 16).alignment = Alignment::Right;
    sub.addField(QStringLiteral("WField10"), &src, QStringLiteral("SZBRUTTO"), 460, 3, 150, 16).alignment = Alignment::Right;

    Component& total = main.add(Tag::Footer, QStringLiteral("WFooter1"));
    total.width = 720, total.height = 24;
    total.addLabel(QStringLiteral("WLabel12"), QStringLiteral("Végösszesen:"), 10, 4, 200, 16).font.bold = true;
    Component& net = total.addField(QStringLiteral("WField1"), &src, QStringLiteral("SZNETTO"), 280, 4, 150, 16);
    Component& gross = total.addField(QStringLiteral("WField2"), &src, QStringLiteral("SZBRUTTO"), 460, 4, 150, 16);
    // Both grand totals are right-aligned and bold.
    for (Component* f : {&net, &gross}) f->alignment = Alignment::Right, f->font.bold = true;
}

} // namespace

// Names come in the query's row order. dailySummaryCommand takes a name's position in this list as
// its payment code.
QStringList paymentMethodNames(TUniSQLDatabase& db) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select MEGN from FIZMOD"));
    q.open();
    QStringList names;
    for (; !q.eof(); q.next()) names << q.fieldByName(QStringLiteral("MEGN"))->asString();
    return names;
}

// A file that exists is read as one code per line, trimmed, so a trailing CR is dropped and blank
// lines are skipped. "HUF\r\nEUR\r\n" gives HUF and EUR. An existing but empty file gives an empty
// list, not the defaults.
QStringList dailyCurrencies(const QString& folder, QString* error) {
    const QString path = findFile(folder, QStringLiteral("penzek.ini"));
    QFile in(path);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly)) {
            if (error) *error = QStringLiteral("A(z) %1 fájl nem olvasható: %2").arg(path, in.errorString());
            // An unreadable file yields the defaults plus an error message.
            return kDefaultCurrencies;
        }
        QStringList codes;
        for (const QByteArray& line : in.readAll().split('\n')) {
            const QString code = QString::fromLatin1(line).trimmed();
            if (!code.isEmpty()) codes << code;
        }
        return codes;
    }
    // Written whole into a temporary file and renamed: a stopped run leaves no half list behind.
    QSaveFile out(path);
    // The || chain stops at the first failure, so commit happens only after both open and write
    // succeed. A failed write is only reported, and the defaults are still returned.
    if (!out.open(QIODevice::WriteOnly) || out.write(kDefaultCurrencies.join(QStringLiteral("\r\n")).toLatin1() + "\r\n") < 0 ||
        !out.commit()) {
        if (error) *error = QStringLiteral("A(z) %1 fájl nem írható: %2").arg(path, out.errorString());
    }
    return kDefaultCurrencies;
}

// The caller owns the query and reads it after this call opens it.
void openDailySummary(TUniSQLQuery& query, TUniSQLDatabase& db, const DailySummaryOptions& options) {
    query.setDatabase(&db);
    // Old-type credit notes (JOVAIRAS 'T', STORNOKOD '1') carry positive amounts: negated here so
    // that they lower the sums; normal and new-type cancelling invoices count as they are.
    query.setSQL(QStringLiteral(
        "select GEPSZAM, SZLASZAM,\n"
        " case when JOVAIRAS = 'T' and STORNOKOD = '1' then -SZNETTO else SZNETTO end as SZNETTO,\n"
        " case when JOVAIRAS = 'T' and STORNOKOD = '1' then -SZBRUTTO else SZBRUTTO end as SZBRUTTO,\n"
        " FIZMOD, PENZNEM, SZLAKELT\n"
        "from SZLAFEJ\n"
        "where SZLAKELT = ':PDATUM' and FIZMOD = :PFIZMOD and STORNO = 'F' and PENZNEM = ':PPENZNEM'\n"
        " and (JOVAIRAS = 'F' or STORNOKOD in ('2', '3') or (JOVAIRAS = 'T' and STORNOKOD = '1'))\n"
        "order by GEPSZAM, SZLASZAM"));
    // The three parameters come from the already checked options. The date is passed as ISO text
    // and the payment code as a 64-bit integer.
    query.SetParam(QStringLiteral("PPENZNEM"), options.currency);
    query.SetParam(QStringLiteral("PFIZMOD"), qint64(options.paymentMethod));
    query.SetParam(QStringLiteral("PDATUM"), options.date.toString(Qt::ISODate));
    query.open();
}

ListRun writeDailySummary(TUniSQLDatabase& db, const DailySummaryOptions& options, const QString& folder) {
    TUniSQLQuery query;
    openDailySummary(query, db, options);
    // With no matching invoices no file is written; the NoRows status and message come back
    // instead.
    if (query.isEmpty()) return {ListRun::Status::NoRows, noRowsMessage(), {}};
    DataSource src;
    src.dataset = &query;
    // The two money columns are marked as currency fields of the data source.
    src.currencyFields = {QStringLiteral("SZNETTO"), QStringLiteral("SZBRUTTO")};
    Report report(QStringLiteral("Napi_lista"), &src);
    buildDailySummary(report, src, options);
    return writeListReport(report, folder, QStringLiteral("Napi_Lista.xml"));
}

CommandResult dailySummaryCommand(const QMap<QString, QString>& options, TUniSQLDatabase& db, const QString& folder) {
    const QString usage = QStringLiteral("Használat: Bilvora --report napi --date ÉÉÉÉ-HH-NN --fizmod KÓD --currency PÉNZNEM");
    // Every option error returns exit code 2 with the usage line appended; database errors return
    // 1.
    const auto bad = [&usage](const QString& message) { return CommandResult{2, message + QLatin1Char('\n') + usage}; };
    // Unknown keys are checked first, so one is reported even when a required key is also missing.
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        if (it.key() != QLatin1String("--date") && it.key() != QLatin1String("--fizmod") && it.key() != QLatin1String("--currency"))
            return bad(QStringLiteral("Hibás paraméter: ") + it.key());
    for (const char* key : {"--date", "--fizmod", "--currency"})
        if (!options.contains(QLatin1String(key))) return bad(QStringLiteral("Hiányzó paraméter: ") + QLatin1String(key));

    DailySummaryOptions o;
    const QString date = options.value(QStringLiteral("--date"));
    // The format is strict: a one-digit month or day, or any other layout, gives an invalid date.
    o.date = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!o.date.isValid()) return bad(QStringLiteral("Hibás dátum: ") + date);
    const QString method = options.value(QStringLiteral("--fizmod"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    // One to three digits only, so "007" is accepted as 7 and a negative code cannot get through.
    if (!digits.match(method).hasMatch()) return bad(QStringLiteral("Hibás fizetési mód: ") + method);
    o.paymentMethod = method.toInt();
    // The code is trimmed and upper-cased before the check, so " eur" becomes EUR, while four
    // letters fail. The error shows the raw value.
    o.currency = options.value(QStringLiteral("--currency")).trimmed().toUpper();
    static const QRegularExpression code(QStringLiteral("^[A-Z]{1,3}$"));
    if (!code.match(o.currency).hasMatch()) return bad(QStringLiteral("Hibás pénznem: ") + options.value(QStringLiteral("--currency")));
    try {
        const QStringList names = paymentMethodNames(db);
        // A code at or beyond the number of payment methods is rejected; with three names, code 3
        // fails.
        if (o.paymentMethod >= names.size()) return bad(QStringLiteral("Nincs ilyen fizetési mód: ") + method);
        // The name of the payment method is printed in the header's Fizetési mód field.
        o.paymentName = names.at(o.paymentMethod);
        return commandResult(writeDailySummary(db, o, folder));
    } catch (const EDatabaseError& e) {
        return {1, QStringLiteral("HIBA! ") + e.message()};
    }
}

} // namespace reports
