/*
 * Tests for IniFile, which reads INI text as Windows-1250, matches section and key names without
 * regard to case, and on write changes only the lines whose values differ, so comments, order,
 * spacing, unknown keys and arbitrary bytes survive. A file comes from a path, found in any
 * capitalisation, or from bytes through fromBytes. Changes stay in memory until save. While a
 * ReadCache lives, opening the same file again reuses one parse, and parseCount keeps a running
 * count of parses for each file.
 */
#include "CodePage.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Reads every value and writes it back unchanged, as the "read, complete, write back" code does.
void rewriteAll(IniFile& ini) {
    // readSections and readSection give names in their stored spelling, so each write lands on the
    // line it was read from, and the callers expect isModified to stay false afterwards.
    for (const QString& s : ini.readSections())
        for (const QString& k : ini.readSection(s))
            ini.writeString(s, k, ini.readString(s, k));
}

/// The identity of the file on disk: a rewrite (even with the same bytes) changes it.
QString fileIdentity(const QString& path) {
    // The inode number and the modification time in nanoseconds together make a string that a
    // rewrite of the file, even with identical bytes, is expected to change.
    struct stat st;
    // A missing file gives a marker instead of failing, so comparisons still work.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return "<missing>";
    return QString("%1/%2.%3").arg(st.st_ino).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
}

} // namespace

TEST(IniFile, HungarianLettersAreWindows1250OnDisk) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/BLV.INI";
    // The raw Windows-1250 bytes must decode to the string checked on the next line.
    writeFile(path, QByteArray("[INI]\r\nSZNEV1=\xF5\xFB\xD5\xDB \xC1rv\xEDzt\xFBr\xF5\r\n"));
    IniFile ini(path);
    EXPECT_EQ(ini.readString("INI", "SZNEV1"), QString::fromUtf8("őűŐŰ Árvíztűrő"));
    ini.writeString("INI", "SZNEV2", QString::fromUtf8("ELŐLEG SZÁMLA"));
    ini.writeString("ÁFA", "HOSSZUNEV1", QString::fromUtf8("Tárgyi mentes"));
    // The new key is appended after the last key of [INI], and the new section follows a blank
    // line, with its name encoded in Windows-1250 as well.
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readFile(path), QByteArray("[INI]\r\nSZNEV1=\xF5\xFB\xD5\xDB \xC1rv\xEDzt\xFBr\xF5\r\n"
                                         "SZNEV2=EL\xD5LEG SZ\xC1MLA\r\n\r\n"
                                         "[\xC1"
                                         "FA]\r\nHOSSZUNEV1=T\xE1rgyi mentes\r\n"));
}

TEST(IniFile, EveryByteSurvivesReadAndWrite) {
    QByteArray all;
    // All 256 byte values, line-end bytes included, used below as whole files that are not valid
    // INI at all.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Every byte but the line ends inside one value, guarded so that no trimming applies.
    QByteArray value = "<" + all + ">";
    // Without CR and LF the value stays on one line, and the angle brackets keep any leading or
    // trailing bytes from being trimmed.
    value.replace('\r', QByteArray()).replace('\n', QByteArray());

    // The last content has no line end after its final line and a lone CR as a line break, so both
    // must come back exactly as read.
    const QByteArray contents[] = {
        all,
        all + all,
        "[S]\r\nK=" + value + "\r\n",
        "; no line end at the end\n[S]\rK=" + value,
    };
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/bytes.ini";
    for (const QByteArray& content : contents) {
        writeFile(path, content);
        IniFile ini(path);
        // Saving a file that was only read must give back exactly the bytes that were read.
        ASSERT_TRUE(ini.save());
        EXPECT_EQ(readFile(path), content) << "saved without changes";
        IniFile again(path);
        rewriteAll(again);
        // Writing back every value as read counts as no change, which shows that every byte
        // decodes and encodes back without loss.
        EXPECT_FALSE(again.isModified());
        ASSERT_TRUE(again.save());
        EXPECT_EQ(readFile(path), content) << "every value written back as read";
    }

    IniFile ini = IniFile::fromBytes("[S]\r\nK=" + value + "\r\n");
    // The same value read from bytes decodes as fromCp1250 does, and written under a new key it is
    // encoded back to identical bytes.
    EXPECT_EQ(ini.readString("S", "K"), codepage::fromCp1250(value));
    ini.writeString("S", "K2", ini.readString("S", "K"));
    EXPECT_EQ(ini.toBytes(), "[S]\r\nK=" + value + "\r\nK2=" + value + "\r\n");
}

