// Company databases: creation, schema upgrade, new year, delete, shared files, reorganisation.
// Every test has its own program folder and its own database prefix, so the company list only
// ever sees the test's own databases on the shared test server.
#include "Clock.h"
#include "CodePage.h"
#include "CompanyDatabases.h"
#include "DatabaseError.h"
#include "IniFile.h"
#include "Scripted.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace testsupport;
using namespace companydb;

namespace {

// Column order of PARTNER as the server reports it, both on a new database and after upgrading an
// old one.
const QStringList kPartnerColumns = {"PKOD", "PNEV1", "PNEV2", "IRSZ",    "VAROS",   "CIM",    "ADOSZ",
                                     "BANK", "EMAIL", "PTEL",  "MFIZHAT", "RELACIO", "EUADOSZ"};
// Full SZLAFEJ column order on a new database. An upgraded old one has these columns too, but only
// the first 30 in this order.
const QStringList kHeaderColumns = {
    "SZLAJEL",  "SZLASZAM", "PKOD",     "PNEV1",  "PNEV2",     "IRSZ",      "VAROS",
    "CIM",      "ADOSZ",    "BANK",     "FIZMOD", "JOVAIRAS",  "SZLAKELT",  "SZLAHATI",
    "SZLATELJ", "SZNETTO",  "SZBRUTTO", "SZN0",   "SZN12",     "SZN25",     "SZTM",
    "SZNAFA",   "STORNO",   "KOZL1",    "KOZL2",  "KOZL3",     "MEGJ1",     "SZKAT",
    "PENZNEM",  "GEPSZAM",  "EUADOSZ",  "PNZBSZ", "PNZBSZPER", "STORNOKOD", "KAPCSBIZ",
    "FLAGS",    "ARFOLYAM", "ARFDATUM", "SZN5",   "SZN15",     "SZN18",     "SZN20",
    "SZMA",     "SZMNT4",   "SZMNT5",   "SZMNT6", "SZMNT7",    "SZMNT8",    "SZN27"};
const QStringList kLineColumns = {"SZLAJEL", "SZLASZAM", "TETEL", "CIKKSZ",   "EGYSAR",   "MENNYIS",
                                  "MEEGYS",  "AFA",      "MEGN",  "TERMJELZ", "KAPCSBIZ", "MSZ"};
const QStringList kLabelColumns = {"SORSZAM", "PARTNER", "NEV", "ORSZAG", "IRSZ", "VAROS", "CIM", "SZLASZAM"};

// 6 leading names, then EGYSAR1..10, TOL1..10 and IG1..10 group by group, then 2 more: 38 names in
// all.
QStringList articleColumns() {
    QStringList c = {"CIKKSZ", "MEGN", "TERMJELZ", "MEEGYS", "AFA", "MSZ"};
    for (const char* group : {"EGYSAR", "TOL", "IG"})
        for (int i = 1; i <= 10; ++i)
            c << QString::fromLatin1(group) + QString::number(i);
    return c << "CIKKJEL"
             << "KEREKITES";
}

/// Writes a settings file as the programs do: Windows-1250 bytes.
void writeFile(const QString& path, const QString& text) {
    // Converts to Windows-1250, so accented text such as "Kovács" reaches the file as single
    // bytes. The ASSERT below leaves only this helper, not the calling test.
    const QByteArray bytes = codepage::toCp1250(text);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // "<missing>" makes an absent file differ from any expected content, including an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList columnsOf(TUniSQLDatabase& db, const QString& table) {
    // The first column of "show columns" is the column name, so this gives the names in table
    // order.
    return column(db, "show columns from " + table);
}

/// SHOW CREATE TABLE of every table: the schema as the server holds it.
QStringList schema(TUniSQLDatabase& db) {
    // Comparing these texts catches column, type, collation and index differences at once.
    QStringList out;
    for (const QString& t : column(db, "show tables"))
        out << rows(db, "show create table " + t);
    return out;
}

class Company : public ::testing::Test {
protected:
    void SetUp() override {
        // Shared by every case in this process, so each case gets a new number.
        static int counter = 0;
        // For example, pid 4242 and the second case give "t4242x1y". The closing y keeps one
        // prefix from being the start of another ("t4242x1" would also match t4242x12…), which
        // matters because TearDown drops every database that starts with it.
        prefix = QString("t%1x%2y").arg(getpid()).arg(counter++);
        // The third field is the program path the launcher is expected to start after a switch,
        // delete or new year.
        inst = {program.path(), prefix, "/opt/bilvora/Bilvora"};
        const QString source = QStringLiteral(BILVORA_SOURCE_DIR) + "/data/create/";
        QDir().mkpath(program.filePath("create"));
        // The create and index scripts are read from the program folder's create subfolder; the
        // reorganise case deletes one to test the error.
        for (const char* f : {"create.sql", "indexel.sql"})
            ASSERT_TRUE(QFile::copy(source + f, program.filePath(QString("create/") + f)));
        server = makeConnection("mysql");
    }

    void TearDown() override {
        // Clears the fixed time some cases set, so it does not carry into the next case.
        clock_::setFixed({});
        auto admin = makeConnection("mysql");
        admin->setConnected(true);
        // Drops only this case's databases; the shared server keeps everyone else's.
        for (const QString& d : column(*admin, "show databases"))
            if (d.startsWith(prefix)) {
                TUniSQLQuery q;
                q.setDatabase(admin.get());
                q.setSQL("drop database " + d);
                q.ExecSQL();
            }
    }

    /// Creates the company database prefix + suffix as start-up does; returns its connection.
    std::unique_ptr<TUniSQLDatabase> createCompany(const QString& suffix) {
        auto company = makeConnection(prefix + suffix);
        // The server connection creates the database; the company connection is returned connected
        // (see the first case).
        createCompanyDatabase(*server, *company, program.path());
        return company;
    }

