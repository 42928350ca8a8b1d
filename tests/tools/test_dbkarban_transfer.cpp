// Dbkarban's table transfers against the server: the structure text, the XML export and import.
#include "Scripted.h"
#include "TUniSQLQuery.h"
#include "TUniSQLTable.h"
#include "TableStructure.h"
#include "TestSupport.h"
#include "XmlTransfer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::ScriptedPrompts;
using testsupport::TestDatabase;

namespace {

class DbkarbanTransfer : public ::testing::Test {
protected:
    // The skip comes before the database is created, so a run without a test server touches
    // nothing, and the test body does not run.
    void SetUp() override {
        if (!testsupport::haveServer()) GTEST_SKIP() << "no test server";
        tdb = std::make_unique<TestDatabase>(QStringLiteral("dbkx"));
        tdb->exec("CREATE TABLE T (ID INT PRIMARY KEY, NEV VARCHAR(60), AR DECIMAL(14,2), DATUM DATE, "
                  "IDO TIME, PONT DATETIME)");
    }

    // Binds a new table object to the fixture's connection by its Tablename and opens it. The
    // caller owns the result, and tdb has to stay alive while it is used.
    std::unique_ptr<TUniSQLTable> openTable(const QString& name) {
        auto t = std::make_unique<TUniSQLTable>();
        t->setDatabase(&tdb->db());
        t->Tablename = name;
        t->open();
        return t;
    }

    // Every row of T, one text a row, NULL shown as "N".
    QString rows() {
        // CONCAT_WS drops NULL arguments, so each nullable column is wrapped in IFNULL to keep the
        // columns in place. For example, ID 7 with only NEV set reads "7|x|N|N|N|N". Rows are
        // ordered by ID and joined with a newline; the C++ "\\n" reaches the SQL as \n.
        return tdb->scalar(
            "SELECT GROUP_CONCAT(CONCAT_WS('|', ID, IFNULL(NEV,'N'), IFNULL(AR,'N'), "
            "IFNULL(DATUM,'N'), IFNULL(IDO,'N'), IFNULL(PONT,'N')) ORDER BY ID SEPARATOR '\\n') FROM T");
    }

    // Gives a path inside the test's temporary directory. The name is taken as Latin-1.
    QString file(const char* name) { return dir.filePath(QString::fromLatin1(name)); }

    // An XML file of T's records 1 .. n (ID and NEV), with `tail` after the last record.
    QByteArray records(int n, const QByteArray& tail = "</TABLE>\r\n", const QByteArray& id = "T") {
        // Uses the same header as the exporter writes: ISO-8859-1, CRLF line ends and the table
        // name in the ID attribute. For example, records(2) holds ID 1 "sor 1" and ID 2 "sor 2",
        // followed by `tail`. The tests replace `tail` to build damaged files, and replace `id` to
        // build a file for another table.
        QByteArray x = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<TABLE ID=\"" + id + "\">\r\n";
        for (int i = 1; i <= n; ++i)
            x += "<RECORD>\r\n<ID>" + QByteArray::number(i) + "</ID>\r\n<NEV>sor " + QByteArray::number(i) +
                 "</NEV>\r\n</RECORD>\r\n";
        return x + tail;
    }

