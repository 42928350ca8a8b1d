// The posting export's logic against the test server: the range rows, the checks, the storno
// choice, the posted mark set only once the file is complete (write failures in the middle, at
// the tail and at the rename), the export killed at each of its steps, and the user's command
// lines.
#include "PostingFixture.h"

#include "PostingExport.h"
#include "PostingJournal.h"
#include "Scripted.h"

#include <QProcess>
#include <QSet>

using namespace posttest;

namespace {

// Adds a C1 rule and a VAT account for key 27 to each test, so invoice() builds invoices that pass
// the rule and VAT checks.
struct ExportTest : PostingTest {
    Tini ini;
    testsupport::ScriptedPrompts prompts;
    QString path = home.filePath(QStringLiteral("Feladas.xml"));

    ExportTest() {
        ini.firstNumbers.fill(ini.SZLASZAM0);
        // Every range starts at SZLASZAM0 except index 1, which starts at 500000. After
        // computeNumberRanges the catch-all row spans 1 to 499999, as the RowChecks messages show.
        ini.firstNumbers[1] = QStringLiteral("500000");
        ini.computeNumberRanges();
        addRule(QStringLiteral("C1"));
        exec(QStringLiteral("insert into AFAKONT values (27, '27%', '467')"));
    }
    void invoice(int number, int method = 0, const QString& extra = {}) {
        addInvoice(number, method, QStringLiteral("HUF"), 100, 127, extra);
        addItem(number, 1, QStringLiteral("C1"), 100, 1, 27);
    }
    postingexport::TfizmodFeladas rows() {
        postingexport::TfizmodFeladas r(ini);
        // An empty IniFile holds no last exported number, so each range's lower bound starts at
        // its first invoice, which is 1 in RangeRowsAndSelection.
        r.fill(db(), IniFile());
        return r;
    }
    postingexport::ExportOptions options(bool storno = false) {
        postingexport::ExportOptions o;
        o.writer = defaults();
        // Leaves workstation and settings unset; only the runs in KilledExport set them.
        o.storno = storno;
        o.path = path;
        return o;
    }
    // Each row comes back as SZLASZAM|FLAGS, so "2|FK" reads as invoice 2 with FLAGS FK.
    QStringList flags() { return testsupport::rows(db(), QStringLiteral("select SZLASZAM, FLAGS from SZLAFEJ order by SZLASZAM")); }
};

TEST_F(ExportTest, RangeRowsAndSelection) {
    invoice(1);
    invoice(2, 0, QStringLiteral("FLAGS = 'xK'"));
    invoice(3, 0, QStringLiteral("STORNO = 'T'"));
    // Invoice 4 still counts toward the range's upper bound of 4, although it is never exported.
    invoice(4, 0, QStringLiteral("SZLAJEL = 0, STORNO = 'T'"));
    postingexport::TfizmodFeladas r = rows();
    ASSERT_EQ(r.count(), 2);
    EXPECT_EQ(r.rows()[0].label, QStringLiteral("minden egyéb fizetési mód"));
    EXPECT_EQ(r.rows()[0].lower, QStringLiteral("1"));
    EXPECT_EQ(r.rows()[0].upper, QStringLiteral("4"));
    // The cash range holds no invoice: "-1", disabled, passed over by the checks.
    EXPECT_EQ(r.rows()[1].method, 1);
    EXPECT_EQ(r.rows()[1].upper, QStringLiteral("-1"));
    EXPECT_FALSE(r.rows()[1].enabled);
    EXPECT_TRUE(r.rows()[1].label.endsWith(QLatin1String("  (1)"))) << r.rows()[1].label.toStdString();
    postingexport::RowFocus focus;
    EXPECT_TRUE(postingexport::checkRows(r.rows(), &focus));
    EXPECT_TRUE(postingexport::checkConsistency(db(), r.rows(), true));

    // Storno invoices only when asked for; SZLAJEL 0 never.
    EXPECT_EQ(postingexport::runExport(db(), r.rows(), options(false)).exported, (QList<int>{1, 2}));
    EXPECT_EQ(flags(), (QStringList{"1|F", "2|FK", "3|", "4|"}));
    // runExport itself does not skip invoices that are already marked, so 1 and 2 go out again;
    // asking about them is left to checkConsistency.
    EXPECT_EQ(postingexport::runExport(db(), r.rows(), options(true)).exported, (QList<int>{1, 2, 3}));
    EXPECT_EQ(flags(), (QStringList{"1|F", "2|FK", "3|F", "4|"}));
    EXPECT_TRUE(QFile::exists(path));
    // The file is written under a .part name and then renamed, so a finished run leaves no
    // temporary file behind.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));

    // A narrower range.
    r.rows()[0].lower = QStringLiteral("2");
    r.rows()[0].upper = QStringLiteral("2");
    EXPECT_EQ(postingexport::runExport(db(), r.rows(), options(true)).exported, QList<int>{2});
}

TEST_F(ExportTest, RowChecks) {
    invoice(1);
    invoice(2);
    postingexport::TfizmodFeladas r = rows();
    postingexport::RowFocus focus;
    struct Case { const char* lower; const char* upper; bool passes; bool focusUpper; const char* message; };
    const Case cases[] = {
        {"x", "2", false, false, "Hibás kitöltés!"},
        {"1", "", false, true, "Hibás kitöltés!"},
        {"0", "2", false, false, "Szla.szám kisebb mint a fiz.módhoz tartozó legkisebb szla.szám (1)"},
        {"1", "500000", false, true, "Szla.szám nagyobb mint a fiz.módhoz tartozó legnagyobb szla.szám (499999)"},
        {"1", "499999", true, false, nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that texts() holds only that case's single message.
        prompts.asked.clear();
        r.rows()[0].lower = QString::fromLatin1(c.lower);
        r.rows()[0].upper = QString::fromLatin1(c.upper);
        // Traced through the table: x fails to parse and puts the focus on lower; an empty upper
        // puts the focus on upper; 0 falls below the row's first number 1; 500000 lies above its
        // last number 499999; and 1 to 499999 passes silently.
        EXPECT_EQ(postingexport::checkRows(r.rows(), &focus), c.passes) << c.lower << " " << c.upper;
        if (c.message) {
            EXPECT_EQ(prompts.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(focus.row, 0);
            EXPECT_EQ(focus.upper, c.focusUpper) << c.message;
        }
    }
    // Upper below lower asks; No stops.
    r.rows()[0].lower = QStringLiteral("2");
    r.rows()[0].upper = QStringLiteral("1");
    prompts.asked.clear();
    // An upper bound below the lower one raises a question rather than an error, and the scripted
    // No makes checkRows return false.
    prompts.no();
    EXPECT_FALSE(postingexport::checkRows(r.rows(), &focus));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].text.endsWith(QStringLiteral("fizetési módja: minden egyéb fizetési mód\n\nFOLYTATÁS?")));
}

TEST_F(ExportTest, ConsistencyChecks) {
    invoice(1);
    invoice(2, 0, QStringLiteral("SZLAJEL = 0"));
    invoice(3, 1);                      // cash without a voucher number
    addItem(1, 2, QStringLiteral("NORULE"), 5, 1, 27);
    postingexport::TfizmodFeladas r = rows();
    r.rows()[0].upper = QStringLiteral("3");
    // The missing rule is reported on its own and ends the check. The other two problems show up
    // only once the rule exists.
    EXPECT_FALSE(postingexport::checkConsistency(db(), r.rows(), true));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Nincs kontirozási szabály a NORULE cikkhez!")});

    addRule(QStringLiteral("NORULE"));
    prompts.asked.clear();
    // With the rule in place, both remaining problems are reported in the same pass.
    EXPECT_FALSE(postingexport::checkConsistency(db(), r.rows(), true));
    EXPECT_EQ(prompts.texts(), (QStringList{QStringLiteral("Ez egy nem véglegesített számla:2"),
                                            QStringLiteral("KP számlának nincs pénztár bizonylata:3")}));
    prompts.asked.clear();
    exec(QStringLiteral("update SZLAFEJ set SZLAJEL = 1"));
    // With SZLAJEL 1 everywhere and the last argument false, cash invoice 3 passes without a
    // voucher number and nothing is asked.
    EXPECT_TRUE(postingexport::checkConsistency(db(), r.rows(), false));
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(ExportTest, AlreadyPostedAreListedAndAsked) {
    for (int n = 1; n <= 22; ++n) invoice(n, 0, QStringLiteral("FLAGS = 'F'"));
    postingexport::TfizmodFeladas r = rows();
    // The question's default is No, so the unanswered prompt makes the check fail; after yes() the
    // same check passes.
    EXPECT_FALSE(postingexport::checkConsistency(db(), r.rows(), false)) << "No is the default answer";
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].text,
              QStringLiteral("A következő számlák korábbi könyvelési feladásban szerepeltek: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, "
                             "11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, ... (össesen 22db)\n\nFolytatás?"));
    EXPECT_EQ(prompts.asked[0].defaultButton, prompt::Button::No);
    prompts.yes();
    EXPECT_TRUE(postingexport::checkConsistency(db(), r.rows(), false));
}

