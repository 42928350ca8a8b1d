// The background sender against the local stand-in of the tax authority: each answer is recorded
// as it was given (accepted only on DONE), temporary failures are tried again later with a
// growing wait, and a sender killed in the middle of a send sends the invoice again with a new
// requestId after the start, never reporting it as accepted on a guess.
#include "NavFixture.h"
#include "NavTestServer.h"
#include "NavTestUser.h"
#include "ReportQueue.h"
#include "ReportSender.h"
#include "NavTestCompany.h"

#include <QProcess>

namespace {

using navtest::NavTest;
using navtest::NavTestServer;

/// The key of the protected settings in a folder of the test's own for its life (never the
/// user's), the previous setting back afterwards.
struct PrivateKeyFolder {
    QTemporaryDir dir;
    // Captured when the object is built, before the constructor body replaces the variable, so the
    // destructor can put the previous value back.
    QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    PrivateKeyFolder() { qputenv("XDG_CONFIG_HOME", dir.path().toUtf8()); }
    ~PrivateKeyFolder() {
        if (previous.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", previous);
    }
};

// Each test starts with invoice 7 (two lines) queued once for CREATE in state VAR, and with a test
// server answering normally under the test's technical user.
struct Sender : NavTest {
    NavTestServer server{navtest::user(), QStringLiteral("ok"), 5};
    std::unique_ptr<QProcess> worker;

    Sender() {
        addInvoice(7, QStringLiteral("HUF"), {{QStringLiteral("Csavar"), 10, QStringLiteral("db"), 100, 27},
                                              {QStringLiteral("Munkadíj"), 2, QStringLiteral("óra"), 5000, 27}});
        reportqueue::enqueue(db(), 7, QStringLiteral("CREATE"));
    }
    // A worker still running when the test ends is killed and waited for, so it does not go on
    // using the fixture's database.
    ~Sender() override {
        if (worker && worker->state() != QProcess::NotRunning) {
            worker->kill();
            worker->waitForFinished(10000);
        }
    }