    // The temporary directory and every file written into it are removed with the fixture.
    QTemporaryDir dir;
    std::unique_ptr<TestDatabase> tdb;
    // Records every message the code under test shows. Tests clear `asked` between steps so that
    // each check sees only its own prompts.
    ScriptedPrompts prompts;
};

// ---------------------------------------------------------------------------------------------
// Structure

TEST_F(DbkarbanTransfer, StructureNamesEveryFieldWithItsType) {
    // One column for each type the structure text maps. MEGNEVEZES_HOSSZU is longer than twelve
    // characters.
    tdb->exec(
        "CREATE TABLE szerkezet (KOD CHAR(5), MEGNEVEZES_HOSSZU VARCHAR(40), DARAB SMALLINT, SORSZAM INT, "
        "NAGY BIGINT, ARFOLYAM DOUBLE, OSSZEG DECIMAL(14,2), KELT DATE, IDOPONT TIME, RONGZITVE DATETIME, "
        "MEGJ TEXT)");
    auto t = openTable("szerkezet");
    // Each name is cut or padded to twelve characters plus a space. VARCHAR becomes CHAR, and INT
    // and BIGINT become SMALLINT. DOUBLE and DECIMAL both become NUMERIC(14,2) with a FLOAT
    // remark, and TEXT becomes CHAR(65535). The table name is upper-cased without ".dbf", lines
    // end in CRLF, and the last field has no comma.
    EXPECT_EQ(tablestructure::text(*t, "szerkezet.dbf"), "CREATE TABLE SZERKEZET\r\n"
                                                         "(\r\n"
                                                         "KOD          CHAR(5),\r\n"
                                                         "MEGNEVEZES_H CHAR(40),\r\n"
                                                         "DARAB        SMALLINT,\r\n"
                                                         "SORSZAM      SMALLINT,\r\n"
                                                         "NAGY         SMALLINT,\r\n"
                                                         "ARFOLYAM     NUMERIC(14,2) /* FLOAT */,\r\n"
                                                         "OSSZEG       NUMERIC(14,2) /* FLOAT */,\r\n"
                                                         "KELT         DATE,\r\n"
                                                         "IDOPONT      TIME,\r\n"
                                                         "RONGZITVE    DATETIME,\r\n"
                                                         "MEGJ         CHAR(65535)\r\n"
                                                         ")\r\n");

    // Written as N.SQL in the folder given, and nowhere else whatever the table is called.
    const QString path = tablestructure::write(*t, "szerkezet", dir.path());
    EXPECT_EQ(path, file("SZERKEZET.SQL"));
    // The file holds the same text as text() returns, encoded as UTF-8.
    EXPECT_EQ(testsupport::readFile(path), tablestructure::text(*t, "szerkezet").toUtf8());
    // The part before the first "." is empty here, so nothing is written, the result is an empty
    // path, and one prompt is shown.
    EXPECT_EQ(tablestructure::write(*t, "../a/b\\c", dir.path()), QString()); // no name before the "."
    EXPECT_EQ(prompts.texts(), QStringList({"Nincs megadva a tábla neve."}));
    // Cleared so the next check sees only prompts shown from here on.
    prompts.asked.clear();
    // Slashes and the backslash become "_", so the file still lands in dir, as A_B_C.SQL, and no
    // prompt is shown.
    EXPECT_EQ(tablestructure::write(*t, "a/b\\c.dbf", dir.path()), file("A_B_C.SQL"));
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST(DbkarbanStructureEditor, TheNotepadSettingChoosesTheEditor) {
    // The setting's first word is the program. Its other words come next, followed by the file
    // path as one argument, even though the path contains a space.
    const launcher::Command own = tablestructure::editorCommand("kate --new", "/tmp/a b/T.SQL");
    EXPECT_EQ(own.program, "kate");
    EXPECT_EQ(own.args, QStringList({"--new", "/tmp/a b/T.SQL"}));

    // Without the setting the desktop's editor opens it; without any editor the user is told
    // where the file is and nothing is started.
    testsupport::EmptyPath noPrograms;
    // noPrograms and launched stay in effect until the end of the test, covering every call below.
    testsupport::RecordingLauncher launched;
    ScriptedPrompts prompts;
    // With no setting and no editor found, the program is empty, openInEditor returns false,
    // nothing is launched, and one "Hiba" prompt carries the path.
    EXPECT_TRUE(tablestructure::editorCommand({}, "/tmp/T.SQL").program.isEmpty());
    EXPECT_FALSE(tablestructure::openInEditor({}, "/tmp/T.SQL"));
    EXPECT_TRUE(launched.calls.isEmpty());
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, "Hiba");
    EXPECT_TRUE(prompts.asked[0].text.contains("/tmp/T.SQL"));

    // A named editor is started even with nothing found on the path, as the single command line
    // "notepad /tmp/T.SQL".
    EXPECT_TRUE(tablestructure::openInEditor("notepad", "/tmp/T.SQL"));
    EXPECT_EQ(launched.commandLines(), QStringList({"notepad /tmp/T.SQL"}));
}

// ---------------------------------------------------------------------------------------------
// XML

TEST_F(DbkarbanTransfer, XmlRoundTripKeepsMarkupQuotesAndAccents) {
    // The rows cover & < > and both kinds of quote, letters outside Latin-1, the euro sign, CR LF
    // and tab inside a value, and an empty string. ''x'' is the SQL form of 'x', and PONT is NULL
    // in rows 2 to 4.
    tdb->exec(QStringLiteral(
        "INSERT INTO T VALUES (1, 'Kovács & Fia <Bt.> \"Főnök\" ''x''', 1234.5, '2024-03-05', '08:30:00', "
        "'2024-03-05 10:11:12');"
        "INSERT INTO T VALUES (2, 'Árvíztűrő tükörfúrógép ŐŰőű €', -0.25, '1999-12-31', '23:59:59', NULL);"
        "INSERT INTO T VALUES (3, 'első sor\\r\\nmásodik\\tsor', 0, '2000-01-01', '00:00:00', NULL);"
        "INSERT INTO T VALUES (4, '', 0, '2000-01-01', '00:00:00', NULL)"));
    auto t = openTable("T");
    // Moves to row 2 before the export. The check after the export shows that the active row is
    // back on ID 2.
    t->next(); // the active row is kept
    // The return value is the number of records written. One message is also shown.
    ASSERT_EQ(xmltransfer::exportXml(*t, "T", file("T.XML")), 4);
    EXPECT_EQ(t->fieldByName("ID")->asInteger(), 2);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, "Üzenet");
    EXPECT_EQ(prompts.asked[0].text, "4 record exportálva");