TEST_F(ExportTest, WriteFailureInTheMiddleMarksNothingAndKeepsTheOldFile) {
    invoice(1);
    invoice(2);
    invoice(3);
    testsupport::writeFile(path, "previous export");
    postingexport::TfizmodFeladas r = rows();
    int written = 0;
    // After the second invoice the device goes away: the next write fails for real.
    postingexport::setAfterInvoiceHook([&](QIODevice& device) {
        // Closing the device makes the third invoice's write fail for real, so the WriteError
        // comes from the writer's own I/O.
        if (++written == 2) device.close();
    });
    EXPECT_THROW(postingexport::runExport(db(), r.rows(), options()), posting::WriteError);
    // The hook stays set until it is cleared, and the rerun below would otherwise close its device
    // again.
    postingexport::setAfterInvoiceHook({});
    // No invoice is marked even though two reached the file: the marks depend on the whole file
    // being complete.
    EXPECT_EQ(flags(), (QStringList{"1|", "2|", "3|"}));
    EXPECT_EQ(testsupport::readFile(path), QByteArray("previous export"));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));

    // The same export without the failure replaces the file and marks all three.
    EXPECT_EQ(postingexport::runExport(db(), r.rows(), options()).exported, (QList<int>{1, 2, 3}));
    EXPECT_EQ(flags(), (QStringList{"1|F", "2|F", "3|F"}));
    EXPECT_TRUE(testsupport::readFile(path).endsWith("</FELADAS>\r\n"));
}

