#pragma once
// The background sender of the tax authority report queue (NAVSOR): takes the due rows one by
// one, claims each with an UPDATE that must find exactly it (so two workstations never send the
// same row), builds its invoiceData, sends it with tokenExchange + manageInvoice and asks
// queryTransactionStatus for the verdict. Every step is written to the row before the next one:
// the requestId before the request goes, the transaction id as soon as the authority gave it.
// A row counts as accepted only on the authority's DONE.
#include "InvoiceData.h"
#include "NavClient.h"
#include "NavSettings.h"
#include "Tini.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class TAfak;
class TUniSQLDatabase;

namespace nav {

/// What the sender needs from the settings.
struct SenderSetup {
    ClientSettings client;
    Credentials credentials;
    Software software;
    NavSettings company;
    int workstation = 0;
    /// queryTransactionStatus calls after a submission, the first after `firstPollMs`, each later
    /// one after twice the wait before it; still not final then: asked again in a later round.
    int statusPolls = 6;
    int firstPollMs = 1000;
};

/// The setup from section [NAV] and the company's settings record.
SenderSetup senderSetup(const NavSettings& settings, const Tini& ini, int workstation);
/// Why nothing can be sent with `setup` (Hungarian); empty when it is complete.
QString setupProblem(const SenderSetup& setup);

/// The wait before try number `tries` (1, 2, 4, ... minutes, at most 60).
int retryMinutes(int tries);

class ReportSender {
public:
    ReportSender(TUniSQLDatabase& db, const Tini& ini, TAfak& afak, SenderSetup setup);

    /// One line per step; holds no password, key, token or document.
    void setLog(std::function<void(const QString&)> log) { log_ = std::move(log); }
    /// Called right after a row was claimed, before anything was built or sent.
    void setClaimedHook(std::function<void(qint64 id)> hook) { claimed_ = std::move(hook); }

    /// After a start: rows this workstation left in "KULD" (and any left there for
    /// `staleMinutes` by another) are due again; a claim without a transaction id is sent again
    /// with a new requestId, one with a transaction id is asked about. Returns how many.
    int recoverAfterStart(int staleMinutes = 30);
    /// One round through the due rows (Waiting, Retry, and Processing ones to ask about), until
    /// `stop` says so. Returns how many rows were dealt with. Throws EDatabaseError when the
    /// queue cannot be read.
    int runOnce(const std::function<bool()>& stop = {});

private:
    void send(qint64 id, qint64 number, const QString& operation, int modificationIndex, const std::function<bool()>& stop);
    void askStatus(qint64 id, const QString& transactionId, const std::function<bool()>& stop);
    /// Writes the outcome of the row in `fromState` that matches `match`; exactly one row must change.
    void record(qint64 id, const QString& match, const QString& sets, const QString& message);
    void log(const QString& line) const;

    TUniSQLDatabase& db_;
    const Tini& ini_;
    TAfak& afak_;
    SenderSetup setup_;
    NavClient client_;
    std::function<void(const QString&)> log_;
    std::function<void(qint64)> claimed_;
};

/// Connection data for the sender's own database connection (never the window's).
struct SenderConnection {
    QString host, port, user, password, database;
    QString programFolder, companyFolder;
    int workstation = 0;
    Tini ini;
    QString caFile; ///< certificates to trust instead of the system's (tests); empty: the system's
};

/// The sender in a worker thread: opens its own connection, recovers after the start, then a
/// round at every wake() and at least every `idleSeconds`. The [NAV] settings are read again
/// before each round. stop() (also the destructor) ends it after the current step.
class ReportSenderThread : public QThread {
public:
    explicit ReportSenderThread(SenderConnection connection, int idleSeconds = 60);
    ~ReportSenderThread() override;
    void wake();
    void stop();

protected:
    void run() override;

private:
    bool stopping() const { return stop_.load(); }
    SenderConnection connection_;
    int idleSeconds_;
    std::atomic<bool> stop_{false};
    QMutex mutex_;
    QWaitCondition wakeUp_;
    bool woken_ = false;
};

} // namespace nav