TEST(IniFile, NamesMatchWithoutRegardToCase) {
    // Mixed-case names with Hungarian letters check that case folding is not limited to ASCII.
    IniFile ini = IniFile::fromBytes(
        codepage::toCp1250(QString::fromUtf8("[Ini]\r\nSzNeV1=a\r\n[Áfa_20240101]\r\nŐszi=b\r\n")));
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"INI", "SZNEV1", "a"},        {"ini", "sznev1", "a"},        {"iNi", "SzNev1", "a"},
        {"ÁFA_20240101", "ŐSZI", "b"}, {"áfa_20240101", "őszi", "b"}, {"INI", "ŐSZI", "<none>"},
        {"INI2", "SZNEV1", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "<none>"),
                  QString::fromUtf8(c.expected))
            << c.section << " " << c.key;

    // Writing under another capitalisation changes the existing line, keeping its spelling.
    ini.writeString("INI", "sznev1", "c");
    // A new key goes into the existing section, which keeps its spelling "Ini", while the key
    // keeps the spelling it was given.
    ini.writeString("ini", "UJ", "d");
    EXPECT_TRUE(ini.sectionExists("iNI"));
    EXPECT_TRUE(ini.valueExists("INI", "uj"));
    EXPECT_EQ(ini.readSections(), QStringList({"Ini", QString::fromUtf8("Áfa_20240101")}));
    EXPECT_EQ(ini.toBytes(), codepage::toCp1250(QString::fromUtf8(
                                 "[Ini]\r\nSzNeV1=c\r\nUJ=d\r\n[Áfa_20240101]\r\nŐszi=b\r\n")));
}

TEST(IniFile, OrderCommentsAndUnknownKeysAreKept) {
    const QByteArray original = "; settings of the company\r\n"
                                "[INI]\r\n"
                                "SZNEV1=Kft\r\n"
                                "; a note about the bank\n"
                                "  BANK = 1111-2222  \r\n"
                                "SAJAT=kept\r\n"
                                "\r\n"
                                "[UNKNOWN]\r\n"
                                "Q=z\r\n"
                                "[PRNINI]\r\n"
                                "FASTPRINT=I";
    IniFile ini = IniFile::fromBytes(original);
    // The settings code reads what it knows, completes missing keys with defaults, writes all back.
    ini.writeString("INI", "SZNEV1", ini.readString("INI", "SZNEV1", "Számla kibocsátó neve 1"));
    // BANK has spaces around its key and value, and writing back what was read leaves that line
    // byte for byte; only a changed value rewrites it, as BANK=3333 further down shows.
    ini.writeString("INI", "BANK", ini.readString("INI", "BANK"));
    // BIZSZAMW is missing, so readInteger gives the default 7, and the new line is appended after
    // SAJAT, before the blank line that ends [INI].
    ini.writeString("INI", "BIZSZAMW", QString::number(ini.readInteger("INI", "BIZSZAMW", 7)));
    ini.writeBool("PRNINI", "FASTPRINT", ini.readBool("PRNINI", "FASTPRINT", false));
    ini.writeBool("PRNINI", "NEGYSZOGVONAL", ini.readBool("PRNINI", "NEGYSZOGVONAL", false));
    ini.writeString("NEW", "K", "v");
    EXPECT_EQ(ini.toBytes(), "; settings of the company\r\n"
                             "[INI]\r\n"
                             "SZNEV1=Kft\r\n"
                             "; a note about the bank\n"
                             "  BANK = 1111-2222  \r\n"
                             "SAJAT=kept\r\n"
                             "BIZSZAMW=7\r\n"
                             "\r\n"
                             "[UNKNOWN]\r\n"
                             "Q=z\r\n"
                             "[PRNINI]\r\n"
                             "FASTPRINT=I\r\n"
                             "NEGYSZOGVONAL=N\r\n"
                             "\r\n"
                             "[NEW]\r\n"
                             "K=v\r\n");
    // readSection lists the keys in file order, the appended key last.
    EXPECT_EQ(ini.readSection("INI"), QStringList({"SZNEV1", "BANK", "SAJAT", "BIZSZAMW"}));

    // A changed value rewrites its line only.
    ini.writeString("INI", "BANK", "3333");
    // deleteKey matches without regard to case, and eraseSection removes the header and its keys
    // but not the blank line before it.
    ini.deleteKey("INI", "sajat");
    ini.eraseSection("unknown");
    EXPECT_EQ(ini.toBytes(), "; settings of the company\r\n"
                             "[INI]\r\n"
                             "SZNEV1=Kft\r\n"
                             "; a note about the bank\n"
                             "BANK=3333\r\n"
                             "BIZSZAMW=7\r\n"
                             "\r\n"
                             "[PRNINI]\r\n"
                             "FASTPRINT=I\r\n"
                             "NEGYSZOGVONAL=N\r\n"
                             "\r\n"
                             "[NEW]\r\n"
                             "K=v\r\n");
    EXPECT_FALSE(ini.sectionExists("UNKNOWN"));
    EXPECT_FALSE(ini.valueExists("INI", "SAJAT"));
}

