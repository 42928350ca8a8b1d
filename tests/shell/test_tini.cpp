// The settings record: "BLV.INI", "NYELVEK.INI", the language text files and the number ranges.
#include "CodePage.h"
#include "IniFile.h"
#include "SettingsFolders.h"
#include "TestSupport.h"
#include "Tini.h"

#include <gtest/gtest.h>

using namespace settingstest;

namespace {

// Turns UTF-8 literals into Windows-1250 bytes, the encoding these tests store the settings files
// in.
QByteArray cp(const char* utf8) {
    return codepage::toCp1250(QString::fromUtf8(utf8));
}

// Key order within a section is not checked, so lists are compared after a case-insensitive sort.
QStringList sorted(QStringList l) {
    l.sort(Qt::CaseInsensitive);
    return l;
}

} // namespace

// With no files at all, reading fills the defaults and creates NYELVEK.INI in the program folder
// and BLV.INI in the company folder.
TEST(Tini, MissingFilesGiveDefaultsAndTheWrittenKeysOnly) {
    Folders f;
    Tini t;
    t.readCompanySettings(f.program, f.company);

    EXPECT_EQ(t.languages, QStringList({"MAGYAR", "ANGOL", QString::fromUtf8("NÉMET")}));
    EXPECT_EQ(t.SZNEV1, QString::fromUtf8("Számla kibocsátó neve 1"));
    EXPECT_EQ(t.BIZSZAMW, 7);
    EXPECT_EQ(t.PRNPLD, 2);
    EXPECT_FALSE(t.CIMLETKER);
    // Bank slots 0 to 20 start empty, and bankLine(0) gives BANK itself, not banks[0].
    for (int n = 0; n <= 20; ++n) EXPECT_TRUE(t.banks[n].isEmpty()) << n;
    EXPECT_EQ(t.bankLine(0), t.BANK);

    // The three default languages are stored as one comma-separated value.
    EXPECT_EQ(IniFile(f.program + "/NYELVEK.INI").readString("INI", "NYELVEK"), QString::fromUtf8("MAGYAR,ANGOL,NÉMET"));

    // BLV.INI holds exactly the keys that are written back, with their defaults.
    const IniFile blv(f.company + "/BLV.INI");
    // Only written-back keys appear. Read-only keys such as BETUJEL, FOLYTATASSTR or the BANKn
    // entries are not added.
    EXPECT_EQ(sorted(blv.readSection("INI")),
              sorted({"SZNEV1", "SZNEV2", "SZNEV3", "BANK", "ADOSZ", "BIZSZAMW", "EUADOSZ", "EUADOSZ_STR",
                      "ELSO_PLD_STR", "MASOD_PLD_STR", "MASOLAT_STR", "STORNOZO_STR", "TERVEZET", "FTAFAKELL",
                      "CIKKNEVHOSSZ", "ELOLEG_STR", "VEGSZAMLA_STR", "SZLASZAM0", "DEFFIZMOD", "DEFSZKAT",
                      "SZLA_STR", "TERV_STR", "JOV_STR", "TM_STR", "TM_STR2", "MAA_STR", "MENTESAFAALOL", "EXPIMP",
                      "EXPORTIMPORT", "NA_STR", "DOCU", "SPEDITOR", "PBSETUPENABLE", "PARTBRLAST", "CIKKBRLAST",
                      "SZLABRLAST", "PRNPLD", "EGYEDIFOCIM", "CIMLETKER"}));
    EXPECT_EQ(sorted(blv.readSection("PRNINI")), sorted({"FASTPRINT", "NEGYSZOGVONAL"}));
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } written[] = {
        {"INI", "STORNOZO_STR", "[SZLASZAM] számla stornója"},
        {"INI", "SZLASZAM0", "0000001"},
        {"INI", "EXPORTIMPORT", "Nemz.közlekedés/Export/Import -hoz kapcs."},
        {"INI", "MASOD_PLD_STR", ""},
        {"INI", "SZLABRLAST", "I"},
        {"INI", "CIMLETKER", "0"},
        {"PRNINI", "NEGYSZOGVONAL", "N"},
    };
    for (const auto& w : written) EXPECT_EQ(blv.readString(w.section, w.key, "<none>"), QString::fromUtf8(w.value)) << w.key;

    // The company has no MAGYAR.INI: the program folder's is read and written back (all keys but
    // EUADOSZ and PRNPLD); the company folder gets none.
    EXPECT_FALSE(QFileInfo::exists(f.company + "/MAGYAR.INI"));
    // The program folder's MAGYAR.INI gains the language keys, all but EUADOSZ and PRNPLD.
    const IniFile magyar(f.program + "/MAGYAR.INI");
    EXPECT_EQ(sorted(magyar.readSection("INI")),
              sorted({"SZNEV1", "SZNEV2", "SZNEV3", "BANK", "ADOSZ", "EUADOSZ_STR", "ELSO_PLD_STR", "MASOD_PLD_STR",
                      "MASOLAT_STR", "STORNOZO_STR", "ELOLEG_STR", "SZLA_STR", "TERV_STR", "JOV_STR", "TM_STR",
                      "TM_STR2", "MAA_STR", "MENTESAFAALOL", "EXPIMP", "EXPORTIMPORT", "NA_STR", "FOLYTATSTR",
                      "FOLYTATASSTR", "Str1", "Str2", "Str3", "Str4", "Str5"}));
}

