// The start-up against the real server, each run in a program folder of its own: company
// database creation, the server problem path, the schema upgrade at start, the VAT notice, and the
// main window with its menus, company list and dialogs.
#include "Clock.h"
#include "ConnectionFile.h"
#include "DatabaseError.h"
#include "IniFile.h"
#include "LocalServer.h"
#include "Scripted.h"
#include "SecretStore.h"
#include "StartUp.h"
#include "TFoKepernyo.h"
#include "TFormServerProblem.h"
#include "TFormServerSettings.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// Copies every file under `from` to the same relative place under `to`, making folders as needed;
// e.g. from "/src/data", the file "/src/data/x/A.INI" becomes to + "/x/A.INI". QFile::copy() does
// not overwrite, so an existing target is kept.
void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        QDir().mkpath(QFileInfo(dst).path());
        QFile::copy(src, dst);
    }
}

/// A program folder with the shipped files, a connection file pointing at the test server under
/// a database prefix of this test's own, and its own secret key and workstation number files.
struct Installation {
    // The program folder with the shipped data files and ABNEV.INI; it is removed with the object.
    QTemporaryDir program;
    // Stands in for the user's configuration folder and holds the workstation number file.
    QTemporaryDir config;
    QString prefix;
    ServerSettings srv = server();

    explicit Installation(const QString& password = {}) {
        // The process id plus a per-process counter gives each Installation its own prefix; e.g.
        // pid 4242's third one is "s4242x2", with company "s4242x22026". This way, parallel test
        // processes do not share databases.
        static std::atomic<int> counter{0};
        prefix = QStringLiteral("s%1x%2").arg(getpid()).arg(counter++);
        // Both variables are process-wide and are set before anything reads them. The user's
        // configuration goes to the temporary folder, and workstationnumber::configPath() returns
        // this file, so read() never falls back to the machine-wide file.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("BILVORA_MACHINE_CONFIG", config.filePath("gepszam.ini").toUtf8());
        copyTree(QStringLiteral(BILVORA_SOURCE_DIR "/data"), program.path());
        ConnectionSettings s;
        s.beginAbnev = prefix;
        s.abnev = prefix + "2026";
        s.host = srv.host;
        s.port = srv.port;
        s.user = srv.user;
        // A default-constructed password is null and means the server's real one; an explicit
        // string, even a wrong one, is written as given.
        s.password = password.isNull() ? srv.password : password;
        EXPECT_TRUE(connectionfile::write(program.path(), s));
    }
    ~Installation() {
        // Drops each database named with this prefix, so the company and any other year a test
        // opened go too. Errors are swallowed because a destructor must not throw.
        try {
            auto admin = makeConnection("mysql");
            admin->setConnected(true);
            TUniSQLQuery q;
            q.setDatabase(admin.get());
            q.setSQL("show databases");
            q.open();
            QStringList mine;
            for (q.first(); !q.eof(); q.next())
                if (q.field(0)->asString().startsWith(prefix)) mine << q.field(0)->asString();
            q.close();
            for (const QString& db : mine) {
                q.setSQL("drop database " + db);
                q.ExecSQL();
            }
        } catch (...) {
        }
    }
    QString folder() const { return program.path(); }
    QString company() const { return prefix + "2026"; }
    std::unique_ptr<TUniSQLDatabase> connectCompany() const {
        auto db = makeConnection(company());
        db->setConnected(true);
        return db;
    }
    // Asks the server rather than the connection file, so it tells whether start-up really created
    // the company database.
    bool databaseExists() const {
        auto admin = makeConnection("mysql");
        admin->setConnected(true);
        TUniSQLQuery q;
        q.setDatabase(admin.get());
        q.setSQL("show databases like '" + company() + "'");
        q.open();
        return !q.isEmpty();
    }
};

/// Closes the next modal dialog that opens (polled by a timer, so that it also works while the
/// dialog runs its own event loop) and records its title.
QString closeNextDialog(const std::function<void()>& trigger) {
    QString title;
    QTimer poll;
    int tries = 0;
    // The timer also fires inside the dialog's own event loop, so a dialog opened by exec() in
    // `trigger` is found and closed, which lets `trigger` return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            title = w->windowTitle();
            w->close();
            poll.stop();
        } else if (++tries > 300) {
            poll.stop();
        }
    });
    poll.start(10);
    trigger();
    // A dialog may open only after `trigger` returns, e.g. on window activation, so events are
    // processed for up to 3 s more until the timer has stopped.
    for (int i = 0; i < 300 && poll.isActive(); ++i) QTest::qWait(10);
    return title;
}

/// Files this process cannot write, root included (for root the immutable flag does it); they
/// are made writable again when the object goes, so that the folder can be removed.
class ReadOnlyFiles {
public:
    ReadOnlyFiles() = default;
    ReadOnlyFiles(const ReadOnlyFiles&) = delete;
    ReadOnlyFiles& operator=(const ReadOnlyFiles&) = delete;
    // The immutable flag is cleared before chmod, since an immutable file refuses chmod even for
    // root.
    ~ReadOnlyFiles() {
        for (const QString& path : paths_) {
            setImmutable(path, false);
            ::chmod(QFile::encodeName(path).constData(), 0644);
        }
    }
    /// False when the file cannot be made read-only here.
    bool add(const QString& path) {
        // Recorded before any change, so the destructor also restores a file whose change failed
        // halfway.
        paths_ << path;
        if (::chmod(QFile::encodeName(path).constData(), 0444) != 0) return false;
        // Root ignores permission bits, so for root the immutable flag is needed as well. Setting
        // it takes a filesystem that supports the flag and the right to change it; failing that,
        // the caller skips.
        return geteuid() != 0 || setImmutable(path, true);
    }

private:
    static bool setImmutable(const QString& path, bool on) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            // Only the immutable bit changes; the file's other flags are written back as they were
            // read.
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
    QStringList paths_;
};

/// Runs `trigger`, which opens a modal dialog, and hands each modal widget that shows up to `step`
/// (polled by a timer) until `step` returns true; then the dialog is left to close itself.
void driveModal(const std::function<void()>& trigger, const std::function<bool(QWidget*)>& step) {
    QTimer poll;
    int tries = 0;
    // `step` may see the same dialog on several ticks and decides when it is done: it returns true
    // to stop the polling, and 1000 ticks (about 10 s) end it anyway.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if ((w && step(w)) || ++tries > 1000) poll.stop();
    });
    poll.start(10);
    trigger();
    poll.stop();
}

