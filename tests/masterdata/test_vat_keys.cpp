/*
 * Tests the VAT key register TAfak against throwaway program and company folders. Each test builds
 * a register from VatSettings, then picks one period with Activate or the merged set of all
 * periods with BuildUnion. It then reads the chosen entries through Active, FindActive, Entries,
 * IsValidKey and KeyState, so every check must follow one of those two calls. Later tests write
 * BLV.INI, BLV_upd.ini overlays and language INI files in Windows-1250 with CR LF. They check
 * which file supplies names, how renames carry into later periods, and what SaveNames,
 * SaveNamesToMainIni and Build write or leave byte-for-byte unchanged.
 */
#include "CodePage.h"
#include "IniFile.h"
#include "TAfak.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the whole file, or the marker "<missing>" when it cannot be opened, so comparing a file
// that was never written fails with a readable value instead of matching another empty read.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes an INI file as the programs keep them: Windows-1250, CR LF.
void writeIni(const QString& path, QString text) {
    // Line endings are widened before encoding, so callers write plain "\n" in their test text; a
    // text that already held "\r\n" would come out as "\r\r\n".
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    QFile f(path);
    // ASSERT_TRUE inside a void helper returns only from writeIni, not from the calling test, so
    // the test goes on after a failed open; gtest still marks it failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    // Encoded with codepage::toCp1250, the same conversion that later tests undo with fromCp1250
    // when they compare saved text, so accented names round-trip through disk.
    f.write(codepage::toCp1250(text));
}

// A program folder with a company folder in it; no settings file yet.
struct Folders {
    // QTemporaryDir deletes the folder and everything in it when Folders is destroyed, so each
    // test, and each loop case in WhichBlvIniIsRead, starts with empty folders.
    QTemporaryDir tmp;
    // program and company are initialised after tmp because members are initialised in declaration
    // order; moving them above tmp would call path() on an unconstructed object.
    QString program = tmp.path();
    QString company = tmp.path() + "/blv_ceg";
    // The company subfolder is created up front because the tests write files straight into it.
    Folders() { QDir().mkpath(company); }

    // Both folders are filled in; languages stay empty unless a test passes names, as
    // LanguageFilesListEveryName does with three.
    VatSettings settings(QStringList languages = {}) const {
        VatSettings s;
        s.languages = std::move(languages);
        s.companyFolder = company;
        s.programFolder = program;
        return s;
    }
};

// Constructs a register and runs Build, the step every test except AddKeyByHand takes before
// activating a period; the returned pointer owns the register.
std::unique_ptr<TAfak> built(const VatSettings& s) {
    auto afak = std::make_unique<TAfak>(s);
    afak->Build();
    return afak;
}

// The active keys as "key" or "keyR" (state "R"), blank-separated.
QString activeKeys(const TAfak& afak) {
    // Keys come out in the order Active returns them, with "R" added for state "R" (key 20 in
    // state R gives "20R"), so the expected strings check order as well as membership.
    QStringList keys;
    for (const TAfa* e : afak.Active())
        keys << QString::number(e->key) + (e->state == "R" ? "R" : "");
    return keys.join(' ');
}

// Activates the date's period before looking up the key, so every call also changes which period
// the register has active.
const TAfa& entryOn(TAfak& afak, const QDate& date, int key) {
    afak.Activate(date);
    const TAfa* e = afak.FindActive(key);
    if (!e) {
        // ADD_FAILURE records a non-fatal failure, so a loop over cases keeps going and reports
        // the remaining rows.
        ADD_FAILURE() << "no key " << key << " on " << date.toString(Qt::ISODate).toStdString();
        // A function-local static gives the caller a reference that stays valid after return;
        // returning a reference to a local object would dangle.
        static const TAfa none;
        return none;
    }
    return *e;
}

} // namespace

