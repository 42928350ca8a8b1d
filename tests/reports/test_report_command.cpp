// "Bilvora --report" run as a program against a company database on the test server: the files
// of each list written into the program folder, exit status 1 with "Nincs listázandó adat!" and
// nothing written when there are no rows, 2 on bad arguments.
#include "ConnectionFile.h"
#include "ListFixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// Result of one run of the program. status keeps -1 when the run timed out or the process did not
// exit normally, so a hung or crashed run never matches the expected 0, 1 or 2; err collects
// standard error for the failure messages.
struct Outcome {
    int status = -1;
    QString err;
};

/// The program folder of `c` set up as an installed one: its connection file names the test's
/// company database.
struct CommandLine {
    listfixture::Company c;
    // Temporary folder that stands in for the user's configuration home and holds the machine
    // configuration file, so the child process never reads the settings of the account running the
    // tests.
    QTemporaryDir config;
    /// The process environment as it was, restored when the case ends.
    struct Saved {
        // name must stay the first member: set and value are initialised from it in declaration
        // order.
        const char* name;
        bool set = qEnvironmentVariableIsSet(name);
        QByteArray value = qgetenv(name);
        // Puts the variable back as it was, or removes it if it was unset before the case.
        ~Saved() { set ? qputenv(name, value) : qunsetenv(name); }
    };
    // These are declared after c and config, so they are built before the constructor body changes
    // the variables and snapshot the old values. They are destroyed before config, so the
    // environment is restored before its folder goes away.
    Saved savedConfig{"XDG_CONFIG_HOME"}, savedMachine{"BILVORA_MACHINE_CONFIG"};

    CommandLine() {
        // qputenv changes this process's environment, and run() copies systemEnvironment(), so the
        // child sees these paths as well.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("BILVORA_MACHINE_CONFIG", config.filePath(QStringLiteral("gepszam.ini")).toUtf8());
        const testsupport::ServerSettings srv = testsupport::server();
        ConnectionSettings s;
        s.beginAbnev = QStringLiteral("lst");
        s.abnev = c.tdb.name();
        s.host = srv.host;
        s.port = srv.port;
        s.user = srv.user;
        s.password = srv.password;
        // The connection file goes into the folder that run() passes as BILVORA_HOME; a failed
        // write is recorded but the case goes on and fails later.
        EXPECT_TRUE(connectionfile::write(c.folder(), s));
        // Makes a folder named after the test database inside the program folder.
        QDir().mkpath(c.program.filePath(c.tdb.name()));
    }