struct FixedClock {
    // Pins the program's clock at 10:00 of day `d` for the object's lifetime; the destructor
    // passes an empty date-time back, so the next test or loop case sets its own.
    explicit FixedClock(QDate d) { clock_::setFixed(QDateTime(d, QTime(10, 0))); }
    ~FixedClock() { clock_::setFixed({}); }
};

} // namespace

TEST(StartUp, MissingCompanyDatabaseIsCreatedWithTheDefaultRowsAndBasicSettingsOpen) {
    FixedClock clock(QDate(2026, 3, 2));
    Installation inst;
    ScriptedPrompts prompts;
    // With nothing on the server under this prefix, start-up must create the company database, the
    // company folder under the program folder and its BLV.INI.
    StartUpResult r = startup::run(inst.folder());
    ASSERT_EQ(r.outcome, StartUpResult::Outcome::Ready);
    EXPECT_TRUE(r.newDatabase);
    EXPECT_FALSE(r.vatNotice);  // a new database has every VAT column
    // The list holds the name without the prefix: "2026" for "<prefix>2026".
    EXPECT_EQ(r.companies, QStringList{"2026"});
    EXPECT_TRUE(QFileInfo(inst.program.filePath(inst.company())).isDir());
    EXPECT_TRUE(QFileInfo::exists(inst.program.filePath(inst.company() + "/BLV.INI")));
    ASSERT_TRUE(r.afak);

    auto db = inst.connectCompany();
    // rows() gives each row as its columns joined by '|'; these are the default rows a new company
    // gets.
    EXPECT_EQ(rows(*db, "select FIZKOD, MEGN from FIZMOD"),
              (QStringList{"0|Átutalás/Bank", "1|Kézpénz/Cash", "2|Compenz.", "3|Bank Transfer.", "4|Postai/Post",
                           "5|Hat.id.bsz.megb", "6|Azonnali bsz.mb", "7|Elszámolási ut.", "8|Egyéb kp.nélk."}));
    EXPECT_EQ(rows(*db, "select RECNO, MEGN from SZLAKAT"),
              (QStringList{"0|Normál", "1|Előleg szlámla", "2|Végszlámla", "3|Különleges szla."}));
    EXPECT_EQ(rows(*db, "select JOVAIRAS, SZORZO from SZORZO"), (QStringList{"T|-1", "F|1"}));
    EXPECT_EQ(rows(*db, "select CIKKJEL, MEGN from CIKKJEL"), (QStringList{"01|Normál", "02|Anyagköltség", "03|Munkadíj"}));
    // The business tables start empty; the streamed message names the table that is not.
    for (const char* empty : {"PARTNER", "CIKK", "SZLAFEJ", "SZLATET"})
        EXPECT_EQ(scalar(*db, QString("select count(*) from ") + empty), QString("0")) << empty;
    EXPECT_EQ(scalar(*db, "show columns from SZLAFEJ like 'SZN27'"), QString("SZN27"));

    // The first activation opens the basic settings.
    TFoKepernyo w(r);
    // A new database makes the first activation open the basic settings, so closing the next
    // dialog yields that dialog's title.
    const QString title = closeNextDialog([&] {
        w.show();
        QTest::qWait(50);
    });
    EXPECT_EQ(title, QString("BILVORA - alapbeállítások"));
    EXPECT_FALSE(prompts.wasAsked("ÁFA kulcsok megváltozása"));
}

TEST(StartUp, OneCompanysTextsNeverReachAnotherCompany) {
    FixedClock clock(QDate(2026, 3, 2));
    Installation inst;
    ScriptedPrompts prompts;
    // The shipped template's bytes, to compare against after company A has run.
    QFile shippedFile(inst.program.filePath("MAGYAR.INI"));
    ASSERT_TRUE(shippedFile.open(QIODevice::ReadOnly));
    const QByteArray shipped = shippedFile.readAll();
    shippedFile.close();

    // Company A gives its name, and is started.
    QDir().mkpath(inst.program.filePath(inst.company()));
    QFile blv(inst.program.filePath(inst.company() + "/BLV.INI"));
    ASSERT_TRUE(blv.open(QIODevice::WriteOnly));
    // Written before the first start, so start-up has a name in the company's own BLV.INI to carry
    // into the company's MAGYAR.INI.
    blv.write("[INI]\r\nSZNEV1=Alfa Kft.\r\n");
    blv.close();
    {
        StartUpResult a = startup::run(inst.folder());
        ASSERT_EQ(a.outcome, StartUpResult::Outcome::Ready);
        EXPECT_EQ(a.ini.SZNEV1, QString("Alfa Kft."));
        EXPECT_EQ(IniFile(inst.program.filePath(inst.company() + "/MAGYAR.INI")).readString("INI", "SZNEV1"),
                  QString("Alfa Kft."));
        EXPECT_FALSE(startup::companyDataMissing(inst.folder(), a.companyFolder));
    }
    // The program folder's template is untouched, so company B starts with the defaults.
    QFile after(inst.program.filePath("MAGYAR.INI"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), shipped);
    ConnectionSettings s = connectionfile::read(inst.folder());
    // Switching ABNEV to the 2027 database of the same prefix gives a second company in the same
    // program folder.
    s.abnev = inst.prefix + "2027";
    ASSERT_TRUE(connectionfile::write(inst.folder(), s));
    StartUpResult b = startup::run(inst.folder());
    ASSERT_EQ(b.outcome, StartUpResult::Outcome::Ready);
    EXPECT_TRUE(b.newDatabase);
    EXPECT_NE(b.ini.SZNEV1, QString("Alfa Kft."));
    // B's folder lacks company data, while A's was filled by its start.
    EXPECT_TRUE(startup::companyDataMissing(inst.folder(), b.companyFolder));
}

TEST(StartUp, RefusedPasswordShowsTheServerProblemWindowAndCreatesNothing) {
    // A password the server refuses; every other setting is right.
    Installation inst(QStringLiteral("nem-ez-a-jelszo"));
    const StartUpResult r = startup::run(inst.folder());
    EXPECT_EQ(r.outcome, StartUpResult::Outcome::ServerProblem);
    // A refused connection must leave no database and no company folder behind.
    EXPECT_FALSE(inst.databaseExists());
    EXPECT_FALSE(QFileInfo::exists(inst.program.filePath(inst.company())));

    TFormServerProblem problem(inst.folder(), r.connection);
    EXPECT_EQ(problem.windowTitle(), QString("ADATBÁZIS KEZELŐ"));
    // explanation() is static, so the text can be checked without showing the window; it names the
    // host and port but never the password.
    const QString text = TFormServerProblem::explanation(r.connection);
    EXPECT_TRUE(text.startsWith("A program használatához szükséges Mysql adatbázis szerver (" + inst.srv.host + ", " +
                                inst.srv.port + ", root) jelenleg nem elérhető! "));
    EXPECT_TRUE(text.contains("(ez alapesetben: 3306)"));
    EXPECT_TRUE(text.contains("\"Mysql szerver beállítások\""));
    EXPECT_TRUE(text.contains("\"Mysql szerver telepítése\""));
    EXPECT_FALSE(text.contains("nem-ez-a-jelszo"));
}

