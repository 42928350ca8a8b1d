/*
 * Keeps the NAVSOR queue of invoice reports, where each row holds an invoice number, an operation,
 * a modification index and a state stored as a short code. States pass between enum value, code
 * and Hungarian text through the single table kStates. enqueue adds rows or revives a refused
 * CREATE row, nextModificationIndex numbers the STORNO and MODIFY reports of an original, resend
 * puts failed rows back to waiting, and list and latestStateSql read the queue. notifyQueued
 * passes an invoice number to the hook that setQueuedHook registered.
 */
#include "ReportQueue.h"

#include "DatabaseError.h"
#include "SqlSteps.h"
#include "TUniSQLQuery.h"

#include <array>

namespace reportqueue {

namespace {

// One state: its enum value, the code kept in ALLAPOT and the text shown to the user.
struct StateName {
    State state;
    const char* code;
    const char* text;
};

constexpr std::array<StateName, 6> kStates{{
    {State::Waiting, "VAR", "Küldésre vár"},
    {State::Sending, "KULD", "Küldés alatt"},
    {State::Processing, "FELD", "NAV feldolgozza"},
    {State::Accepted, "OK", "Elfogadva"},
    {State::Refused, "HIBA", "Elutasítva"},
    {State::Retry, "UJRA", "Újrapróbálás"},
}};

const StateName& nameOf(State state) {
    for (const StateName& s : kStates)
        if (s.state == state) return s;
    // A state missing from the table falls back to the first entry, Waiting.
    return kStates.front();
}

// A function-local static, so the hook exists from its first use; empty means nobody is notified.
std::function<void(qint64)>& queuedHook() {
    static std::function<void(qint64)> hook;
    return hook;
}

// The code in single quotes for direct use in SQL text, e.g. 'VAR' for Waiting.
QString sqlCode(State state) { return QLatin1Char('\'') + stateCode(state) + QLatin1Char('\''); }

} // namespace

QString stateCode(State state) { return QString::fromLatin1(nameOf(state).code); }

QString stateText(State state) { return QString::fromUtf8(nameOf(state).text); }

State stateFromCode(const QString& code) {
    // Codes are trimmed before they are compared; an unknown or empty code reads as Waiting.
    const QString c = code.trimmed();
    for (const StateName& s : kStates)
        if (c == QLatin1String(s.code)) return s.state;
    return State::Waiting;
}

// Because of "if not exists", an existing NAVSOR is left untouched, so this can be called again
// without harm to the queued rows.
void ensureTable(TUniSQLDatabase& db) {
    // The same table as create/create.sql makes for a new company, with the indexes of
    // create/indexel.sql (which rebuilds them at a reorganisation).
    invsql::exec(db, QStringLiteral("create table if not exists NAVSOR (\n"
                                    "  ID INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,\n"
                                    "  SZLASZAM INTEGER NOT NULL,\n"
                                    "  MUVELET VARCHAR(10) NOT NULL,\n"
                                    "  MODINDEX INTEGER NOT NULL DEFAULT 0,\n"
                                    "  ALLAPOT VARCHAR(4) NOT NULL,\n"
                                    "  PROBAK INTEGER NOT NULL DEFAULT 0,\n"
                                    "  KOVETKEZO DATETIME,\n"
                                    "  TRANZAKCIO VARCHAR(30),\n"
                                    "  KERESAZON VARCHAR(30),\n"
                                    "  GEPSZAM INTEGER,\n"
                                    "  UZENET TEXT,\n"
                                    "  LETREHOZVA DATETIME,\n"
                                    "  MODOSITVA DATETIME,\n"
                                    "  KEY NAVSOR_SZLASZAM (SZLASZAM),\n"
                                    "  KEY NAVSOR_ALLAPOT (ALLAPOT, KOVETKEZO)\n"
                                    ") DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci"));
}

void enqueue(TUniSQLDatabase& db, qint64 invoiceNumber, const QString& operation, int modificationIndex) {
    const invsql::Params params{{QStringLiteral("PMUVELET"), operation}};
    if (operation == QLatin1String("CREATE")) {
        // An invoice reopened and finalised again is reported once: its CREATE row stays. A
        // refused one goes back to the queue, since the user reopened it to put it right; the
        // sender builds the document from the invoice as it is when it sends.
        const QString existing = invsql::scalar(
            db, QStringLiteral("select count(*) from NAVSOR where SZLASZAM = %1 and MUVELET = 'CREATE'").arg(invoiceNumber));
        // When a CREATE row already exists, only a refused one is reset to waiting, due now, with
        // no tries and no transaction. A waiting, sending or accepted one stays as it is, and no
        // second CREATE row is written.
        if (existing.toLongLong() > 0) {
            invsql::exec(db, QStringLiteral("update NAVSOR set ALLAPOT = %1, KOVETKEZO = now(), PROBAK = 0, "
                                            "TRANZAKCIO = null, MODOSITVA = now() where SZLASZAM = %2 and "
                                            "MUVELET = 'CREATE' and ALLAPOT = %3")
                                 .arg(sqlCode(State::Waiting))
                                 .arg(invoiceNumber)
                                 .arg(sqlCode(State::Refused)));
            return;
        }
    }
    // Any other operation, and a first CREATE, adds a new waiting row that is due at once.
    const qint64 written = invsql::exec(
        db,
        QStringLiteral("insert into NAVSOR (SZLASZAM, MUVELET, MODINDEX, ALLAPOT, PROBAK, KOVETKEZO, LETREHOZVA, "
                       "MODOSITVA) values (%1, ':PMUVELET', %2, %3, 0, now(), now(), now())")
            .arg(invoiceNumber)
            .arg(modificationIndex)
            .arg(sqlCode(State::Waiting)),
        params);
    // Anything other than exactly one written row is reported as an error.
    if (written != 1)
        throw EDatabaseError(QStringLiteral("A(z) %1 számú számla nem került be a NAV bejelentési sorba.").arg(invoiceNumber));
}

int nextModificationIndex(TUniSQLDatabase& db, qint64 originalNumber) {
    // No aliases: the statement also runs under LOCK TABLES of NAVSOR and SZLAFEJ.
    const QString earlier = invsql::scalar(
        db, QStringLiteral("select count(*) from NAVSOR, SZLAFEJ where NAVSOR.SZLASZAM = SZLAFEJ.SZLASZAM and "
                           "NAVSOR.MUVELET in ('STORNO', 'MODIFY') and SZLAFEJ.KAPCSBIZ = %1")
                .arg(originalNumber));
    // With no earlier reports the first STORNO or MODIFY gets 1. Two NAVSOR rows against invoices
    // whose KAPCSBIZ is the original give 3.
    return 1 + int(earlier.toLongLong());
}

void setQueuedHook(std::function<void(qint64)> hook) { queuedHook() = std::move(hook); }

void notifyQueued(qint64 invoiceNumber) {
    // Without a registered hook this does nothing.
    if (queuedHook()) queuedHook()(invoiceNumber);
}

QList<Entry> list(TUniSQLDatabase& db) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select ID, SZLASZAM, MUVELET, MODINDEX, ALLAPOT, PROBAK, KOVETKEZO, TRANZAKCIO, UZENET, "
                            "LETREHOZVA, MODOSITVA from NAVSOR order by ID desc"));
    q.open();
    QList<Entry> entries;
    // Rows come newest first, by descending ID; every text column except the messages is trimmed.
    for (q.first(); !q.eof(); q.next()) {
        Entry e;
        e.id = q.field(0)->asInteger();
        e.invoiceNumber = q.field(1)->asInteger();
        e.operation = q.field(2)->asString().trimmed();
        e.modificationIndex = int(q.field(3)->asInteger());
        e.state = stateFromCode(q.field(4)->asString());
        e.tries = int(q.field(5)->asInteger());
        e.nextTry = q.field(6)->asDateTime();
        e.transactionId = q.field(7)->asString().trimmed();
        e.messages = q.field(8)->asString();
        e.created = q.field(9)->asDateTime();
        e.changed = q.field(10)->asDateTime();
        entries << e;
    }
    q.close();
    return entries;
}

