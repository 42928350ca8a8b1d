// The article import against a company database on the test server: every fixture workbook
// imported with the stored texts, prices and tiers; refusals that change nothing; overwriting;
// repeated codes; posting rules; a failure half-way that leaves everything as it was; and
// "Bilvora --import-articles" run as a program.
#include "ArticleImport.h"
#include "CodePage.h"
#include "CompanyDatabases.h"
#include "ConnectionFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using articleimport::Outcome;
using articleimport::Settings;

namespace {

// Ends in a slash so that import() can put a bare fixture name straight after it.
const QString kFixtures = QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/import/");
const QString kCannot = QStringLiteral("Nem lehet feldolgozni az állományt, mert ");
const QString kWrongVersion = QStringLiteral(
    "A beolvasni kívánt XLS állomány verziószáma nem megfelelő!\r\n\r\n"
    "A program a Microsoft Excel 5.0-ás verziójának fájlformátumát tudja fogadni.");
// A refusal message is the common prefix, the reason, a blank line, then the row number and what
// was read from that row. Rows count the header as row 1, so the seventh line of price-row7 is
// reported as "7. sor", followed by its code, name and raw price text.
const QString kRow7 = kCannot + QStringLiteral("a megadott nettó érték nem megfelelő!\r\n\r\n7. sor  B007 Hibás árú termék 12,5");

// The expected summary after a finished import, with CRLF line breaks and the exact padding.
// Outcome::message is compared to it whole, so any change in spacing fails the tests.
QString doneMessage(int rows, int added, int changed) {
    return QStringLiteral("A cikklista frissítése megtörtént.\r\n\r\n  Feldolgozott sorok száma:  %1db\r\n"
                          "  Rögzített új cikkek száma: %2db\r\n  Módosított cikkek száma:   %3db")
        .arg(rows)
        .arg(added)
        .arg(changed);
}

// The six articles of every articles* fixture as stored: CIKKSZ|MEGN|TERMJELZ|MEEGYS|AFA|EGYSAR1.
const QStringList kSixArticles{
    QStringLiteral("0001|Nyomtatópapír A4|8471|csomag|27|1250"),
    QStringLiteral("0002|Csavar, M8|7318|db|27|12.5"),
    QStringLiteral("0003|Kábel 3x1,5 \"NYM\"||m|27|899.9"),
    QStringLiteral("A-100|Könyv/Füzet|4901|db|5|3490"),
    QStringLiteral("SZOLG1|Szerviz díj||óra|27|15000"),
    QStringLiteral("ÁRVÍZTŰRŐ|Tükörfúrógép őrült ütvefúró||db|18|0.1"),
};

using ProcessRun = testsupport::ProgramRun;

/// A company database made by the schema scripts, and a program folder whose "ABNEV.INI" names it.
struct ImportTest : ::testing::Test {
    // Serves as the program folder: it holds the copied schema scripts, any CSV written by
    // writeCsv, and "ABNEV.INI" for runs from the command line.
    QTemporaryDir program;
    QTemporaryDir config;
    testsupport::TestDatabase tdb{QStringLiteral("imp")};
    Settings settings;

    ImportTest() {
        // Points the user and machine configuration at a temporary folder, so the tests neither
        // read nor write the real settings.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("BILVORA_MACHINE_CONFIG", config.filePath(QStringLiteral("gepszam.ini")).toUtf8());
        // runScript is given program.path(), so the schema scripts are copied under its "create"
        // folder first. The create script runs before the index script, and the default rows go in
        // last.
        QDir().mkpath(program.filePath(QStringLiteral("create")));
        for (const char* f : {"create/create.sql", "create/indexel.sql"})
            QFile::copy(QStringLiteral(BILVORA_SOURCE_DIR "/data/") + QLatin1String(f), program.filePath(QLatin1String(f)));
        companydb::runScript(tdb.db(), program.path(), companydb::kCreateScript);
        companydb::runScript(tdb.db(), program.path(), companydb::kIndexScript);
        companydb::insertDefaultRows(tdb.db());
    }