TEST(IniFile, TypedValues) {
    // readInteger accepts decimal text with surrounding spaces and a sign, and gives the default
    // for trailing text, an empty value, hex and values beyond int, for example C, D, F and E.
    const IniFile ini = IniFile::fromBytes("[S]\r\nA=12\r\nB= -3 \r\nC=12a\r\nD=\r\nE=99999999999\r\n"
                                           "F=0x10\r\nG=+4\r\n"
                                           "[B]\r\nI=I\r\nN=N\r\nLOW=i\r\nX=igen\r\nE=\r\n");
    const struct {
        const char* key;
        int def;
        int expected;
    } ints[] = {{"A", 0, 12}, {"B", 0, -3}, {"C", 5, 5}, {"D", 7, 7},
                {"E", 1, 1},  {"F", 2, 2},  {"G", 0, 4}, {"MISSING", 35, 35}};
    for (const auto& c : ints)
        EXPECT_EQ(ini.readInteger("S", c.key, c.def), c.expected) << c.key;

    const struct {
        const char* key;
        bool def;
        bool expected;
    } bools[] = {{"I", false, true}, {"N", true, false},        {"LOW", false, false},  {"X", true, true},
                 {"E", true, true},  {"MISSING", false, false}, {"MISSING", true, true}};
    for (const auto& c : bools)
        EXPECT_EQ(ini.readBool("B", c.key, c.def), c.expected) << c.key;

    // A key that is present but empty reads as empty, not as the default.
    EXPECT_EQ(ini.readString("S", "D", "def"), "");
}

TEST(IniFile, ValuesCannotBreakTheFile) {
    IniFile ini;
    // CR and LF are each written as a space, so the value reads back as "first  [EVIL] X=1" with
    // two spaces, and no section can start inside it.
    ini.writeString("S", "K", "first\r\n[EVIL]\nX=1");
    EXPECT_FALSE(ini.sectionExists("EVIL"));
    EXPECT_EQ(IniFile::fromBytes(ini.toBytes()).readSections(), QStringList({"S"}));
    EXPECT_EQ(IniFile::fromBytes(ini.toBytes()).readString("S", "K"), "first  [EVIL] X=1");
}

