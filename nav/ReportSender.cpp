/*
 * Drives the NAVSOR report queue. runOnce reads up to 100 due rows, claims each one with an UPDATE
 * that depends on its state and due time, and passes Waiting and Retry rows to send and Processing
 * rows to askStatus. send builds the invoiceData, gets a token and submits it, then goes straight
 * on to askStatus once a transaction id has been stored. Each outcome is written by record, which
 * only succeeds while the row is still in the state this workstation's claim left it.
 * ReportSenderThread owns its own connection, runs recoverAfterStart once, then repeats rounds
 * until stopped.
 */
#include "ReportSender.h"

#include "DatabaseError.h"
#include "ReportQueue.h"
#include "StartUp.h"
#include "SqlSteps.h"
#include "TAfak.h"
#include "TUniSQLDatabase.h"
#include "TUniSQLQuery.h"

#include <QDebug>

#include <algorithm>

namespace nav {

namespace {

using reportqueue::State;

// Wraps a state's code in single quotes so it can sit directly in the SQL text as a literal.
QString code(State s) { return QLatin1Char('\'') + reportqueue::stateCode(s) + QLatin1Char('\''); }

// The authority's code of an invoice number it already holds for this supplier.
const QLatin1String kDuplicateNumber("INVOICE_NUMBER_NOT_UNIQUE");

// Joins the call's message and its notes into one text for UZENET, one per line; empty entries are
// dropped, so a call with neither gives an empty string.
QString callText(const CallResult& r) {
    QStringList lines{r.message};
    lines += r.notes;
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

// Builds "resultCode errorCode: message (pointer)" and leaves out the error code and the
// parenthesised pointer when they are empty, so a message with no code and no pointer reads
// "resultCode: message".
QString validationText(const ValidationMessage& m) {
    QString line = m.resultCode;
    if (!m.errorCode.isEmpty()) line += QLatin1Char(' ') + m.errorCode;
    line += QStringLiteral(": ") + m.message;
    if (!m.pointer.isEmpty()) line += QStringLiteral(" (") + m.pointer + QLatin1Char(')');
    return line;
}

// Sleeps in slices of at most 20 ms and checks `stop` before each one, so a stop request ends the
// wait within about 20 ms; for ms = 50 the slices are 20, 20 and 10, and ms of 0 or less returns
// at once.
void pause(int ms, const std::function<bool()>& stop) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (stop && stop()) return;
        QThread::msleep(static_cast<unsigned long>(std::min(20, ms - waited)));
    }
}

} // namespace

// The wait doubles with each try and is capped at 60. Tries 0 or 1 give 1 minute, 2 gives 2, 3
// gives 4 and 6 gives 32; from 7 on the shift stays at 6, and the resulting 64 is cut to 60.
int retryMinutes(int tries) { return tries <= 1 ? 1 : std::min(60, 1 << std::min(tries - 1, 6)); }

// The endpoint and the software operation replace the defaults of their types only when they are
// given. The tax number comes from the ini's ADOSZ and is set only when parseTaxNumber accepts it;
// even then, only its taxpayerId part is kept.
SenderSetup senderSetup(const NavSettings& settings, const Tini& ini, int workstation) {
    SenderSetup s;
    if (!settings.endpoint.trimmed().isEmpty()) s.client.endpoint = settings.endpoint.trimmed();
    s.credentials.login = settings.login;
    s.credentials.password = settings.password;
    s.credentials.signingKey = settings.signingKey;
    s.credentials.exchangeKey = settings.exchangeKey;
    TaxNumber tax;
    if (parseTaxNumber(ini.ADOSZ, &tax)) s.credentials.taxNumber = tax.taxpayerId;
    s.software.id = settings.softwareId;
    s.software.name = settings.softwareName;
    if (!settings.softwareOperation.isEmpty()) s.software.operation = settings.softwareOperation;
    s.software.mainVersion = settings.softwareMainVersion;
    s.software.devName = settings.softwareDevName;
    s.software.devContact = settings.softwareDevContact;
    s.software.devCountryCode = settings.softwareDevCountryCode;
    s.software.devTaxNumber = settings.softwareDevTaxNumber;
    s.company = settings;
    s.workstation = workstation;
    return s;
}