// Returns true only when exactly one row changed, so an unknown ID or a row in another state gives
// false. Unlike the CREATE reset in enqueue, this also clears GEPSZAM.
bool resend(TUniSQLDatabase& db, qint64 id) {
    // Only what the authority refused or what failed for now may go again; a row under way or
    // accepted stays as it is.
    return invsql::exec(db, QStringLiteral("update NAVSOR set ALLAPOT = %1, KOVETKEZO = now(), PROBAK = 0, "
                                           "TRANZAKCIO = null, GEPSZAM = null, MODOSITVA = now() where ID = %2 and "
                                           "ALLAPOT in (%3, %4)")
                                .arg(sqlCode(State::Waiting))
                                .arg(id)
                                .arg(sqlCode(State::Refused), sqlCode(State::Retry))) == 1;
}

// A correlated subquery for a select list: the ALLAPOT of the newest NAVSOR row of the invoice in
// `numberColumn` (such as "SZLAFEJ.SZLASZAM"), or NULL when the invoice has no row.
QString latestStateSql(const QString& numberColumn) {
    return QStringLiteral("(select NAVSOR.ALLAPOT from NAVSOR where NAVSOR.SZLASZAM = %1 order by NAVSOR.ID desc limit 1)")
        .arg(numberColumn);
}

} // namespace reportqueue
