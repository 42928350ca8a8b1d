#pragma once
// The queue of invoice data reports to the tax authority (table NAVSOR): one row per invoice and
// operation, written in the same transaction that finalises the invoice or makes the storno, so
// that no finalised invoice is missed when the program is killed or the network is down. The
// sender (nav/) works through it; the windows list it.
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class TUniSQLDatabase;

namespace reportqueue {

/// Where a report stands. Stored as its code (stateCode) in NAVSOR.ALLAPOT.
enum class State {
    Waiting,     ///< "VAR": to be sent (also after "Újraküldés")
    Sending,     ///< "KULD": claimed by a workstation's sender, the request under way
    Processing,  ///< "FELD": the authority took it (transaction id known), the result not yet
    Accepted,    ///< "OK": the authority's positive answer (DONE, with or without warnings)
    Refused,     ///< "HIBA": the authority refused it (business error, ABORTED): needs the user
    Retry,       ///< "UJRA": a temporary failure (network, HTTP 5xx, maintenance): tried again later
};
QString stateCode(State state);
/// The state as the browser and the queue window show it ("Elfogadva", ...).
QString stateText(State state);
/// The state of a stored code; Waiting for an unknown one.
State stateFromCode(const QString& code);

/// Creates NAVSOR when the database has none. Throws EDatabaseError.
void ensureTable(TUniSQLDatabase& db);

/// Queues `operation` ("CREATE", "STORNO", "MODIFY") of invoice `invoiceNumber` as Waiting,
/// due now. Runs inside the caller's transaction. Throws EDatabaseError (also when no row was
/// written).
void enqueue(TUniSQLDatabase& db, qint64 invoiceNumber, const QString& operation, int modificationIndex = 0);

/// The modification index of the next modification (storno) of invoice `originalNumber`: 1 and
/// one more for each modification of it already queued. Runs also under LOCK TABLES of NAVSOR
/// and SZLAFEJ. Throws EDatabaseError.
int nextModificationIndex(TUniSQLDatabase& db, qint64 originalNumber);

struct Entry {
    qint64 id = 0;
    qint64 invoiceNumber = 0;
    QString operation;
    int modificationIndex = 0;
    State state = State::Waiting;
    int tries = 0;
    QDateTime nextTry;         ///< when the sender takes it next (Waiting, Retry)
    QString transactionId;     ///< the authority's, once it took the request
    QString messages;          ///< the authority's messages (or the failure), as shown
    QDateTime created, changed;
};
/// Called on the caller's thread after a transaction that queued a report of `invoiceNumber`
/// committed (the program wakes its sender with it). Not called when the queueing rolled back.
void setQueuedHook(std::function<void(qint64 invoiceNumber)> hook);
void notifyQueued(qint64 invoiceNumber);

/// Every entry, newest first.
QList<Entry> list(TUniSQLDatabase& db);

/// "Újraküldés": a Refused or Retry entry back to Waiting, due now. False when the entry is in
/// another state (nothing changed). Throws EDatabaseError.
bool resend(TUniSQLDatabase& db, qint64 id);

/// An SQL expression giving the stored state code of the newest entry of the invoice whose
/// number is in `numberColumn` (for the invoice browser's column); NULL when it has none.
QString latestStateSql(const QString& numberColumn);

} // namespace reportqueue