TEST(IniFile, MissingFileReadsEmptyAndIsCreatedOnSave) {
    QTemporaryDir tmp;
    // A missing file reads as empty, and every read gives its default.
    IniFile ini(tmp.path() + "/Resize.ini");
    EXPECT_TRUE(ini.readSections().isEmpty());
    EXPECT_EQ(ini.readInteger("RESIZE", "FontSzorzo", 100), 100);
    ini.writeInteger("RESIZE", "FontSzorzo", 100);
    ini.writeInteger("RESIZE", "GrSzorzo", 120);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readFile(tmp.path() + "/Resize.ini"), "[RESIZE]\r\nFontSzorzo=100\r\nGrSzorzo=120\r\n");

    // Opened under another capitalisation, the same file is read and written, no second one.
    IniFile again(tmp.path() + "/RESIZE.INI");
    EXPECT_EQ(again.readInteger("resize", "grszorzo", 0), 120);
    again.writeInteger("RESIZE", "GrSzorzo", 90);
    ASSERT_TRUE(again.save());
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList({"Resize.ini"}));
    EXPECT_EQ(IniFile(tmp.path() + "/resize.ini").readInteger("RESIZE", "GrSzorzo", 0), 90);

    // A folder that does not exist is reported, not created.
    IniFile nowhere(tmp.path() + "/nincs/BLV.INI");
    nowhere.writeString("INI", "A", "b");
    EXPECT_FALSE(nowhere.save());
    EXPECT_FALSE(nowhere.errorString().isEmpty());
}

TEST(IniFile, RepeatedKeysSectionsAndDeletesKeepLookupsRight) {
    // [S] holds K and k, and a second section [s] follows; K reads the first line of [S], and L is
    // found in [s] because the first [S] lacks it.
    IniFile ini = IniFile::fromBytes("[S]\r\nK=1\r\nA=x\r\nk=2\r\n; end of S\r\n[T]\r\nQ=t\r\n[s]\r\nL=3\r\n");
    // The first line of a key wins, in the first section of the name that holds the key.
    EXPECT_EQ(ini.readString("S", "K"), "1");
    EXPECT_EQ(ini.readString("S", "L"), "3");
    // readSection merges the keys of both sections with that name and drops the repeated k.
    EXPECT_EQ(ini.readSection("S"), QStringList({"K", "A", "L"}));
    ini.writeString("S", "K", "9");
    ini.deleteKey("S", "A");
    // A new key goes after the last key of the first [S], before the comment that ends it.
    ini.writeString("S", "N", "new");
    EXPECT_EQ(ini.readString("S", "N"), "new");
    EXPECT_EQ(ini.toBytes(), "[S]\r\nK=9\r\nk=2\r\nN=new\r\n; end of S\r\n[T]\r\nQ=t\r\n[s]\r\nL=3\r\n");
    // deleteKey removes both K and k, so the lookup gives the default, and the K written next is
    // appended after N as a new key.
    ini.deleteKey("S", "K");
    EXPECT_EQ(ini.readString("S", "K", "<none>"), "<none>");
    EXPECT_EQ(ini.readString("S", "N"), "new");
    ini.writeString("S", "K", "again");
    EXPECT_EQ(ini.toBytes(), "[S]\r\nN=new\r\nK=again\r\n; end of S\r\n[T]\r\nQ=t\r\n[s]\r\nL=3\r\n");

    // Thousands of keys, as a language file's [SETUPLABEL] may hold, read and written back in order.
    IniFile big;
    QStringList names;
    // Twenty thousand keys check that lookups and order still hold at that size.
    for (int i = 0; i < 20000; ++i) {
        names << QString("LABEL%1").arg(i);
        big.writeString("SETUPLABEL", names.last(), QString::number(i));
    }
    IniFile reread = IniFile::fromBytes(big.toBytes());
    EXPECT_EQ(reread.readSection("setuplabel"), names);
    EXPECT_EQ(reread.readString("SETUPLABEL", "label19999"), "19999");
    for (const QString& n : names) reread.writeString("SETUPLABEL", n, reread.readString("SETUPLABEL", n));
    EXPECT_FALSE(reread.isModified());
}