// The values come from a lower-case blv.ini. A bad number falls back to its default, FTAFAKELL is
// trimmed and upper-cased, and section names match in any case, as "[INi]" for Str4 shows.
TEST(Tini, ValuesAreReadAndKeysNotWrittenBackStayAsTheyWere) {
    Folders f;
    writeFile(f.company + "/blv.ini", cp("[INI]\r\nSZNEV1=Kovács és Társa Kft.\r\nBIZSZAMW=9\r\nBIZSZAMW_X=1\r\n"
                                         "DEFFIZMOD=abc\r\nFTAFAKELL= i \r\nCIMLETKER=1\r\nEgysar=N\r\n"
                                         "FOLYTATSTR=Lapozz!\r\nBETUJEL=KT\r\n"
                                         "[INi]\r\nStr4=Súly:\r\n[PRNINI]\r\nUTSOMAGYAR=1\r\n[EGYEB]\r\nX=y\r\n"));
    writeFile(f.program + "/NYELVEK.INI", "[INI]\r\nNYELVEK=MAGYAR, ANGOL\r\n");
    Tini t;
    t.readCompanySettings(f.program, f.company);

    EXPECT_EQ(t.languages, QStringList({"MAGYAR", "ANGOL"}));
    EXPECT_EQ(t.SZNEV1, QString::fromUtf8("Kovács és Társa Kft."));
    EXPECT_EQ(t.BIZSZAMW, 9);
    EXPECT_EQ(t.DEFFIZMOD, 1) << "not a number: the default";
    EXPECT_EQ(t.FTAFAKELL, "I");
    EXPECT_TRUE(t.CIMLETKER);
    EXPECT_EQ(t.Egysar, "N");
    EXPECT_EQ(t.FOLYTATSTR, "Lapozz!");
    EXPECT_EQ(t.BETUJEL, "KT");
    EXPECT_EQ(t.Str4, QString::fromUtf8("Súly:"));
    EXPECT_TRUE(t.UTSOMAGYAR);

    // Written-back keys take the values as read, so DEFFIZMOD becomes 1 and FTAFAKELL becomes I.
    // Keys and sections the record does not write stay as the user had them.
    const IniFile blv(f.company + "/BLV.INI");
    EXPECT_EQ(blv.readString("INI", "DEFFIZMOD"), "1");
    EXPECT_EQ(blv.readString("INI", "FTAFAKELL"), "I");
    EXPECT_EQ(blv.readString("INI", "Egysar"), "N");
    EXPECT_EQ(blv.readString("INI", "BIZSZAMW_X"), "1");
    EXPECT_EQ(blv.readString("EGYEB", "X"), "y");
    EXPECT_EQ(blv.readString("PRNINI", "UTSOMAGYAR"), "1");
    // Keys that are only read are not added when absent.
    EXPECT_FALSE(blv.valueExists("INI", "Mennyiseg"));
    EXPECT_FALSE(blv.valueExists("INI", "FOLYTATASSTR"));
    EXPECT_FALSE(blv.valueExists("INI", "Str1"));
    EXPECT_FALSE(blv.valueExists("INI", "BANK20"));
    EXPECT_FALSE(blv.valueExists("INI", "SZLASZAM0_0"));
}