// Checks three things in order and returns the first problem found: secrets that cannot be read,
// then the credentials, then the software data. An empty result means sending may start.
QString setupProblem(const SenderSetup& setup) {
    if (!setup.company.secretsReadable)
        return QStringLiteral("A NAV technikai felhasználó jelszava vagy kulcsai ezen a gépen nem olvashatók; adja meg "
                              "őket újra a NAV beállításoknál.");
    if (QString p = credentialsProblem(setup.credentials); !p.isEmpty()) return p;
    return softwareProblem(setup.software);
}

// setup_ is declared before client_, so it has already been moved in when client_ is built from
// its parts. The client's log lines pass through log(), which drops them until setLog has given a
// target.
ReportSender::ReportSender(TUniSQLDatabase& db, const Tini& ini, TAfak& afak, SenderSetup setup)
    : db_(db), ini_(ini), afak_(afak), setup_(std::move(setup)),
      client_(setup_.client, setup_.credentials, setup_.software) {
    client_.setLog([this](const QString& line) { log(line); });
}

void ReportSender::log(const QString& line) const {
    if (log_) log_(line);
}

// Makes rows left in Sending due again. A row is taken when GEPSZAM is this workstation, or when
// MODOSITVA is older than staleMinutes whatever the workstation. Rows without a transaction id go
// back to Retry, to be sent with a new requestId. Rows with one, and Processing rows under the
// same condition, become Processing and due now. Returns the sum of both updates.
int ReportSender::recoverAfterStart(int staleMinutes) {
    const QString mine = QStringLiteral("(GEPSZAM = %1 or MODOSITVA < now() - interval %2 minute)")
                             .arg(setup_.workstation)
                             .arg(staleMinutes);
    // Claimed, maybe sent, but no transaction id came back: sent again with a new requestId
    // (the old one may have reached the authority, which checks invoice numbers for duplicates).
    const qint64 resend = invsql::exec(
        db_, QStringLiteral("update NAVSOR set ALLAPOT = %1, KOVETKEZO = now(), MODOSITVA = now(), UZENET = "
                            "':PUZENET' where ALLAPOT = %2 and TRANZAKCIO is null and %3")
                 .arg(code(State::Retry), code(State::Sending), mine),
        {{QStringLiteral("PUZENET"), QStringLiteral("A küldés megszakadt (a program leállt); új kérésazonosítóval "
                                                    "újra elküldi.")}});
    // The authority took it: only its verdict is asked for.
    const qint64 ask = invsql::exec(
        db_, QStringLiteral("update NAVSOR set ALLAPOT = %1, KOVETKEZO = now(), MODOSITVA = now() where "
                            "(ALLAPOT = %2 and TRANZAKCIO is not null or ALLAPOT = %1) and %3")
                 .arg(code(State::Processing), code(State::Sending), mine));
    if (resend + ask > 0) log(QStringLiteral("NAV sor: %1 megszakadt küldés újra sorban").arg(resend + ask));
    return int(resend + ask);
}

// The due rows are read and the query closed before anything is acted on, because send and
// askStatus run their own statements on the same connection. An error reading the queue propagates
// to the caller. A database error on a single row is logged and the round moves on to the next
// row. The count includes every row handed to send or askStatus.
int ReportSender::runOnce(const std::function<bool()>& stop) {
    TUniSQLQuery q;
    q.setDatabase(&db_);
    q.setSQL(QStringLiteral("select ID, SZLASZAM, MUVELET, MODINDEX, ALLAPOT, TRANZAKCIO from NAVSOR where KOVETKEZO <= "
                            "now() and (ALLAPOT in (%1, %2) or ALLAPOT = %3 and TRANZAKCIO is not null) order by ID "
                            "limit 100")
                 .arg(code(State::Waiting), code(State::Retry), code(State::Processing)));
    q.open();
    struct Due {
        qint64 id, number;
        QString operation, state, transactionId;
        int modificationIndex;
    };
    QList<Due> due;
    // The struct's order differs from the select: field 3 (MODINDEX) is stored last, as
    // modificationIndex.
    for (q.first(); !q.eof(); q.next())
        due << Due{q.field(0)->asInteger(), q.field(1)->asInteger(), q.field(2)->asString().trimmed(),
                   q.field(4)->asString().trimmed(), q.field(5)->asString().trimmed(), int(q.field(3)->asInteger())};
    q.close();
    int handled = 0;
    for (const Due& d : due) {
        if (stop && stop()) break;
        try {
            // A Processing row is claimed by pushing its due time 5 minutes on. If this
            // workstation stops in the middle of the question, the row becomes due again after
            // that delay.
            if (reportqueue::stateFromCode(d.state) == State::Processing) {
                // Claimed by moving its next question on; another workstation asking at the same
                // moment finds nothing due.
                if (invsql::exec(db_, QStringLiteral("update NAVSOR set KOVETKEZO = now() + interval 5 minute, GEPSZAM = "
                                                     "%1 where ID = %2 and ALLAPOT = %3 and KOVETKEZO <= now()")
                                          .arg(setup_.workstation)
                                          .arg(d.id)
                                          .arg(code(State::Processing))) != 1)
                    continue;
                askStatus(d.id, d.transactionId, stop);
            } else {
                send(d.id, d.number, d.operation, d.modificationIndex, stop);
            }
            ++handled;
        } catch (const EDatabaseError& e) {
            log(QStringLiteral("NAV sor %1: adatbázis hiba: %2").arg(d.id).arg(e.message()));
        }
    }
    return handled;
}