    QStringList list() {
        auto s = makeConnection("mysql");
        s->setConnected(true);
        // companyList gives the suffixes after the prefix, as the server spells them (lower case,
        // see ListAndSwitch).
        return companyList(*s, prefix);
    }

    QString folder(const QString& suffix) { return program.filePath(prefix + suffix); }

    QTemporaryDir program;
    QString prefix;
    Installation inst;
    std::unique_ptr<TUniSQLDatabase> server;
    // Records each prompt and answers questions as scripted by yes() and no(); launcher records
    // starts instead of running them.
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
};

TEST_F(Company, CreationGivesEveryTableInOrderAndExactlyTheDefaultRows) {
    auto db = createCompany("2009");
    EXPECT_TRUE(db->Connected());
    // Creation closes the server connection it used.
    EXPECT_FALSE(server->Connected());

    QStringList tables = column(*db, "show tables");
    // Sorted because "show tables" order is not the script's; names come back lower case.
    tables.sort();
    EXPECT_EQ(tables,
              QStringList({"afakont", "cikk", "cikkjel", "cszkont", "etiket", "fizmod", "fmkont", "kontszab",
                           "levonas", "navsor", "partner", "szlafej", "szlakat", "szlapld", "szlatet", "szorzo"}));
    EXPECT_EQ(
        rows(*db, "select distinct TABLE_COLLATION from information_schema.TABLES where TABLE_SCHEMA = '" +
                      db->Databasename + "'"),
        QStringList{"utf8mb4_hungarian_ci"});

    struct {
        const char* table;
        QStringList columns;
    } orders[] = {
        {"PARTNER", kPartnerColumns},
        {"CIKK", articleColumns()},
        {"SZLAFEJ", kHeaderColumns},
        {"SZLATET", kLineColumns},
        {"ETIKET", kLabelColumns},
        {"CIKKJEL", {"CIKKJEL", "MEGN"}},
        {"FIZMOD", {"FIZKOD", "MEGN"}},
        {"SZLAKAT", {"RECNO", "MEGN"}},
        {"SZORZO", {"JOVAIRAS", "SZORZO"}},
        {"Levonas", {"SZLASZAM", "SORSZAM", "SZOVEG", "OSSZEG"}},
        {"SZLAPLD", {"SZMSZAM", "PLD"}},
        {"CSZKONT", {"CIKSZAM", "KONTIR"}},
        {"FMKONT", {"FIZMOD", "KONTIR"}},
        {"AFAKONT", {"AFAKULCS", "AFANEV", "KONTIR"}},
        {"KONTSZAB",
         {"CIKKSZ", "KP_BSZMOD", "KP_T", "KP_K", "KP_NAPLO", "B_BSZMOD", "B_T", "B_K", "B_NAPLO", "TARTALEK1",
          "TARTALEK2", "TARTALEK3"}},
    };
    for (const auto& o : orders)
        EXPECT_EQ(columnsOf(*db, o.table), o.columns) << o.table;

    // Fixed code table contents from the create script, each row as values joined by '|'.
    EXPECT_EQ(
        rows(*db, "select * from FIZMOD"),
        QStringList({"0|Átutalás/Bank", "1|Kézpénz/Cash", "2|Compenz.", "3|Bank Transfer.", "4|Postai/Post",
                     "5|Hat.id.bsz.megb", "6|Azonnali bsz.mb", "7|Elszámolási ut.", "8|Egyéb kp.nélk."}));
    EXPECT_EQ(rows(*db, "select * from SZLAKAT"),
              QStringList({"0|Normál", "1|Előleg szlámla", "2|Végszlámla", "3|Különleges szla."}));
    EXPECT_EQ(rows(*db, "select * from SZORZO"), QStringList({"T|-1", "F|1"}));
    EXPECT_EQ(rows(*db, "select * from CIKKJEL"),
              QStringList({"01|Normál", "02|Anyagköltség", "03|Munkadíj"}));
    // Every other table starts empty.
    for (const char* t : {"PARTNER", "CIKK", "SZLAFEJ", "SZLATET", "Levonas", "SZLAPLD", "CSZKONT", "FMKONT",
                          "AFAKONT", "KONTSZAB", "ETIKET"})
        EXPECT_EQ(rows(*db, QString("select count(*) from ") + t), QStringList{"0"}) << t;

    // Plain indexes on the keys.
    EXPECT_EQ(
        rows(*db, "select NON_UNIQUE, COLUMN_NAME from information_schema.STATISTICS where TABLE_SCHEMA = '" +
                      db->Databasename + "' and TABLE_NAME = 'szlatet' order by SEQ_IN_INDEX"),
        QStringList({"1|SZLASZAM", "1|TETEL"}));

    // A new database is already at the upgraded state.
    const QStringList before = schema(*db);
    // Running the label-table and upgrade steps on a new database changes nothing.
    createLabelTable(*db);
    upgradeSchema(*db);
    EXPECT_EQ(schema(*db), before);

    // The start-up statement for labels gives the columns of the label table.
    TUniSQLQuery drop;
    // Dropping ETIKET and running createLabelTable alone must rebuild it with the same columns.
    drop.setDatabase(db.get());
    drop.setSQL("drop table ETIKET");
    drop.ExecSQL();
    createLabelTable(*db);
    EXPECT_EQ(columnsOf(*db, "ETIKET"), kLabelColumns);
}

TEST_F(Company, AHalfMadeDatabaseGetsEveryMissingTableAndTheDefaultRowsBackAtTheNextCheck) {
    auto reference = createCompany("REF");
    const QStringList whole = schema(*reference);
    const QStringList codeRows = rows(*reference, "select * from FIZMOD") + rows(*reference, "select * from SZLAKAT") +
                                 rows(*reference, "select * from SZORZO") + rows(*reference, "select * from CIKKJEL");
    // scriptTables lists the 16 tables in create.sql order; repaired lists below follow this
    // order, then the code tables refilled with their default rows.
    EXPECT_EQ(scriptTables(program.path()),
              QStringList({"PARTNER", "CIKK", "CIKKJEL", "FIZMOD", "SZLAKAT", "SZORZO", "SZLAFEJ", "SZLATET",
                           "Levonas", "SZLAPLD", "CSZKONT", "FMKONT", "AFAKONT", "KONTSZAB", "ETIKET", "NAVSOR"}));

    const struct {
        const char* what;
        // Several statements are run in one ExecSQL.
        const char* damage; // statements run on a whole database; empty: the database has no tables
        QStringList repaired;
    } cases[] = {
        {"killed right after create database", "",
         {"PARTNER", "CIKK", "CIKKJEL", "FIZMOD", "SZLAKAT", "SZORZO", "SZLAFEJ", "SZLATET", "Levonas", "SZLAPLD",
          "CSZKONT", "FMKONT", "AFAKONT", "KONTSZAB", "ETIKET", "NAVSOR", "FIZMOD", "SZLAKAT", "SZORZO", "CIKKJEL"}},
        {"killed inside create.sql, 8 of 16 tables made",
         "drop table SZLATET, Levonas, SZLAPLD, CSZKONT, FMKONT, AFAKONT, KONTSZAB, NAVSOR; delete from FIZMOD; "
         "delete from SZLAKAT; delete from SZORZO; delete from CIKKJEL",
         {"SZLATET", "Levonas", "SZLAPLD", "CSZKONT", "FMKONT", "AFAKONT", "KONTSZAB", "NAVSOR", "FIZMOD", "SZLAKAT",
          "SZORZO", "CIKKJEL"}},
        {"killed before the default rows", "delete from FIZMOD; delete from SZLAKAT; delete from SZORZO; delete from CIKKJEL",
         {"FIZMOD", "SZLAKAT", "SZORZO", "CIKKJEL"}},
        {"the invoice tables and the report queue lost", "drop table SZLAFEJ, szlatet, NAVSOR", {"SZLAFEJ", "SZLATET", "NAVSOR"}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TUniSQLDatabase> db;
        if (QString(c.damage).isEmpty()) {
            // An empty database is made through the server connection on "mysql", which is then
            // closed, as creation would have left it.
            server->Databasename = "mysql";
            server->setConnected(true);
            TUniSQLQuery create;
            create.setDatabase(server.get());
            create.setSQL("create database " + prefix + "HALF");
            create.ExecSQL();
            server->setConnected(false);
            db = makeConnection(prefix + "HALF");
            db->setConnected(true);
        } else {
            db = createCompany("HALF");
            TUniSQLQuery damage;
            damage.setDatabase(db.get());
            damage.setSQL(QString(c.damage));
            damage.ExecSQL();
        }
        // completeSchema returns what it added or refilled, in script order, then the code tables.
        EXPECT_EQ(completeSchema(*db, program.path()), c.repaired) << c.what;
        // The index script runs before the comparison, so the reference schema with its indexes
        // can match.
        runScript(*db, program.path(), kIndexScript);
        EXPECT_EQ(schema(*db), whole) << c.what;
        EXPECT_EQ(rows(*db, "select * from FIZMOD") + rows(*db, "select * from SZLAKAT") +
                      rows(*db, "select * from SZORZO") + rows(*db, "select * from CIKKJEL"),
                  codeRows)
            << c.what;
        // Running the check again on a repaired database adds nothing.
        EXPECT_TRUE(completeSchema(*db, program.path()).isEmpty()) << c.what << ": a second check finds it whole";

        // The HALF database is dropped so the next case can create it again under the same name.
        TUniSQLQuery drop;
        drop.setDatabase(db.get());
        drop.setSQL("drop database " + prefix + "HALF");
        drop.ExecSQL();
    }

    // A whole database keeps what it holds, a code table reduced by the user included.
    TUniSQLQuery q;
    q.setDatabase(reference.get());
    // The reference keeps its partner and only one payment method. A code table that still has
    // rows is not refilled.
    q.setSQL("insert into PARTNER (PKOD, PNEV1) values ('P1', 'Alfa Kft.'); delete from FIZMOD where FIZKOD <> '1'");
    q.ExecSQL();
    EXPECT_TRUE(completeSchema(*reference, program.path()).isEmpty());
    EXPECT_EQ(rows(*reference, "select FIZKOD, MEGN from FIZMOD"), QStringList{"1|Kézpénz/Cash"});
    EXPECT_EQ(rows(*reference, "select PKOD from PARTNER"), QStringList{"P1"});
}

TEST_F(Company, CreationRefusesNamesThatWouldChangeTheStatement) {
    // A name with a statement separator, the server's own "mysql", and "2009" all throw
    // EDatabaseError and are not created.
    for (const QString& name : {QString("blv2009; drop database mysql"), QString("mysql"), QString("2009")}) {
        auto company = makeConnection(name);
        EXPECT_THROW(createCompanyDatabase(*server, *company, program.path()), EDatabaseError)
            << name.toStdString();
    }
    // Empty, blank, backquote and semicolon prefixes are each refused with a message; an
    // underscore is accepted.
    for (const QString& p : {QString(""), QString("blv x"), QString("a`b"), QString("blv;")})
        EXPECT_FALSE(prefixProblem(p).isEmpty()) << p.toStdString();
    EXPECT_TRUE(prefixProblem("blv_2").isEmpty());
}

TEST_F(Company, OldDatabaseIsUpgradedAndASecondUpgradeChangesNothing) {
    auto admin = makeConnection("mysql");
    admin->setConnected(true);
    TUniSQLQuery create;
    create.setDatabase(admin.get());
    create.setSQL("create database " + prefix + "old");
    create.ExecSQL();
    auto db = makeConnection(prefix + "old");
    db->setConnected(true);
    TUniSQLQuery load;
    load.setDatabase(db.get());
    // The fixture's text is run as one multi-statement query to build the old layout.
    load.setSQL(
        QString::fromUtf8(readFile(QStringLiteral(BILVORA_SOURCE_DIR) + "/tests/fixtures/old_company.sql")));
    load.ExecSQL();

    // Same order as for a new database: label table first, then the upgrade.
    createLabelTable(*db);
    upgradeSchema(*db);

    // Columns added at the end of an old header: compare as a set, the first 30 by position.
    QStringList header = columnsOf(*db, "SZLAFEJ");
    // New header columns are appended at the end, so only the first 30 keep the order of a new
    // database.
    EXPECT_EQ(header.mid(0, 30), kHeaderColumns.mid(0, 30));
    header.sort();
    QStringList expected = kHeaderColumns;
    expected.sort();
    EXPECT_EQ(header, expected);
    EXPECT_EQ(columnsOf(*db, "PARTNER"), kPartnerColumns);
    EXPECT_EQ(columnsOf(*db, "ETIKET").last(), QString("SZLASZAM"));

    struct {
        const char* table;
        const char* column;
        const char* type;
    } types[] = {
        {"partner", "IRSZ", "char(10)"},          {"szlafej", "IRSZ", "char(10)"},
        {"partner", "ADOSZ", "char(16)"},         {"szlafej", "ADOSZ", "char(16)"},
        {"partner", "EUADOSZ", "char(30)"},       {"szlafej", "EUADOSZ", "char(30)"},
        {"szlafej", "STORNOKOD", "char(1)"},      {"szlafej", "KAPCSBIZ", "int(11)"},
        {"szlafej", "FLAGS", "char(4)"},          {"etiket", "SZLASZAM", "int(11)"},
        {"szlafej", "ARFOLYAM", "decimal(14,6)"}, {"szlafej", "ARFDATUM", "char(10)"},
        {"szlafej", "SZN18", "decimal(14,2)"},    {"szlafej", "SZN27", "decimal(14,2)"},
        {"szlafej", "SZMNT8", "decimal(14,2)"},
    };
    // A "show columns" row is name|type|…, so section 1 is the type; value(0) gives an empty
    // string if the column is missing.
    for (const auto& t : types)
        EXPECT_EQ(rows(*db, QString("show columns from %1 like '%2'").arg(t.table, t.column))
                      .value(0)
                      .section('|', 1, 1),
                  QString(t.type))
            << t.table << "." << t.column;

    // Existing invoices get the values of the new columns.
    EXPECT_EQ(
        rows(*db,
             "select SZLASZAM, STORNOKOD, ARFOLYAM, ARFDATUM, SZN18, SZN5, SZMNT4 from SZLAFEJ order by 1"),
        QStringList({"1|0|0||0|0|0", "2|0|0||0|0|0"}));
    // Both old invoices get an empty ARFDATUM and a zero SZN27 from the upgrade.
    EXPECT_EQ(rows(*db, "select count(*) from SZLAFEJ where ARFDATUM = '' and SZN27 = 0"), QStringList{"2"});

    const QStringList once = schema(*db);
    createLabelTable(*db);
    upgradeSchema(*db);
    // A second upgrade leaves the schema exactly as the first one did.
    EXPECT_EQ(schema(*db), once);

    // A VAT column name that is not a plain name never reaches the server.
    upgradeSchema(*db, {"SZX numeric(14,2); drop table partner"});
    // A VAT column list entry that is not a plain name is skipped, and the schema stays unchanged.
    EXPECT_EQ(schema(*db), once);
}

TEST_F(Company, SuffixProposalAndBookYear) {
    struct {
        QDate today;
        const char* source;
        const char* proposal;
        const char* bookYear;
    } cases[] = {
        {{2009, 3, 15}, "2008", "2009", "2009"},       {{2009, 3, 15}, "KFT", "2009KFT", "2009"},
        {{2009, 11, 2}, "2008ABC", "2010ABC", "2010"}, {{2009, 10, 1}, "2009", "2010", "2010"},
        {{2009, 9, 30}, "200912", "200912", "2009"},   {{2009, 1, 1}, "08B", "2009B", "2009"},
    };
    // From October on the proposal is next year (11-02 and 10-01 give 2010, 09-30 gives 2009). A
    // leading run of up to four digits gives way to the year: "08B" becomes "2009B" and "200912"
    // keeps its "12". A suffix without digits gets the year in front.
    for (const auto& c : cases) {
        const QString p = proposeSuffix(c.source, c.today);
        EXPECT_EQ(p, QString(c.proposal)) << c.source;
        EXPECT_EQ(bookYearFromSuffix(p), QString(c.bookYear)) << c.source;
    }
    struct {
        const char* suffix;
        const char* year;
    } years[] = {{"KFT", ""}, {"20X", "20"}, {"12345", "1234"}};
    // The book year is the suffix's leading digits, at most four: "12345" gives "1234", "20X"
    // gives "20" and "KFT" gives nothing.
    for (const auto& y : years)
        EXPECT_EQ(bookYearFromSuffix(y.suffix), QString(y.year)) << y.suffix;

    struct {
        const char* typed;
        const char* clean;
    } cleaned[] = {
        {" 2010 kft.", "2010KFT"}, {"a-b_c", "AB_C"}, {"-.-", ""}, {"őz9", "Z9"}, {"x;drop", "XDROP"}};
    // Letters are upper-cased, and only A–Z, digits and underscore are kept, so "ő", blanks, dots,
    // hyphens and ';' disappear.
    for (const auto& c : cleaned)
        EXPECT_EQ(cleanSuffix(c.typed), QString(c.clean)) << c.typed;
}

TEST_F(Company, GridOfFirstNumbersComesFromTheSourceSettings) {
    const QStringList methods = {"Átutalás/Bank", "Kézpénz/Cash", "Compenz."};
    struct Case {
        const char* companyIni; // nullptr: the company has no BLV.INI
        const char* programIni;
        int bizszamw;
        QList<FirstNumberRow> rows;
    } cases[] = {
        {"[INI]\r\nBIZSZAMW=5\r\nSZLASZAM0_1=20090001\r\nSZLASZAM0=0000001\r\n",
         nullptr,
         5,
         {{"Kézpénz/Cash", "90001", "1"}, {"Minden egyéb fiz. mód", "00001", "DEFAULT"}}},
        {"[INI]\r\nSZLASZAM0=0000100\r\n", nullptr, 7, {{"Minden fiz. mód", "0000100", "DEFAULT"}}},
        {"[INI]\r\nSZLASZAM0_0=1\r\nSZLASZAM0_2=300\r\nSZLASZAM0_7=7\r\n",
         nullptr,
         7,
         {{"Átutalás/Bank", "1", "0"}, {"Compenz.", "300", "2"}}},
        {nullptr, "[INI]\r\nBIZSZAMW=3\r\nSZLASZAM0=9876\r\n", 3, {{"Minden fiz. mód", "876", "DEFAULT"}}},
    };
    // A fixed date of 2009-03-15 makes every proposal "2009" plus the entry, with book year 2009.
    clock_::setFixed(QDateTime(QDate(2009, 3, 15), QTime(10, 0)));
    int n = 0;
    for (const auto& c : cases) {
        const QString entry = QString("s%1").arg(n++);
        // Removes the previous case's program-folder BLV.INI so it cannot be read in place of a
        // missing company file.
        QFile::remove(program.filePath("BLV.INI"));
        if (c.companyIni) writeFile(folder(entry) + "/BLV.INI", c.companyIni);
        if (c.programIni) writeFile(program.filePath("BLV.INI"), c.programIni);
        const NewYearPlan plan = proposeNewYear(inst, entry, methods);
        EXPECT_EQ(plan.sourceEntry, entry);
        EXPECT_EQ(plan.newSuffix, "2009" + entry);
        EXPECT_EQ(plan.bookYear, QString("2009"));
        EXPECT_EQ(plan.bizszamw, c.bizszamw) << entry.toStdString();
        ASSERT_EQ(plan.rows.size(), c.rows.size()) << entry.toStdString();
        for (int i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(plan.rows[i].method, c.rows[i].method) << entry.toStdString();
            EXPECT_EQ(plan.rows[i].number, c.rows[i].number) << entry.toStdString();
            EXPECT_EQ(plan.rows[i].code, c.rows[i].code) << entry.toStdString();
        }
    }
}

TEST_F(Company, ConfirmationChecksAndAsks) {
    NewYearPlan plan{"2009",
                     "2010",
                     "2010",
                     {{"Kézpénz/Cash", "0005001", "1"}, {"Minden egyéb fiz. mód", "1", "DEFAULT"}},
                     7};
    EXPECT_EQ(
        confirmationText(plan),
        QString(
            "A FORRÁS ÉV: \n  Név: 2009\n\nA MEGNYITNI KÍVÁNT ÉV: \n  Név: 2010\n  Kezdő szla.szám(ok): \n"
            "    Kézpénz/Cash: 0005001\n    Minden egyéb fiz. mód: 1\n  Könyvelési év (feladáshoz): 2010"
            "\n\n\nKívánja az új évet a fenti paraméterekkel létrehozni?"));

    struct {
        const char* suffix;
        const char* number;
        int width;
        const char* refusal;
    } cases[] = {
        {"", "1", 7, "Az adatbázisnevet kötelező megadni!"},
        {"2010", "12345678", 7,
         "A megadott kezdő számlaszám a megengedettnél több számjegyből áll: 12345678\n\nA megengedett "
         "számjegyek száma: 7"},
        {"2010", " 123 ", 3, ""},
        {"2010", "1234", 3,
         "A megadott kezdő számlaszám a megengedettnél több számjegyből áll: 1234\n\nA megengedett "
         "számjegyek száma: 3"},
    };
    // An empty suffix is refused first. Blanks around a number do not count: " 123 " fits width 3,
    // while "1234" does not.
    for (const auto& c : cases) {
        NewYearPlan p = plan;
        p.newSuffix = c.suffix;
        p.rows[0].number = c.number;
        p.bizszamw = c.width;
        EXPECT_EQ(validateNewYear(p), QString(c.refusal)) << c.number;
    }

    plan.rows[0].number = "12345678";
    // An invalid plan shows an error and asks nothing.
    EXPECT_FALSE(confirmNewYear(plan));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("Hibás kitöltés"));

    plan.rows[0].number = "0005001";
    // Queues the answer for the next question; the question below is then asked twice, first
    // answered no, then yes.
    prompts.no();
    EXPECT_FALSE(confirmNewYear(plan));
    prompts.yes();
    EXPECT_TRUE(confirmNewYear(plan));
    // Three prompts in all: the error, then the two questions, each defaulting to No and showing
    // confirmationText.
    ASSERT_EQ(prompts.asked.size(), 3);
    EXPECT_EQ(prompts.asked[2].kind, prompt::Kind::Question);
    EXPECT_EQ(prompts.asked[2].caption, QString("FIGYELEM!"));
    EXPECT_EQ(prompts.asked[2].defaultButton, prompt::Button::No);
    EXPECT_EQ(prompts.asked[2].text, confirmationText(plan));
}

TEST_F(Company, NewYearWithAnEmptyCleanedSuffixDoesNothing) {
    createCompany("2009")->setConnected(false);
    writeFile(program.filePath("ABNEV.INI"), "[INI]\r\nABNEV=" + prefix + "2009\r\n");
    const QByteArray abnev = readFile(program.filePath("ABNEV.INI"));
    // " -.- " cleans to an empty suffix.
    const NewYearPlan plan{"2009", " -.- ", "2010", {}, 7};
    // Nothing is created, asked, launched or rewritten.
    EXPECT_FALSE(openNewYear(inst, plan, *server, {"MAGYAR"}));
    EXPECT_EQ(list(), QStringList{"2009"});
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_EQ(readFile(program.filePath("ABNEV.INI")), abnev);
}

TEST_F(Company, NewYearEndToEnd) {
    auto source = createCompany("2009");
    TUniSQLQuery fill;
    fill.setDatabase(source.get());
    fill.setSQL(
        "insert into PARTNER (PKOD, PNEV1, IRSZ, EUADOSZ) values ('P1', 'Kovács Kft.', '1111', 'HU1');"
        "insert into CIKK (CIKKSZ, MEGN, AFA, EGYSAR1) values ('C1', 'Csavar', 27, 12.5);"
        "insert into KONTSZAB (CIKKSZ, KP_T, KP_K) values ('C1', '311', '911');"
        "insert into AFAKONT values (27, '27%', '467');"
        "insert into FMKONT values (1, '381'); insert into CSZKONT values ('C1', '911');"
        "CREATE TABLE MSZ (KOD CHAR(20), NEV CHAR(60)); insert into MSZ values ('M1', 'Munka egy');"
        "insert into SZLAFEJ (SZLAJEL, SZLASZAM) values (1, 5001);"
        "insert into SZLATET (SZLASZAM, TETEL) values (5001, 1);");
    fill.ExecSQL();

    const QString src = folder("2009");
    writeFile(src + "/BLV.INI",
              "[INI]\r\nSZNEV1=Kovács Kft.\r\nBIZSZAMW=7\r\nSZLASZAM0_1=2009001\r\nSZLASZAM0=0000001\r\n");
    writeFile(src + "/SZLA.FRM", "source layout");
    writeFile(src + "/bori.frm", "source envelope");
    writeFile(src + "/MAGYAR.INI", "[INI]\r\nSZLA_STR=SZÁMLA\r\n");
    // The source's posting file, whose numbering must not carry over.
    writeFile(src + "/Feladas.ini", "[INI]\r\nPROGRAM=konyv.exe\r\nSZLASZAMTOL=5001\r\nSZLASZAMIG=5100\r\n");
    writeFile(src + "/notes.txt", "not copied");
    // The new folder exists already with a layout of its own and an old BLV.INI.
    const QString dst = folder("2010");
    // Layout files already in the new folder are kept. The old lower-case blv.ini is where the new
    // settings are written.
    writeFile(dst + "/SZLA.FRM", "kept layout");
    writeFile(dst + "/blv.ini", "[INI]\r\nSZNEV1=old\r\n");
    writeFile(program.filePath("ABNEV.INI"),
              "[INI]\r\nBEGINABNEV=" + prefix + "\r\nABNEV=" + prefix + "2009\r\nHOST=x\r\n");

    // On 2010-01-10 the proposal for source "2009" is "2010".
    clock_::setFixed(QDateTime(QDate(2010, 1, 10), QTime(8, 0)));
    NewYearPlan plan = proposeNewYear(inst, "2009", paymentMethodNames(*source));
    ASSERT_EQ(plan.newSuffix, QString("2010"));
    ASSERT_EQ(plan.rows.size(), 2);
    plan.rows[0].number = "1000001";
    // Blanks around a typed number are trimmed before it is stored, as the "0000500" read back
    // below shows.
    plan.rows[1].number = " 0000500 ";
    prompts.yes();
    ASSERT_TRUE(confirmNewYear(plan));
    // Language files are copied only when the source has them: MAGYAR.INI exists, ANGOL.ini does
    // not.
    ASSERT_TRUE(openNewYear(inst, plan, *server, {"MAGYAR", "ANGOL"}));
    // The server connection is closed when the new year is done.
    EXPECT_FALSE(server->Connected());

    // Database: the master tables copied, no invoices, the whole schema.
    auto db = makeConnection(prefix + "2010");
    db->setConnected(true);
    // Master and code tables are copied row for row, including the MSZ table made by hand above.
    // Invoice tables start empty.
    for (const char* t : {"PARTNER", "CIKKJEL", "FIZMOD", "SZLAKAT", "SZORZO", "CIKK", "MSZ", "CSZKONT",
                          "FMKONT", "AFAKONT", "KONTSZAB"})
        EXPECT_EQ(rows(*db, QString("select * from ") + t), rows(*source, QString("select * from ") + t))
            << t;
    EXPECT_EQ(rows(*db, "select count(*) from PARTNER"), QStringList{"1"});
    EXPECT_EQ(rows(*db, "select count(*) from SZLAFEJ"), QStringList{"0"});
    EXPECT_EQ(rows(*db, "select count(*) from SZLATET"), QStringList{"0"});
    EXPECT_EQ(columnsOf(*db, "SZLAFEJ"), kHeaderColumns);
    EXPECT_EQ(columnsOf(*db, "ETIKET"), kLabelColumns);
    EXPECT_FALSE(rows(*db, "show index from SZLATET").isEmpty());
    EXPECT_EQ(list(), QStringList({"2009", "2010"}));

    // Files.
    const IniFile blv(dst + "/blv.ini");
    // SZNEV1 comes from the source and replaces "old", and the first numbers from the plan are
    // written.
    EXPECT_EQ(blv.readString("INI", "SZNEV1"), QString("Kovács Kft."));
    EXPECT_EQ(blv.readString("INI", "SZLASZAM0_1"), QString("1000001"));
    EXPECT_EQ(blv.readString("INI", "SZLASZAM0"), QString("0000500"));
    // The existing layout wins, missing .frm files are copied, and other files such as notes.txt
    // are left behind.
    EXPECT_EQ(readFile(dst + "/SZLA.FRM"), QByteArray("kept layout"));
    EXPECT_EQ(readFile(dst + "/bori.frm"), QByteArray("source envelope"));
    EXPECT_EQ(readFile(dst + "/MAGYAR.INI"), readFile(src + "/MAGYAR.INI"));
    EXPECT_FALSE(QFileInfo::exists(dst + "/notes.txt"));
    EXPECT_FALSE(QFileInfo::exists(dst + "/ANGOL.ini"));

    const IniFile posting(dst + "/Feladas.ini");
    struct {
        const char* key;
        const char* value;
    } keys[] = {{"PROGRAM", "konyv.exe"}, {"SZLASZAMTOL", "0"},  {"SZLASZAMIG", "-1"},
                {"EV", "2010"},           {"SZLASZAMTOL1", "0"}, {"SZLASZAMIG1", "-1"}};
    // Numbering is reset (0 to -1) both overall and for method code 1, and EV is the book year.
    // The catch-all row writes no DEFAULT key.
    for (const auto& k : keys)
        EXPECT_EQ(posting.readString("INI", k.key, "<none>"), QString(k.value)) << k.key;
    EXPECT_FALSE(posting.valueExists("INI", "SZLASZAMTOLDEFAULT"));
    // With a Feladas.ini in the source, no posting file is written to the program folder.
    EXPECT_FALSE(QFileInfo::exists(program.filePath("feladas.ini")));
    // The source keeps its own numbering.
    EXPECT_EQ(IniFile(src + "/Feladas.ini").readString("INI", "SZLASZAMTOL"), QString("5001"));

    // Only ABNEV changes; other keys such as HOST keep their values.
    EXPECT_EQ(IniFile(program.filePath("ABNEV.INI")).readString("INI", "ABNEV"), prefix + "2010");
    EXPECT_EQ(IniFile(program.filePath("ABNEV.INI")).readString("INI", "HOST"), QString("x"));
    EXPECT_EQ(
        prompts.asked.last().text,
        QString(
            "A \"Törzsadatok/Cégadatok,szövegek\" menüpontban ellnőrízze szükség esetén módosítsa a cégre "
            "vonatkozó beállításokat!"));
    // The program is restarted once, with no arguments and without waiting.
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_EQ(launcher.calls[0].command.program, QString("/opt/bilvora/Bilvora"));
    EXPECT_TRUE(launcher.calls[0].command.args.isEmpty());
    EXPECT_FALSE(launcher.calls[0].waited);
}

TEST_F(Company, NewYearWithoutFeladasWritesTheProgramFoldersFileAndSkipsAMissingWorkNumberTable) {
    auto source = createCompany("2009");
    clock_::setFixed(QDateTime(QDate(2009, 12, 1), QTime(8, 0)));
    // The lower-case suffix "2010x" gives the database and folder "2010X".
    const NewYearPlan plan{"2009", "2010x", "2010", {{"Kézpénz/Cash", "1", "1"}}, 7};
    ASSERT_TRUE(openNewYear(inst, plan, *server, {}));
    auto db = makeConnection(prefix + "2010X");
    db->setConnected(true);
    // FIZMOD holds its 9 default rows.
    EXPECT_EQ(rows(*db, "select count(*) from FIZMOD"), QStringList{"9"});
    // A source without MSZ is no error; the table is simply not copied.
    EXPECT_TRUE(rows(*db, "show tables like 'msz'").isEmpty());
    // Without a source Feladas.ini, the posting file goes to the program folder.
    const IniFile posting(program.filePath("feladas.ini"));
    EXPECT_EQ(posting.readString("INI", "EV"), QString("2010"));
    EXPECT_EQ(posting.readString("INI", "SZLASZAMIG1"), QString("-1"));
    EXPECT_TRUE(QFileInfo(folder("2010X")).isDir());
}

TEST_F(Company, NewYearRefusesAPrefixThatWouldChangeTheStatement) {
    inst.beginAbnev = "x; drop database mysql; --";
    const NewYearPlan plan{"2009", "2010", "2010", {}, 7};
    // A prefix that is not a plain name stops the new year before any statement runs. The message
    // names BEGINABNEV and nothing is launched.
    EXPECT_FALSE(openNewYear(inst, plan, *server, {}));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("HIBA!"));
    EXPECT_TRUE(prompts.asked[0].text.contains("BEGINABNEV"));
    EXPECT_TRUE(launcher.calls.isEmpty());
}