TEST_F(ExportTest, NullVoucherNumberIsNoVoucher) {
    invoice(1, 0, QStringLiteral("FIZMOD = 1, PNZBSZ = NULL"));
    invoice(2, 0, QStringLiteral("FIZMOD = 1, PNZBSZ = 'K1'"));
    // Invoice 3 cancels invoice 1 through STORNOKOD '1' and KAPCSBIZ 1.
    invoice(3, 0, QStringLiteral("STORNOKOD = '1', KAPCSBIZ = 1"));
    postingexport::TfizmodFeladas r = rows();
    // A NULL voucher number counts the same as a missing one, while K1 satisfies the check.
    EXPECT_FALSE(postingexport::checkConsistency(db(), r.rows(), true));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("KP számlának nincs pénztár bizonylata:1")});
    // The related invoice of a cancelling invoice is checked whatever the voucher choice says.
    prompts.asked.clear();
    EXPECT_FALSE(postingexport::checkConsistency(db(), r.rows(), false));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Ennek a kapcsolódó KP számlának nincs pénztár bizonylata: 1")});
}

TEST_F(ExportTest, FailureAtTheTailOrTheRenameMarksNothingAndKeepsTheOldFile) {
    // Starting from xK shows that a failure leaves earlier FLAGS as they were rather than clearing
    // them.
    invoice(1, 0, QStringLiteral("FLAGS = 'xK'"));
    invoice(2);
    invoice(3);
    postingexport::TfizmodFeladas r = rows();
    const QString temporary = path + QStringLiteral(".part");
    struct Case {
        const char* name;
        std::function<void(QIODevice&)> afterInvoice;
        std::function<void(const char*)> step;
    };
    // Shared by reference with the tail lambda, and reset for each case.
    int written = 0;
    const Case cases[] = {
        // The device goes away after the last invoice: the tail cannot be written.
        {"tail", [&](QIODevice& d) { if (++written == 3) d.close(); }, {}},
        // The complete file vanishes before its rename: the rename fails for real.
        {"rename", {}, [&](const char* step) { if (QByteArray(step) == "committed") QFile::remove(temporary); }},
    };
    for (const Case& c : cases) {
        written = 0;
        testsupport::writeFile(path, "previous export");
        postingexport::setAfterInvoiceHook(c.afterInvoice);
        // Each case sets both hooks, so an empty function clears whatever the other case left
        // behind.
        postingexport::setStepHook(c.step);
        EXPECT_THROW(postingexport::runExport(db(), r.rows(), options()), posting::WriteError) << c.name;
        postingexport::setAfterInvoiceHook({});
        postingexport::setStepHook({});
        EXPECT_EQ(flags(), (QStringList{"1|xK", "2|", "3|"})) << c.name;
        EXPECT_EQ(testsupport::readFile(path), QByteArray("previous export")) << c.name;
        EXPECT_FALSE(QFile::exists(temporary)) << c.name;
        // After either failure, no FELADNAPLO row with ALLAPOT 'F' remains.
        EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from FELADNAPLO where ALLAPOT = 'F'")), QStringLiteral("0"))
            << c.name;
    }
}