// Dates sit on each period boundary, the last day before and the first day of a period; a date
// before 1900-01-01 and an invalid QDate both leave nothing active.
TEST(VatKeys, KeySetsByDate) {
    Folders f;
    auto afak = built(f.settings());
    const struct {
        QDate date;
        const char* keys;
    } cases[] = {
        {{1899, 12, 31}, ""},
        {{1900, 1, 1}, "-2 -1 0 12 25"},
        {{2003, 12, 31}, "-2 -1 0 12 25"},
        {{2004, 1, 1}, "-2 -1 0 5 15 25"},
        {{2004, 4, 30}, "-2 -1 0 5 15 25"},
        {{2004, 5, 1}, "-3 -2 -1 0 5 15 25"},
        {{2004, 12, 31}, "-3 -2 -1 0 5 15 25"},
        {{2005, 1, 1}, "-6 -5 -4 -3 -2 -1 0 5 15 25"},
        {{2005, 12, 31}, "-6 -5 -4 -3 -2 -1 0 5 15 25"},
        {{2006, 1, 1}, "-6 -5 -4 -3 -2 -1 0 5 15 20"},
        {{2006, 12, 31}, "-6 -5 -4 -3 -2 -1 0 5 15 20"},
        {{2007, 1, 1}, "-7 -6 -5 -4 -3 -2 -1 0 5 20"},
        {{2009, 6, 30}, "-7 -6 -5 -4 -3 -2 -1 0 5 20"},
        {{2009, 7, 1}, "-7 -6 -5 -4 -3 -2 -1 0 5 18 20R 25"},
        {{2009, 12, 31}, "-7 -6 -5 -4 -3 -2 -1 0 5 18 20R 25"},
        {{2010, 1, 1}, "-8 -7 -6 -5 -4 -3 -2 -1 0 5 18 20R 25"},
        {{2011, 12, 31}, "-8 -7 -6 -5 -4 -3 -2 -1 0 5 18 20R 25"},
        {{2012, 1, 1}, "-8 -7 -6 -5 -4 -3 -2 -1 0 5 18 27 25R"},
        {{2031, 7, 15}, "-8 -7 -6 -5 -4 -3 -2 -1 0 5 18 27 25R"},
        {QDate(), ""},
    };
    // One register serves every row, so each Activate must replace the previous period's active
    // set rather than add to it; the final invalid date checks that nothing is left over.
    for (const auto& c : cases) {
        afak->Activate(c.date);
        // The date is streamed in ISO form so a failing row names itself.
        EXPECT_EQ(activeKeys(*afak), QString::fromUtf8(c.keys)) << c.date.toString(Qt::ISODate).toStdString();
    }
}

// Every field of each 2012 entry is checked in active order; long name and built-in long name
// match because the fresh folders hold no BLV.INI to rename anything.
TEST(VatKeys, KeysFrom2012) {
    Folders f;
    auto afak = built(f.settings());
    afak->Activate(QDate(2012, 1, 1));
    const struct {
        int key;
        const char* longName;
        const char* shortName;
        const char* code;
        const char* listText;
        const char* columnLabel;
        const char* column;
        const char* state;
    } expected[] = {
        {-8, "Adómentes közösségi szolgáltatás (AKS)", "AKS", "AKS", "-8 Adómentes közösségi szolgáltatás",
         "Adóment.köz.szolg.", "SZMNT8", "N"},
        {-7, "Különbözet szrt. ÁFA (KLB)", "KLB", "KLB", "-7 Különbözet szrt. ÁFA", "Különbözet szrt. ÁFA",
         "SZMNT7", "N"},
        {-6, "Mentes az ÁFA alól (MAA)", "MAA", "MAA", "-6 Mentes az ÁFA alól", "Mentes az ÁFA alól",
         "SZMNT6", "N"},
        {-5, "ÁFA körön kivüli (AKK)", "AKK", "AKK", "-5 ÁFA körön kivüli", "ÁFA körön kivüli", "SZMNT5",
         "N"},
        {-4, "Az adót a vevő fizeti (AVF)", "AVF", "AVF", "-4 Az ÁFA-t a vevő fizeti", "Adót a vevő fizeti",
         "SZMNT4", "N"},
        {-3, "Adómentes közösségi termékért. (AKÉ)", "AKÉ", "AKÉ", "-3 Adómentes közösségi termékért.",
         "Adóment.köz.termért.", "SZMA", "N"},
        {-2, "Áfa tv. területi hatályán kívül (ÁTHK)", "ÁTHK", "ÁTHK", "-2 Áfa tv. területi hatályán kívül",
         "Nem ÁFA-s", "SZNAFA", "N"},
        {-1, "Tárgyi mentes (TM)", "TM", "TM", "-1 Tárgyi mentes", "Tárgyi mentes", "SZTM", "N"},
        {0, "Exp/Imp/Nemz. közl. kapcs. szolg. (E/I)", "E/I", "E/I", "0% Exp/Imp/Nemz. köz. kapcs. szolg.",
         "Nettó 0%", "SZN0", "N"},
        {5, " 5%", "5", "", "5%", "Nettó 5%", "SZN5", "N"},
        {18, "18%", "18", "", "18%", "Nettó 18%", "SZN18", "N"},
        {27, "27%", "27", "", "27%", "Nettó 27%", "SZN27", "N"},
        {25, "25%", "25", "", "25%", "Nettó 25%", "SZN25", "R"},
    };
    // ASSERT_EQ stops the test when the counts differ, so the loop below never indexes past the
    // end of expected.
    ASSERT_EQ(afak->Active().size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < afak->Active().size(); ++i) {
        const TAfa& e = *afak->Active()[i];
        const auto& x = expected[i];
        // SCOPED_TRACE tags every failure inside the iteration with the key being checked.
        SCOPED_TRACE(x.key);
        EXPECT_EQ(e.startDate, QDate(2012, 1, 1));
        EXPECT_EQ(e.key, x.key);
        EXPECT_EQ(e.longName, QString::fromUtf8(x.longName));
        EXPECT_EQ(e.builtInLongName, QString::fromUtf8(x.longName));
        EXPECT_EQ(e.shortName, QString::fromUtf8(x.shortName));
        EXPECT_EQ(e.code, QString::fromUtf8(x.code));
        EXPECT_EQ(e.listText, QString::fromUtf8(x.listText));
        EXPECT_EQ(e.columnLabel, QString::fromUtf8(x.columnLabel));
        EXPECT_EQ(e.column, QString::fromUtf8(x.column));
        EXPECT_EQ(e.state, QString::fromUtf8(x.state));
        // The section name is "AFA_" plus the period start as yyyyMMdd, e.g. 2012-01-01 gives
        // "AFA_20120101".
        EXPECT_EQ(e.section(), "AFA_20120101");
    }
}