    // ISO-8859-1 bytes as declared, markup escaped, what Latin-1 lacks as references.
    const QByteArray bytes = testsupport::readFile(file("T.XML"));
    EXPECT_TRUE(bytes.startsWith(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<TABLE ID=\"T\">\r\n<RECORD>\r\n"
        "<ID>1</ID>\r\n"));
    // ö may come out either as the Latin-1 byte or as &#246;, so both are accepted; ő is not in
    // Latin-1, so it is always a reference. The literal is split after \xE1 because in C++ a
    // following "c" would be read as part of the hex escape.
    EXPECT_TRUE(bytes.contains("<NEV>Kov\xE1"
                               "cs &amp; Fia &lt;Bt.&gt; \"F&#337;n&#246;k\" 'x'</NEV>\r\n") ||
                bytes.contains("<NEV>Kov\xE1"
                               "cs &amp; Fia &lt;Bt.&gt; \"F&#337;n\xF6k\" 'x'</NEV>\r\n"));
    EXPECT_TRUE(bytes.contains("&#8364;</NEV>"));
    // The CR is written as &#13; because XML parsers turn a raw CR LF into LF. LF and tab are
    // written raw.
    EXPECT_TRUE(bytes.contains("<NEV>els&#337; sor&#13;\nm\xE1sodik\tsor</NEV>"));
    EXPECT_TRUE(bytes.endsWith("</RECORD>\r\n</TABLE>\r\n"));