TEST_F(Company, ListAndSwitch) {
    createCompany("2009");
    createCompany("2010KFT");
    // The suffix is listed as the server stores it, lower case.
    EXPECT_EQ(list(), QStringList({"2009", "2010kft"}));
    // Switching rewrites ABNEV and restarts the program.
    ASSERT_TRUE(switchCompany(inst, "2010kft"));
    EXPECT_EQ(IniFile(program.filePath("ABNEV.INI")).readString("INI", "ABNEV"), prefix + "2010kft");
    EXPECT_EQ(launcher.commandLines(), QStringList{"/opt/bilvora/Bilvora"});
}

TEST_F(Company, Delete) {
    auto a = createCompany("2009");
    auto b = createCompany("2010");
    writeFile(folder("2009") + "/BLV.INI", "[INI]\r\n");
    writeFile(folder("2009") + "/.hidden", "x");
    writeFile(program.filePath("ABNEV.INI"), "[INI]\r\nABNEV=" + prefix + "2009\r\n");

    // A single company cannot be deleted.
    EXPECT_FALSE(deleteCompany(inst, {"2009"}, 0, *server, *a));
    // With one company in the list, deletion is refused whatever the answer would be.
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("Figyelem"));
    EXPECT_EQ(prompts.asked[0].text, QString("Legalább egy adatbázisnak lennie kell!"));

    // No keeps it.
    prompts.no();
    EXPECT_FALSE(deleteCompany(inst, list(), 0, *server, *a));
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[1].caption, QString("FIGYELEM"));
    EXPECT_EQ(prompts.asked[1].text, QString("Törölni akarja a(z) 2009 adatbázis teljes tartalmát?"));
    // The question defaults to No; a No leaves the database and its folder in place.
    EXPECT_EQ(prompts.asked[1].defaultButton, prompt::Button::No);
    EXPECT_EQ(list(), QStringList({"2009", "2010"}));
    EXPECT_TRUE(QFileInfo::exists(folder("2009")));

    // Deleting the first switches to the second.
    prompts.yes();
    // Yes drops the database, removes its folder with its hidden file, closes both connections,
    // points ABNEV at the remaining company and restarts the program.
    EXPECT_TRUE(deleteCompany(inst, list(), 0, *server, *a));
    EXPECT_EQ(list(), QStringList{"2010"});
    EXPECT_FALSE(QFileInfo::exists(folder("2009")));
    EXPECT_FALSE(a->Connected());
    EXPECT_FALSE(server->Connected());
    EXPECT_EQ(IniFile(program.filePath("ABNEV.INI")).readString("INI", "ABNEV"), prefix + "2010");
    EXPECT_EQ(launcher.commandLines(), QStringList{"/opt/bilvora/Bilvora"});
}