// The union is every SZLAFEJ VAT column that can exist, each key taken from its first period.
TEST(VatKeys, UnionOfAllPeriods) {
    // The expected order is zero and the positive keys ascending, then the negative keys from -1
    // down to -8. SZN12 and SZN27 both appear although no single dated period holds both keys.
    Folders f;
    auto afak = built(f.settings());
    afak->Activate(QDate(2012, 1, 1));
    afak->Active().front()->net = 12; // the union zeroes what it takes in
    // BuildUnion is called with the 2012 period still active, so the union must replace that
    // active set entirely.
    afak->BuildUnion();
    const struct {
        int key;
        const char* column;
        const char* columnLabel;
        const char* longName;
        QDate from;
    } expected[] = {
        {0, "SZN0", "Nettó 0%", "0%", {1900, 1, 1}},
        {5, "SZN5", "Nettó 5%", "5%", {2004, 1, 1}},
        {12, "SZN12", "Nettó 12%", "12%", {1900, 1, 1}},
        {15, "SZN15", "Nettó 15%", "15%", {2004, 1, 1}},
        {18, "SZN18", "Nettó 18%", "18%", {2009, 7, 1}},
        {20, "SZN20", "Nettó 20%", "20%", {2006, 1, 1}},
        {25, "SZN25", "Nettó 25%", "25%", {1900, 1, 1}},
        {27, "SZN27", "Nettó 27%", "27%", {2012, 1, 1}},
        {-1, "SZTM", "Tárgyi mentes", "T.M.", {1900, 1, 1}},
        {-2, "SZNAFA", "Nem ÁFA-s", "ÁKK", {1900, 1, 1}},
        {-3, "SZMA", "Ment.ÁFA alól", "MAA", {2004, 5, 1}},
        {-4, "SZMNT4", "Adót a vevő fizeti", "Az adót a vevő fizeti (AVF)", {2005, 1, 1}},
        {-5, "SZMNT5", "ÁFA körön kivüli", "ÁFA körön kivüli (AKK)", {2005, 1, 1}},
        {-6, "SZMNT6", "Mentes az ÁFA alól", "Mentes az ÁFA alól (MAA)", {2005, 1, 1}},
        {-7, "SZMNT7", "Különbözet szrt. ÁFA", "Különbözet szrt. ÁFA (KLB)", {2007, 1, 1}},
        {-8, "SZMNT8", "Adóment.köz.szolg.", "Adómentes közösségi szolgáltatás (AKS)", {2010, 1, 1}},
    };
    ASSERT_EQ(afak->Active().size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < afak->Active().size(); ++i) {
        const TAfa& e = *afak->Active()[i];
        const auto& x = expected[i];
        SCOPED_TRACE(x.key);
        EXPECT_EQ(e.key, x.key);
        EXPECT_EQ(e.column, QString::fromUtf8(x.column));
        EXPECT_EQ(e.columnLabel, QString::fromUtf8(x.columnLabel));
        EXPECT_EQ(e.longName, QString::fromUtf8(x.longName));
        // The start date is that of the first period holding the key, e.g. 18 first appears on
        // 2009-07-01 and 27 on 2012-01-01.
        EXPECT_EQ(e.startDate, x.from);
        // Every union entry is "N" because each key's first period lists it in state N; the "R"
        // entries of 20 and 25 come only from later periods.
        EXPECT_EQ(e.state, "N");
        EXPECT_EQ(e.net, 0);
    }
}

// For a key that is not valid, KeyState gives an empty string. Key 20 changes from "N" on
// 2009-06-30 to "R" on 2009-07-01. Invalid-date rows run BuildUnion, where 12, 20, 25 and 27 are
// all valid in state N.
TEST(VatKeys, ValidKeysAndStates) {
    Folders f;
    auto afak = built(f.settings());
    const struct {
        QDate date; // invalid: the union
        int key;
        bool valid;
        const char* state;
    } cases[] = {
        {{2009, 6, 30}, 20, true, "N"},  {{2009, 6, 30}, 18, false, ""},  {{2009, 7, 1}, 20, true, "R"},
        {{2009, 7, 1}, 25, true, "N"},   {{2006, 6, 1}, 12, false, ""},   {{2006, 6, 1}, -5, true, "N"},
        {{2011, 12, 31}, 25, true, "N"}, {{2011, 12, 31}, 27, false, ""}, {{2011, 12, 31}, 20, true, "R"},
        {{2012, 1, 1}, 27, true, "N"},   {{2012, 1, 1}, 25, true, "R"},   {{2012, 1, 1}, 20, false, ""},
        {{2012, 1, 1}, 18, true, "N"},   {{2012, 1, 1}, -8, true, "N"},   {{1899, 12, 31}, 0, false, ""},
        {QDate(), 12, true, "N"},        {QDate(), 25, true, "N"},        {QDate(), 20, true, "N"},
        {QDate(), 27, true, "N"},        {QDate(), -9, false, ""},        {QDate(), 7, false, ""},
    };
    for (const auto& c : cases) {
        // Rows switch between Activate and BuildUnion on one register, which also checks that each
        // call fully replaces what the other left active.
        if (c.date.isValid())
            afak->Activate(c.date);
        else
            afak->BuildUnion();
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + " key " + std::to_string(c.key));
        EXPECT_EQ(afak->IsValidKey(c.key), c.valid);
        EXPECT_EQ(afak->KeyState(c.key), QString::fromUtf8(c.state));
    }
}

