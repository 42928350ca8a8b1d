/*
 * Rules for the article master data. It reads VAT keys from the texts of the VAT list, maps the
 * rounding mode to its two check boxes and back, and proposes article codes by adding one to
 * integer codes while keeping their zero padding. It also runs the few queries the article form
 * needs against the article and posting-rule tables through TUniSQLQuery, each with its own query
 * object.
 */
#include "Articles.h"

#include "TUniSQLQuery.h"

#include <QRegularExpression>

#include <limits>

namespace articles {

namespace {

// The integer value of a code made of an optional sign and digits only.
bool integerCode(const QString& code, qint64& value) {
    // Only an optional sign followed by digits passes. toLongLong fails on overflow, and the
    // maximum itself is refused so that the caller's v + 1 cannot overflow.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    if (!re.match(code).hasMatch()) return false;
    bool ok = false;
    value = code.toLongLong(&ok);
    return ok && value < std::numeric_limits<qint64>::max();
}

// `v` written with at least `width` characters, padded with zeros after the sign.
QString padded(qint64 v, qsizetype width) {
    // The width includes the sign, so padded(-5, 3) gives "-05". A number longer than the width is
    // not cut: padded(100, 2) gives "100", so "99" proposes "100".
    if (v < 0) return QLatin1Char('-') + QString::number(-v).rightJustified(width - 1, QLatin1Char('0'));
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}

// Each row's first column is read as text, in the order the query returns the rows.
QStringList firstColumn(TUniSQLDatabase& db, const QString& sql) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(sql);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.field(0)->asString();
    q.close();
    return out;
}

} // namespace

int parseVatText(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    QString digits;
    if (i < t.size() && t[i] == QLatin1Char('-')) {
        digits += QLatin1Char('-');
        ++i;
    }
    const qsizetype start = digits.size();
    while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) digits += t[i++];
    // Examples: "-7%" collects "-7" and gives -7; "+5" and "-" collect no digit and give
    // kNoVatKey; a digit run too long for an int makes toInt fail and also gives kNoVatKey.
    if (digits.size() == start) return kNoVatKey;
    bool ok = false;
    const int key = digits.toInt(&ok);
    return ok ? key : kNoVatKey;
}

int roundingFromBoxes(bool perLine, bool perLineInSummary) {
    if (perLine) return 1;
    return perLineInSummary ? 0 : 2;
}

// Values other than 1 and 2 read like 0, so 3 shows A unchecked and B checked. A stored 1 shows B
// checked as well, which roundingFromBoxes ignores while A is set.
RoundingBoxes boxesFromRounding(int kerekites) { return {kerekites == 1, kerekites != 2}; }

QString proposeNextCode(const QString& lastCode) {
    const QString code = lastCode.trimmed();
    qint64 v = 0;
    if (!integerCode(code, v)) return {};
    return padded(v + 1, code.size());
}

QString newCodeFromLargest(const QString& largestCode) {
    const QString code = largestCode.trimmed();
    qint64 v = 0;
    // Unlike proposeNextCode, a code that is not an integer restarts at 1, padded to its length;
    // an empty largest code gives "1".
    if (!integerCode(code, v)) v = 0;
    return padded(v + 1, code.size());
}

QString largestCode(TUniSQLDatabase& db, const QString& table) {
    const QStringList l = firstColumn(db, QStringLiteral("select max(CIKKSZ) from ") + table);
    return l.isEmpty() ? QString() : l.first();
}

bool codeExists(TUniSQLDatabase& db, const QString& code, const QString& table) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where CIKKSZ = ':PCIKKSZ'"));
    q.SetParam(QStringLiteral("PCIKKSZ"), code);
    q.open();
    return q.field(0)->asInteger() > 0;
}

void deletePostingRules(TUniSQLDatabase& db, const QString& code) {
    // Older company databases get KONTSZAB only when the rule editor first opens it.
    if (firstColumn(db, QStringLiteral("show tables like 'kontszab'")).isEmpty()) return;
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("delete from KONTSZAB where CIKKSZ = ':PCIKKSZ'"));
    q.SetParam(QStringLiteral("PCIKKSZ"), code);
    q.ExecSQL();
}

int vatTextIndex(const QStringList& vatTexts, int key) {
    // Compared by the key each text begins with: "20%" must not stand for a key 2.
    for (int i = 0; i < vatTexts.size(); ++i)
        if (parseVatText(vatTexts[i]) == key) return i;
    return -1;
}

} // namespace articles