// The UPDATE is limited to this id and to `match`, which holds the state and requestId or
// transaction id of this workstation's claim. If the row has changed meanwhile, for instance
// because another workstation took it over as stale, nothing matches. EDatabaseError is then
// thrown instead of overwriting the row. The message is passed as the PUZENET parameter.
void ReportSender::record(qint64 id, const QString& match, const QString& sets, const QString& message) {
    if (invsql::exec(db_,
                     QStringLiteral("update NAVSOR set %1, UZENET = ':PUZENET', MODOSITVA = now() where ID = %2 and %3")
                         .arg(sets)
                         .arg(id)
                         .arg(match),
                     {{QStringLiteral("PUZENET"), message}}) != 1)
        throw EDatabaseError(
            QStringLiteral("A NAV bejelentési sor %1. sora közben megváltozott; az eredmény nem írható be.").arg(id));
}

// The claim moves the row to Sending with this workstation and a fresh requestId, clears the
// transaction id and adds one to PROBAK. It must change exactly one row; otherwise another
// workstation got there first, or the row is no longer due, and nothing further happens.
void ReportSender::send(qint64 id, qint64 number, const QString& operation, int modificationIndex,
                        const std::function<bool()>& stop) {
    // The claim: this row, still due, by this workstation, with the requestId of the
    // manageInvoice that follows. Another workstation's claim makes it match nothing.
    const RequestHeader header = newRequestHeader();
    if (invsql::exec(db_, QStringLiteral("update NAVSOR set ALLAPOT = %1, GEPSZAM = %2, KERESAZON = ':PKERES', "
                                         "TRANZAKCIO = null, PROBAK = PROBAK + 1, MODOSITVA = now() where ID = %3 "
                                         "and ALLAPOT in (%4, %5) and KOVETKEZO <= now()")
                              .arg(code(State::Sending))
                              .arg(setup_.workstation)
                              .arg(id)
                              .arg(code(State::Waiting), code(State::Retry)),
                     {{QStringLiteral("PKERES"), header.requestId}}) != 1)
        return;
    if (claimed_) claimed_(id);
    const QString sending =
        QStringLiteral("ALLAPOT = %1 and KERESAZON = '%2'").arg(code(State::Sending), header.requestId);
    // PROBAK already counts this try, so the first send schedules its retry after retryMinutes(1)
    // = 1 minute and the third after 4 minutes.
    const int tries = invsql::scalar(db_, QStringLiteral("select PROBAK from NAVSOR where ID = %1").arg(id)).toInt();
    const QString retry = QStringLiteral("ALLAPOT = %1, KOVETKEZO = now() + interval %2 minute")
                              .arg(code(State::Retry))
                              .arg(retryMinutes(tries));
    const QString refused = QStringLiteral("ALLAPOT = ") + code(State::Refused);

    // Any other operation text, including an empty one, is sent as Create.
    InvoiceOperation op;
    if (operation == QLatin1String("STORNO")) op.kind = InvoiceOperationKind::Storno;
    else if (operation == QLatin1String("MODIFY")) op.kind = InvoiceOperationKind::Modify;
    else op.kind = InvoiceOperationKind::Create;
    try {
        InvoiceDataOptions options;
        // The program keeps no record of an invoice sent only by e-mail: reported as on paper.
        options.appearance = Appearance::Paper;
        // A modification index below 1 is raised to 1.
        options.modificationIndex = std::max(1, modificationIndex);
        InvoiceDataBuilder builder(db_, ini_, afak_, setup_.company);
        op.invoiceData = builder.build(int(number), options);
    } catch (const InvoiceDataError& e) {
        record(id, sending, refused, QStringLiteral("Nem küldhető: ") + e.message());
        log(QStringLiteral("NAV sor %1: a számla adatai nem küldhetők").arg(id));
        return;
    }

    const TokenResult token = client_.exchangeToken();
    // A token refusal reported as BusinessError marks the row Refused; any other failure schedules
    // a retry after retryMinutes(tries).
    if (token.outcome != Outcome::Success) {
        record(id, sending, token.outcome == Outcome::BusinessError ? refused : retry,
               QStringLiteral("Token kérés: ") + callText(token));
        return;
    }
    // The timestamp is the moment of sending; the requestId is the one recorded at the claim.
    RequestHeader now = newRequestHeader();
    now.requestId = header.requestId;
    const SubmitResult submitted = client_.manageInvoice(token.exchangeToken, {op}, now);
    if (submitted.outcome == Outcome::BusinessError) {
        record(id, sending, refused, callText(submitted));
        return;
    }
    if (submitted.outcome == Outcome::TemporaryFailure) {
        record(id, sending, retry, callText(submitted));
        return;
    }
    // Any outcome other than BusinessError and TemporaryFailure counts as received. The
    // transaction id is stored and the row becomes Processing, due in 5 minutes, before polling
    // starts. If polling is cut short, the row is later asked about instead of being sent again.
    record(id, sending,
           QStringLiteral("ALLAPOT = %1, TRANZAKCIO = '%2', KOVETKEZO = now() + interval 5 minute")
               .arg(code(State::Processing), submitted.transactionId),
           QStringLiteral("A NAV befogadta (tranzakció: %1), feldolgozás alatt.").arg(submitted.transactionId));
    askStatus(id, submitted.transactionId, stop);
}