// The export killed at each of its steps, in a process of its own; after each kill the next start
// finishes what the killed run committed. Each invoice reaches the accounting exactly once.
struct KilledExport : ExportTest {
    // This is the same folder the worker receives as its folder argument, so both sides read and
    // write the same Feladas.ini and Feladas.xml.
    QString settingsPath = home.filePath(QStringLiteral("Feladas.ini"));
    std::unique_ptr<QProcess> worker;

    KilledExport() {
        // Rebuilds the ranges the same way the worker does, all from SZLASZAM0, so the test and
        // the worker see the same single range covering invoices 1 to 4.
        ini.firstNumbers.fill(ini.SZLASZAM0);
        ini.computeNumberRanges();
        for (int n = 1; n <= 4; ++n) invoice(n);
    }
    ~KilledExport() override {
        // A worker still running when a test fails is killed and given up to ten seconds to end.
        if (worker && worker->state() != QProcess::NotRunning) {
            worker->kill();
            worker->waitForFinished(10000);
        }
    }
    // Runs the worker, killed at its `killAt`-th step; the steps it reached.
    QStringList run(int killAt) {
        worker = std::make_unique<QProcess>();
        worker->start(QStringLiteral(POSTING_EXPORT_WORKER), {tdb.name(), home.path(), QString::number(killAt)});
        EXPECT_TRUE(worker->waitForFinished(60000));
        const QByteArray errors = worker->readAllStandardError();
        // A worker killed by SIGKILL ends with CrashExit, and its exit code is not checked; only a
        // normal end must return 0.
        if (worker->exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(worker->exitCode(), 0) << errors.constData();
        }
        // The worker prints one step per line and DONE at the end, so the list holds the steps
        // reached, in order.
        return QString::fromLatin1(worker->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The invoice numbers of a posting file, in file order.
    static QList<int> invoicesIn(const QByteArray& file) {
        QList<int> out;
        for (const QByteArray& line : file.split('\n'))
            if (line.contains("<SZAMLA SZMSZAM=\"")) out << line.split('"').value(1).toInt();
        return out;
    }
    QString lastExported() {
        return IniFile(settingsPath).readString(QStringLiteral("INI"), QStringLiteral("SZLASZAMIG"));
    }
    QStringList posted() { return testsupport::column(db(), QStringLiteral("select SZLASZAM from SZLAFEJ where FLAGS like 'F%' order by 1")); }
    // The next start of the program on this workstation.
    void nextStart() {
        IniFile settings(settingsPath);
        // Workstation 1 matches the worker's o.workstation, so the state of the interrupted run is
        // found.
        postingexport::finishInterrupted(db(), 1, settings);
    }
};

TEST_F(KilledExport, NothingIsPostedTwiceOrLost) {
    const QStringList all{"1", "2", "3", "4"};
    int kills = 0;
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE(killAt);
        // Each round resets everything a run changes: the marks, the journal table, the stored
        // last number -1, the old file and any temporary file.
        exec(QStringLiteral("update SZLAFEJ set FLAGS = ''"));
        exec(QStringLiteral("drop table if exists FELADNAPLO"));
        testsupport::writeFile(settingsPath, "[INI]\r\nSZLASZAMIG=-1\r\n");
        testsupport::writeFile(path, "previous export");
        QFile::remove(path + QStringLiteral(".part"));
        prompts.asked.clear();

        const QStringList steps = run(killAt);
        // value() returns an empty string when the list is empty, so a worker that printed nothing
        // is not taken as DONE.
        if (steps.value(steps.size() - 1) == QLatin1String("DONE")) {
            EXPECT_EQ(worker->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(posted(), all);
            EXPECT_EQ(invoicesIn(testsupport::readFile(path)), (QList<int>{1, 2, 3, 4}));
            break;
        }
        ASSERT_EQ(worker->exitStatus(), QProcess::CrashExit) << steps.join(QLatin1Char(' ')).toStdString();
        ++kills;
        const QString killedAt = steps.value(steps.size() - 1);
        nextStart();

        QList<int> delivered;
        const QByteArray file = testsupport::readFile(path);
        // After a kill the test accepts only two outcomes: either the new file is in place with
        // everything marked, or the old file remains with nothing marked.
        if (file != "previous export") {
            // The killed run's file stands whole under its name, its invoices marked, its range
            // stored, so the next export starts after it.
            EXPECT_TRUE(file.endsWith("</FELADAS>\r\n")) << killedAt.toStdString();
            EXPECT_EQ(posted(), all) << killedAt.toStdString();
            EXPECT_EQ(lastExported(), QStringLiteral("4")) << killedAt.toStdString();
            delivered += invoicesIn(file);
        } else {
            // Nothing of the killed run counts: no mark, the range offered again.
            EXPECT_EQ(posted(), QStringList{}) << killedAt.toStdString();
            EXPECT_EQ(lastExported(), QStringLiteral("-1")) << killedAt.toStdString();
        }
        EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from FELADNAPLO where ALLAPOT = 'F'")), QStringLiteral("0"));

        // The next export, from the range the dialog would offer now.
        IniFile settings(settingsPath);
        postingexport::TfizmodFeladas r(ini);
        r.fill(db(), settings);
        // After a committed run, the stored last number 4 makes the offered lower bound 5, which
        // is above the upper bound 4, so no second export runs. Otherwise invoices 1 to 4 are
        // exported here.
        if (r.rows()[0].lower.toInt() <= r.rows()[0].upper.toInt()) {
            postingexport::ExportOptions o = options();
            o.workstation = 1;
            o.settings = &settings;
            postingexport::runExport(db(), r.rows(), o);
            delivered += invoicesIn(testsupport::readFile(path));
        }
        // Comparing the sorted collection with 1 to 4 catches any invoice delivered twice or not
        // at all.
        std::sort(delivered.begin(), delivered.end());
        EXPECT_EQ(delivered, (QList<int>{1, 2, 3, 4})) << "killed at " << killedAt.toStdString();
        EXPECT_EQ(posted(), all);
    }
    // Every step was cut once: four invoices and the seven steps after them.
    EXPECT_EQ(kills, 11);
}

TEST_F(KilledExport, FileLostAfterTheCommitTakesTheMarksBack) {
    testsupport::writeFile(settingsPath, "[INI]\r\nSZLASZAMIG=-1\r\n");
    exec(QStringLiteral("update SZLAFEJ set FLAGS = 'xK' where SZLASZAM = 2"));
    QStringList steps;
    // Kills the worker at step 1, 2 and so on until a run reaches committed; the ASSERT below
    // requires that step to be the one it was killed at.
    for (int k = 1; !steps.contains(QStringLiteral("committed")); ++k) steps = run(k);
    ASSERT_EQ(steps.last(), QStringLiteral("committed"));
    EXPECT_EQ(posted(), (QStringList{"1", "2", "3", "4"}));
    // Removing the temporary file after the commit leaves nothing to rename, so the next start has
    // to take the marks back.
    QFile::remove(path + QStringLiteral(".part"));
    nextStart();
    // The marks return to their earlier values, xK for invoice 2, rather than to empty.
    EXPECT_EQ(flags(), (QStringList{"1|", "2|xK", "3|", "4|"}));
    EXPECT_EQ(lastExported(), QStringLiteral("-1"));
    EXPECT_TRUE(prompts.wasAsked(QStringLiteral("A számlák könyvelési jelzése visszaállt")));
    EXPECT_EQ(tdb.scalar(QStringLiteral("select ALLAPOT from FELADNAPLO")), QStringLiteral("V"));
}

TEST(PostingCommands, LinesRunAsGiven) {
    struct Case { const char* line; const char* program; QStringList args; };
    const Case cases[] = {
        {"import.exe /q \"C:/Könyv adat/Feladas.xml\"", "import.exe", {"/q", "C:/Könyv adat/Feladas.xml"}},
        {"konyv", "konyv", {}},
        {"import Feladas.xml > napló.txt", "/bin/sh", {"-c", "import Feladas.xml > napló.txt"}},
        {"a; rm -rf x", "/bin/sh", {"-c", "a; rm -rf x"}},
    };
    for (const Case& c : cases) {
        // Plain lines are split on blanks, with quotes grouping an argument. Lines holding shell
        // characters such as > or ; go whole to /bin/sh -c.
        const launcher::Command cmd = postingexport::commandOfLine(QString::fromUtf8(c.line));
        EXPECT_EQ(cmd.program, QString::fromUtf8(c.program)) << c.line;
        EXPECT_EQ(cmd.args, c.args) << c.line;
    }
    testsupport::RecordingLauncher launched;
    // A blank line counts as success without launching anything.
    EXPECT_TRUE(postingexport::runCommandLine(QStringLiteral("  ")));
    EXPECT_TRUE(launched.calls.isEmpty());
    EXPECT_TRUE(postingexport::runCommandLine(QStringLiteral("konyv /import")));
    ASSERT_EQ(launched.calls.size(), 1);
    // A non-blank line is launched once and waited for.
    EXPECT_TRUE(launched.calls[0].waited);
}

} // namespace