    Outcome run(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BILVORA_HOME"), c.folder());
        p.setProcessEnvironment(env);
        // BILVORA_EXE is the path of the built program, given at build time.
        p.start(QStringLiteral(BILVORA_EXE), args);
        Outcome r;
        // Waits up to 120 000 ms. On a timeout the process is killed and reaped before returning,
        // so no child outlives the case.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
};

TEST(ReportCommand, WritesTheListsFiles) {
    CommandLine t;
    // Drafts numbered 1 to 99 give one DETAIL, and WField3 carries 3 for this filter.
    Outcome r = t.run({"--report", "szamla", "--from", "1", "--to", "99", "--type", "tervezet"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(t.c.reportFiles(), (QStringList{"Szamla.def", "Szamla.frm", "Szamla.xml"}));
    QByteArray data = testsupport::readFile(t.c.folder() + QStringLiteral("/Szamla.xml"));
    EXPECT_EQ(data.count("<DETAIL "), 1);
    EXPECT_TRUE(data.contains("WField3=3\r\n"));

    // Same range filtered by payment method 0: Szamla.xml is overwritten and now holds one row
    // with WField3=1.
    r = t.run({"--report", "szamla", "--from", "1", "--to", "99", "--fizmod", "0"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    data = testsupport::readFile(t.c.folder() + QStringLiteral("/Szamla.xml"));
    EXPECT_EQ(data.count("<DETAIL "), 1);
    EXPECT_TRUE(data.contains("WField3=1\r\n"));

    // The second list writes its own three files beside the first three. The range 1 to 6 gives
    // six WDetail2 rows, one per invoice in the fixture.
    r = t.run({"--report", "teljszamla", "--from", "1", "--to", "6"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(t.c.reportFiles(), (QStringList{"Szamla.def", "Szamla.frm", "Szamla.xml", "TeljSzamla.def", "TeljSzamla.frm",
                                              "TeljSzamla.xml"}));
    EXPECT_EQ(testsupport::readFile(t.c.folder() + QStringLiteral("/TeljSzamla.xml")).count("<DETAIL ID=\"WDetail2\""), 6);
}

TEST(ReportCommand, NoRowsAndBadArguments) {
    CommandLine t;
    // Each filter matches no row: exit 1 with the message on standard error.
    for (const QStringList& args : {QStringList{"--report", "szamla", "--from", "100", "--to", "200"},
                                    QStringList{"--report", "szamla", "--from", "1", "--to", "99", "--type", "tervezet",
                                                "--fizmod", "0"},
                                    QStringList{"--report", "teljszamla", "--from", "7", "--to", "9"}}) {
        const Outcome r = t.run(args);
        EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Nincs listázandó adat!"))) << r.err.toStdString();
    }
    // Argument errors exit 2 with some text on standard error: a missing --to, non-numeric or
    // negative numbers, an unknown type, an out-of-range or non-numeric --fizmod, a repeated
    // option, an unknown list and a bare --report.
    for (const QStringList& args : {
             QStringList{"--report", "szamla", "--from", "1"},
             QStringList{"--report", "szamla", "--from", "x", "--to", "9"},
             QStringList{"--report", "szamla", "--from", "-1", "--to", "9"},
             QStringList{"--report", "szamla", "--from", "1", "--to", "9", "--type", "vegleg"},
             QStringList{"--report", "szamla", "--from", "1", "--to", "9", "--fizmod", "9"},
             QStringList{"--report", "szamla", "--from", "1", "--to", "9", "--fizmod", "1; drop table SZLAFEJ"},
             QStringList{"--report", "teljszamla", "--from", "1", "--to", "9", "--type", "vegleges"},
             QStringList{"--report", "szamla", "--from", "1", "--to", "9", "--from", "2"},
             QStringList{"--report", "nincs", "--from", "1", "--to", "9"},
             QStringList{"--report"},
         }) {
        const Outcome r = t.run(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // None of the runs above wrote a file, since this case starts from a fresh CommandLine.
    EXPECT_TRUE(t.c.reportFiles().isEmpty());
    // The --fizmod value carrying a statement did not touch the invoice headers: still six rows.
    EXPECT_EQ(testsupport::scalar(t.c.db(), QStringLiteral("select count(*) from SZLAFEJ")), QStringLiteral("6"));
}

// The daily summary and the article list are reached through the same command.
TEST(ReportCommand, DailySummaryAndArticleList) {
    CommandLine t;
    Outcome r = t.run({"--report", "napi", "--date", "2026-02-11", "--fizmod", "1"});
    // napi needs --currency as well as --date and --fizmod.
    EXPECT_EQ(r.status, 2) << "the currency is required";
    r = t.run({"--report", "napi", "--date", "2020-01-01", "--fizmod", "1", "--currency", "HUF"});
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Nincs listázandó adat!"))) << r.err.toStdString();
    EXPECT_TRUE(t.c.reportFiles().isEmpty());

    // One article row gives the article list something to print.
    t.c.tdb.exec(QStringLiteral("insert into CIKK (CIKKSZ, MEGN) values ('A1', 'Csavar')"));
    r = t.run({"--report", "cikk"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(t.c.reportFiles(), (QStringList{"Cikk_lista.def", "Cikk_lista.frm", "Cikk_lista.xml"}));
    EXPECT_TRUE(testsupport::readFile(t.c.folder() + QStringLiteral("/Cikk_lista.xml")).contains("Csavar"));
}

} // namespace