    // Back into the emptied table: the same rows.
    tdb->exec("DELETE FROM T");
    // The DELETE ran outside the table object, so it is reopened to see an empty table before the
    // import.
    t->Reopen();
    prompts.asked.clear();
    ASSERT_EQ(xmltransfer::importXml(*t, file("T.XML")), 4);
    ASSERT_EQ(prompts.texts(), QStringList({"4.db record betöltve"}));
    EXPECT_EQ(prompts.asked[0].caption, "Üzenet");
    // The db layer reads a date-and-time by its date and stores an empty one as 1900-01-01.
    EXPECT_EQ(rows(), "1|Kovács & Fia <Bt.> \"Főnök\" 'x'|1234.50|2024-03-05|08:30:00|2024-03-05 00:00:00\n"
                      "2|Árvíztűrő tükörfúrógép ŐŰőű €|-0.25|1999-12-31|23:59:59|1900-01-01 00:00:00\n"
                      "3|első sor\r\nmásodik\tsor|0.00|2000-01-01|00:00:00|1900-01-01 00:00:00\n"
                      "4||0.00|2000-01-01|00:00:00|1900-01-01 00:00:00");
    EXPECT_EQ(t->recordCount(), 4); // the table shows what the server holds
}

TEST_F(DbkarbanTransfer, QueryResultIsExportedUnderTheNameQuery) {
    tdb->exec("INSERT INTO T (ID, NEV) VALUES (1, 'a'), (2, 'b')");
    TUniSQLQuery q;
    q.setDatabase(&tdb->db());
    q.setSQL("SELECT NEV, ID * 10 AS TIZ FROM T ORDER BY ID");
    q.open();
    // The TABLE ID is the query name, which the file shows as "Query". Elements are named after
    // the result columns, alias TIZ included, and hold the computed ID * 10.
    ASSERT_EQ(xmltransfer::exportXml(q, xmltransfer::kQueryName, file("Query.XML")), 2);
    EXPECT_EQ(testsupport::readFile(file("Query.XML")),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<TABLE ID=\"Query\">\r\n"
              "<RECORD>\r\n<NEV>a</NEV>\r\n<TIZ>10</TIZ>\r\n</RECORD>\r\n"
              "<RECORD>\r\n<NEV>b</NEV>\r\n<TIZ>20</TIZ>\r\n</RECORD>\r\n</TABLE>\r\n");
}

TEST_F(DbkarbanTransfer, PlainWellFormedValuesImportToo) {
    // As older files were written: values unescaped where that is still well-formed, other
    // encodings as declared, fields in any order, an element naming no field reported once.
    testsupport::writeFile(
        file("regi.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<TABLE ID=\"T\">\n"
        "<RECORD>\n<NEV>Kovács \"Főnök\" > 'x'</NEV>\n<ID>7</ID>\n<EXTRA>1</EXTRA>\n</RECORD>\n"
        "<RECORD>\n<ID>8</ID>\n<EXTRA>2</EXTRA>\n<AR>1.5</AR>\n<DATUM>2024.02.03</DATUM>\n</RECORD>\n"
        "</TABLE>\n");
    auto t = openTable("T");
    // EXTRA is reported once although two records carry it. Record 8 has no NEV and reads back
    // empty. The dotted date 2024.02.03 is read as 2024-02-03, a missing AR is 0.00, and IDO stays
    // NULL.
    ASSERT_EQ(xmltransfer::importXml(*t, file("regi.xml")), 2);
    EXPECT_EQ(prompts.texts(),
              QStringList({"XML warning A(z) EXTRA mező nincs a T táblában, az értékei kimaradnak.",
                           "2.db record betöltve"}));
    EXPECT_EQ(rows(), "7|Kovács \"Főnök\" > 'x'|0.00|1900-01-01|N|1900-01-01 00:00:00\n"
                      "8||1.50|2024-02-03|N|1900-01-01 00:00:00");
}

TEST_F(DbkarbanTransfer, XmlOfAnotherTableImportsNothing) {
    testsupport::writeFile(file("masik.xml"), records(3, "</TABLE>\r\n", "PARTNER"));
    auto t = openTable("T");
    // The file names PARTNER while the table is T. The import returns -1, shows one error and
    // inserts no row.
    EXPECT_EQ(xmltransfer::importXml(*t, file("masik.xml")), -1);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, "Hiba");
    EXPECT_EQ(prompts.asked[0].text, "Hibás TABLE ID az XML fájlban!");
    EXPECT_EQ(tdb->scalar("SELECT COUNT(*) FROM T"), "0");
}