// A value longer than its width is cut to that many characters, not bytes, as the accented start
// of longText shows. Keys not written back keep the long text in the file.
TEST(Tini, LongerValuesAreCutToTheirWidths) {
    const QString longText = QString::fromUtf8("Árvíztűrő-tükörfúrógép-") + QString(60, QLatin1Char('x'));
    const struct {
        const char* section;
        const char* key;
        // A member pointer, so one loop can check each field.
        QString Tini::*field;
        int width;      // 0: kept whole
        bool writtenBack;
    } cases[] = {
        {"INI", "SZNEV1", &Tini::SZNEV1, 50, true},   {"INI", "ADOSZ", &Tini::ADOSZ, 50, true},
        {"INI", "BETUJEL", &Tini::BETUJEL, 10, false}, {"INI", "SZLASZAM0", &Tini::SZLASZAM0, 20, true},
        {"INI", "SZLA_STR", &Tini::SZLA_STR, 40, true}, {"INI", "TM_STR", &Tini::TM_STR, 10, true},
        {"INI", "DOCU", &Tini::DOCU, 20, true},        {"INI", "SPEDITOR", &Tini::SPEDITOR, 1, true},
        {"INi", "Str5", &Tini::Str5, 40, false},       {"INI", "FOLYTATASSTR", &Tini::FOLYTATASSTR, 40, false},
        {"INI", "EUADOSZ_STR", &Tini::EUADOSZ_STR, 0, true}, {"INI", "STORNOZO_STR", &Tini::STORNOZO_STR, 0, true},
    };
    Folders f;
    IniFile seed(f.company + "/BLV.INI");
    for (const auto& c : cases) seed.writeString(c.section, c.key, longText);
    // BANK7 is seeded separately because its value goes into the banks array, cut to 50.
    seed.writeString("INI", "BANK7", longText);
    ASSERT_TRUE(seed.save());

    Tini t;
    t.readCompanySettings(f.program, f.company);
    const IniFile blv(f.company + "/BLV.INI");
    for (const auto& c : cases) {
        const QString expected = c.width ? longText.left(c.width) : longText;
        EXPECT_EQ(t.*c.field, expected) << c.key;
        EXPECT_EQ(blv.readString(c.section, c.key), c.writtenBack ? expected : longText) << c.key;
    }
    EXPECT_EQ(t.banks[7], longText.left(50));
}

// Each of the ten kinds starts at SZLASZAM0_n, or at SZLASZAM0 when that key is absent. A range
// ends at the next higher distinct start among the ten, and the highest range ends at 999999999.
// In the first case the starts 1000, 5000 and eight times 1 give {1000, 5000}, {5000, 999999999}
// and {1, 1000}.
TEST(Tini, NumberRangesFromTheFirstNumbers) {
    const struct {
        QByteArray keys; // [INI] lines of BLV.INI
        QList<NumberRange> expected;
    } cases[] = {
        {"SZLASZAM0=0000001\r\nSZLASZAM0_0=1000\r\nSZLASZAM0_1=5000\r\n",
         {{1000, 5000}, {5000, 999999999}, {1, 1000}, {1, 1000}, {1, 1000}, {1, 1000}, {1, 1000}, {1, 1000},
          {1, 1000}, {1, 1000}}},
        {"SZLASZAM0=1\r\nSZLASZAM0_1=500000\r\n",
         {{1, 500000}, {500000, 999999999}, {1, 500000}, {1, 500000}, {1, 500000}, {1, 500000}, {1, 500000},
          {1, 500000}, {1, 500000}, {1, 500000}}},
        // Not a number counts as 1; "-NINCS-" stands for SZLASZAM0; equal starts share a range.
        {"SZLASZAM0=200\r\nSZLASZAM0_2=ABC\r\nSZLASZAM0_3=-NINCS-\r\nSZLASZAM0_4=300\r\nSZLASZAM0_5=300\r\n",
         {{200, 300}, {200, 300}, {1, 200}, {200, 300}, {300, 999999999}, {300, 999999999}, {200, 300},
          {200, 300}, {200, 300}, {200, 300}}},
        {"", QList<NumberRange>(10, NumberRange{1, 999999999})},
    };
    // In the third case the starts are 1 for ABC, 300 for indexes 4 and 5, and 200 for the rest.
    // These give {1, 200}, {300, 999999999} and {200, 300}. With no keys, all ten start at 1 and
    // share one range.
    for (const auto& c : cases) {
        Folders f;
        writeFile(f.company + "/BLV.INI", "[INI]\r\n" + c.keys);
        Tini t;
        t.readCompanySettings(f.program, f.company);
        EXPECT_EQ(QList<NumberRange>(t.numberRanges.begin(), t.numberRanges.end()), c.expected) << c.keys.data();
    }

    Folders f;
    // firstNumbers keeps the raw text, with leading zeros and non-numbers, and uses SZLASZAM0 for
    // an absent key.
    writeFile(f.company + "/BLV.INI", "[INI]\r\nSZLASZAM0=0000001\r\nSZLASZAM0_0=1000\r\nSZLASZAM0_2=ABC\r\n");
    Tini t;
    t.readCompanySettings(f.program, f.company);
    EXPECT_EQ(t.firstNumbers[0], "1000");
    EXPECT_EQ(t.firstNumbers[1], "0000001");
    EXPECT_EQ(t.firstNumbers[2], "ABC");
}

