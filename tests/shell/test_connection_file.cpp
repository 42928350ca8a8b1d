// "ABNEV.INI" and the private local server.
#include "Clock.h"
#include "DatabaseError.h"
#include "ConnectionFile.h"
#include "IniFile.h"
#include "LocalServer.h"
#include "SecretStore.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace testsupport;

namespace {

/// A program folder and a configuration folder (for the secret key) of the test's own.
struct Folders {
    QTemporaryDir program;
    QTemporaryDir config;
    Folders() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    QString abnev() const { return program.filePath("ABNEV.INI"); }
    QByteArray fileBytes() const {
        QFile f(abnev());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST(ConnectionFile, MissingFileGivesDefaultsAndAllSixKeys) {
    Folders d;
    clock_::setFixed(QDateTime(QDate(2007, 1, 15), QTime(9, 0)));
    const ConnectionSettings s = connectionfile::read(d.program.path());
    clock_::setFixed({});
    EXPECT_EQ(s.abnev, QString("blv2007"));
    EXPECT_EQ(s.beginAbnev, QString("blv"));
    EXPECT_EQ(s.host, QString("Localhost"));
    EXPECT_EQ(s.port, QString("3306"));
    EXPECT_EQ(s.user, QString("root"));
    EXPECT_EQ(s.password, QString());
    IniFile ini(d.abnev());
    for (const char* key : {"BEGINABNEV", "ABNEV", "HOST", "PORT", "USER", "PSW"})
        EXPECT_TRUE(ini.valueExists("INI", key)) << key;
    EXPECT_EQ(ini.readString("INI", "ABNEV"), QString("blv2007"));
}

TEST(ConnectionFile, PlainPasswordIsAcceptedAndStoredProtected) {
    Folders d;
    QFile f(d.abnev());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[INI]\r\nBEGINABNEV=ceg\r\nABNEV=ceg2009\r\nPSW=titok123\r\n");
    f.close();
    const ConnectionSettings s = connectionfile::read(d.program.path());
    EXPECT_EQ(s.password, QString("titok123"));
    EXPECT_EQ(s.abnev, QString("ceg2009"));
    const QByteArray bytes = d.fileBytes();
    EXPECT_FALSE(bytes.contains("titok123")) << bytes.constData();
    const QString stored = IniFile(d.abnev()).readString("INI", "PSW");
    EXPECT_TRUE(secretstore::isProtected(stored));
    // Read again: same password, and the stored form is kept as it is.
    EXPECT_EQ(connectionfile::read(d.program.path()).password, QString("titok123"));
    EXPECT_EQ(d.fileBytes(), bytes);
}

TEST(LocalServer, SetsUpAPrivateServerOnceAndPointsTheConnectionFileAtIt) {
    Folders d;
    // A port nothing listens on, so that a server must be set up.
    QFile f(d.abnev());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[INI]\r\nHOST=127.0.0.1\r\nPORT=3306\r\n");
    f.close();
    if (localserver::serverAnswers("127.0.0.1", 3306, 300)) GTEST_SKIP() << "a server listens on 3306 here";

    const localserver::Result first = localserver::ensureRunning(d.program.path());
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_TRUE(first.started);
    const ConnectionSettings s = connectionfile::read(d.program.path());
    EXPECT_NE(s.port, QString("3306"));
    EXPECT_EQ(s.host, QString("127.0.0.1"));
    EXPECT_FALSE(s.password.isEmpty());
    EXPECT_TRUE(secretstore::isProtected(IniFile(d.abnev()).readString("INI", "PSW")));
    EXPECT_TRUE(QFile::exists(d.program.filePath("mysql/data/mysql")));

    // The generated password opens the server; an empty one does not.
    TUniSQLDatabase db;
    db.Host = s.host;
    db.Port = s.port;
    db.password = s.password;
    db.Databasename = "mysql";
    EXPECT_NO_THROW(db.setConnected(true));
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL("select @@lower_case_table_names, @@bind_address");
    q.open();
    EXPECT_EQ(q.field(0)->asInteger(), 1);
    EXPECT_EQ(q.field(1)->asString(), QString("127.0.0.1"));
    q.close();
    db.setConnected(false);
    db.password.clear();
    EXPECT_THROW(db.setConnected(true), EDatabaseError);

    // Run again: the server answers, nothing is started.
    const localserver::Result second = localserver::ensureRunning(d.program.path());
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(second.started);

    QFile pidFile(d.program.filePath("mysql/mysqld.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i) QThread::msleep(100);
}