TEST(StartUp, OldDatabaseIsUpgradedAtStartAndASecondStartChangesNothing) {
    FixedClock clock(QDate(2026, 3, 2));
    Installation inst;
    {
        // Builds the old company by hand: an empty database, filled by one multi-statement script
        // from the fixture.
        auto admin = makeConnection("mysql");
        admin->setConnected(true);
        TUniSQLQuery q;
        q.setDatabase(admin.get());
        q.setSQL("create database " + inst.company());
        q.ExecSQL();
        auto db = inst.connectCompany();
        QFile fixture(QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/old_company.sql"));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        TUniSQLQuery load;
        load.setDatabase(db.get());
        load.setSQL(QString::fromUtf8(fixture.readAll()));
        load.ExecSQL();
    }
    ScriptedPrompts prompts;
    StartUpResult first = startup::run(inst.folder());
    ASSERT_EQ(first.outcome, StartUpResult::Outcome::Ready);
    EXPECT_FALSE(first.newDatabase);
    // The old company has no SZN18, but all its invoices are from 2004: no notice.
    EXPECT_FALSE(first.vatNotice);
    auto db = inst.connectCompany();
    // In "show columns" rows, the second field is the type, so section('|', 1, 1) picks it.
    EXPECT_EQ(rows(*db, "show columns from partner like 'IRSZ'").value(0).section('|', 1, 1), QString("char(10)"));
    // Columns that the upgrade adds to the old invoice header table.
    for (const char* column : {"STORNOKOD", "KAPCSBIZ", "FLAGS", "ARFOLYAM", "ARFDATUM", "SZN18", "SZN27", "EUADOSZ"})
        EXPECT_FALSE(scalar(*db, QString("show columns from szlafej like '%1'").arg(column)).isEmpty()) << column;
    // A snapshot of both table definitions, to compare against after a second start.
    const QString before = rows(*db, "show create table szlafej").join("\n") + rows(*db, "show create table partner").join("\n");
    // Releases the first start's database object before the second start; the test's own
    // connection `db` stays open.
    first.formDB.reset();

    StartUpResult second = startup::run(inst.folder());
    EXPECT_FALSE(second.vatNotice);
    const QString after = rows(*db, "show create table szlafej").join("\n") + rows(*db, "show create table partner").join("\n");
    // Equal definitions show that the upgrade changes nothing on a database that is already up to
    // date.
    EXPECT_EQ(after, before);
}

TEST(StartUp, VatNoticeRules) {
    struct Case {
        QDate today;
        bool hasSzn18;
        QStringList invoiceDates;
        bool due;
    };
    // From the cases: on 5 Jan 2010, the notice is due for an empty company or for one with an
    // invoice of 2009. It is not due when all invoices are from 2008, when SZN18 already exists,
    // or on 30 June 2009.
    const Case cases[] = {
        {QDate(2010, 1, 5), false, {}, true},                                  // empty company
        {QDate(2010, 1, 5), false, {"2008-05-01", "2008-12-31"}, false},       // all invoices from 2008
        {QDate(2010, 1, 5), false, {"2008-05-01", "2009-01-01"}, true},        // one of 2009
        {QDate(2010, 1, 5), true, {}, false},                                  // already has SZN18
        {QDate(2009, 6, 30), false, {}, false},                                // not after 30 June 2009
    };
    for (const Case& c : cases) {
        FixedClock clock(c.today);
        // Each case gets its own clock and its own database, with a minimal SZLAFEJ that has SZN18
        // or not.
        TestDatabase t;
        t.exec(QString("CREATE TABLE SZLAFEJ (SZLASZAM int, SZLAKELT date%1)").arg(c.hasSzn18 ? ", SZN18 numeric(14,2)" : ""));
        int n = 1;
        for (const QString& d : c.invoiceDates) t.exec(QString("INSERT INTO SZLAFEJ (SZLASZAM, SZLAKELT) VALUES (%1, '%2')").arg(n++).arg(d));
        // On failure, the message shows the day and the invoice dates of the case.
        EXPECT_EQ(startup::vatNoticeDue(t.db()), c.due) << c.today.toString().toStdString() << " " << c.invoiceDates.join(",").toStdString();
    }
}

TEST(MainWindow, MenusToolBarStatusLineAndCompanyList) {
    FixedClock clock(QDate(2026, 3, 2));
    Installation inst;
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
    StartUpResult r = startup::run(inst.folder());
    ASSERT_EQ(r.outcome, StartUpResult::Outcome::Ready);
    r.newDatabase = false;  // no basic-settings window in this test
    TFoKepernyo w(r);
    // With newDatabase false, no basic settings should open; any dialog that activation brings up
    // is closed so the test can go on.
    closeNextDialog([&] {
        w.show();
        QTest::qWait(50);
    });

    QStringList menus;
    for (QAction* a : w.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Törzsadatok", "&Munka", "S&zerviz", "&Súgó", "&Kilépés"}));
    const QStringList szerviz = {"Cégváltás", "Új &verzió beolvasása", "&Mentés", "&Töltés", "&Ujraszervezés", "&Stilus",
                                 "&Átméretezés", "&Csekkes első oldal nyomtató", "S&ima papiros nyomtató",
                                 "&Próba nyomtatás", "Pénztár prg. kapcsolat", "Mysql beállítások",
                                 "NAV adatszolgáltatás beállításai"};
    QStringList found;
    // Menus and actions are found by object name; separators are left out of the list.
    for (QAction* a : w.menu("Szerviz1")->actions())
        if (!a->isSeparator()) found << a->text();
    EXPECT_EQ(found, szerviz);
    EXPECT_EQ(w.action("Kilepes1")->shortcut(), QKeySequence("Ctrl+K"));
    // The printer items of "S&zerviz" work.
    for (const char* printing : {"Csekkesnyomtato1", "Simanyomtato1", "Probanyomtatas1"})
        EXPECT_TRUE(w.action(printing)->isEnabled()) << printing;
    EXPECT_TRUE(w.action("Etiket1")->isEnabled());
    // The invoice lists open their windows.
    for (const auto& [item, title] : {std::pair{"Szamlalista1", "Számla lista"}, std::pair{"Teljesszamlalista1", "Teljes számla lista"}}) {
        EXPECT_TRUE(w.action(item)->isEnabled()) << item;
        // Each list window is modal, so closing it returns its title, which proves the item opened
        // the right window.
        EXPECT_EQ(closeNextDialog([&] { w.action(item)->trigger(); }), QString::fromUtf8(title));
    }
    EXPECT_EQ(closeNextDialog([&] { w.action("Etiket1")->trigger(); }), QString("Etiket készités"));
    // The daily summary asks for its day, payment method and currency; the article list has no dialog.
    EXPECT_EQ(closeNextDialog([&] { w.action("Napiosszesito1")->trigger(); }), QString("Napi összesítő"));
    EXPECT_TRUE(w.action("Cikklista1")->isEnabled());
    // "F&eladás" opens the posting main window.
    EXPECT_EQ(closeNextDialog([&] { w.action("Feladas1")->trigger(); }), QString("Számlázó program Adat feladás"));
    EXPECT_TRUE(w.action("Cegvaltas1")->isEnabled());
    // "&Partnerek" opens the partner browser.
    EXPECT_EQ(closeNextDialog([&] { w.action("Partnerek1")->trigger(); }), QString("Partner böngésző"));

    QStringList tools;
    for (QAction* a : w.findChild<QToolBar*>("ToolBar1")->actions()) tools << a->text();
    EXPECT_EQ(tools, (QStringList{"Új számla", "Számla keresés", "Mentés", "Súgó", "Kilépés"}));
    EXPECT_EQ(w.databaseButton()->text(), QString("Adatbázis:2026"));
    // The workstation number file in the test's configuration folder is empty, so
    // workstationnumber::read() gives 0.
    EXPECT_EQ(w.workstationButton()->text(), QString("Gép szám:0"));

    // The workstation number button asks and stores the number.
    prompts.answer(prompt::Button::Ok, "3");
    w.workstationButton()->click();
    EXPECT_EQ(w.workstationButton()->text(), QString("Gép szám:3"));
    EXPECT_EQ(prompts.asked.last().caption, QString("BILVORA"));
    EXPECT_EQ(prompts.asked.last().text, QString("Gépszám:"));

    // The database button shows the company list and locks the first three menus.
    w.databaseButton()->click();
    EXPECT_TRUE(w.companyArea()->isVisible());
    EXPECT_FALSE(w.menu("Torzsadatok1")->menuAction()->isEnabled());
    EXPECT_FALSE(w.findChild<QToolBar*>("ToolBar1")->isVisible());
    ASSERT_EQ(w.companyList()->count(), 1);

    // "&Uj nyitás" shows the new-database panel with the proposal; a No to the confirmation keeps
    // everything as it was.
    w.companyList()->setCurrentRow(0);
    w.findChild<QPushButton*>("BtnUjAB")->click();
    ASSERT_TRUE(w.newDatabasePanel()->isVisible());
    EXPECT_FALSE(w.companyArea()->isVisible());
    EXPECT_EQ(w.newSuffixEdit()->text(), QString("2026"));
    EXPECT_EQ(w.sourceLabel()->text(), QString("Kiinduló adatbázis: 2026"));
    ASSERT_EQ(w.firstNumbersGrid()->rowCount(), 1);
    EXPECT_EQ(w.firstNumbersGrid()->item(0, 0)->text(), QString("Minden fiz. mód"));
    // A new name is typed so that the confirmation text can be checked for it.
    w.newSuffixEdit()->setText("2027");
    // Answers the next confirmation with No.
    prompts.no();
    w.findChild<QPushButton*>("BtnMegnyitas")->click();
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().caption, QString("FIGYELEM!"));
    EXPECT_TRUE(prompts.asked.last().text.contains("A MEGNYITNI KÍVÁNT ÉV: \n  Név: 2027"));
    // No launch was recorded, so nothing was opened after the No.
    EXPECT_TRUE(launcher.calls.isEmpty());
    w.findChild<QPushButton*>("BtnMegsem")->click();
    EXPECT_TRUE(w.companyArea()->isVisible());

    // The buttons of the list and of the panel answer their Alt keys, though the locked menus
    // have the same letters.
    w.activateWindow();
    // Key clicks go to the focus widget of the active window, so the window must really be active
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }));
    auto altKeyOf = [&](const char* button) {
        const QString text = w.findChild<QPushButton*>(button)->text();
        // The access letter follows '&' and is uppercased. E.g. a text "&Vissza" gives 'V', and
        // Qt::Key_A + ('V' - 'A') = Qt::Key_A + 21 is Qt::Key_V, because Qt's letter keys are
        // consecutive and match ASCII A to Z.
        const int amp = text.indexOf('&');
        return amp < 0 ? QChar() : text.at(amp + 1).toUpper();
    };
    auto pressAlt = [&](const char* button) {
        const QChar key = altKeyOf(button);
        ASSERT_FALSE(key.isNull()) << button;
        // Falls back to the window itself when nothing has focus.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
        QTest::keyClick(focus, Qt::Key(Qt::Key_A + (key.unicode() - 'A')), Qt::AltModifier);
        QTest::qWait(250);  // a button pressed by its key clicks after a short animation
    };
    w.companyList()->setCurrentRow(0);
    pressAlt("BtnUjAB");
    ASSERT_TRUE(w.newDatabasePanel()->isVisible()) << "Alt key of \"Uj nyitás\"";
    // Cleared so that wasAsked() only sees prompts raised by the keys that follow.
    prompts.asked.clear();
    prompts.no();
    pressAlt("BtnMegnyitas");
    EXPECT_TRUE(prompts.wasAsked("A MEGNYITNI KÍVÁNT ÉV")) << "Alt key of the panel's \"Megnyitás\"";
    pressAlt("BtnMegsem");
    EXPECT_TRUE(w.companyArea()->isVisible()) << "Alt key of the panel's \"Mégsem\"";
    prompts.asked.clear();
    // With a single database listed, Törlés answers with a prompt saying that at least one must
    // remain.
    pressAlt("BtnTorles");
    EXPECT_TRUE(prompts.wasAsked("Legalább egy adatbázisnak lennie kell!")) << "Alt key of \"Törlés\"";
    QSet<QChar> keys;
    // A set keeps one entry per letter, so a size of 5 means no two buttons share a letter.
    for (const char* b : {"BtnValasztas", "BtnTorles", "BtnUjAB", "BtnMegnyitas", "BtnMegsem"}) keys << altKeyOf(b);
    EXPECT_EQ(keys.size(), 5) << "every button of the list and the panel has a letter of its own";
    // Back from the list, the menus have their letters again.
    w.findChild<QPushButton*>("BtnVissza")->click();
    menus.clear();
    for (QAction* a : w.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Törzsadatok", "&Munka", "S&zerviz", "&Súgó", "&Kilépés"}));
    EXPECT_TRUE(w.menu("Torzsadatok1")->menuAction()->isEnabled());
    // Reopens the list for the choice below.
    w.databaseButton()->click();

    // Choosing the company writes it into ABNEV.INI and starts the program again.
    w.companyList()->setCurrentRow(0);
    w.findChild<QPushButton*>("BtnValasztas")->click();
    // The chosen company is written to ABNEV.INI, and one launch is recorded for the restart.
    EXPECT_EQ(IniFile(inst.program.filePath("ABNEV.INI")).readString("INI", "ABNEV"), inst.company());
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_TRUE(w.restartRequested());
}

