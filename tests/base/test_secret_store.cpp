/*
 * Tests protection of stored passwords. protect encrypts a value with a per-user key kept under
 * the configuration folder, giving ENC1:-prefixed text, and reveal turns that text back while
 * passing older plain values through unchanged. Both calls report success through an ok flag. A
 * damaged or foreign key makes them fail rather than fall back to clear text, and reveal never
 * creates a key. The fixture points HOME and XDG_CONFIG_HOME at a temporary folder, so each test
 * starts without a key.
 */
#include "SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

using namespace secretstore;

namespace {

// Each test gets a home and configuration folder of its own.
class SecretStoreTest : public ::testing::Test {
protected:
    // Saves the real values before replacing them so TearDown can restore them for later tests.
    void SetUp() override {
        oldHome_ = qgetenv("HOME");
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        useConfig(home_.path() + "/config");
    }
    void TearDown() override {
        qputenv("HOME", oldHome_);
        if (oldConfig_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig_);
    }
    // The key path follows these variables, so switching the configuration folder mid-test stands
    // for another user, or for one whose key is gone.
    void useConfig(const QString& config) {
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    }
    // Only the permission bits are kept, and -1 is returned when stat fails, so a missing file
    // never matches an expected mode.
    static int mode(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    QTemporaryDir home_;
    QByteArray oldHome_, oldConfig_;
};

} // namespace

TEST_F(SecretStoreTest, ProtectedValuesRevealTheirPlainText) {
    const QString cases[] = {"", "titok", QString::fromUtf8("őűŐŰ jelszó ;=[]\"'\\"), QString(500, 'x')};
    for (const QString& plain : cases) {
        bool ok = false;
        const QString stored = protect(plain, &ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(stored.startsWith("ENC1:"));
        EXPECT_TRUE(isProtected(stored));
        // Skipped for the empty string, which every string contains.
        if (!plain.isEmpty()) {
            EXPECT_FALSE(stored.contains(plain));
        }
        // One line of plain ASCII, fit for a settings file.
        for (QChar c : stored)
            EXPECT_TRUE(c.unicode() > ' ' && c.unicode() < 0x7F);
        ok = false;
        EXPECT_EQ(reveal(stored, &ok), plain);
        EXPECT_TRUE(ok);
    }
    // A fresh nonce every time: the same password never gives the same text twice.
    EXPECT_NE(protect("titok"), protect("titok"));
}

TEST_F(SecretStoreTest, PlainValuesFromOlderFilesAreAccepted) {
    // The prefix is matched exactly, so "ENC" and lower-case "enc1:" count as plain.
    for (const QString& plain : {QString("regi"), QString(""), QString("ENC"), QString("enc1:abc")}) {
        bool ok = false;
        EXPECT_FALSE(isProtected(plain));
        EXPECT_EQ(reveal(plain, &ok), plain);
        EXPECT_TRUE(ok);
    }
    EXPECT_FALSE(QFile::exists(keyPath())) << "reading never creates a key";
}

TEST_F(SecretStoreTest, KeyIsPrivateToTheUser) {
    EXPECT_EQ(keyPath(), home_.path() + "/config/bilvora/secret.key");
    protect("titok");
    // The key file holds exactly the raw bytes of a libsodium secretbox key.
    EXPECT_EQ(QFileInfo(keyPath()).size(), qint64(crypto_secretbox_KEYBYTES));
    EXPECT_EQ(mode(keyPath()), 0600);
    EXPECT_EQ(mode(home_.path() + "/config/bilvora"), 0700);
    EXPECT_EQ(QDir(home_.path() + "/config/bilvora").entryList(QDir::Files | QDir::Hidden),
              QStringList({"secret.key"}));

    // Without XDG_CONFIG_HOME the key lives under ~/.config.
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(keyPath(), home_.path() + "/.config/bilvora/secret.key");
}

TEST_F(SecretStoreTest, AlteredOrForeignValuesAreRefused) {
    const QString stored = protect("titok");
    ASSERT_TRUE(isProtected(stored));
    QString flipped = stored;
    const qsizetype at = stored.size() - 5;
    // Becomes 'A', or 'B' if it already was 'A', so the text always differs from the original.
    flipped[at] = stored[at] == 'A' ? 'B' : 'A';

    const QString bad[] = {
        flipped,
        stored.left(stored.size() - 4), // cut short
        stored.left(20),                // shorter than nonce and tag
        "ENC1:",
        "ENC1:!!!! not base64",
        "ENC1:" + QString::fromUtf8("őű"),
    };
    for (const QString& value : bad) {
        bool ok = true;
        EXPECT_EQ(reveal(value, &ok), "") << value.toStdString();
        EXPECT_FALSE(ok);
    }

    // Another user's key (another configuration folder) does not open it.
    useConfig(home_.path() + "/other");
    // Creates a key in the new folder, which then cannot open text protected under the first one.
    protect("masik");
    bool ok = true;
    EXPECT_EQ(reveal(stored, &ok), "");
    EXPECT_FALSE(ok);

    // Nor does anything when the key is gone; reveal does not make a new one.
    useConfig(home_.path() + "/empty");
    ok = true;
    EXPECT_EQ(reveal(stored, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(QFile::exists(keyPath()));
}

TEST_F(SecretStoreTest, DamagedKeyIsNeitherUsedNorReplaced) {
    const QString stored = protect("titok");
    QFile key(keyPath());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write("short");
    key.close();

    bool ok = true;
    EXPECT_EQ(reveal(stored, &ok), "");
    EXPECT_FALSE(ok);
    ok = true;
    // protect returns an empty result with ok false, not the plain text, when the key cannot be
    // used.
    EXPECT_EQ(protect("uj", &ok), "") << "never stored in clear instead";
    EXPECT_FALSE(ok);
    QFile again(keyPath());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "short") << "the user's key is not overwritten";
}