    // The client trusts the test server's CA. Its 2-second total timeout keeps the "timeout" mode
    // short. Status polling is limited to 3 tries starting after 10 ms.
    nav::SenderSetup setup() {
        nav::SenderSetup s;
        s.client.endpoint = server.endpoint();
        s.client.caFile = server.caFile();
        s.client.totalTimeoutSeconds = 2;
        s.credentials = navtest::user();
        s.software = navtest::software();
        s.company = company;
        s.workstation = 1;
        s.statusPolls = 3;
        s.firstPollMs = 10;
        return s;
    }
    /// One round of a sender of workstation 1 (after a start when `started`).
    int round(bool started = false) {
        // A new sender per round, so nothing carries between rounds except the database. `runOnce`
        // returns the number of rows handled: 1 for the single row, 0 when nothing is due.
        nav::ReportSender sender(db(), ini, *afak, setup());
        if (started) sender.recoverAfterStart();
        return sender.runOnce();
    }
    // Reads the first row only. The tests keep a single NAVSOR row, and they also pass SQL
    // conditions here to get "1" back.
    QString row(const QString& columns) { return testsupport::rows(db(), "select " + columns + " from NAVSOR").value(0); }
    QString state() { return row("ALLAPOT"); }
    QString message() { return row("UZENET"); }
    // Moves the next-try time to now, so the next round finds the row due instead of waiting
    // minutes.
    void makeDue() { exec("update NAVSOR set KOVETKEZO = now()"); }
    QList<QJsonObject> requests(const QString& operation) {
        QList<QJsonObject> list;
        for (const QJsonObject& r : server.requests())
            if (r.value("operation").toString() == operation) list << r;
        return list;
    }
    /// Runs the worker until it kills itself at `at`; the queue row's requestId at that moment.
    QString killWorker(const char* at) {
        worker = std::make_unique<QProcess>();
        worker->start(QStringLiteral(REPORT_SENDER_WORKER),
                      {tdb.name(), home.path(), server.endpoint(), server.caFile(), QString::fromLatin1(at)});
        EXPECT_TRUE(worker->waitForFinished(60000));
        EXPECT_EQ(worker->exitStatus(), QProcess::CrashExit)
            << worker->readAllStandardOutput().constData() << worker->readAllStandardError().constData();
        return row("KERESAZON");
    }
};

TEST_F(Sender, EachAnswerOfTheAuthorityIsRecordedAsGiven) {
    const struct {
        const char* mode;
        const char* state;
        bool transaction; // the authority took it: its transaction id is kept
        const char* says;
    } cases[] = {
        {"ok", "OK", true, "Elfogadva"},
        {"error manageInvoice", "HIBA", false, "INVALID_USER_RELATION"},
        {"error tokenExchange", "HIBA", false, "Token kérés"},
        {"aborted queryTransactionStatus", "HIBA", true, "már be van jelentve"},
        {"http500 manageInvoice", "UJRA", false, "500"},
        {"maintenance", "UJRA", false, "MAINTENANCE"},
        {"timeout manageInvoice", "UJRA", false, ""},
        {"http500 queryTransactionStatus", "FELD", true, "Állapot lekérdezés"},
    };
    // Each case empties the queue, queues invoice 7 again and runs one round against the given
    // server mode. It then checks the state, whether a transaction id was kept, the message, one
    // try counted and a requestId on the row. For UJRA and FELD the next try must be more than 30
    // seconds away.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        exec("delete from NAVSOR");
        reportqueue::enqueue(db(), 7, QStringLiteral("CREATE"));
        server.setMode(QString::fromLatin1(c.mode));
        EXPECT_EQ(round(), 1);
        EXPECT_EQ(state(), c.state) << message().toStdString();
        EXPECT_EQ(!row("TRANZAKCIO").isEmpty(), c.transaction);
        EXPECT_TRUE(message().contains(QString::fromUtf8(c.says))) << message().toStdString();
        EXPECT_EQ(row("PROBAK"), "1");
        EXPECT_FALSE(row("KERESAZON").isEmpty()) << "the requestId is on the row";
        // OK and HIBA are final states, so only the others have a next try to check.
        if (QString(c.state) != "OK" && QString(c.state) != "HIBA") {
            EXPECT_EQ(row("KOVETKEZO > now() + interval 30 second"), "1") << "not tried again at once";
        }
    }
}

TEST_F(Sender, TemporaryFailuresAreTriedAgainLaterUntilTheAuthorityAccepts) {
    // First failure, with PROBAK 1: retried 1 minute later, the 50–61 second window.
    server.setMode("http500 manageInvoice");
    round();
    EXPECT_EQ(state(), "UJRA");
    EXPECT_EQ(row("timestampdiff(second, now(), KOVETKEZO) between 50 and 61"), "1") << "a minute later";
    EXPECT_EQ(round(), 0) << "not due yet";
    makeDue();
    server.setMode("timeout manageInvoice");
    // Second failure, with PROBAK 2: the wait doubles to 2 minutes, the 110–121 second window.
    round();
    EXPECT_EQ(state(), "UJRA");
    EXPECT_EQ(row("timestampdiff(second, now(), KOVETKEZO) between 110 and 121"), "1") << "two minutes later";
    const QString before = row("KERESAZON");
    makeDue();
    server.setMode("ok");
    round();
    EXPECT_EQ(state(), "OK") << message().toStdString();
    // Three tries counted, one per send, the third accepted.
    EXPECT_EQ(row("PROBAK"), "3");
    EXPECT_NE(row("KERESAZON"), before) << "every send has its own requestId";
    QSet<QString> ids;
    for (const QJsonObject& r : requests("manageInvoice")) ids << r.value("requestId").toString();
    // If any requestId repeated, the set would be smaller than the list of requests.
    EXPECT_EQ(ids.size(), requests("manageInvoice").size()) << "no requestId sent twice";

    // The authority's verdict not available: kept as taken by the authority, asked again later.
    exec("delete from NAVSOR");
    reportqueue::enqueue(db(), 7, QStringLiteral("CREATE"));
    // The submission is taken (a transaction id exists) but its status query fails, so the row
    // waits in FELD.
    server.setMode("http500 queryTransactionStatus");
    round();
    EXPECT_EQ(state(), "FELD");
    const QString transaction = row("TRANZAKCIO");
    makeDue();
    server.setMode("ok");
    const int submissions = requests("manageInvoice").size();
    round();
    EXPECT_EQ(state(), "OK");
    EXPECT_EQ(row("TRANZAKCIO"), transaction);
    // The later round only asks about the stored transaction. The count of manageInvoice requests
    // stays unchanged.
    EXPECT_EQ(requests("manageInvoice").size(), submissions) << "asked about, not sent again";

    // Minutes to wait after the given number of tries. The wait doubles from 1 until it would pass
    // 60, and from the 7th try it stays at 60 (64 is capped to 60).
    const int expected[] = {1, 2, 4, 8, 16, 32, 60, 60, 60};
    for (int tries = 1; tries <= 9; ++tries) EXPECT_EQ(nav::retryMinutes(tries), expected[tries - 1]) << tries;
}

TEST_F(Sender, ASenderKilledAfterItsClaimSendsAgainAfterTheStartWithANewRequestId) {
    // Killed right after claiming: the row is KULD with a requestId, and nothing has reached the
    // server.
    const QString claimed = killWorker("claim");
    EXPECT_EQ(state(), "KULD");
    EXPECT_FALSE(claimed.isEmpty());
    EXPECT_TRUE(requests("manageInvoice").isEmpty()) << "killed before sending";

    // Without `recoverAfterStart` a KULD row is not picked up, so a row another running sender
    // holds is not sent twice.
    EXPECT_EQ(round(), 0) << "a row under way is not taken without the start's recovery";
    round(true);
    EXPECT_EQ(state(), "OK") << message().toStdString();
    const auto sent = requests("manageInvoice");
    ASSERT_EQ(sent.size(), 1) << "reported once";
    EXPECT_EQ(sent.first().value("requestId").toString(), row("KERESAZON"));
    // The recovered send uses a new requestId, not the one taken at the claim.
    EXPECT_NE(row("KERESAZON"), claimed);
}

TEST_F(Sender, ASenderKilledAfterTheAuthorityTookItIsNotCountedAsAccepted) {
    // Killed after the submission reached the server but before a transaction id was stored: the
    // row is KULD with TRANZAKCIO null.
    const QString first = killWorker("sent");
    EXPECT_EQ(state(), "KULD");
    EXPECT_EQ(row("TRANZAKCIO is null"), "1");
    ASSERT_EQ(requests("manageInvoice").size(), 1);

    // Sent again after the start; the authority finds the number it already has.
    server.setMode("aborted queryTransactionStatus");
    // With no transaction id to ask about, the recovery sends again. The server mode then reports
    // the number as already reported, and the row ends as HIBA rather than OK.
    round(true);
    EXPECT_EQ(state(), "HIBA");
    EXPECT_TRUE(message().contains("már be van jelentve")) << message().toStdString();
    const auto sent = requests("manageInvoice");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).value("requestId").toString(), first);
    EXPECT_NE(sent.at(1).value("requestId").toString(), first) << "the old requestId is never reused";
    // Not sent blindly again.
    makeDue();
    // HIBA is final: even when due, it is not sent again.
    EXPECT_EQ(round(), 0);
    EXPECT_EQ(requests("manageInvoice").size(), 2);
}

