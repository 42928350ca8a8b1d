// The reasons the system gives for a failure reach the user in Hungarian: the C library's errno
// texts, Qt's file errors and libzip's messages, inside the messages that append them.
#include "Prompt.h"
#include "Scripted.h"
#include "SystemError.h"
#include "ZipArchive.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(SystemError, CommonReasonsAreHungarianInsideTheirMessages) {
    const struct {
        const char* english;
        const char* hungarian;
    } cases[] = {
        {"A(z) \"SZLA.FRM\" nyomtatási kép nem írható: Read-only file system",
         "A(z) \"SZLA.FRM\" nyomtatási kép nem írható: Csak olvasható fájlrendszer"},
        {"Hiba a feladás fájl írása közben: No space left on device",
         "Hiba a feladás fájl írása közben: Nincs több szabad hely a lemezen"},
        {"/mnt/x.zip: Not a zip archive", "/mnt/x.zip: Nem ZIP archívum"},
        // libzip puts the system's reason after its own.
        {"Read error: No such file or directory", "Olvasási hiba: Nincs ilyen fájl vagy mappa"},
        {"Write error: Disk quota exceeded", "Írási hiba: Betelt a lemezkvóta"},
        {"Permission denied", "Hozzáférés megtagadva (nincs jogosultság)"},
        {"Cannot open /adat/SZLA.FRM for input", "A(z) /adat/SZLA.FRM nem nyitható meg olvasásra"},
        {"Too many open files in system", "Túl sok a megnyitott fájl a rendszerben"},
        // Texts that are not the system's stay as they are, as do phrases inside other words.
        {"MySQL Error 1045: Access denied for user 'root'", "MySQL Error 1045: Access denied for user 'root'"},
        {"A fájl neve: Read errors.txt", "A fájl neve: Read errors.txt"},
        {"Nincs hiba.", "Nincs hiba."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(syserror::hungarian(QString::fromUtf8(c.english)), QString::fromUtf8(c.hungarian)) << c.english;

    EXPECT_EQ(syserror::text(EROFS), QString("Csak olvasható fájlrendszer"));
    EXPECT_EQ(syserror::text(ENOENT), QString("Nincs ilyen fájl vagy mappa"));
}

TEST(SystemError, RealFailuresOfFilesAndArchives) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile missing(dir.filePath("nincs/ilyen.txt"));
    ASSERT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(syserror::of(missing), QString("Nincs ilyen fájl vagy mappa")) << missing.errorString().toStdString();

    // A file that is no ZIP archive, as the restore meets it.
    QFile text(dir.filePath("mentes.zip"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    const ziparchive::TestResult t = ziparchive::test(text.fileName());
    EXPECT_FALSE(t.ok());
    EXPECT_TRUE(t.error.contains("Nem ZIP archívum")) << t.error.toStdString();
    QString error;
    EXPECT_FALSE(ziparchive::extract(dir.filePath("nincs.zip"), "dbment.sql", dir.filePath("ki.sql"), &error));
    EXPECT_TRUE(error.contains("Nincs ilyen fájl")) << error.toStdString();
}

// Every message box shows the reason in Hungarian, whichever code built its text.
TEST(SystemError, MessageBoxesShowTheReasonInHungarian) {
    testsupport::ScriptedPrompts prompts;
    prompt::error("HIBA!", "A(z) \"email.txt\" állomány nem írható: Read-only file system");
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].text, QString("A(z) \"email.txt\" állomány nem írható: Csak olvasható fájlrendszer"));
}

} // namespace