// Polls up to statusPolls times, waiting firstPollMs before the first poll and doubling the wait
// each time; with the defaults 6 and 1000 the waits are 1, 2, 4, 8, 16 and 32 seconds, and values
// below 1 count as 1. Only the result with index 1 is read. DONE makes the row Accepted and
// ABORTED makes it Refused.
void ReportSender::askStatus(qint64 id, const QString& transactionId, const std::function<bool()>& stop) {
    const QString processing =
        QStringLiteral("ALLAPOT = %1 and TRANZAKCIO = '%2'").arg(code(State::Processing), transactionId);
    int wait = std::max(1, setup_.firstPollMs);
    QString last;
    for (int poll = 0; poll < std::max(1, setup_.statusPolls); ++poll, wait *= 2) {
        pause(wait, stop);
        if (stop && stop()) break;
        const StatusResult status = client_.queryTransactionStatus(transactionId);
        if (status.outcome != Outcome::Success) {
            // Not a verdict on the invoice: the question is asked again later.
            last = QStringLiteral("Állapot lekérdezés: ") + callText(status);
            // A failed query, a stop, or running out of polls all reach the final record. It keeps
            // the row in Processing, due in one minute, with the last note as its message.
            break;
        }
        const auto result = std::find_if(status.processingResults.begin(), status.processingResults.end(),
                                         [](const ProcessingResult& r) { return r.index == 1; });
        if (result == status.processingResults.end()) {
            last = QStringLiteral("A NAV válaszában nincs eredmény a számlához.");
            continue;
        }
        QStringList messages;
        bool duplicate = false;
        for (const ValidationMessage& m : result->messages) {
            messages << validationText(m);
            // INVOICE_NUMBER_NOT_UNIQUE changes only the explanation shown; the row is still set
            // to Refused.
            duplicate = duplicate || m.errorCode == kDuplicateNumber;
        }
        if (result->invoiceStatus == QLatin1String("DONE")) {
            messages.prepend(QStringLiteral("Elfogadva (tranzakció: %1).").arg(transactionId));
            record(id, processing, QStringLiteral("ALLAPOT = ") + code(State::Accepted), messages.join(QLatin1Char('\n')));
            log(QStringLiteral("NAV sor %1: elfogadva").arg(id));
            return;
        }
        if (result->invoiceStatus == QLatin1String("ABORTED")) {
            if (duplicate)
                messages.prepend(QStringLiteral(
                    "A NAV szerint ez a számlaszám már be van jelentve (például egy megszakadt korábbi küldésből). Ez a "
                    "küldés nem lett elfogadva, és a program nem küldi újra: nézze meg a NAV Online Számla felületén, "
                    "hogy a korábbi bejelentés rendben van-e."));
            else
                messages.prepend(QStringLiteral("A NAV elutasította (tranzakció: %1).").arg(transactionId));
            record(id, processing, QStringLiteral("ALLAPOT = ") + code(State::Refused), messages.join(QLatin1Char('\n')));
            log(QStringLiteral("NAV sor %1: elutasítva").arg(id));
            return;
        }
        last = QStringLiteral("A NAV még feldolgozza (tranzakció: %1, %2).").arg(transactionId, result->invoiceStatus);
    }
    record(id, processing, QStringLiteral("KOVETKEZO = now() + interval 1 minute"), last);
}