TEST(MainWindow, BackupAndRestoreStartMentvisAndClose) {
    FixedClock clock(QDate(2026, 3, 2));
    Installation inst;
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
    StartUpResult r = startup::run(inst.folder());
    ASSERT_EQ(r.outcome, StartUpResult::Outcome::Ready);
    r.newDatabase = false;
    // Each action, with the one argument the launched program must get.
    const struct {
        const char* action;
        const char* word;
    } cases[] = {{"Mentes1", "BACKUP"}, {"Toltes1", "RESTORE"}};
    for (const auto& c : cases) {
        launcher.calls.clear();
        // A fresh window per case, since the action closes the window.
        TFoKepernyo w(r);
        closeNextDialog([&] {
            w.show();
            QTest::qWait(50);
        });
        ASSERT_TRUE(w.action(c.action)->isEnabled()) << c.action;
        w.action(c.action)->trigger();
        ASSERT_EQ(launcher.calls.size(), 1) << c.action;
        // The program is started without waiting for it, and then the main window closes.
        EXPECT_FALSE(launcher.calls[0].waited);
        // The program folder holds the data files only: the Mentvis built beside the program.
        EXPECT_EQ(launcher.calls[0].command.program, QDir(QCoreApplication::applicationDirPath()).filePath("Mentvis"));
        EXPECT_EQ(launcher.calls[0].command.args, QStringList{c.word});
        EXPECT_FALSE(w.isVisible()) << c.action << ": the main window closes";
    }
}