    Outcome import(const QString& file) {
        // A bare name is resolved inside the fixtures folder. An empty name, or a path containing
        // '/' such as one from writeCsv, is passed unchanged, which lets the "not found" cases
        // through.
        settings.file = file.isEmpty() || file.contains(QLatin1Char('/')) ? file : kFixtures + file;
        return articleimport::importFile(tdb.db(), settings);
    }
    QStringList rows(const QString& sql) { return testsupport::rows(tdb.db(), sql); }
    // Sorted so that the comparison with kSixArticles does not depend on the order the server
    // returns rows in.
    QStringList articles() {
        QStringList r = rows(QStringLiteral("select CIKKSZ, MEGN, TERMJELZ, MEEGYS, AFA, EGYSAR1 from CIKK"));
        r.sort();
        return r;
    }
    /// Everything an import may touch, to compare before and after.
    QStringList snapshot() {
        // Every column of both tables the import writes, pooled and sorted. Any insert, update or
        // delete in either table changes the list.
        QStringList r = rows(QStringLiteral("select * from CIKK")) + rows(QStringLiteral("select * from KONTSZAB"));
        r.sort();
        return r;
    }
    /// Articles whose other columns are as a fresh import writes them, with rounding `rounding`.
    int freshArticles(int rounding) {
        // A fresh import leaves MSZ empty, sets tier 1 to 1..999999, zeroes tiers 2 to 10, sets
        // CIKKJEL to 0 and copies the rounding setting into KEREKITES. The count of rows that
        // match all of these is returned.
        QString where = QStringLiteral("MSZ = '' and TOL1 = 1 and IG1 = 999999 and CIKKJEL = 0 and KEREKITES = %1").arg(rounding);
        for (int i = 2; i <= 10; ++i) where += QStringLiteral(" and EGYSAR%1 = 0 and TOL%1 = 0 and IG%1 = 0").arg(i);
        return tdb.scalar(QStringLiteral("select count(*) from CIKK where ") + where).toInt();
    }
    /// An existing article with prices in three tiers and a posting rule.
    void addTieredArticle(const QString& code) {
        // Every value here differs from what a fresh import writes (MSZ 'M1', three tiers, CIKKJEL
        // 1, KEREKITES 2). An overwrite therefore shows in EGYSAR2, TOL2, IG1 and KEREKITES.
        tdb.exec(QStringLiteral("insert into CIKK (CIKKSZ, MEGN, AFA, MSZ, EGYSAR1, EGYSAR2, EGYSAR3, TOL1, TOL2, TOL3, "
                                "IG1, IG2, IG3, CIKKJEL, KEREKITES) values ('%1', 'Régi %1', 27, 'M1', 900, 850, 800, "
                                "1, 10, 100, 9, 99, 999, 1, 2)")
                     .arg(code));
        // One posting rule per article, so tests can count whether the rules survive.
        tdb.exec(QStringLiteral("insert into KONTSZAB (CIKKSZ, KP_T, KP_K, KP_NAPLO, B_T, B_K, B_NAPLO) values "
                                "('%1', '311', '911', 'PE', '311', '911', 'VE')")
                     .arg(code));
    }
    QString writeCsv(const QString& name, const QString& text) {
        const QString path = program.filePath(name);
        // Written as UTF-8 into the program folder; the returned full path contains '/', so
        // import() uses it as given.
        testsupport::writeFile(path, text.toUtf8());
        return path;
    }
    // The values carry spaces, lower case, ';', '\'' and '\\', so that
    // PostingRulesAreWrittenWithTheArticles can check how they are cleaned: " kp" becomes "KP",
    // "311;1" becomes "311,1", "911'" becomes "911\"" and "311\\2" becomes "311/2".
    void setPosting() {
        settings.posting = true;
        settings.kpJournal = QStringLiteral(" kp");
        settings.kpDebit = QStringLiteral("311;1");
        settings.kpCredit = QStringLiteral("911'");
        settings.kpMode = 1;
        settings.bJournal = QStringLiteral("bj ");
        settings.bDebit = QStringLiteral("311\\2");
        settings.bCredit = QStringLiteral("912");
        settings.bMode = 0;
    }