// The period is filled with nonzero gross, net and vat, left and re-entered; reading all zeros
// shows that Activate resets the accumulators of the period it activates.
TEST(VatKeys, ActivateZeroesTheAccumulatorsOfItsPeriod) {
    Folders f;
    auto afak = built(f.settings());
    afak->Activate(QDate(2010, 3, 1));
    for (TAfa* e : afak->Active()) {
        e->gross = 127;
        e->net = 100;
        e->vat = 27;
    }
    // BuildUnion in between makes the second Activate a real switch back to the 2010 period rather
    // than a repeat of the current one.
    afak->BuildUnion();
    afak->Activate(QDate(2010, 3, 1));
    for (const TAfa* e : afak->Active())
        EXPECT_TRUE(e->gross == 0 && e->net == 0 && e->vat == 0) << e->key;
}

// Keys registered by hand: the short name of a key of 1 or more is its number, of a key below 1
// without a code "(" + |key| + ")"; the state of a key listed twice in a period is the last one's.
TEST(VatKeys, AddKeyByHand) {
    Folders f;
    // The register is not built, so the expected 2020 active list "-9 7 7R" holds only the three
    // keys added here.
    TAfak afak(f.settings());
    // SetPeriodStart sets the period that the following AddKey calls add to, here the one starting
    // 2020-01-01.
    afak.SetPeriodStart(QDate(2020, 1, 1));
    afak.AddKey(-9, "Kilences", "N", "", "-9 Kilences", "Kilences", "SZMNT9");
    afak.AddKey(7, "7%", "N", "", "7%", "Nettó 7%", "SZN7");
    // Adding key 7 again with state R keeps both entries; activeKeys shows "7 7R".
    afak.AddKey(7, "7%", "R", "", "7%", "Nettó 7%", "SZN7");
    afak.Activate(QDate(2020, 1, 1));
    EXPECT_EQ(activeKeys(afak), "-9 7 7R");
    // Key -9 is added with an empty code, so its short name is "(" + 9 + ")" = "(9)".
    EXPECT_EQ(afak.FindActive(-9)->shortName, "(9)");
    EXPECT_EQ(afak.FindActive(7)->shortName, "7");
    EXPECT_EQ(afak.KeyState(7), "R");
    // 2019-12-31 lies before the only registered period, so no key is valid there.
    afak.Activate(QDate(2019, 12, 31));
    EXPECT_FALSE(afak.IsValidKey(7));
}

// The names of the exempt keys that come from the company settings.
TEST(VatKeys, NamesFromTheSettings) {
    Folders f;
    VatSettings s = f.settings();
    s.naStr = "NA";
    s.tmStr = "TMK";
    s.tmStr2 = "TM hosszú";
    s.exportImport = "EXIM hosszú";
    s.expImp = "EXIM";
    s.maaStr = "MA";
    s.mentesAfaAlol = "MENT";
    auto afak = built(s);
    const struct {
        QDate date;
        int key;
        const char* longName;
        const char* shortName;
        const char* columnLabel;
    } cases[] = {
        {{1900, 1, 1}, -2, "ÁKK", " - ", "NA"},
        {{1900, 1, 1}, -1, "TMK", "TMK", "TM hosszú"},
        {{1900, 1, 1}, 0, "0%", "EXIM", "Nettó 0%"},
        {{2004, 5, 1}, -3, "MA", "MA", "MENT"},
        {{2004, 5, 1}, -1, "TM hosszú", "TMK", "TM hosszú"},
        {{2004, 5, 1}, 0, "EXIM hosszú", "EXIM", "Nettó 0%"},
        {{2005, 1, 1}, -3, "Adómentes közösségi értékesítés (AKÉ)", "AKÉ", "Adóment.köz.ért."},
        {{2010, 1, 1}, -2, "Áfa tv. területi hatályán kívül (ÁTHK)", "ÁTHK", "NA"},
        {{2010, 1, 1}, -1, "Tárgyi mentes (TM)", "TM", "TM hosszú"},
        {{2012, 1, 1}, -2, "Áfa tv. területi hatályán kívül (ÁTHK)", "ÁTHK", "NA"},
    };
    // For 1900 key -1, tmStr gives long and short name and tmStr2 the column label; from
    // 2004-05-01 tmStr2 is the long name too. From 2005 key -3, and from 2010 keys -2 and -1, use
    // built-in names, and only their column labels still come from naStr and tmStr2.
    for (const auto& c : cases) {
        // entryOn activates each row's own date, so the rows need not be in date order.
        const TAfa& e = entryOn(*afak, c.date, c.key);
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + " key " + std::to_string(c.key));
        EXPECT_EQ(e.longName, QString::fromUtf8(c.longName));
        EXPECT_EQ(e.shortName, QString::fromUtf8(c.shortName));
        EXPECT_EQ(e.columnLabel, QString::fromUtf8(c.columnLabel));
    }
}