TEST_F(Sender, NothingIsClaimedWithoutACompleteTechnicalUser) {
    nav::NavSettings settings;
    // A default NavSettings yields a setup with a problem, and a full setup has none. Unreadable
    // secrets are enough to bring the problem back.
    EXPECT_FALSE(nav::setupProblem(nav::senderSetup(settings, ini, 1)).isEmpty());
    nav::SenderSetup s = setup();
    EXPECT_TRUE(nav::setupProblem(s).isEmpty());
    s.company.secretsReadable = false;
    EXPECT_FALSE(nav::setupProblem(s).isEmpty());
    // Checking the setup does not touch the queue: the row is still VAR.
    EXPECT_EQ(state(), "VAR");
}

} // namespace

namespace {

TEST_F(Sender, AfterAStartOnlyOwnOrAbandonedClaimsAreTakenBack) {
    const struct {
        const char* what;
        int workstation;
        int minutesAgo;
        const char* after; // the state after the start's recovery
    } cases[] = {
        {"this workstation's, just now", 1, 0, "UJRA"},
        {"another's, under way", 2, 1, "KULD"},
        {"another's, abandoned for an hour", 2, 60, "UJRA"},
    };
    // Each case rewrites the single row as KULD, with no transaction, claimed by the given
    // workstation the given minutes ago. After recovery by workstation 1, the row is UJRA when it
    // was its own claim or an old one. A claim of another workstation made 1 minute ago stays
    // KULD.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("update NAVSOR set ALLAPOT = 'KULD', TRANZAKCIO = null, KERESAZON = 'RID-OLD', GEPSZAM = %1, "
                            "MODOSITVA = now() - interval %2 minute")
                 .arg(c.workstation)
                 .arg(c.minutesAgo));
        nav::ReportSender sender(db(), ini, *afak, setup());
        sender.recoverAfterStart();
        EXPECT_EQ(state(), c.after);
    }
    // With a transaction id it is only asked about.
    exec("update NAVSOR set ALLAPOT = 'KULD', TRANZAKCIO = 'TX1', GEPSZAM = 1");
    nav::ReportSender sender(db(), ini, *afak, setup());
    sender.recoverAfterStart();
    EXPECT_EQ(state(), "FELD");
}