TEST_F(Company, CompanyFolderRemovalStaysInsideTheProgramFolder) {
    QTemporaryDir outside;
    writeFile(outside.filePath("keep.txt"), "x");
    // A link inside the program folder that points outside must not be followed.
    ASSERT_TRUE(QFile::link(outside.path(), program.filePath(prefix + "link")));
    writeFile(folder("real") + "/a.txt", "x");

    struct {
        QString name;
        bool removed;
    } cases[] = {
        {"", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"../x", false},
        {prefix + "link", false},
        {prefix + "real", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(removeCompanyFolder(program.path(), c.name), c.removed) << c.name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("keep.txt")));
    EXPECT_FALSE(QFileInfo::exists(folder("real")));
    EXPECT_TRUE(QFileInfo::exists(program.path()));

    EXPECT_FALSE(databaseNameProblem("mysql").isEmpty());
    // Reserved names are refused whatever their case; a blank is refused too.
    EXPECT_FALSE(databaseNameProblem("Information_Schema").isEmpty());
    EXPECT_FALSE(databaseNameProblem("blv 2009").isEmpty());
    EXPECT_TRUE(databaseNameProblem("blv2009").isEmpty());
}

TEST_F(Company, SharedFilesReachEveryCompany) {
    writeFile(program.filePath("ALL_DB/logo.bmp"), "new logo");
    writeFile(program.filePath("ALL_DB/Penzek.ini"), "[EUR]\r\n");
    writeFile(folder("2009") + "/logo.bmp", "old logo");
    // Every file in ALL_DB is copied into each company folder, overwriting existing copies. The
    // count is the number of companies reached, and the emptied ALL_DB is removed.
    EXPECT_EQ(distributeSharedFiles(program.path(), prefix, {"2009", "2010"}), 2);
    for (const char* c : {"2009", "2010"}) {
        EXPECT_EQ(readFile(folder(c) + "/logo.bmp"), QByteArray("new logo")) << c;
        EXPECT_EQ(readFile(folder(c) + "/Penzek.ini"), QByteArray("[EUR]\r\n")) << c;
    }
    EXPECT_FALSE(QFileInfo::exists(program.filePath("ALL_DB")));

    // A file that cannot reach a company stays for the next start; a dot file is not distributed.
    writeFile(program.filePath("ALL_DB/a.txt"), "a");
    writeFile(program.filePath("ALL_DB/.keep"), "k");
    // A file where company 2011's folder should be means that company cannot get its files.
    writeFile(folder("2011"), "a file where the folder should be");
    // The return value counts only companies that got every file: 0 here, although 2009 got a.txt.
    // Files that could not be delivered stay in ALL_DB.
    EXPECT_EQ(distributeSharedFiles(program.path(), prefix, {"2009", "2011"}), 0);
    EXPECT_EQ(readFile(folder("2009") + "/a.txt"), QByteArray("a"));
    EXPECT_TRUE(QFileInfo::exists(program.filePath("ALL_DB/a.txt")));
    // Dot files are never copied out.
    EXPECT_FALSE(QFileInfo::exists(folder("2009") + "/.keep"));
    QFile::remove(folder("2011"));
    // With the blocker gone, 2011 gets a.txt and it leaves ALL_DB. ALL_DB stays because .keep is
    // still in it.
    EXPECT_EQ(distributeSharedFiles(program.path(), prefix, {"2009", "2011"}), 1);
    EXPECT_EQ(readFile(folder("2011") + "/a.txt"), QByteArray("a"));
    EXPECT_TRUE(QFileInfo::exists(program.filePath("ALL_DB/.keep")));
    EXPECT_FALSE(QFileInfo::exists(program.filePath("ALL_DB/a.txt")));
}