// Names renamed in BLV.INI hold in their period and are carried into the later periods where the
// key has the same legal code, until a later section renames the key again.
TEST(VatKeys, RenamedKeysInBlvIni) {
    Folders f;
    // HOSSZUNEV<key> sets a long name and ROVIDNEV<key> a short name, inside the AFA_ section of
    // the period they apply to; the [INI] section sits beside them untouched.
    writeIni(f.company + "/BLV.INI", "[INI]\n"
                                     "SZNEV1=Teszt Kft.\n"
                                     "[AFA_20040501]\n"
                                     "HOSSZUNEV-3=EU mentes\n"
                                     "[AFA_20050101]\n"
                                     "HOSSZUNEV-6=Mentes (saját név)\n"
                                     "ROVIDNEV-6=MENT\n"
                                     "ROVIDNEV-5=KK\n"
                                     "[AFA_20090701]\n"
                                     "HOSSZUNEV-7=Különbözeti adózás\n"
                                     "[AFA_20100101]\n"
                                     "HOSSZUNEV-6=Újabb név\n"
                                     "HOSSZUNEV-4=Fordított adózás\n"
                                     "ROVIDNEV-4=FA\n");
    // The raw bytes are kept so that, after Build, the file can be checked to be unchanged.
    const QByteArray before = readFile(f.company + "/BLV.INI");
    auto afak = built(f.settings());
    const struct {
        QDate date;
        int key;
        const char* longName;
        const char* shortName;
    } cases[] = {
        {{2004, 12, 31}, -3, "EU mentes", "MAA"},
        // -3 without a code before 2005: its name is not the later AKÉ's.
        {{2005, 6, 1}, -3, "Adómentes közösségi értékesítés (AKÉ)", "AKÉ"},
        {{2005, 6, 1}, -6, "Mentes (saját név)", "MENT"},
        {{2006, 6, 1}, -6, "Mentes (saját név)", "MENT"},
        {{2007, 6, 1}, -6, "Mentes (saját név)", "MENT"},
        {{2009, 12, 31}, -6, "Mentes (saját név)", "MENT"},
        {{2010, 1, 1}, -6, "Újabb név", "MENT"},
        {{2012, 1, 1}, -6, "Újabb név", "MENT"},
        // Only the short name renamed: nothing is carried over.
        {{2005, 6, 1}, -5, "ÁFA körön kivüli (AKK)", "KK"},
        {{2006, 6, 1}, -5, "ÁFA körön kivüli (AKK)", "AKK"},
        {{2009, 6, 30}, -7, "Különbözet szrt. ÁFA (KLB)", "KLB"},
        {{2009, 7, 1}, -7, "Különbözeti adózás", "KLB"},
        {{2012, 1, 1}, -7, "Különbözeti adózás", "KLB"},
        {{2009, 12, 31}, -4, "Az adót a vevő fizeti (AVF)", "AVF"},
        {{2010, 1, 1}, -4, "Fordított adózás", "FA"},
        {{2012, 1, 1}, -4, "Fordított adózás", "FA"},
        {{2012, 1, 1}, -8, "Adómentes közösségi szolgáltatás (AKS)", "AKS"},
    };
    for (const auto& c : cases) {
        // Key -6 shows the carry: renamed in 2005, it keeps that long name through 2009 until the
        // 2010 section gives a new long name, while its short name MENT carries on into 2010 and
        // 2012.
        const TAfa& e = entryOn(*afak, c.date, c.key);
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + " key " + std::to_string(c.key));
        EXPECT_EQ(e.longName, QString::fromUtf8(c.longName));
        EXPECT_EQ(e.shortName, QString::fromUtf8(c.shortName));
    }
    // Reading the names changes nothing in the file.
    EXPECT_EQ(readFile(f.company + "/BLV.INI"), before);
}