    /// A program folder with "ABNEV.INI" for this database and the company's "BLV.INI".
    QString companyIni(const QByteArray& content) {
        // Writes "ABNEV.INI" pointing at this test database on the test server, so the started
        // program connects to the same database.
        const testsupport::ServerSettings srv = testsupport::server();
        ConnectionSettings s;
        s.beginAbnev = QStringLiteral("imp");
        s.abnev = tdb.name();
        s.host = srv.host;
        s.port = srv.port;
        s.user = srv.user;
        s.password = srv.password;
        EXPECT_TRUE(connectionfile::write(program.path(), s));
        // The company's "BLV.INI" sits in a folder named after the database, inside the program
        // folder.
        const QString ini = program.filePath(tdb.name() + QStringLiteral("/BLV.INI"));
        QDir().mkpath(QFileInfo(ini).path());
        testsupport::writeFile(ini, content);
        return ini;
    }
    ProcessRun runProgram(const QStringList& args) {
        return testsupport::runProgram(QStringLiteral(BILVORA_EXE), args, program.path());
    }
};

TEST_F(ImportTest, EveryWorkbookKindImportsTheSixArticlesCleaned) {
    struct Case {
        const char* file;
        int rounding;
    };
    // Each workbook kind is paired with a different rounding value, so KEREKITES has to follow the
    // setting rather than a fixed number.
    for (const Case& c : {Case{"articles-excel5.xls", 0}, Case{"articles-excel97.xls", 1}, Case{"articles.xlsx", 2},
                          Case{"articles-utf8.csv", 1}, Case{"articles-cp1250.csv", 0}}) {
        SCOPED_TRACE(c.file);
        // Emptied first so that every case reports 6 added and 0 changed.
        tdb.exec(QStringLiteral("delete from CIKK"));
        settings.rounding = c.rounding;
        const Outcome o = import(QLatin1String(c.file));
        ASSERT_EQ(o.status, Outcome::Status::Done) << o.message.toStdString();
        EXPECT_EQ(o.caption, QStringLiteral("ÜZENET"));
        EXPECT_EQ(o.message, doneMessage(6, 6, 0));
        EXPECT_EQ(articles(), kSixArticles);
        EXPECT_EQ(freshArticles(c.rounding), 6);
    }
}

TEST_F(ImportTest, RefusalsNameTheirRowAndChangeNothing) {
    // With an existing article and its rule present, the snapshot is not empty, and the posting
    // case with articles.xlsx would visibly change it.
    addTieredArticle(QStringLiteral("0001"));
    // A name one character over the limit. The limit counts characters, not UTF-8 bytes (this text
    // is 102 bytes).
    const QString longText = QString(51, QChar(0x0150));  // "Ő" x 51: one character over MEGN
    struct Case {
        QString file;
        bool posting;
        QString message;
    };
    // After the row number, each message shows the fields read before the failing one: nothing for
    // a missing code, the code for a missing price, and code, name and raw text for a bad value.
    // Exponent notation such as "1e3" counts as a bad price. In longtext.csv row 2 is valid, yet
    // the snapshot must still be unchanged.
    const QList<Case> cases{
        {QStringLiteral("price-row7.xlsx"), false, kRow7},
        {QStringLiteral("price-row7-excel5.xls"), false, kRow7},
        {QStringLiteral("text-renamed.xls"), false, kWrongVersion},
        {QStringLiteral("damaged.xlsx"), false, kWrongVersion},
        {QStringLiteral("nincs-ilyen.xlsx"), false, QStringLiteral("Az állomány nem található.")},
        {QString(), false, QStringLiteral("Az állomány nem található.")},
        {QStringLiteral("articles.xlsx"), true, QStringLiteral("Naplót adjon meg!")},
        {writeCsv(QStringLiteral("nocode.csv"), QStringLiteral("h\n0001;;Első;1;27;db\n;;Második;2;27;db\n")), false,
         kCannot + QStringLiteral("nincs cikkszám megadva!\r\n\r\n3. sor  ")},
        {writeCsv(QStringLiteral("noprice.csv"), QStringLiteral("h\nX1;;Első;;27;db\n")), false,
         kCannot + QStringLiteral("nincs nettó ár megadva!\r\n\r\n2. sor  X1")},
        {writeCsv(QStringLiteral("novat.csv"), QStringLiteral("h\nX1;;Első;5;;db\n")), false,
         kCannot + QStringLiteral("nincs ÁFA százalék megadva!\r\n\r\n2. sor  X1")},
        {writeCsv(QStringLiteral("badvat.csv"), QStringLiteral("h\nX1;;Első;5;27.5;db\n")), false,
         kCannot + QStringLiteral("a megadott ÁFA százalék nem megfelelő!\r\n\r\n2. sor  X1 Első 27.5")},
        {writeCsv(QStringLiteral("exponent.csv"), QStringLiteral("h\nX1;;Első;1e3;27;db\n")), false,
         kCannot + QStringLiteral("a megadott nettó érték nem megfelelő!\r\n\r\n2. sor  X1 Első 1e3")},
        {writeCsv(QStringLiteral("longtext.csv"), QStringLiteral("h\nX1;;Rövid;5;27;db\nX2;;") + longText +
                                                      QStringLiteral(";5;27;db\n")),
         false, kCannot + QStringLiteral("a megnevezés hosszabb 50 karakternél!\r\n\r\n3. sor  X2 ") + longText},
        {writeCsv(QStringLiteral("longcode.csv"), QStringLiteral("h\n123456789012345;;Hosszú kód;5;27;db\n")), false,
         kCannot + QStringLiteral("a cikkszám hosszabb 14 karakternél!\r\n\r\n2. sor  123456789012345")},
        {writeCsv(QStringLiteral("longunit.csv"), QStringLiteral("h\nX1;;Első;5;27;négyzetméter\n")), false,
         kCannot + QStringLiteral("a mennyiségi egység hosszabb 10 karakternél!\r\n\r\n2. sor  X1 Első négyzetméter")},
    };
    // Taken once; every refusal must leave both tables exactly as they are here.
    const QStringList before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Reset for each case, so posting or other settings left by the previous case cannot
        // change the outcome.
        settings = Settings{};
        settings.posting = c.posting;
        const Outcome o = import(c.file);
        EXPECT_EQ(o.status, Outcome::Status::Refused);
        EXPECT_EQ(o.caption, QStringLiteral("HIBA!"));
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(ImportTest, AnEmptySecondRowEndsTheData) {
    for (const char* file : {"row2-empty.xlsx", "row2-empty-excel5.xls"}) {
        SCOPED_TRACE(file);
        const Outcome o = import(QLatin1String(file));
        EXPECT_EQ(o.status, Outcome::Status::Done);
        // The data ends at row 2, so no rows are counted and the table stays empty.
        EXPECT_EQ(o.message, doneMessage(0, 0, 0));
        EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from CIKK")), QStringLiteral("0"));
    }
}

TEST_F(ImportTest, OverwritingDecidesWhatHappensToExistingArticles) {
    // "a-100" names the file's "A-100" as the server compares codes.
    struct Case {
        bool overwrite;
        QString message;
        // In the no-overwrite case the code keeps its stored spelling "a-100". In the overwrite
        // case it takes the file's "A-100", the tiers are reset, and KEREKITES gets the default
        // rounding of 0.
        QStringList existing;  // 0001 and a-100 afterwards: CIKKSZ|MEGN|EGYSAR2|TOL2|IG1|KEREKITES
        // Without posting, overwriting removes the rules of the overwritten articles (2 before, 0
        // after).
        int rules;             // posting rules left for them
    };
    for (const Case& c :
         {Case{false, doneMessage(6, 4, 0), {QStringLiteral("0001|Régi 0001|850|10|9|2"), QStringLiteral("a-100|Régi a-100|850|10|9|2")}, 2},
          Case{true, doneMessage(6, 4, 2), {QStringLiteral("0001|Nyomtatópapír A4|0|0|999999|0"),
                                            QStringLiteral("A-100|Könyv/Füzet|0|0|999999|0")}, 0}}) {
        SCOPED_TRACE(c.overwrite);
        tdb.exec(QStringLiteral("delete from CIKK; delete from KONTSZAB"));
        addTieredArticle(QStringLiteral("0001"));
        addTieredArticle(QStringLiteral("a-100"));
        settings.overwrite = c.overwrite;
        const Outcome o = import(QStringLiteral("articles.xlsx"));
        ASSERT_EQ(o.status, Outcome::Status::Done) << o.message.toStdString();
        EXPECT_EQ(o.message, c.message);
        // Six either way: the four new codes plus the two that already existed.
        EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from CIKK")), QStringLiteral("6"));
        QStringList existing = rows(QStringLiteral("select CIKKSZ, MEGN, EGYSAR2, TOL2, IG1, KEREKITES from CIKK "
                                                   "where CIKKSZ in ('0001', 'A-100')"));
        existing.sort();
        EXPECT_EQ(existing, c.existing);
        EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from KONTSZAB")).toInt(), c.rules);
    }
}

TEST_F(ImportTest, ARepeatedCodeActsAsTheRowsOneAfterTheOther) {
    // Row 4, "d1 ", differs from "D1" only in case and a trailing space, so it counts as a repeat
    // of row 2.
    const QString file = writeCsv(QStringLiteral("repeat.csv"), QStringLiteral("h\nD1;;Első;1;27;db\nN1;;Új;2;27;db\n"
                                                                                "d1 ;;Második;3;27;db\n"));
    struct Case {
        bool overwrite;
        QString message;
        QString d1;
    };
    // Without overwrite the repeat is counted as processed but neither added nor changed. With
    // overwrite it counts as one change and stores the code trimmed as "d1", with the later name
    // and price.
    for (const Case& c : {Case{false, doneMessage(3, 2, 0), QStringLiteral("D1|Első|1")},
                          Case{true, doneMessage(3, 2, 1), QStringLiteral("d1|Második|3")}}) {
        SCOPED_TRACE(c.overwrite);
        tdb.exec(QStringLiteral("delete from CIKK"));
        settings.overwrite = c.overwrite;
        const Outcome o = import(file);
        ASSERT_EQ(o.status, Outcome::Status::Done) << o.message.toStdString();
        EXPECT_EQ(o.message, c.message);
        // 'D1' also finds "d1" here, because the server ignores case when comparing codes.
        EXPECT_EQ(rows(QStringLiteral("select CIKKSZ, MEGN, EGYSAR1 from CIKK where CIKKSZ = 'D1'")), QStringList{c.d1});
        EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from CIKK")), QStringLiteral("2"));
    }
}

TEST_F(ImportTest, PostingRulesAreWrittenWithTheArticles) {
    // Two rows for one code (the table has no key) and an article the file does not name.
    tdb.exec(QStringLiteral("insert into KONTSZAB (CIKKSZ, KP_T) values ('0002', '1'), ('0002', '2'), ('X9', '3')"));
    setPosting();
    const Outcome o = import(QStringLiteral("articles-excel97.xls"));
    ASSERT_EQ(o.status, Outcome::Status::Done) << o.message.toStdString();
    EXPECT_EQ(o.message, doneMessage(6, 6, 0));
    // KONTSZAB columns after CIKKSZ, as the posting settings are cleaned and stored. Journals are
    // trimmed and upper-cased, and each number mode is stored as its own text. The trailing empty
    // fields are the columns the import leaves empty.
    const QString rule = QStringLiteral("|Pénztár biz.szám/x|311,1|911\"|KP|Szla.sorszám|311/2|912|BJ|||");
    // X9 is not in the file, so its row survives. The two '0002' rows are replaced by the single
    // one built in the loop below.
    QStringList expected{QStringLiteral("X9||3|||||||||")};
    for (const QString& a : kSixArticles) expected << a.section(QLatin1Char('|'), 0, 0) + rule;
    expected.sort();
    QStringList stored = rows(QStringLiteral("select * from KONTSZAB"));
    stored.sort();
    EXPECT_EQ(stored, expected);
}

TEST_F(ImportTest, ADatabaseWithoutRuleTableImportsAndGetsOneWhenRulesAreAsked) {
    for (const bool posting : {false, true}) {
        SCOPED_TRACE(posting);
        // Dropping the table covers both paths: without posting, the import must not create it;
        // with posting, it must create it and fill it.
        tdb.exec(QStringLiteral("delete from CIKK; drop table if exists KONTSZAB"));
        settings = Settings{};
        settings.overwrite = true;
        if (posting) setPosting();
        const Outcome o = import(QStringLiteral("articles-utf8.csv"));
        ASSERT_EQ(o.status, Outcome::Status::Done) << o.message.toStdString();
        EXPECT_EQ(articles(), kSixArticles);
        EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from information_schema.TABLES where TABLE_SCHEMA = "
                                            "database() and upper(TABLE_NAME) = 'KONTSZAB'")),
                  posting ? QStringLiteral("1") : QStringLiteral("0"));
        if (posting) {
            EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from KONTSZAB")), QStringLiteral("6"));
        }
    }
}