TEST_F(DbkarbanTransfer, DamagedXmlImportsNothingAndNamesTheParserError) {
    // Each file is damaged after more than a block of good records: nothing of it may stay.
    const int n = 2500;
    struct Case {
        const char* what;
        QByteArray tail;
        const char* prefix;
    };
    // The first three tails are not well-formed XML and are reported as fatal errors. The last two
    // are well-formed but break the RECORD/field shape, so they are reported as plain errors.
    const Case cases[] = {
        {"unescaped ampersand", "<RECORD><ID>9999</ID><NEV>a & b</NEV></RECORD></TABLE>", "XML fatal error "},
        {"cut off", "<RECORD><ID>9999</ID><NEV>fél", "XML fatal error "},
        {"unclosed record", "<RECORD><ID>9999</ID></TABLE>", "XML fatal error "},
        {"nested element", "<RECORD><ID>9999</ID><NEV><B>x</B></NEV></RECORD></TABLE>", "XML error "},
        {"text outside fields", "<RECORD>szabad szöveg<ID>9999</ID></RECORD></TABLE>", "XML error "},
    };
    auto t = openTable("T");
    // The same table object is reused, the file is overwritten for each case, and the prompts are
    // cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.asked.clear();
        testsupport::writeFile(file("rossz.xml"), records(n, c.tail));
        EXPECT_EQ(xmltransfer::importXml(*t, file("rossz.xml")), -1);
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].caption, "Hiba");
        EXPECT_TRUE(prompts.asked[0].text.startsWith(c.prefix)) << prompts.asked[0].text.toStdString();
        // The message has to carry the parser's position.
        EXPECT_TRUE(prompts.asked[0].text.contains(QStringLiteral(". sor, ")))
            << prompts.asked[0].text.toStdString();
        // Nothing stays, not even the 2,500 good records that came before the damage.
        EXPECT_EQ(tdb->scalar("SELECT COUNT(*) FROM T"), "0");
    }
}

TEST_F(DbkarbanTransfer, RefusedRowsAreLeftOutAndTheRestOfTheirBlockStays) {
    // Rows 3 and 2,600 repeat a key already in the table; the rows around them, in the same
    // statement and transaction, all go in.
    tdb->exec("INSERT INTO T (ID, NEV) VALUES (3, 'régi'), (2600, 'régi')");
    testsupport::writeFile(file("T.xml"), records(3000));
    auto t = openTable("T");
    // Answers the "see further errors?" question with yes, so the second refused row is reported
    // as well.
    prompts.yes();
    // 3,000 records minus the two refused keys gives 2,998.
    ASSERT_EQ(xmltransfer::importXml(*t, file("T.xml")), 2998);
    // The record number is right-aligned in eight characters, for example "       3" and "
    // 2600".
    EXPECT_EQ(prompts.texts(),
              QStringList({"Hibás adat a        3. rekord  adatában.\nAkarja a további hibákat látni?",
                           "Hibás adat a     2600. rekord  adatában.\nAkarja a további hibákat látni?",
                           "2998.db record betöltve"}));
    // The two old rows plus the 2,998 loaded ones give 3,000. The old rows keep NEV 'régi'.
    EXPECT_EQ(tdb->scalar("SELECT COUNT(*) FROM T"), "3000");
    EXPECT_EQ(
        tdb->scalar("SELECT GROUP_CONCAT(NEV ORDER BY ID) FROM T WHERE ID IN (2, 3, 4, 2599, 2600, 2601)"),
        "sor 2,régi,sor 4,sor 2599,régi,sor 2601");
}

} // namespace