/// Starts what it is asked to start for real, as a child of the test, and ends it with the test.
class StartingLauncher : public launcher::Service {
public:
    // Installs itself as the process-wide launcher, so the window starts real processes; the
    // destructor uninstalls it before killing them.
    StartingLauncher() { launcher::install(this); }
    ~StartingLauncher() override {
        launcher::install(nullptr);
        // Each process is killed and waited for up to 10 s, so none outlives the test.
        for (QProcess* p : started) {
            p->kill();
            p->waitForFinished(10000);
            delete p;
        }
    }
    bool start(const launcher::Command& c) override {
        auto* p = new QProcess;
        started << p;
        p->setWorkingDirectory(c.workingDir);
        p->start(c.program, c.args);
        return p->waitForStarted(10000);
    }
    // Only start() is used here; runAndWait() runs nothing and answers -1.
    int runAndWait(const launcher::Command&) override { return -1; }
    QList<QProcess*> started;
};

TEST(MainWindow, BackupStartsMentvisWhenTheProgramFolderHoldsOnlyTheDataFiles) {
    // The program folder as ./run.sh makes it: the shipped data files, apart from the build's
    // programs, named by BILVORA_HOME.
    Installation inst;
    // BILVORA_HOME is saved and put back by the scope guard, even when an assertion returns early.
    const QByteArray home = qgetenv("BILVORA_HOME");
    qputenv("BILVORA_HOME", inst.folder().toUtf8());
    const auto restoreHome = qScopeGuard([&] { qputenv("BILVORA_HOME", home); });
    ScriptedPrompts prompts;
    StartUpResult r = startup::run(inst.folder());
    ASSERT_EQ(r.outcome, StartUpResult::Outcome::Ready);
    r.newDatabase = false;
    // The program folder has no copy of the backup program, so the one started must come from
    // beside the test executable.
    ASSERT_FALSE(QFileInfo::exists(inst.program.filePath("Mentvis")));
    StartingLauncher launcher;
    TFoKepernyo w(r);
    closeNextDialog([&] {
        w.show();
        QTest::qWait(50);
    });
    w.action("Mentes1")->trigger();
    EXPECT_FALSE(prompts.wasAsked("nem indítható")) << prompts.texts().join("|").toStdString();
    ASSERT_EQ(launcher.started.size(), 1);
    QProcess& mentvis = *launcher.started[0];
    // Mentvis makes its work folder in the program folder, then waits for the archive's name.
    const QString work = inst.program.filePath("work" + inst.company());
    // Waits up to 60 s for the work folder, ending early if the process has already exited; its
    // standard error then explains why.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(work) || mentvis.state() == QProcess::NotRunning; }, 60000));
    EXPECT_TRUE(QFileInfo::exists(work)) << mentvis.readAllStandardError().toStdString();
    // Still running means it is waiting for the archive's name; an early exit would show it
    // stopped on its own.
    EXPECT_EQ(mentvis.state(), QProcess::Running);
    EXPECT_FALSE(w.isVisible());
}

TEST(MainWindow, ActivationPutsMissingLayoutsBackAndNeverReplacesOne) {
    FixedClock clock(QDate(2026, 3, 2));
    Installation inst;
    ScriptedPrompts prompts;
    StartUpResult r = startup::run(inst.folder());
    ASSERT_EQ(r.outcome, StartUpResult::Outcome::Ready);
    r.newDatabase = false;
    const QString data = QStringLiteral(BILVORA_SOURCE_DIR "/data/");
    // Two layouts are removed so that the first activation has something to restore.
    ASSERT_TRUE(QFile::remove(inst.program.filePath("SZLA.FRM")));
    ASSERT_TRUE(QFile::remove(inst.program.filePath("BORI.FRM")));
    TFoKepernyo w(r);
    closeNextDialog([&] {
        w.show();
        QTest::qWait(50);
    });
    // The restored files are byte-for-byte copies of the shipped data.
    EXPECT_EQ(readFile(inst.program.filePath("SZLA.FRM")), readFile(data + "SZLA.FRM"));
    EXPECT_EQ(readFile(inst.program.filePath("BORI.FRM")), readFile(data + "BORI.FRM"));

    // A layout of the user's own stays; only the missing one comes back at the next activation.
    writeFile(inst.program.filePath("SZLA.FRM"), "own layout");
    ASSERT_TRUE(QFile::remove(inst.program.filePath("BORI.FRM")));
    // A synthetic activation event runs the same check without depending on real window focus.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    EXPECT_EQ(readFile(inst.program.filePath("SZLA.FRM")), QByteArray("own layout"));
    EXPECT_EQ(readFile(inst.program.filePath("BORI.FRM")), readFile(data + "BORI.FRM"));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("; ").toStdString();
}