// A BLV.INI written by an earlier release holds every section up to 2010: its names stand as they
// are, and the new 2012 period takes over the names the user had changed in 2010.
TEST(VatKeys, NewPeriodTakesOverRenamedKeys) {
    Folders f;
    {
        // The inner block destroys the first register and the IniFile before the second Build
        // reads the saved file.
        auto old = built(f.settings());
        IniFile ini(f.company + "/BLV.INI");
        // SaveNames fills the IniFile with a section for every period; the edits below then alter
        // that file.
        old->SaveNames(ini);
        // With the 2012 section erased, the register must derive the 2012 names from earlier
        // sections.
        ini.eraseSection("AFA_20120101");
        ini.writeString("AFA_20050101", "HOSSZUNEV-6", "Mentes 2005");
        ini.writeString("AFA_20100101", "HOSSZUNEV-8", "Közösségi szolgáltatás");
        ini.writeString("AFA_20100101", "ROVIDNEV-8", "KSZ");
        // ASSERT_TRUE in the test body stops the test if saving fails, since later checks would
        // read a stale file.
        ASSERT_TRUE(ini.save());
    }
    auto afak = built(f.settings());
    EXPECT_EQ(entryOn(*afak, QDate(2005, 1, 1), -6).longName, "Mentes 2005");
    // The 2006 section names the key itself.
    EXPECT_EQ(entryOn(*afak, QDate(2006, 1, 1), -6).longName, "Mentes az ÁFA alól (MAA)");
    // 2012 takes -6 from the 2010 section SaveNames wrote, which holds the built-in name, not the
    // 2005 rename.
    EXPECT_EQ(entryOn(*afak, QDate(2012, 1, 1), -6).longName, "Mentes az ÁFA alól (MAA)");
    // The 2010 rename of -8 carries into 2012 because no 2012 section remains to name it.
    EXPECT_EQ(entryOn(*afak, QDate(2012, 1, 1), -8).longName, "Közösségi szolgáltatás");
    EXPECT_EQ(entryOn(*afak, QDate(2012, 1, 1), -8).shortName, "KSZ");
}

// BLV.INI is the company's when it has one (in any capitalisation), else the program folder's;
// its update overlays are applied before the names are read.
TEST(VatKeys, WhichBlvIniIsRead) {
    // A lower-case company file is still found, and then the program folder's file is ignored. The
    // program folder's BLV_upd.ini overlay overrides the company's own value. With no file
    // anywhere, the built-in name stands.
    const struct {
        const char* companyFile; // nullptr: none
        bool programFile;
        bool overlay;
        const char* name2012; // long name of key -8 from 2012
    } cases[] = {
        {"BLV.INI", true, false, "cég"},
        {"blv.ini", true, false, "cég"},
        {nullptr, true, false, "program"},
        {nullptr, false, false, "Adómentes közösségi szolgáltatás (AKS)"},
        {"BLV.INI", false, true, "frissítés"},
    };
    for (const auto& c : cases) {
        // Fresh Folders per row, so files written for one case cannot leak into the next.
        Folders f;
        SCOPED_TRACE(c.name2012);
        if (c.companyFile) writeIni(f.company + "/" + c.companyFile, "[AFA_20120101]\nHOSSZUNEV-8=cég\n");
        if (c.programFile) writeIni(f.program + "/BLV.INI", "[AFA_20120101]\nHOSSZUNEV-8=program\n");
        // The overlay lives in the program folder under the name BLV_upd.ini, with an [INIVERSION]
        // section ahead of its AFA section.
        if (c.overlay)
            writeIni(f.program + "/BLV_upd.ini",
                     "[INIVERSION]\nVER=2\n[AFA_20120101]\nHOSSZUNEV-8=frissítés\n");
        auto afak = built(f.settings());
        EXPECT_EQ(entryOn(*afak, QDate(2012, 1, 1), -8).longName, QString::fromUtf8(c.name2012));
    }
}