// Reading resets the bank list, so an earlier value does not survive, and an entry set empty stays
// empty.
TEST(Tini, BankListTakesTheSetEntriesAndEntry20FallsBackToBank) {
    const struct {
        QByteArray keys;
        QString bank3;
        QString bank20;
    } cases[] = {
        {"BANK=OTP 1234\r\nBANK3=K&H 5678\r\n", "K&H 5678", "OTP 1234"},
        {"BANK=OTP 1234\r\nBANK3=\r\nBANK20=CIB 9\r\n", "", "CIB 9"},
        {"", "", QString::fromUtf8("Számla kibocsátó bankja")},
    };
    for (const auto& c : cases) {
        Folders f;
        writeFile(f.company + "/BLV.INI", "[INI]\r\n" + c.keys);
        Tini t;
        t.banks[3] = "left over from before";
        t.readCompanySettings(f.program, f.company);
        EXPECT_EQ(t.banks[3], c.bank3) << c.keys.data();
        // bankLine(20) falls back to BANK when BANK20 is absent. BANK itself falls back to its
        // default text when the file has neither.
        EXPECT_EQ(t.bankLine(20), c.bank20) << c.keys.data();
        EXPECT_TRUE(t.banks[0].isEmpty());
        // BANK20 is written back only if the file already had it.
        EXPECT_EQ(IniFile(f.company + "/BLV.INI").valueExists("INI", "BANK20"), c.keys.contains("BANK20"));
    }
}