TEST(MainWindow, BasicSettingsOfferThePrintersAndTheTestPagePrints) {
    FixedClock clock(QDate(2026, 3, 2));
    Installation inst;
    ScriptedPrompts prompts;
    // The printer setups live in the program folder; the plain-paper printer writes a PDF file.
    const QByteArray oldHome = qgetenv("BILVORA_HOME");
    qputenv("BILVORA_HOME", inst.folder().toUtf8());
    struct RestoreHome {
        QByteArray home;
        ~RestoreHome() { qputenv("BILVORA_HOME", home); }
    } restoreHome{oldHome};
    const QString printed = inst.program.filePath("nyomtato.pdf");
    // A setup with an empty printer name and an OutputFile sends the plain-paper printer's output
    // to this PDF.
    writeFile(inst.program.filePath("PrinterSetup2.cfg"),
              "[BilvoraPrinterSetup 1]\nPrinter=\nOutputFile=" + printed.toUtf8() + "\nPaper=A4\nCopies=1\n");
    StartUpResult r = startup::run(inst.folder());
    ASSERT_EQ(r.outcome, StartUpResult::Outcome::Ready);
    // The database is new, so the basic settings open at activation.
    ASSERT_TRUE(r.newDatabase);
    TFoKepernyo w(r);
    QStringList enabled;
    QTimer poll;
    // The basic-settings dialog is modal. On the first tick that finds it, the enabled state of
    // the four buttons is recorded, the test page is printed and the dialog is closed.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        for (const char* b : {"BtnCegadatok", "BtnSimaNyomtato", "BtnCsekkesNyomtato", "BtnProbaNyomtatas"})
            if (dialog->findChild<QPushButton*>(b)->isEnabled()) enabled << b;
        poll.stop();
        // The test page from the basic settings, then the window closes.
        dialog->findChild<QPushButton*>("BtnProbaNyomtatas")->click();
        dialog->close();
    });
    poll.start(10);
    w.show();
    // Done once the timer has stopped and no modal dialog is left, within 20 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !poll.isActive() && !QApplication::activeModalWidget(); }, 20000));
    EXPECT_EQ(enabled, (QStringList{"BtnCegadatok", "BtnSimaNyomtato", "BtnCsekkesNyomtato", "BtnProbaNyomtatas"}));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("; ").toStdString();
    // One page with the samples went to the printer, and the same into TESTSZLA.PDF.
    for (const QString& pdf : {printed, inst.program.filePath("TESTSZLA.PDF")}) {
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(out.contains("Szállító név 1")) << pdf.toStdString() << out.toStdString();
        EXPECT_TRUE(out.contains("termék megnevezése")) << pdf.toStdString() << out.toStdString();
    }

    // The menu item prints it again onto the same printer.
    ASSERT_TRUE(QFile::remove(printed));
    w.action("Probanyomtatas1")->trigger();
    EXPECT_TRUE(QFileInfo::exists(printed));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("; ").toStdString();
}

TEST(MainWindow, CompanyNameShowsInOneFormInTheStatusLineAndTheList) {
    // A new year opened as "2027KFT" stands in "ABNEV.INI" in capitals; the server keeps the
    // database name in small letters.
    FixedClock clock(QDate(2026, 3, 2));
    Installation inst;
    ScriptedPrompts prompts;
    ConnectionSettings s = connectionfile::read(inst.folder());
    s.abnev = inst.prefix + "2027KFT";
    ASSERT_TRUE(connectionfile::write(inst.folder(), s));
    StartUpResult r = startup::run(inst.folder());
    ASSERT_EQ(r.outcome, StartUpResult::Outcome::Ready);
    r.newDatabase = false;
    TFoKepernyo w(r);
    // A negative index would leave nothing to compare, so the test stops there.
    ASSERT_GE(r.currentCompany, 0);
    const QString listed = w.companyList()->item(r.currentCompany)->text();
    // Compared in capitals, since the list may show the server's small letters; the status button
    // must show the very same text as the list.
    EXPECT_EQ(listed.toUpper(), QString("2027KFT"));
    EXPECT_EQ(w.databaseButton()->text(), "Adatbázis:" + listed);
}