// The secrets of the technical user never stand in the settings file in clear.
TEST(NavSecrets, TheTechnicalUserIsStoredProtectedAndGivesTheSendersCredentials) {
    // A fresh key folder, restored when the test ends. `other` later serves as a second user's
    // folder with a different key.
    PrivateKeyFolder config;
    QTemporaryDir other, dir;

    const QString path = dir.filePath(QStringLiteral("BLV.INI"));
    const nav::Credentials user = navtest::user();
    nav::NavSettings s;
    s.login = user.login;
    s.password = user.password;
    s.signingKey = user.signingKey;
    s.exchangeKey = user.exchangeKey;
    s.endpoint = QStringLiteral("https://127.0.0.1:1/invoiceService/v3");
    QString error;
    ASSERT_TRUE(nav::writeNavSettings(path, s, &error)) << error.toStdString();
    const QByteArray file = testsupport::readFile(path);
    // The login stays readable in the file. Only the three secrets are protected.
    EXPECT_TRUE(file.contains("LOGIN=tech0user1"));
    for (const QString& secret : {user.password, user.signingKey, user.exchangeKey})
        EXPECT_FALSE(file.contains(secret.toUtf8())) << "in clear: " << secret.toStdString();
    const nav::NavSettings read = nav::readNavSettings(path);
    EXPECT_EQ(read, s);

    Tini ini;
    nav::NavSettings company;
    navtest::testCompany(ini, company);
    // The tax number comes from the company settings that `testCompany` put into `ini`. The
    // secrets and endpoint come from the settings read back.
    const nav::SenderSetup setup = nav::senderSetup(read, ini, 4);
    EXPECT_EQ(setup.credentials.taxNumber, "12345678");
    EXPECT_EQ(setup.credentials.password, user.password);
    EXPECT_EQ(setup.client.endpoint, s.endpoint);
    EXPECT_EQ(nav::senderSetup(nav::NavSettings(), ini, 4).client.endpoint, QString::fromLatin1(nav::kTestEndpoint))
        << "the authority's test system unless the user chose another";

    // Another user's key cannot open them: nothing is sent, and saving keeps the stored forms.
    qputenv("XDG_CONFIG_HOME", other.path().toUtf8());
    nav::NavSettings unreadable = nav::readNavSettings(path);
    EXPECT_FALSE(unreadable.secretsReadable);
    EXPECT_FALSE(nav::setupProblem(nav::senderSetup(unreadable, ini, 4)).isEmpty());
    unreadable.city = QStringLiteral("Szeged");
    // Saving with only the city changed must keep the stored encrypted forms. After switching back
    // to the first key, the original password reads again.
    ASSERT_TRUE(nav::writeNavSettings(path, unreadable, &error)) << error.toStdString();
    qputenv("XDG_CONFIG_HOME", config.dir.path().toUtf8());
    EXPECT_EQ(nav::readNavSettings(path).password, user.password);
}

} // namespace

