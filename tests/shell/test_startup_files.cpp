// The start-up against the real server, each run in a program folder of its own: a company
// database left half-made by a killed start is completed at the next one, and the settings files
// are parsed once per start and rewritten only when their content changes.
#include "Clock.h"
#include "ConnectionFile.h"
#include "IniFile.h"
#include "Scripted.h"
#include "StartUp.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

/// A program folder with the shipped files and a connection file pointing at the test server
/// under a database prefix of this test's own; its databases are dropped at the end.
struct Installation {
    QTemporaryDir program;
    QTemporaryDir config;
    QString prefix;

    Installation() {
        static std::atomic<int> counter{0};
        prefix = QStringLiteral("f%1x%2").arg(getpid()).arg(counter++);
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("BILVORA_MACHINE_CONFIG", config.filePath("gepszam.ini").toUtf8());
        const QString data = QStringLiteral(BILVORA_SOURCE_DIR "/data");
        QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString src = it.next();
            const QString dst = program.path() + src.mid(data.size());
            QDir().mkpath(QFileInfo(dst).path());
            QFile::copy(src, dst);
        }
        const ServerSettings srv = server();
        ConnectionSettings s;
        s.beginAbnev = prefix;
        s.abnev = company();
        s.host = srv.host;
        s.port = srv.port;
        s.user = srv.user;
        s.password = srv.password;
        EXPECT_TRUE(connectionfile::write(program.path(), s));
    }
    ~Installation() {
        try {
            auto admin = makeConnection("mysql");
            admin->setConnected(true);
            for (const QString& db : column(*admin, "show databases"))
                if (db.startsWith(prefix)) exec(*admin, "drop database " + db);
        } catch (...) {
        }
    }
    QString folder() const { return program.path(); }
    QString company() const { return prefix + "2026"; }
    QString companyFile(const QString& name) const { return program.filePath(company() + "/" + name); }
    std::unique_ptr<TUniSQLDatabase> connectCompany() const {
        auto db = makeConnection(company());
        db->setConnected(true);
        return db;
    }

    static void exec(TUniSQLDatabase& db, const QString& sql) {
        TUniSQLQuery q;
        q.setDatabase(&db);
        q.setSQL(sql);
        q.ExecSQL();
    }
};

struct FixedClock {
    explicit FixedClock(QDate d) { clock_::setFixed(QDateTime(d, QTime(10, 0))); }
    ~FixedClock() { clock_::setFixed({}); }
};

/// Inode, time of last change and content of every file under `folder`: a file written again,
/// even with the same bytes, shows a new inode or time.
QMap<QString, QString> identities(const QString& folder) {
    QMap<QString, QString> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) continue;
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        out.insert(path.mid(folder.size()), QString("%1 %2.%3 %4")
                                                .arg(st.st_ino)
                                                .arg(st.st_mtim.tv_sec)
                                                .arg(st.st_mtim.tv_nsec)
                                                .arg(QString::fromLatin1(QCryptographicHash::hash(
                                                    f.readAll(), QCryptographicHash::Sha1).toHex())));
    }
    return out;
}

} // namespace

TEST(StartUpRepair, AHalfMadeCompanyDatabaseIsCompletedAtTheNextStart) {
    FixedClock clock(QDate(2026, 3, 2));
    const struct {
        const char* what;
        const char* damage; // on a database made by a first start; empty: a database without tables
    } cases[] = {
        {"killed right after create database", ""},
        {"killed inside create.sql", "drop table SZLAFEJ, SZLATET, Levonas, SZLAPLD, CSZKONT, FMKONT, AFAKONT; "
                                     "delete from FIZMOD; delete from SZORZO"},
    };
    for (const auto& c : cases) {
        Installation inst;
        ScriptedPrompts prompts;
        if (QString(c.damage).isEmpty()) {
            auto admin = makeConnection("mysql");
            admin->setConnected(true);
            Installation::exec(*admin, "create database " + inst.company());
        } else {
            ASSERT_EQ(startup::run(inst.folder()).outcome, StartUpResult::Outcome::Ready);
            auto db = inst.connectCompany();
            Installation::exec(*db, c.damage);
        }

        StartUpResult r = startup::run(inst.folder());
        ASSERT_EQ(r.outcome, StartUpResult::Outcome::Ready) << c.what;
        EXPECT_FALSE(r.newDatabase) << c.what;
        auto db = inst.connectCompany();
        EXPECT_EQ(column(*db, "show tables").size(), 16) << c.what; // the script's tables, the report queue NAVSOR included
        EXPECT_EQ(column(*db, "select FIZKOD from FIZMOD"),
                  QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8"}))
            << c.what;
        EXPECT_EQ(column(*db, "select JOVAIRAS from SZORZO"), QStringList({"T", "F"})) << c.what;
        // The upgrade ran on the completed tables, and their indexes were built.
        EXPECT_EQ(column(*db, "show columns from SZLAFEJ like 'SZN27'"), QStringList{"SZN27"}) << c.what;
        EXPECT_EQ(column(*db, "select COLUMN_NAME from information_schema.STATISTICS where "
                                            "TABLE_SCHEMA = '" + inst.company() +
                                                "' and TABLE_NAME = 'szlatet' order by SEQ_IN_INDEX"),
                  QStringList({"SZLASZAM", "TETEL"}))
            << c.what;
    }
}

TEST(StartUpSettings, AStartParsesEachSettingsFileOnceAndRewritesNothingUnchanged) {
    FixedClock clock(QDate(2026, 3, 2));
    Installation inst;
    ScriptedPrompts prompts;
    const StartUpResult first = startup::run(inst.folder());
    ASSERT_EQ(first.outcome, StartUpResult::Outcome::Ready);
    const qsizetype shippedLabels = first.ini.setupLabels.size();

    // A Hungarian text file of the company with many labels of its own.
    QByteArray labels = "[SETUPLABEL]\r\n";
    for (int i = 0; i < 20000; ++i) labels += "CIMKE" + QByteArray::number(i) + "=Felirat " + QByteArray::number(i) + "\r\n";
    {
        QFile f(inst.companyFile("MAGYAR.INI"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\r\n" + labels);
    }
    ASSERT_EQ(startup::run(inst.folder()).outcome, StartUpResult::Outcome::Ready);

    const QMap<QString, QString> before = identities(inst.folder());
    const int blvParses = IniFile::parseCount(inst.companyFile("BLV.INI"));
    const int magyarParses = IniFile::parseCount(inst.companyFile("MAGYAR.INI"));
    StartUpResult r = startup::run(inst.folder());
    ASSERT_EQ(r.outcome, StartUpResult::Outcome::Ready);
    EXPECT_EQ(IniFile::parseCount(inst.companyFile("BLV.INI")), blvParses + 1);
    EXPECT_EQ(IniFile::parseCount(inst.companyFile("MAGYAR.INI")), magyarParses + 1);
    ASSERT_EQ(r.ini.setupLabels.size(), shippedLabels + 20000);
    EXPECT_EQ(r.ini.setupLabels.last(), qMakePair(QString("CIMKE19999"), QString("Felirat 19999")));
    EXPECT_EQ(identities(inst.folder()), before);
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join("\n").toStdString();

    // A company file made read-only is no reason for a warning when nothing is to be written.
    ASSERT_TRUE(QFile::setPermissions(inst.companyFile("BLV.INI"), QFile::ReadOwner | QFile::ReadGroup));
    r = startup::run(inst.folder());
    ASSERT_EQ(r.outcome, StartUpResult::Outcome::Ready);
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join("\n").toStdString();
    EXPECT_EQ(identities(inst.folder()), before);
}