TEST(VatKeys, SaveNamesWritesEveryExemptKeyByPeriod) {
    Folders f;
    auto afak = built(f.settings());
    // The company name is given as raw Windows-1250 bytes; after SaveNames the decoded text must
    // still start with the original [INI] section.
    IniFile ini = IniFile::fromBytes("[INI]\r\nSZNEV1=C\xE9g\r\n");
    afak->SaveNames(ini);
    // Existing sections keep their place, and SaveNames appends one AFA section per period in date
    // order after them.
    EXPECT_EQ(ini.readSections(),
              QStringList({"INI", "AFA_19000101", "AFA_20040101", "AFA_20040501", "AFA_20050101",
                           "AFA_20060101", "AFA_20070101", "AFA_20090701", "AFA_20100101", "AFA_20120101"}));
    const QString text = codepage::fromCp1250(ini.toBytes());
    // Within a section each key below 1 gets ROVIDNEV then HOSSZUNEV, keys ascending, and sections
    // are separated by a blank line; the -2 short name is saved trimmed as "-".
    EXPECT_TRUE(text.startsWith("[INI]\r\nSZNEV1=Cég\r\n\r\n"
                                "[AFA_19000101]\r\n"
                                "ROVIDNEV-2=-\r\n"
                                "HOSSZUNEV-2=ÁKK\r\n"
                                "ROVIDNEV-1=T.M.\r\n"
                                "HOSSZUNEV-1=T.M.\r\n"
                                "ROVIDNEV0=Közl/exp/imp\r\n"
                                "HOSSZUNEV0=0%\r\n\r\n"
                                "[AFA_20040101]\r\n"))
        << text.left(400).toStdString();
    EXPECT_TRUE(text.endsWith("\r\n\r\n[AFA_20120101]\r\n"
                              "ROVIDNEV-8=AKS\r\n"
                              "HOSSZUNEV-8=Adómentes közösségi szolgáltatás (AKS)\r\n"
                              "ROVIDNEV-7=KLB\r\n"
                              "HOSSZUNEV-7=Különbözet szrt. ÁFA (KLB)\r\n"
                              "ROVIDNEV-6=MAA\r\n"
                              "HOSSZUNEV-6=Mentes az ÁFA alól (MAA)\r\n"
                              "ROVIDNEV-5=AKK\r\n"
                              "HOSSZUNEV-5=ÁFA körön kivüli (AKK)\r\n"
                              "ROVIDNEV-4=AVF\r\n"
                              "HOSSZUNEV-4=Az adót a vevő fizeti (AVF)\r\n"
                              "ROVIDNEV-3=AKÉ\r\n"
                              "HOSSZUNEV-3=Adómentes közösségi termékért. (AKÉ)\r\n"
                              "ROVIDNEV-2=ÁTHK\r\n"
                              "HOSSZUNEV-2=Áfa tv. területi hatályán kívül (ÁTHK)\r\n"
                              "ROVIDNEV-1=TM\r\n"
                              "HOSSZUNEV-1=Tárgyi mentes (TM)\r\n"
                              "ROVIDNEV0=E/I\r\n"
                              "HOSSZUNEV0=Exp/Imp/Nemz. közl. kapcs. szolg. (E/I)\r\n"))
        << text.right(900).toStdString();
    // Exactly the keys below 1, two lines each.
    qsizetype exempt = 0;
    // Entries spans every period, so this counts each exempt key once per period it appears in.
    // Equal counts mean no positive key is written and no line is doubled.
    for (const TAfa* e : afak->Entries())
        exempt += e->key < 1;
    EXPECT_EQ(text.count("ROVIDNEV"), exempt);
    EXPECT_EQ(text.count("HOSSZUNEV"), exempt);
}

// At start-up the names go into the company's BLV.INI, keeping what else it holds; built again from
// that file the register has the same names.
TEST(VatKeys, SavedNamesReadBackTheSame) {
    Folders f;
    // A comment line and an [INI] value sit in the company file so the save can be checked to keep
    // them.
    writeIni(f.company + "/BLV.INI",
             "; saját megjegyzés\n[INI]\nSZNEV1=Teszt Kft.\n[AFA_20050101]\nHOSSZUNEV-6=Saját\n");
    // The overlay's VER value and its 2012 name must end up in the company file after the save.
    writeIni(f.program + "/BLV_upd.ini", "[INIVERSION]\nVER=3\n[AFA_20120101]\nHOSSZUNEV-8=Frissített\n");
    auto first = built(f.settings());
    QString error;
    // SaveNamesToMainIni reports success as bool and fills the optional QString with the reason on
    // failure.
    ASSERT_TRUE(first->SaveNamesToMainIni(&error)) << error.toStdString();
    // The company file exists, so it is the main INI.
    EXPECT_EQ(first->MainIniPath(), f.company + "/BLV.INI");

    const IniFile saved(f.company + "/BLV.INI");
    EXPECT_TRUE(
        codepage::fromCp1250(readFile(f.company + "/BLV.INI")).startsWith("; saját megjegyzés\r\n[INI]\r\n"));
    EXPECT_EQ(saved.readString("INI", "SZNEV1"), "Teszt Kft.");
    EXPECT_EQ(saved.readString("INIVERSION", "VER"), "3");
    EXPECT_EQ(saved.readString("AFA_20120101", "HOSSZUNEV-8"), "Frissített");
    EXPECT_EQ(saved.readString("AFA_20120101", "HOSSZUNEV-6"), "Saját");
    // Writing the company file must not create a second BLV.INI in the program folder.
    EXPECT_FALSE(QFile::exists(f.program + "/BLV.INI"));

    auto second = built(f.settings());
    // Entries come back in the same order from both builds, so entries are compared pairwise by
    // index.
    const auto a = first->Entries(), b = second->Entries();
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i]->section().toStdString() + " key " + std::to_string(a[i]->key));
        EXPECT_EQ(b[i]->longName, a[i]->longName);
        // INI values are kept trimmed: " - " of key -2 comes back as "-".
        EXPECT_EQ(b[i]->shortName, a[i]->shortName.trimmed());
    }
}

// With no company BLV.INI, the names go to the program folder's file and no company file is
// created.
TEST(VatKeys, SaveNamesWithoutCompanyFileWritesTheProgramFolders) {
    Folders f;
    auto afak = built(f.settings());
    ASSERT_TRUE(afak->SaveNamesToMainIni());
    EXPECT_EQ(IniFile(f.program + "/BLV.INI").readString("AFA_20100101", "ROVIDNEV-8"), "AKS");
    EXPECT_FALSE(QFile::exists(f.company + "/BLV.INI"));
}