namespace {

// The sender as Bilvora runs it: a thread with a connection of its own, the [NAV] settings read
// from the company's settings file, a round after the start and one at every wake-up.
TEST_F(Sender, TheBackgroundSenderSendsAfterTheStartAndWhenWoken) {
    PrivateKeyFolder config;

    // Starts from the company data the fixture prepared, then adds the technical user, the
    // software data and the test server's address, and writes them to the settings file the thread
    // reads.
    nav::NavSettings settings = company;
    const nav::Credentials user = navtest::user();
    const nav::Software software = navtest::software();
    settings.login = user.login;
    settings.password = user.password;
    settings.signingKey = user.signingKey;
    settings.exchangeKey = user.exchangeKey;
    settings.endpoint = server.endpoint();
    settings.softwareId = software.id;
    settings.softwareName = software.name;
    settings.softwareMainVersion = software.mainVersion;
    settings.softwareDevName = software.devName;
    settings.softwareDevContact = software.devContact;
    settings.softwareDevCountryCode = software.devCountryCode;
    settings.softwareDevTaxNumber = software.devTaxNumber;
    QString error;
    ASSERT_TRUE(nav::writeNavSettings(home.filePath("BLV.INI"), settings, &error)) << error.toStdString();

    // The thread gets its own connection settings rather than the test's connection, built from
    // the same server details.
    auto connection = testsupport::makeConnection(tdb.name());
    nav::SenderConnection c{connection->Host, connection->Port, connection->User, connection->password,
                            tdb.name(), home.path(), QString(), 1, ini, server.caFile()};
    c.ini.languages = {};
    // Polls the query every 50 ms, up to 300 times (about 15 seconds), until it returns "1".
    auto waitFor = [&](const QString& sql) {
        for (int i = 0; i < 300; ++i) {
            if (tdb.scalar(sql) == "1") return true;
            QThread::msleep(50);
        }
        return false;
    };
    {
        // The thread object is destroyed at the end of the block, before the server's requests are
        // counted.
        nav::ReportSenderThread sender(c, 600);
        sender.start();
        // The first round after the start sends invoice 7 with no wake-up needed.
        EXPECT_TRUE(waitFor("select count(*) from NAVSOR where ALLAPOT = 'OK'")) << state().toStdString();
        addInvoice(8, QStringLiteral("HUF"), {{QStringLiteral("Csavar"), 1, QStringLiteral("db"), 100, 27}});
        reportqueue::enqueue(db(), 8, QStringLiteral("CREATE"));
        // The new queue entry is only picked up on the wake-up, and it must also end as OK.
        sender.wake();
        EXPECT_TRUE(waitFor("select count(*) = 2 from NAVSOR where ALLAPOT = 'OK'"))
            << testsupport::rows(db(), "select SZLASZAM, ALLAPOT, UZENET from NAVSOR").join('\n').toStdString();
    }
    // Exactly one submission per invoice over the thread's whole life.
    EXPECT_EQ(requests("manageInvoice").size(), 2);
}

} // namespace
