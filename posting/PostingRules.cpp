/*
 * Creates and edits the KONTSZAB and AFAKONT tables through one-off TUniSQLQuery statements whose
 * :P placeholders are filled by SetParam, quoted in the SQL text where the column is text.
 * saveRule counts the article's rows to choose between insert and update, then checks the affected
 * rows. checkRule (the editor's check, on trimmed emptiness) and isComplete (the export's check, a
 * text comparison with "0") judge a rule by different tests.
 */
#include "PostingRules.h"

#include "Clock.h"
#include "DatabaseError.h"
#include "TAfak.h"
#include "TUniSQLQuery.h"
#include "TUniSQLTable.h"

namespace postingrules {

namespace {

const QString kCreateRules = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS KONTSZAB (CIKKSZ CHAR(14), KP_BSZMOD CHAR(20), KP_T CHAR(8), KP_K CHAR(8), "
    "KP_NAPLO CHAR(8), B_BSZMOD CHAR(20), B_T CHAR(8), B_K CHAR(8), B_NAPLO CHAR(8), TARTALEK1 CHAR(20), "
    "TARTALEK2 CHAR(20), TARTALEK3 CHAR(20)) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci");
const QString kCreateVatAccounts = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS AFAKONT (AFAKULCS INTEGER, AFANEV VARCHAR(60), KONTIR VARCHAR(12)) "
    "DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci");

// Runs one statement on a fresh query that lives only for the call.
void exec(TUniSQLDatabase& db, const QString& sql) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(sql);
    q.ExecSQL();
}

void setRuleParams(TUniSQLQuery& q, const QString& article, const Rule& r) {
    q.SetParam(QStringLiteral("PCIKKSZ"), article);
    q.SetParam(QStringLiteral("PKP_BSZMOD"), r.kpMode);
    q.SetParam(QStringLiteral("PKP_T"), r.kpDebit);
    q.SetParam(QStringLiteral("PKP_K"), r.kpCredit);
    // Journals are upper-cased here, so the stored journal is upper case whatever the caller's
    // Rule holds.
    q.SetParam(QStringLiteral("PKP_NAPLO"), r.kpJournal.toUpper());
    q.SetParam(QStringLiteral("PB_BSZMOD"), r.bMode);
    q.SetParam(QStringLiteral("PB_T"), r.bDebit);
    q.SetParam(QStringLiteral("PB_K"), r.bCredit);
    q.SetParam(QStringLiteral("PB_NAPLO"), r.bJournal.toUpper());
}

int ruleRows(TUniSQLDatabase& db, const QString& article) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select count(*) from KONTSZAB where CIKKSZ = ':PCIKKSZ'"));
    q.SetParam(QStringLiteral("PCIKKSZ"), article);
    q.open();
    return q.field(0)->asInteger();
}

// Text order, not numeric. For example, "38" passes, while " 38" and "-1" fail, because a blank
// and '-' both sort before '0'.
bool present(const QString& value) { return !value.isEmpty() && value.compare(QLatin1String("0")) >= 0; }

} // namespace

void ensureRuleTable(TUniSQLDatabase& db) { exec(db, kCreateRules); }
void ensureVatAccountTable(TUniSQLDatabase& db) { exec(db, kCreateVatAccounts); }

// Any EDatabaseError on the first open triggers a create. Every table name other than AFAKONT, in
// any case, creates KONTSZAB. The second open is not caught.
void openOrCreate(TUniSQLTable& table) {
    try {
        table.open();
    } catch (const EDatabaseError&) {
        if (table.Tablename.compare(QLatin1String("AFAKONT"), Qt::CaseInsensitive) == 0)
            ensureVatAccountTable(*table.Database());
        else
            ensureRuleTable(*table.Database());
        table.open();
    }
}

// Returns at the first failure, so a rule missing both a journal and an account reports only the
// journal message.
QString checkRule(const Rule& r) {
    if (r.kpJournal.trimmed().isEmpty() || r.bJournal.trimmed().isEmpty()) return QStringLiteral("Napló jelet adjon meg!");
    for (const QString* account : {&r.kpDebit, &r.kpCredit, &r.bDebit, &r.bCredit})
        if (account->trimmed().isEmpty()) return QStringLiteral("Tartozik és Követel kontírszámot adjon meg!");
    if (r.kpMode.isEmpty() || r.bMode.isEmpty()) return QStringLiteral("Biz.számozási módot adjon meg!");
    return {};
}

void saveRule(TUniSQLDatabase& db, const QString& article, const Rule& rule) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    // The row count decides between insert and update, so an article keeps a single row as long as
    // only this function inserts.
    if (ruleRows(db, article) == 0) {
        q.setSQL(QStringLiteral(
            "insert into KONTSZAB (CIKKSZ, KP_BSZMOD, KP_T, KP_K, KP_NAPLO, B_BSZMOD, B_T, B_K, B_NAPLO, TARTALEK1, "
            "TARTALEK2, TARTALEK3) values (':PCIKKSZ', ':PKP_BSZMOD', ':PKP_T', ':PKP_K', ':PKP_NAPLO', "
            "':PB_BSZMOD', ':PB_T', ':PB_K', ':PB_NAPLO', '', '', '')"));
    } else {
        q.setSQL(QStringLiteral(
            "update KONTSZAB set KP_BSZMOD = ':PKP_BSZMOD', KP_T = ':PKP_T', KP_K = ':PKP_K', KP_NAPLO = "
            "':PKP_NAPLO', B_BSZMOD = ':PB_BSZMOD', B_T = ':PB_T', B_K = ':PB_K', B_NAPLO = ':PB_NAPLO' "
            "where CIKKSZ = ':PCIKKSZ'"));
    }
    setRuleParams(q, article, rule);
    q.ExecSQL();
    // Deleted by another workstation between the count and the update: nothing was stored.
    if (q.RowsAffected() == 0)
        throw EDatabaseError(QStringLiteral("MySQL Error A(z) %1 cikk szabálya nem található.").arg(article));
}

// Keeps the row, so the rule grid's left join still finds it, now with empty columns.
void clearRule(TUniSQLDatabase& db, const QString& article) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("update KONTSZAB set KP_BSZMOD = '', KP_T = '', KP_K = '', KP_NAPLO = '', B_BSZMOD = '', "
                            "B_T = '', B_K = '', B_NAPLO = '' where CIKKSZ = ':PCIKKSZ'"));
    q.SetParam(QStringLiteral("PCIKKSZ"), article);
    q.ExecSQL();
}

bool isComplete(const Rule& r) {
    for (const QString* v : {&r.kpJournal, &r.kpDebit, &r.kpCredit, &r.bJournal, &r.bDebit, &r.bCredit})
        if (!present(*v)) return false;
    return true;
}

// Activate moves the shared register to today's date, which also changes what later FindActive
// calls on the same TAfak see.
QString vatKeyNameToday(TAfak& afak, int key) {
    afak.Activate(clock_::today());
    const TAfa* entry = afak.FindActive(key);
    return entry ? entry->longName : QString();
}

} // namespace postingrules