// Each language file gets every name of every period for translation: the company's file when it
// has one, else the program folder's. Another language carries a translated name into the later
// periods of the same legal code; the Hungarian file never does.
TEST(VatKeys, LanguageFilesListEveryName) {
    Folders f;
    writeIni(f.company + "/ANGOL.INI", "[INI]\n"
                                       "SZLA_STR=INVOICE\n"
                                       "[AFA_20050101]\n"
                                       "HOSSZUNEV-6=Exempt from VAT (MAA)\n"
                                       "ROVIDNEV-6=EX\n"
                                       "[AFA_20100101]\n"
                                       "HOSSZUNEV-8=Intra-EU service (AKS)\n");
    writeIni(f.program + "/ANGOL.INI", "[INI]\nSZLA_STR=program\n");
    writeIni(f.company + "/MAGYAR.INI", "[INI]\nSZNEV1=Cég\n[AFA_20050101]\nHOSSZUNEV-6=Magyar név\n");
    const QByteArray programAngol = readFile(f.program + "/ANGOL.INI");

    auto afak = built(f.settings({"MAGYAR", "ANGOL", "NÉMET"}));

    // The language files do not change the register's names.
    EXPECT_EQ(entryOn(*afak, QDate(2006, 1, 1), -6).longName, "Mentes az ÁFA alól (MAA)");
    // The 2005 rename in MAGYAR.INI does not reach the register either.
    EXPECT_EQ(entryOn(*afak, QDate(2005, 1, 1), -6).longName, "Mentes az ÁFA alól (MAA)");

    const IniFile angol(f.company + "/ANGOL.INI");
    const IniFile magyar(f.company + "/MAGYAR.INI");
    // readString falls back to "<missing>", so an absent value fails with a visible marker.
    const IniFile nemet(f.program + "/NÉMET.ini");
    const struct {
        const IniFile& file;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {angol, "INI", "SZLA_STR", "INVOICE"},
        {angol, "AFA_20050101", "HOSSZUNEV-6", "Exempt from VAT (MAA)"},
        {angol, "AFA_20060101", "HOSSZUNEV-6", "Exempt from VAT (MAA)"},
        {angol, "AFA_20060101", "ROVIDNEV-6", "EX"},
        {angol, "AFA_20120101", "HOSSZUNEV-6", "Exempt from VAT (MAA)"},
        {angol, "AFA_20120101", "HOSSZUNEV-8", "Intra-EU service (AKS)"},
        {angol, "AFA_20050101", "HOSSZUNEV-5", "ÁFA körön kivüli (AKK)"},
        {angol, "AFA_19000101", "HOSSZUNEV-2", "ÁKK"},
        {magyar, "INI", "SZNEV1", "Cég"},
        {magyar, "AFA_20050101", "HOSSZUNEV-6", "Magyar név"},
        {magyar, "AFA_20060101", "HOSSZUNEV-6", "Mentes az ÁFA alól (MAA)"},
        {nemet, "AFA_20120101", "ROVIDNEV0", "E/I"},
        {nemet, "AFA_20040501", "HOSSZUNEV0", "Nemz.közlekedés/Export/Import -hoz kapcs."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.file.readString(c.section, c.key, "<missing>"), QString::fromUtf8(c.value))
            << c.file.fileName().toStdString() << " [" << c.section << "] " << c.key;

    // Every exempt key of every period stands in each file.
    for (const IniFile* file : {&angol, &magyar, &nemet}) {
        // Only keys below 1 are written to the files, so positive keys are skipped.
        for (const TAfa* e : afak->Entries()) {
            if (e->key >= 1) continue;
            EXPECT_TRUE(file->valueExists(e->section(), "ROVIDNEV" + QString::number(e->key)) &&
                        file->valueExists(e->section(), "HOSSZUNEV" + QString::number(e->key)))
                << file->fileName().toStdString() << " " << e->section().toStdString() << " " << e->key;
        }
    }

    // The program folder's ANGOL.INI is byte-identical because the company copy was the one used.
    EXPECT_EQ(readFile(f.program + "/ANGOL.INI"), programAngol);
    // A file is created only where none existed, in the program folder, never in the company
    // folder.
    EXPECT_FALSE(QFile::exists(f.company + "/NÉMET.ini"));

    // Built again, the files stay as they are.
    const QByteArray angolBytes = readFile(f.company + "/ANGOL.INI");
    const QByteArray nemetBytes = readFile(f.program + "/NÉMET.ini");
    // The temporary register is discarded at the end of the statement; only the files it leaves
    // behind are compared.
    built(f.settings({"MAGYAR", "ANGOL", "NÉMET"}));
    EXPECT_EQ(readFile(f.company + "/ANGOL.INI"), angolBytes);
    EXPECT_EQ(readFile(f.program + "/NÉMET.ini"), nemetBytes);
}