TEST_F(ImportTest, AFailureHalfWayLeavesEverythingAsItWas) {
    addTieredArticle(QStringLiteral("0001"));
    addTieredArticle(QStringLiteral("0002"));
    // The server refuses the fourth article the import inserts.
    TUniSQLDatabase& db = tdb.db();
    // The trigger counts inserts in a session variable and signals an error on the fourth, so the
    // import fails part-way after some rows are already written.
    ASSERT_TRUE(db.driver().Execute(db.handle(), QStringLiteral(
        "CREATE TRIGGER CIKK_NEGYEDIK BEFORE INSERT ON CIKK FOR EACH ROW BEGIN "
        "SET @cikkek = IFNULL(@cikkek, 0) + 1; "
        "IF @cikkek = 4 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A negyedik cikk nem írható'; END IF; END")))
        << db.errorText().toStdString();
    // The variable belongs to the connection, which the import shares through tdb.db(), so the
    // count starts at zero for the next import.
    tdb.exec(QStringLiteral("set @cikkek = 0"));
    const QStringList before = snapshot();
    settings.overwrite = true;
    setPosting();
    const Outcome o = import(QStringLiteral("articles.xlsx"));
    EXPECT_EQ(o.status, Outcome::Status::Failed);
    EXPECT_EQ(o.caption, QStringLiteral("HIBA!"));
    // The server's own error text has to reach the user in the message.
    EXPECT_TRUE(o.message.contains(QStringLiteral("A negyedik cikk nem írható"))) << o.message.toStdString();
    EXPECT_EQ(snapshot(), before);
    // The connection is still good for the next try.
    tdb.exec(QStringLiteral("drop trigger CIKK_NEGYEDIK"));
    // The second try reports 4 added and 2 changed, the same as on untouched data. This shows the
    // failed attempt kept none of its rows and left the connection ready for use.
    EXPECT_EQ(import(QStringLiteral("articles.xlsx")).message, doneMessage(6, 4, 2));
}