// ---- The worker thread --------------------------------------------------------------------------

ReportSenderThread::ReportSenderThread(SenderConnection connection, int idleSeconds)
    : connection_(std::move(connection)), idleSeconds_(idleSeconds) {}

// Stops the thread and waits for run to return, so the thread never outlives its connection data,
// mutex or wait condition.
ReportSenderThread::~ReportSenderThread() {
    stop();
    wait();
}

// woken_ is set under the mutex so that a wake() arriving during a round is not lost: run checks
// the flag before it waits and skips the wait.
void ReportSenderThread::wake() {
    QMutexLocker lock(&mutex_);
    woken_ = true;
    wakeUp_.wakeAll();
}

// stop_ is atomic, so the running round can read it between rows and during pauses; wake() then
// ends any idle wait at once.
void ReportSenderThread::stop() {
    stop_ = true;
    wake();
}

// Each pass connects when there is no connection, running ensureTable and afak.Build only after a
// fresh connect. It then rereads the NAV settings and runs a round only when the setup is
// complete. Recovery runs once, in the first pass with a complete setup. A database error drops
// the connection so the next pass reconnects; other exceptions are only logged.
void ReportSenderThread::run() {
    auto log = [](const QString& line) { qInfo().noquote() << line; };
    TUniSQLDatabase db;
    db.Host = connection_.host;
    db.Port = connection_.port;
    db.User = connection_.user;
    db.password = connection_.password;
    db.Databasename = connection_.database;
    TAfak afak(startup::vatSettings(connection_.ini, connection_.programFolder, connection_.companyFolder));
    bool recovered = false;
    const auto stop = [this] { return stopping(); };
    while (!stopping()) {
        try {
            if (!db.Connected()) {
                db.setConnected(true);
                reportqueue::ensureTable(db);
                afak.Build();
            }
            const NavSettings settings =
                readNavSettings(navSettingsPath(connection_.programFolder, connection_.companyFolder));
            SenderSetup setup = senderSetup(settings, connection_.ini, connection_.workstation);
            setup.client.caFile = connection_.caFile;
            // Without a complete technical user nothing is claimed: the rows wait.
            if (setupProblem(setup).isEmpty()) {
                ReportSender sender(db, connection_.ini, afak, setup);
                sender.setLog(log);
                if (!recovered) {
                    sender.recoverAfterStart();
                    recovered = true;
                }
                sender.runOnce(stop);
            }
        } catch (const EDatabaseError& e) {
            log(QStringLiteral("NAV küldő: adatbázis hiba: ") + e.message());
            try {
                db.setConnected(false);
            } catch (...) {
            }
        } catch (const std::exception& e) {
            // Whatever went wrong, the program goes on; the rows wait for the next round.
            log(QStringLiteral("NAV küldő: hiba: ") + QString::fromLocal8Bit(e.what()));
        }
        QMutexLocker lock(&mutex_);
        // The wait is skipped when a wake came during the round; woken_ is cleared either way, so
        // each wake triggers at most one extra round.
        if (!woken_ && !stopping()) wakeUp_.wait(&mutex_, static_cast<unsigned long>(idleSeconds_) * 1000);
        woken_ = false;
    }
}

} // namespace nav