// The company's language file, written here as Magyar.ini, overrides the language texts of
// BLV.INI. VEGSZAMLA_STR is not a language text, so BLV.INI's value stays.
TEST(Tini, LanguageFileOverlaysTheCompanyTextsAndGainsMissingKeys) {
    Folders f;
    writeFile(f.company + "/BLV.INI", cp("[INI]\r\nSZNEV1=Cég neve\r\nSZNEV2=Cég címe\r\nEUADOSZ=HU111\r\n"
                                         "PRNPLD=4\r\nVEGSZAMLA_STR=VÉGSZÁMLA!\r\n"));
    writeFile(f.company + "/Magyar.ini", cp("[INI]\r\nSZNEV1=Magyar név\r\nEUADOSZ=HU222\r\nPRNPLD=3\r\n"
                                            "[SETUPLABEL]\r\nSZNEV1=Cégnév\r\nADOSZ=Adószám\r\n"
                                            "[AFA_20050101]\r\nROVIDNEV-6=MAA\r\n"));
    writeFile(f.program + "/MAGYAR.INI", "[INI]\r\nSZNEV1=Program folder\r\n");
    const QByteArray programCopy = readFile(f.program + "/MAGYAR.INI");

    Tini t;
    t.readCompanySettings(f.program, f.company);
    EXPECT_EQ(t.SZNEV1, QString::fromUtf8("Magyar név"));
    EXPECT_EQ(t.SZNEV2, QString::fromUtf8("Cég címe"));
    EXPECT_EQ(t.EUADOSZ, "HU222");
    EXPECT_EQ(t.PRNPLD, 3);
    EXPECT_EQ(t.VEGSZAMLA_STR, QString::fromUtf8("VÉGSZÁMLA!")) << "not a language text";
    // Setup labels keep their order in the file.
    EXPECT_EQ(t.setupLabels, (QList<QPair<QString, QString>>{{"SZNEV1", QString::fromUtf8("Cégnév")},
                                                              {"ADOSZ", QString::fromUtf8("Adószám")}}));

    // The language file is rewritten with its missing language keys taken from the current values,
    // such as SZNEV2. Its other sections are kept, and the program folder's copy is left
    // untouched.
    const IniFile magyar(f.company + "/MAGYAR.INI");
    EXPECT_EQ(magyar.readString("INI", "SZNEV2"), QString::fromUtf8("Cég címe"));
    EXPECT_EQ(magyar.readString("INI", "EUADOSZ"), "HU222");
    EXPECT_EQ(magyar.readString("INI", "PRNPLD"), "3");
    EXPECT_FALSE(magyar.valueExists("INI", "VEGSZAMLA_STR"));
    EXPECT_EQ(magyar.readSection("SETUPLABEL"), QStringList({"SZNEV1", "ADOSZ"}));
    EXPECT_EQ(magyar.readString("AFA_20050101", "ROVIDNEV-6"), "MAA");
    EXPECT_EQ(readFile(f.program + "/MAGYAR.INI"), programCopy) << "the company's file is read first";
    // The company file itself still holds its own values.
    EXPECT_EQ(IniFile(f.company + "/BLV.INI").readString("INI", "SZNEV1"), QString::fromUtf8("Cég neve"));

    // A language file lacking EUADOSZ and PRNPLD does not gain them.
    writeFile(f.company + "/ANGOL.INI", "[INI]\r\nSZNEV1=English name\r\n");
    // Reading another language overlays its texts and replaces the setup labels with its own, here
    // none. EUADOSZ and PRNPLD are not added to a file lacking them, while SZNEV2 is.
    t.readLanguageFile(Tini::languageFilePath(f.program, f.company, "ANGOL"), f.program);
    EXPECT_EQ(t.SZNEV1, "English name");
    EXPECT_TRUE(t.setupLabels.isEmpty());
    const IniFile angol(f.company + "/ANGOL.INI");
    EXPECT_FALSE(angol.valueExists("INI", "EUADOSZ"));
    EXPECT_FALSE(angol.valueExists("INI", "PRNPLD"));
    EXPECT_EQ(angol.readString("INI", "SZNEV2"), QString::fromUtf8("Cég címe"));

    // Rereading the Hungarian texts (before the invoice and article windows) brings them back.
    writeFile(f.company + "/Magyar.ini", cp("[INI]\r\nSZNEV1=Új magyar név\r\n"));
    // readHungarianTexts rereads the Hungarian file after another language has been loaded.
    t.readHungarianTexts(f.program, f.company);
    EXPECT_EQ(t.SZNEV1, QString::fromUtf8("Új magyar név"));
}

// With no company copy, the program folder's MAGYAR.INI is the language file, and its texts are
// cut to the same widths.
TEST(Tini, LanguageFileOfTheProgramFolderServesWhenTheCompanyHasNone) {
    Folders f;
    writeFile(f.program + "/MAGYAR.INI", cp("[INI]\r\nSZNEV1=Minta Bt.\r\nTM_STR=Tárgyi mentes adó\r\n"));
    Tini t;
    t.readCompanySettings(f.program, f.company);
    EXPECT_EQ(t.SZNEV1, "Minta Bt.");
    EXPECT_EQ(t.TM_STR, QString::fromUtf8("Tárgyi men")) << "cut to 10 as in the company file";
    EXPECT_EQ(Tini::languageFilePath(f.program, f.company, "MAGYAR"), f.program + "/MAGYAR.INI");
}