TEST_F(Company, ReorganiseRebuildsTheIndexes) {
    auto db = createCompany("2009");
    TUniSQLQuery q;
    q.setDatabase(db.get());
    q.setSQL("create index EXTRA on PARTNER (PNEV1, PNEV2); drop index SZLATET_SZLASZAM_TETEL on SZLATET;"
             "insert into PARTNER (PKOD) values ('P1')");
    q.ExecSQL();
    const QString indexes =
        "select TABLE_NAME, INDEX_NAME, COLUMN_NAME from information_schema.STATISTICS where "
        "TABLE_SCHEMA = '" +
        db->Databasename + "' order by 1, 2, SEQ_IN_INDEX";
    const QStringList before = rows(*db, indexes);
    ASSERT_TRUE(before.contains("partner|EXTRA|PNEV1"));

    // Reorganising runs the index script, drops indexes it does not make, keeps the rows and
    // leaves the connection open.
    reorganise(*db, program.path());
    EXPECT_TRUE(db->Connected());
    const QStringList after = rows(*db, indexes);
    EXPECT_FALSE(after.contains("partner|EXTRA|PNEV1"));
    EXPECT_TRUE(after.contains("szlatet|SZLATET_SZLASZAM_TETEL|SZLASZAM"));
    EXPECT_TRUE(after.contains("szlatet|SZLATET_SZLASZAM_TETEL|TETEL"));
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(rows(*db, "select PKOD from PARTNER"), QStringList{"P1"});

    // A missing index script is an error of its own.
    QFile::remove(program.filePath("create/indexel.sql"));
    // Without create/indexel.sql, reorganise throws EDatabaseError instead of leaving the tables
    // with no indexes.
    EXPECT_THROW(reorganise(*db, program.path()), EDatabaseError);
}

} // namespace