TEST(ServerSettings, CurrentPasswordUnlocksTheFieldsAndNewSettingsAreStored) {
    QTemporaryDir program, config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    ScriptedPrompts prompts;
    ConnectionSettings current;
    current.beginAbnev = "blv";
    current.abnev = "blv2026";
    current.host = "dbhost";
    current.port = "3306";
    current.user = "root";
    current.password = "titok";
    TUniSQLDatabase db1;
    // db1 stands for an open connection whose settings the dialog updates once it is accepted.
    TFormServerSettings dialog(program.path(), current, {&db1});
    dialog.show();
    // The fields stay locked until the current password is confirmed with F9.
    EXPECT_FALSE(dialog.hostEdit()->isEnabled());
    EXPECT_EQ(dialog.label()->text(), QString("Adja meg a jelenleg beállított nevet és jeszót!"));

    dialog.passwordEdit()->setText("rossz");
    QTest::keyClick(&dialog, Qt::Key_F9);
    EXPECT_FALSE(dialog.hostEdit()->isEnabled());

    dialog.passwordEdit()->setText("titok");
    QTest::keyClick(&dialog, Qt::Key_F9);
    ASSERT_TRUE(dialog.hostEdit()->isEnabled());
    EXPECT_EQ(dialog.label()->text(), QString("Módosithatja az adatokat!"));

    dialog.hostEdit()->setText("uj-szerver");
    dialog.portEdit()->setText("3310");
    // A quote in the new password checks that it is stored and passed on unchanged.
    dialog.passwordEdit()->setText("uj'jelszo");
    QTest::keyClick(&dialog, Qt::Key_F9);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(db1.Host, QString("uj-szerver"));
    EXPECT_EQ(db1.password, QString("uj'jelszo"));
    EXPECT_TRUE(prompts.wasAsked("A beállitások érvénybe lépéséhez újra kell inditani a programot."));
    const ConnectionSettings stored = connectionfile::read(program.path());
    EXPECT_EQ(stored.host, QString("uj-szerver"));
    EXPECT_EQ(stored.port, QString("3310"));
    EXPECT_EQ(stored.password, QString("uj'jelszo"));
    QFile f(program.filePath("ABNEV.INI"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The part after the quote is searched for, so the password must not appear in ABNEV.INI in
    // readable form.
    EXPECT_FALSE(f.readAll().contains("jelszo"));
}

TEST(StartUp, SettingsFilesThatCannotBeWrittenAreListedOnceTheMainWindowIsUp) {
    FixedClock clock(QDate(2026, 3, 2));
    Installation inst;
    ReadOnlyFiles readOnly;
    // Both lack their keys, so both must be written back.
    writeFile(inst.program.filePath("NYELVEK.INI"), "[INI]\r\n");
    writeFile(inst.program.filePath("Resize.ini"), "[RESIZE]\r\n");
    for (const char* name : {"NYELVEK.INI", "Resize.ini"})
        if (!readOnly.add(inst.program.filePath(name))) GTEST_SKIP() << "no read-only files here";
    ScriptedPrompts prompts;
    StartUpResult r = startup::run(inst.folder());
    ASSERT_EQ(r.outcome, StartUpResult::Outcome::Ready);
    // The values read stand for this run.
    EXPECT_EQ(r.ini.languages, (QStringList{"MAGYAR", "ANGOL", "NÉMET"}));
    EXPECT_EQ(r.resize.FontSzorzo, 100);
    // One warning per file that could not be written.
    ASSERT_EQ(r.warnings.size(), 2) << r.warnings.join("\n").toStdString();

    r.newDatabase = false;
    TFoKepernyo w(r);
    closeNextDialog([&] {
        w.show();
        QTest::qWait(50);
    });
    QList<prompt::Request> shown;
    for (const auto& a : prompts.asked)
        if (a.text.contains("NYELVEK.INI")) shown << a;
    // Both files are named in one single FIGYELEM! prompt.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, QString("FIGYELEM!"));
    EXPECT_TRUE(shown[0].text.contains("Resize.ini"));
    // Each file with the reason it could not be written.
    for (const QString& warning : r.warnings) {
        EXPECT_TRUE(warning.contains(": ") && warning.section(": ", -1).size() > 0) << warning.toStdString();
        EXPECT_TRUE(shown[0].text.contains(warning)) << warning.toStdString();
    }
    const qsizetype before = prompts.asked.size();
    // A later firstActivation() must not repeat the warning; only the prompts after `before` are
    // checked.
    closeNextDialog([&] { w.firstActivation(); });
    for (qsizetype i = before; i < prompts.asked.size(); ++i) EXPECT_FALSE(prompts.asked[i].text.contains("NYELVEK.INI"));
}

TEST(StartUp, UnreadableStoredPasswordSaysSoAndOpensTheServerSettings) {
    enum class Damage { TamperedValue, MissingKey, ChangedKey };
    for (const Damage damage : {Damage::TamperedValue, Damage::MissingKey, Damage::ChangedKey}) {
        // Names the damage case, 0, 1 or 2, in any failure message.
        SCOPED_TRACE(int(damage));
        FixedClock clock(QDate(2026, 3, 2));
        Installation inst;
        const QString abnev = inst.program.filePath("ABNEV.INI");
        // The password in ABNEV.INI must already be in protected form before it is damaged.
        ASSERT_TRUE(secretstore::isProtected(IniFile(abnev).readString("INI", "PSW")));
        switch (damage) {
        case Damage::TamperedValue: {
            IniFile ini(abnev);
            QString value = ini.readString("INI", "PSW");
            const qsizetype at = value.size() - 6;
            // Changes the character six places from the end to a different one: an 'A' becomes
            // 'B', anything else becomes 'A'.
            value[at] = value[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
            ini.writeString("INI", "PSW", value);
            ASSERT_TRUE(ini.save());
            break;
        }
        case Damage::MissingKey:
            // Without the key file, the stored value cannot be read back.
            ASSERT_TRUE(QFile::remove(secretstore::keyPath()));
            break;
        case Damage::ChangedKey: {
            QByteArray other(32, '\0');
            // A fresh random 32-byte key, filled as eight 32-bit words, replaces the one the
            // password was protected with.
            QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(other.data()), other.size() / 4);
            writeFile(secretstore::keyPath(), other);
            break;
        }
        }
        ScriptedPrompts prompts;
        const StartUpResult r = startup::run(inst.folder());
        // Start-up stops before creating anything.
        EXPECT_EQ(r.outcome, StartUpResult::Outcome::PasswordUnreadable);
        EXPECT_FALSE(inst.databaseExists());
        EXPECT_FALSE(QFileInfo::exists(inst.program.filePath(inst.company())));

        // The settings open unlocked; a password the server refuses is not stored.
        int step = 0;
        bool unlocked = false;
        bool stored = false;
        // The dialog is driven twice: first with a refused password, which must not be stored,
        // then with the server's real one. `step` reaches 2 on the second F9, and the polling
        // stops.
        driveModal([&] { stored = TFormServerSettings::reenterUnreadablePassword(inst.folder(), r.connection); },
                   [&](QWidget* w) {
                       auto* dialog = qobject_cast<TFormServerSettings*>(w);
                       if (!dialog) return false;
                       unlocked = dialog->hostEdit()->isEnabled() && dialog->portEdit()->isEnabled();
                       dialog->passwordEdit()->setText(step++ == 0 ? QString("nem-ez-a-jelszo") : inst.srv.password);
                       QTest::keyClick(dialog, Qt::Key_F9);
                       return step == 2;
                   });
        EXPECT_TRUE(unlocked);
        EXPECT_TRUE(stored);
        ASSERT_FALSE(prompts.asked.isEmpty());
        // The first prompt explains the unreadable password, not a server outage.
        EXPECT_EQ(prompts.asked[0].caption, QString("HIBA!"));
        EXPECT_TRUE(prompts.asked[0].text.contains("tárolt adatbázis jelszó nem olvasható"));
        EXPECT_TRUE(prompts.asked[0].text.contains("Adja meg újra a jelszót a szerver beállításokban"));
        EXPECT_FALSE(prompts.wasAsked("jelenleg nem elérhető"));
        EXPECT_TRUE(prompts.wasAsked("A szerver nem fogadta el a megadott adatokat"));
        QFile f(abnev);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The re-entered password is not kept in ABNEV.INI in readable form.
        EXPECT_FALSE(f.readAll().contains(inst.srv.password.toUtf8()));

        // The next start goes through with the password typed again.
        const StartUpResult again = startup::run(inst.folder());
        EXPECT_EQ(again.outcome, StartUpResult::Outcome::Ready);
    }
}

TEST(StartUp, KeyFileReadableByOthersIsClosedAgainWithAWarning) {
    FixedClock clock(QDate(2026, 3, 2));
    Installation inst;
    const QByteArray key = QFile::encodeName(secretstore::keyPath());
    struct stat st {};
    ASSERT_EQ(::stat(key.constData(), &st), 0);
    // Masking with 0777 keeps only the permission bits; the key must start as 0600, read and write
    // for the owner only.
    ASSERT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::chmod(key.constData(), 0644), 0);

    ScriptedPrompts prompts;
    StartUpResult r = startup::run(inst.folder());
    ASSERT_EQ(r.outcome, StartUpResult::Outcome::Ready);
    ASSERT_EQ(::stat(key.constData(), &st), 0);
    // Start-up has put the key back to 0600 and says so, naming the key's path.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(r.keyWarning.contains(QDir::toNativeSeparators(secretstore::keyPath()))) << r.keyWarning.toStdString();

    r.newDatabase = false;
    {
        TFoKepernyo w(r);
        closeNextDialog([&] {
            w.show();
            QTest::qWait(50);
        });
        // The warning is shown once the window is up.
        EXPECT_TRUE(prompts.wasAsked("kulcsfájlja (" + QDir::toNativeSeparators(secretstore::keyPath())));
    }

    // Closed once, nothing more to say.
    StartUpResult second = startup::run(inst.folder());
    EXPECT_TRUE(second.keyWarning.isEmpty());
}

TEST(ServerProblem, NewLocalServerPasswordIsProposedOnceAndMustBeUsable) {
    QTemporaryDir program, config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    {
        // The proposal is kept.
        ScriptedPrompts prompts;
        QString password = localserver::generatePassword();
        // The proposal is kept aside to check that accepting it changes nothing.
        const QString proposed = password;
        ASSERT_TRUE(TFormServerProblem::choosePassword(program.path(), password));
        EXPECT_EQ(password, proposed);
        // One input prompt comes, with the generated password as its value.
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].kind, prompt::Kind::Input);
        EXPECT_EQ(prompts.asked[0].value, proposed);
        // Where it is kept is said with it.
        EXPECT_TRUE(prompts.asked[0].text.contains(QDir::toNativeSeparators(program.filePath("ABNEV.INI"))));
        EXPECT_TRUE(prompts.asked[0].text.contains(QDir::toNativeSeparators(secretstore::keyPath())));
    }
    {
        // A password of its own, after a too short one and one with a trailing blank.
        ScriptedPrompts prompts;
        // Answers in order: a password that is too short, Ok to the error, one with a trailing
        // blank, Ok to the error, and a valid one. That makes five prompts in all, the second
        // being the error.
        prompts.answer(prompt::Button::Ok, "rovid");
        prompts.answer(prompt::Button::Ok);
        prompts.answer(prompt::Button::Ok, "hosszu jelszo ");
        prompts.answer(prompt::Button::Ok);
        // The quote and the backslash must come back unchanged.
        prompts.answer(prompt::Button::Ok, "Sajat'Jelszo\\7");
        QString password = localserver::generatePassword();
        ASSERT_TRUE(TFormServerProblem::choosePassword(program.path(), password));
        EXPECT_EQ(password, QString("Sajat'Jelszo\\7"));
        EXPECT_EQ(prompts.asked.size(), 5);
        EXPECT_EQ(prompts.asked[1].caption, QString("Hibás kitöltés"));
    }
    {
        ScriptedPrompts prompts;
        // Cancel at the first prompt leaves no password chosen.
        prompts.answer(prompt::Button::Cancel);
        QString password = localserver::generatePassword();
        EXPECT_FALSE(TFormServerProblem::choosePassword(program.path(), password));
    }
}