// The hook sees the BLV.INI values and the finished ranges, and only afterwards does the Hungarian
// file overwrite SZNEV1. Range 1 is {77, 999999999} because the other nine start at the default 1.
TEST(Tini, VatNamesHookRunsAfterTheRangesAndBeforeTheHungarianTexts) {
    Folders f;
    writeFile(f.company + "/BLV.INI", "[INI]\r\nSZNEV1=Company\r\nSZLASZAM0_1=77\r\n");
    writeFile(f.company + "/MAGYAR.INI", "[INI]\r\nSZNEV1=Hungarian\r\n");
    Tini t;
    QString nameSeen;
    NumberRange rangeSeen;
    t.readCompanySettings(f.program, f.company, [&] {
        nameSeen = t.SZNEV1;
        rangeSeen = t.numberRanges[1];
    });
    EXPECT_EQ(nameSeen, "Company");
    EXPECT_EQ(rangeSeen, (NumberRange{77, 999999999}));
    EXPECT_EQ(t.SZNEV1, "Hungarian");
    // mainIniPath prefers the company's BLV.INI and falls back to the program folder's copy once
    // the company's is gone.
    EXPECT_EQ(Tini::mainIniPath(f.program, f.company), f.company + "/BLV.INI");
    QFile::remove(f.company + "/BLV.INI");
    EXPECT_EQ(Tini::mainIniPath(f.program, f.company), f.program + "/BLV.INI");
}

// readCompanyFile applies the add overlay, which only fills missing keys, and then the update
// overlay, which overwrites. The VER of the last one applied, 2, is stored in BLV.INI.
TEST(Tini, UpdateOverlaysAreAppliedWhenBlvIniIsOpened) {
    Folders f;
    writeFile(f.company + "/BLV.INI", "[INI]\r\nSZNEV1=Régi\r\nDOCU=SZLA\r\n");
    writeFile(f.program + "/BLV_add.ini", "[INIVERSION]\r\nVER=1\r\n[INI]\r\nDOCU=XXXX\r\nMASOD_PLD_STR=MASODIK\r\n");
    writeFile(f.program + "/BLV_upd.ini", "[INIVERSION]\r\nVER=2\r\n[INI]\r\nSZNEV1=Frissitett\r\n");

    Tini t;
    t.readCompanyFile(f.program, f.company);
    EXPECT_EQ(t.SZNEV1, "Frissitett");
    EXPECT_EQ(t.DOCU, "SZLA") << "the add overlay keeps present keys";
    EXPECT_EQ(t.MASOD_PLD_STR, "MASODIK");

    // The user changes the name again: the overlay is not applied a second time.
    IniFile blv(f.company + "/BLV.INI");
    EXPECT_EQ(blv.readString("INIVERSION", "VER"), "2");
    blv.writeString("INI", "SZNEV1", "Saját");
    ASSERT_TRUE(blv.save());
    // With VER 2 already recorded, neither overlay is applied again, so the user's name stands.
    t.readCompanyFile(f.program, f.company);
    EXPECT_EQ(t.SZNEV1, QString::fromUtf8("Saját"));
}

// readCompanySettings never adds UTSOMAGYAR, and saveUtsomagyar writes it as 1 or 0.
TEST(Tini, UtsomagyarIsWrittenOnlyByTheStyleDialog) {
    Folders f;
    Tini t;
    t.readCompanySettings(f.program, f.company);
    EXPECT_FALSE(IniFile(f.company + "/BLV.INI").valueExists("PRNINI", "UTSOMAGYAR"));

    ASSERT_TRUE(t.saveUtsomagyar(f.program, f.company, true));
    EXPECT_EQ(IniFile(f.company + "/BLV.INI").readString("PRNINI", "UTSOMAGYAR"), "1");
    Tini again;
    again.readCompanySettings(f.program, f.company);
    EXPECT_TRUE(again.UTSOMAGYAR);
    ASSERT_TRUE(again.saveUtsomagyar(f.program, f.company, false));
    EXPECT_EQ(IniFile(f.company + "/BLV.INI").readString("PRNINI", "UTSOMAGYAR"), "0");
}
