// "ABNEV.INI": defaults, and the protected password.
#include "Clock.h"
#include "DatabaseError.h"
#include "ConnectionFile.h"
#include "IniFile.h"
#include "SecretStore.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

/// A program folder and a configuration folder (for the secret key) of the test's own.
struct Folders {
    QTemporaryDir program;
    QTemporaryDir config;
    // Points XDG_CONFIG_HOME at the test's own folder, so the secret key is made and read there
    // rather than in the user's real configuration.
    Folders() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    QString abnev() const { return program.filePath("ABNEV.INI"); }
    QByteArray fileBytes() const {
        QFile f(abnev());
        // A file that cannot be opened gives an empty array, so comparing before and after still
        // works when nothing was written.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST(ConnectionFile, MissingFileGivesDefaultsAndAllSixKeys) {
    Folders d;
    // Fixing the clock makes the default predictable: with 2007 set here, the expected ABNEV is
    // "blv2007", which is BEGINABNEV "blv" followed by the year.
    clock_::setFixed(QDateTime(QDate(2007, 1, 15), QTime(9, 0)));
    const ConnectionSettings s = connectionfile::read(d.program.path());
    // Clears the fixed time so later tests see the real clock again.
    clock_::setFixed({});
    EXPECT_EQ(s.abnev, QString("blv2007"));
    EXPECT_EQ(s.beginAbnev, QString("blv"));
    EXPECT_EQ(s.host, QString("Localhost"));
    EXPECT_EQ(s.port, QString("3306"));
    EXPECT_EQ(s.user, QString("root"));
    EXPECT_EQ(s.password, QString());
    // Reading a missing file must also have written it, with all six keys present.
    IniFile ini(d.abnev());
    for (const char* key : {"BEGINABNEV", "ABNEV", "HOST", "PORT", "USER", "PSW"})
        EXPECT_TRUE(ini.valueExists("INI", key)) << key;
    EXPECT_EQ(ini.readString("INI", "ABNEV"), QString("blv2007"));
}

TEST(ConnectionFile, PlainPasswordIsAcceptedAndStoredProtected) {
    Folders d;
    QFile f(d.abnev());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only some keys, with PSW in plain text, the way a hand-edited file looks.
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
    // Identical bytes show that the second read did not write the file again.
    EXPECT_EQ(d.fileBytes(), bytes);
}