// Run by its own CTest entry against a second private server started with
// lower_case_table_names=0, as most Linux servers run (BILVORA_TEST_ENV_CS names its settings).
TEST(CaseSensitiveServer, StartUpStopsBeforeAnythingIsCreated) {
    const QString env = qEnvironmentVariable("BILVORA_TEST_ENV_CS");
    // Skips when the test is not run through its own CTest entry, which sets the variable.
    if (env.isEmpty()) GTEST_SKIP() << "run through ctest (test_startup_case_sensitive)";
    const ServerSettings cs = serverFrom(env);
    QTemporaryDir program, config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("BILVORA_MACHINE_CONFIG", config.filePath("gepszam.ini").toUtf8());
    copyTree(QStringLiteral(BILVORA_SOURCE_DIR "/data"), program.path());
    ConnectionSettings s;
    s.beginAbnev = "cs";
    s.abnev = "cs2026";
    s.host = cs.host;
    s.port = cs.port;
    s.user = cs.user;
    s.password = cs.password;
    ASSERT_TRUE(connectionfile::write(program.path(), s));

    // A separate admin connection checks the server setting and cleans up at the end.
    TUniSQLDatabase admin;
    admin.Host = cs.host;
    admin.Port = cs.port;
    admin.User = cs.user;
    admin.password = cs.password;
    admin.Databasename = "mysql";
    admin.setConnected(true);
    // Stops unless the server really keeps table names case-sensitive, since otherwise the test
    // would prove nothing.
    ASSERT_EQ(scalar(admin, "select @@lower_case_table_names"), QString("0"));

    // Every start stops with the same message, and nothing is left for the next one.
    for (int start = 0; start < 2; ++start) {
        QString message;
        // If run() returns without throwing, message stays empty and the expectations below fail.
        try {
            startup::run(program.path());
        } catch (const StartUpError& e) {
            message = e.message();
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << "database error: " << e.message().toStdString();
        }
        EXPECT_TRUE(message.contains("lower_case_table_names=0")) << message.toStdString();
        EXPECT_TRUE(message.contains("lower_case_table_names=1")) << message.toStdString();
        EXPECT_TRUE(rows(admin, "show databases like 'cs2026'").isEmpty());
        EXPECT_FALSE(QFileInfo::exists(program.filePath("cs2026")));
    }
    TUniSQLQuery drop;
    drop.setDatabase(&admin);
    // Removes the database in case a start created it despite the checks above.
    drop.setSQL("drop database if exists cs2026");
    drop.ExecSQL();
}