TEST(IniFile, SavingUnchangedContentLeavesTheFileAlone) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/BLV.INI";
    writeFile(path, "[INI]\r\nSZNEV1=Kft\r\n");
    // The identity is taken before the saves that should leave the file alone.
    const QString before = fileIdentity(path);
    {
        IniFile ini(path);
        ini.writeString("INI", "SZNEV1", "Kft");
        ASSERT_TRUE(ini.save());
    }
    {
        // Changed in memory and changed back: the bytes are those on disk.
        IniFile ini(path);
        ini.writeString("INI", "SZNEV1", "Bt");
        ini.writeString("INI", "SZNEV1", "Kft");
        // isModified tracks writes, not content: it stays true after the value is changed back,
        // and is cleared only by save, which finds the bytes equal to those on disk and leaves the
        // file untouched.
        EXPECT_TRUE(ini.isModified());
        ASSERT_TRUE(ini.save());
        EXPECT_FALSE(ini.isModified());
    }
    EXPECT_EQ(fileIdentity(path), before);
    EXPECT_EQ(readFile(path), "[INI]\r\nSZNEV1=Kft\r\n");

    IniFile ini(path);
    ini.writeString("INI", "SZNEV1", "Bt");
    ASSERT_TRUE(ini.save());
    // A real change rewrites the file and so changes its identity.
    EXPECT_NE(fileIdentity(path), before);
    EXPECT_EQ(readFile(path), "[INI]\r\nSZNEV1=Bt\r\n");
}

TEST(IniFile, ReadCacheParsesEachFileOnceWhileItLives) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/MAGYAR.INI";
    writeFile(path, "[INI]\r\nSZNEV1=Kft\r\n");
    // parseCount is a running count, so the checks compare against its value here.
    const int start = IniFile::parseCount(path);
    {
        // While this cache lives, both objects, the second opened under another spelling, share a
        // single parse.
        IniFile::ReadCache cache;
        IniFile first(path);
        IniFile second(tmp.path() + "/magyar.ini"); // the same file in another spelling
        EXPECT_EQ(second.readString("INI", "SZNEV1"), "Kft");
        EXPECT_EQ(IniFile::parseCount(path), start + 1);

        // A copy changed in memory leaves the kept one alone; saved, it is what the next read gets.
        first.writeString("INI", "SZNEV1", "Bt");
        // An unsaved change in one object leaves the cached copy unchanged.
        EXPECT_EQ(IniFile(path).readString("INI", "SZNEV1"), "Kft");
        ASSERT_TRUE(first.save());
        // After save, the next read sees the saved value without another parse.
        EXPECT_EQ(IniFile(path).readString("INI", "SZNEV1"), "Bt");
        EXPECT_EQ(IniFile::parseCount(path), start + 1);

        // Changed by someone else: read again from disk.
        writeFile(path, "[INI]\r\nSZNEV1=Another Kft\r\n");
        EXPECT_EQ(IniFile(path).readString("INI", "SZNEV1"), "Another Kft");
        EXPECT_EQ(IniFile::parseCount(path), start + 2);
        {
            // A nested cache reuses the outer one's parse, so the count stays at start + 2.
            IniFile::ReadCache nested;
            EXPECT_EQ(IniFile(path).readString("INI", "SZNEV1"), "Another Kft");
        }
        EXPECT_EQ(IniFile(path).readString("INI", "SZNEV1"), "Another Kft");
        EXPECT_EQ(IniFile::parseCount(path), start + 2);

        // A file removed reads as missing.
        ASSERT_TRUE(QFile::remove(path));
        // A removed file reads as missing, and the final count shows that this adds no parse.
        EXPECT_FALSE(IniFile(path).valueExists("INI", "SZNEV1"));
        writeFile(path, "[INI]\r\nSZNEV1=Kft\r\n");
    }
    // Without a cache every read parses.
    const IniFile a(path), b(path);
    EXPECT_EQ(IniFile::parseCount(path), start + 4);
}