TEST_F(ImportTest, TheCommandLineImportsWithTheSavedSettings) {
    // Stored in CP1250 with CRLF, the format the program reads. FELULIR=N is set against the
    // --overwrite switch to show which one wins.
    const QByteArray iniBytes = codepage::toCp1250(QStringLiteral(
        "[CIKKIMPORT]\r\nIMPFILE=máshol.xls\r\nFELULIR=N\r\nKEREKITES=1\r\nFELADAS=I\r\nKP_NAPLO=pe\r\nKP_T=311\r\n"
        "KP_K=911\r\nKP_BSZMOD=1\r\nB_NAPLO=ve\r\nB_T=311\r\nB_K=912\r\nB_BSZMOD=0\r\n"));
    const QString ini = companyIni(iniBytes);
    addTieredArticle(QStringLiteral("0001"));

    // The result of 5 added and 1 changed comes from --overwrite overriding FELULIR=N. KEREKITES=1
    // and the journals come from the INI file.
    ProcessRun r = runProgram({QStringLiteral("--import-articles"), kFixtures + QStringLiteral("articles.xlsx"),
                               QStringLiteral("--overwrite")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The program prints the summary to standard error with plain "\n" line breaks instead of
    // CRLF.
    EXPECT_TRUE(r.err.contains(QString(doneMessage(6, 5, 1)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))))
        << r.err.toStdString();
    EXPECT_EQ(articles(), kSixArticles);
    EXPECT_EQ(freshArticles(1), 6);
    // The INI file's lower-case journals "pe" and "ve" are stored upper-cased, one rule per
    // imported article.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from KONTSZAB where KP_NAPLO = 'PE' and B_NAPLO = 'VE'")),
              QStringLiteral("6"));
    // The command line's file and switch are not stored as the screen's.
    const Settings saved = articleimport::readSettings(ini);
    EXPECT_EQ(saved.file, QStringLiteral("máshol.xls"));
    EXPECT_FALSE(saved.overwrite);

    struct Case {
        QStringList args;
        int status;
        QString err;
    };
    const QStringList before = snapshot();
    // Exit status 1 means a refusal, printed after "HIBA! ". Status 2 means a usage error: no file
    // name, or an unknown switch. The database must be unchanged in every case.
    for (const Case& c :
         {Case{{QStringLiteral("--import-articles"), kFixtures + QStringLiteral("price-row7.xlsx")}, 1,
               QStringLiteral("HIBA! ") + QString(kRow7).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))},
          Case{{QStringLiteral("--import-articles")}, 2, QStringLiteral("Használat: Bilvora --import-articles")},
          Case{{QStringLiteral("--import-articles"), QStringLiteral("--overwrite")}, 2,
               QStringLiteral("Hiányzik az import állomány neve.")},
          Case{{QStringLiteral("--import-articles"), kFixtures + QStringLiteral("articles.xlsx"), QStringLiteral("--felulir")},
               2, QStringLiteral("Hibás paraméter: --felulir")}}) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        r = runProgram(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_EQ(snapshot(), before);
    }
}

} // namespace
