/*
 * Tests TCSVEXPIMP export and import against a fresh test database holding two tables, SRC and
 * DST, with the same five columns. Each test writes or reads a CSV file in a temporary folder,
 * encoded as Windows-1250. ScriptedPrompts takes the message boxes the component shows: tests
 * check their captions and texts, and queue answers where the component asks a question. Members
 * are destroyed in reverse order, so the component goes first, then the prompt service is
 * uninstalled, then the database is dropped and the folder removed.
 */
#include "CodePage.h"
#include "Scripted.h"
#include "TCSVEXPIMP.h"
#include "TUniSQLTable.h"
#include "TestSupport.h"

#include "DatabaseError.h"
#include "TUniSQLQuery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

#include <gtest/gtest.h>

using testsupport::ScriptedPrompts;
using testsupport::TestDatabase;

namespace {

// The column types cover an integer, text, a decimal, a date and a time.
const char* kTable = "CREATE TABLE %1 (ID INT, NEV VARCHAR(60), AR DECIMAL(14,2), DATUM DATE, IDO TIME)";

class CsvComponent : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp and the test body does not run, so nothing touches a database
        // that is not there.
        if (!testsupport::haveServer()) GTEST_SKIP() << "no test server";
        tdb = std::make_unique<TestDatabase>(QStringLiteral("csv"));
        tdb->exec(QString::fromLatin1(kTable).arg("SRC"));
        tdb->exec(QString::fromLatin1(kTable).arg("DST"));
        // Each test gets a default file path; some tests point it somewhere else before calling
        // export or import.
        csv.CSVnev = dir.filePath("Export.CSV");
    }

    std::unique_ptr<TUniSQLTable> openTable(const QString& name) {
        auto t = std::make_unique<TUniSQLTable>();
        t->setDatabase(&tdb->db());
        t->Tablename = name;
        t->open();
        return t;
    }

    // Every row, one text a row, NULL shown as "N".
    QString rows(const QString& table) {
        // Rows are sorted by ID, then NEV, and joined by newlines, so the result does not depend
        // on insertion order.
        return tdb->scalar(
            QStringLiteral(
                "SELECT GROUP_CONCAT(CONCAT_WS('|', IFNULL(ID,'N'), IFNULL(NEV,'N'), IFNULL(AR,'N'), "
                "IFNULL(DATUM,'N'), IFNULL(IDO,'N')) ORDER BY ID, NEV SEPARATOR '\\n') FROM ") +
            table);
    }

    void writeFile(const QString& text) {
        QFile f(csv.CSVnev);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Import reads Windows-1250 files, so the test text is encoded the same way export would
        // write it.
        f.write(codepage::toCp1250(text));
    }

    QByteArray fileBytes() {
        QFile f(csv.CSVnev);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir dir;
    std::unique_ptr<TestDatabase> tdb;
    ScriptedPrompts prompts;
    TCSVEXPIMP csv;
};

TEST_F(CsvComponent, RoundTripWithHeaderAddsExactlyTheExportedRows) {
    tdb->exec(QStringLiteral(
        "INSERT INTO SRC VALUES (1, 'Kovács; \"Főnök\" Bt.', 1234.5, '2024-03-05', '08:30:00');"
        "INSERT INTO SRC VALUES (2, 'Árvíztűrő tükörfúrógép ŐŰőű', -0.25, '1999-12-31', NULL);"
        "INSERT INTO SRC VALUES (3, 'It''s a \\\\ backslash', 0, NULL, '23:59:59');"
        "INSERT INTO SRC VALUES (4, NULL, NULL, '2000-01-01', '00:00:00');"
        "INSERT INTO SRC VALUES (5, 'első sor\\r\\nmásodik sor', 5, '2000-01-01', '00:00:00')"));
    auto src = openTable("SRC");
    // Moving to row 2 first lets the check after the export show that the active row is restored.
    src->next(); // the active row is kept
    csv.Elsonemkell = true;
    ASSERT_EQ(csv.Export(*src), 5);
    EXPECT_EQ(src->fieldByName("ID")->asInteger(), 2);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, "CSV file elkészült");
    EXPECT_EQ(prompts.asked[0].text, "Exportálva " + csv.CSVnev + " fileba        5 db rekord");

    // The file: Windows-1250 text, CR LF lines, every value closed by the separator.
    const QByteArray bytes = fileBytes();
    EXPECT_TRUE(bytes.contains(codepage::toCp1250("\"Árvíztűrő tükörfúrógép ŐŰőű\";")));
    EXPECT_TRUE(bytes.contains("\xF5\xFB")); // ő ű as single bytes
    const QStringList lines = codepage::fromCp1250(bytes).split("\r\n");
    // Eight pieces: the header, rows 1 to 4, row 5 split in two by its own CR LF, and an empty
    // piece after the final line end.
    ASSERT_EQ(lines.size(),
              8); // header, five rows (one holding a line break), nothing after the last line end
    EXPECT_EQ(lines[0], "ID;NEV;AR;DATUM;IDO;");
    // Numbers are right-aligned to 12 characters, decimals are written with four places, and dates
    // use dots. In the text, the ';' becomes ',' and the double quotes become single quotes.
    EXPECT_EQ(lines[1], "           1;\"Kovács, 'Főnök' Bt.\";   1234.5000;2024.03.05;08:30:00;");
    // A NULL text is written as "" and a NULL decimal as 0.0000.
    EXPECT_EQ(lines[4], "           4;\"\";      0.0000;2000.01.01;00:00:00;");
    EXPECT_EQ(lines[5], "           5;\"első sor");
    EXPECT_EQ(lines[7], "");

    // Into a table that already holds a row: only the exported rows are added.
    tdb->exec("INSERT INTO DST VALUES (9, 'régi', 1, '2020-01-01', '01:02:03')");
    auto dst = openTable("DST");
    prompts.asked.clear();
    ASSERT_EQ(csv.Import(*dst), 5);
    ASSERT_EQ(prompts.asked.size(), 1) << prompts.texts().join("\n").toStdString();
    EXPECT_EQ(prompts.asked[0].caption, "CSV file betöltve");
    EXPECT_EQ(prompts.asked[0].text, "Importálva " + csv.CSVnev + " fileból 5 db rekord");
    // After the round trip a NULL date reads back as 1900-01-01 and a NULL time as 00:00:00. Row
    // 5's CR LF comes through intact, and the row that was already in DST stays.
    EXPECT_EQ(rows("DST"), "1|Kovács, 'Főnök' Bt.|1234.50|2024-03-05|08:30:00\n"
                           "2|Árvíztűrő tükörfúrógép ŐŰőű|-0.25|1999-12-31|00:00:00\n"
                           "3|It's a \\ backslash|0.00|1900-01-01|23:59:59\n"
                           "4||0.00|2000-01-01|00:00:00\n"
                           "5|első sor\r\nmásodik sor|5.00|2000-01-01|00:00:00\n"
                           "9|régi|1.00|2020-01-01|01:02:03");
    // Six rows means the table object shows the pre-existing row together with the imported ones.
    EXPECT_EQ(dst->recordCount(), 6); // the table shows what the server holds
}

TEST_F(CsvComponent, WithoutHeaderTheFirstLineIsARow) {
    tdb->exec("INSERT INTO SRC VALUES (7, 'egy', 1, '2024-01-01', '10:00:00')");
    auto src = openTable("SRC");
    // With OKMsg off no closing message is shown, which is why the prompt list stays empty.
    csv.OKMsg = false;
    ASSERT_EQ(csv.Export(*src), 1);
    EXPECT_EQ(codepage::fromCp1250(fileBytes()),
              "           7;\"egy\";      1.0000;2024.01.01;10:00:00;\r\n");
    auto dst = openTable("DST");
    ASSERT_EQ(csv.Import(*dst), 1);
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(rows("DST"), "7|egy|1.00|2024-01-01|10:00:00");
}

TEST_F(CsvComponent, ExportToAFolderThatDoesNotExistIsReported) {
    auto src = openTable("SRC");
    csv.CSVnev = dir.filePath("nincs/Export.CSV");
    EXPECT_EQ(csv.Export(*src), -1);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, "Hiba");
    // Only the start of the text is compared, so the check does not depend on anything the message
    // adds after the path.
    EXPECT_TRUE(prompts.asked[0].text.startsWith("A CSV file nem írható: " + csv.CSVnev));
}

TEST_F(CsvComponent, MissingFileImportsNothing) {
    auto dst = openTable("DST");
    csv.CSVnev = dir.filePath("nincs.csv");
    EXPECT_EQ(csv.Import(*dst), -1);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, "Hiba");
    EXPECT_EQ(prompts.asked[0].text, "Nincs meg a CSV file!");
    EXPECT_EQ(tdb->scalar("SELECT COUNT(*) FROM DST"), "0");
}

// The five lines hold a good row, a bad ID, a bad date, a bad price and a missing closing quote.
TEST_F(CsvComponent, BadValuesAreReportedPerRow) {
    writeFile("           1;\"jó\";      1.0000;2024.01.02;\r\n"
              "          x1;\"rossz szám\";      2.0000;2024.01.02;\r\n"
              "           3;\"rossz dátum\";      3.0000;2024.13.45;\r\n"
              "           4;\"csendes\";     zz;2024.01.02;\r\n"
              "           5;\"nincs záró idézőjel\r\n");
    auto dst = openTable("DST");
    // The answers are used in queue order. Any error asked after the "no" would get the default
    // button and a fourth text, which would fail the size check below.
    prompts.yes(); // keep showing errors after the first
    prompts.no();  // silence the rest after the second
    // Four rows, because only the row with the bad date is dropped.
    ASSERT_EQ(csv.Import(*dst), 4);
    const QStringList texts = prompts.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join("\n").toStdString();
    EXPECT_EQ(texts[0], "Hibás szám adat a        2. rekord ID adatában.\nAkarja a további hibákat látni?");
    EXPECT_EQ(prompts.asked[0].caption, "Hiba");
    EXPECT_EQ(texts[1], "Hibás adat a        3. rekord DATUM adatában.\nAkarja a további hibákat látni?");
    EXPECT_EQ(texts[2], "Importálva " + csv.CSVnev + " fileból 4 db rekord");
    // The bad number stays empty (0), the row with the bad date is left out whole.
    EXPECT_EQ(rows("DST"), "0|rossz szám|2.00|2024-01-02|00:00:00\n"
                           "1|jó|1.00|2024-01-02|00:00:00\n"
                           "4|csendes|0.00|2024-01-02|00:00:00\n"
                           "5|nincs záró idézőjel|0.00|1900-01-01|00:00:00");
}

TEST_F(CsvComponent, NullValuesOfTheTableAreFilledAfterImport) {
    tdb->exec("INSERT INTO DST VALUES (NULL, NULL, NULL, NULL, NULL)");
    writeFile("           2;\"b\";\r\n");
    auto dst = openTable("DST");
    QStringList logged;
    // OnCommand receives each UPDATE the import runs after loading: one per column in table order,
    // setting NULLs to 0, '', or '1900-01-01'.
    csv.OnCommand = [&](const QString& sql) { logged << sql; };
    ASSERT_EQ(csv.Import(*dst), 1);
    EXPECT_EQ(rows("DST"), "0||0.00|1900-01-01|00:00:00\n2|b|0.00|1900-01-01|00:00:00");
    EXPECT_EQ(logged, QStringList({
                          "UPDATE `DST` SET `ID` = 0 WHERE `ID` IS NULL",
                          "UPDATE `DST` SET `NEV` = '' WHERE `NEV` IS NULL",
                          "UPDATE `DST` SET `AR` = 0 WHERE `AR` IS NULL",
                          "UPDATE `DST` SET `DATUM` = '1900-01-01' WHERE `DATUM` IS NULL",
                          "UPDATE `DST` SET `IDO` = 0 WHERE `IDO` IS NULL",
                      }));
}

TEST_F(CsvComponent, EachBlockOfRowsIsOneTransaction) {
    QString text;
    // Two full blocks and a partial one, so the import should commit exactly three times.
    const int n = 2 * TCSVEXPIMP::kBlockRows + 5;
    for (int i = 1; i <= n; ++i)
        text += QStringLiteral("%1;\"sor %1\";%1.5;2024.01.02;12:00:00;\r\n").arg(i);
    writeFile(text);
    // Every inserted row notes whether it was written inside a transaction.
    tdb->exec("CREATE TABLE TXLOG (ID INT, INTX INT)");
    // The trigger records @@in_transaction for each inserted row, showing whether that insert ran
    // inside a transaction.
    tdb->exec("CREATE TRIGGER DST_TX AFTER INSERT ON DST FOR EACH ROW INSERT INTO TXLOG VALUES (NEW.ID, "
              "@@in_transaction)");
    auto dst = openTable("DST");
    // The COM_COMMIT counter is a session value, read on tdb's connection, which is the same
    // connection the table imports through.
    auto commits = [&] {
        return tdb
            ->scalar("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS WHERE VARIABLE_NAME = "
                     "'COM_COMMIT'")
            .toInt();
    };
    const int before = commits();
    csv.OKMsg = false;
    ASSERT_EQ(csv.Import(*dst), n);
    EXPECT_EQ(tdb->scalar("SELECT COUNT(*) FROM TXLOG WHERE INTX = 1"), QString::number(n));
    EXPECT_EQ(commits() - before, 3);
    EXPECT_EQ(tdb->scalar("SELECT COUNT(*) FROM DST"), QString::number(n));
    // Row i carries i.5, so the sum is n(n+1)/2 + n*0.5; for n = 5 that is 15 + 2.5 = 17.5. The
    // product n(n+1) is even, so the integer division loses nothing.
    EXPECT_DOUBLE_EQ(tdb->scalar("SELECT SUM(AR) FROM DST").toDouble(), n * (n + 1) / 2 + n * 0.5);
}

TEST_F(CsvComponent, ABlockTheServerRollsBackStopsTheImportAndSaysWhatIsIn) {
    // Another workstation and the import deadlock in the import's second block: the server
    // undoes the import's transaction, with the rows of that block already sent. The import
    // must not go on as if they were in.
    QString text;
    // The expected message and counts rely on blocks of 2000 rows: rows 1 to 2000 form the first
    // block, and row 2500 falls in the second.
    for (int i = 1; i <= 3000; ++i)
        text += QStringLiteral("%1;\"sor %1\";\r\n").arg(i);
    writeFile(text);
    // The primary key makes the later FOR UPDATE on ID 2100 wait for the import's lock on that
    // row.
    tdb->exec("ALTER TABLE DST ADD PRIMARY KEY (ID)");
    tdb->exec("CREATE TABLE LOCKS (ID INT PRIMARY KEY, N INT)");
    tdb->exec("INSERT INTO LOCKS VALUES (1, 0)");
    tdb->exec("CREATE TABLE HEAVY (ID INT)");
    tdb->exec("CREATE TRIGGER DST_WAIT BEFORE INSERT ON DST FOR EACH ROW "
              "UPDATE LOCKS SET N = N + 1 WHERE ID = 1 AND NEW.ID = 2500");
    auto other = testsupport::makeConnection(tdb->name());
    other->setConnected(true);
    auto run = [&](const QString& sql) {
        TUniSQLQuery q;
        q.setDatabase(other.get());
        q.setSQL(sql);
        q.ExecSQL();
    };
    // The other transaction is the heavier one, so that the server chooses the import to undo.
    run("START TRANSACTION");
    // seq_1_to_20000 is a table provided by MariaDB's Sequence engine.
    run("INSERT INTO HEAVY SELECT seq FROM seq_1_to_20000");
    // The other transaction takes the lock on LOCKS row 1, which row 2500's trigger will then wait
    // for.
    run("UPDATE LOCKS SET N = 1 WHERE ID = 1");
    QString otherError;
    // The thread uses its own connection. It waits until the import is blocked, then asks for a
    // row of the import's open block, closing the cycle. Errors go into otherError and are checked
    // after the join.
    std::thread workstation([&] {
        try {
            QElapsedTimer waited;
            waited.start();
            // Until the import waits for the row this transaction holds: the trigger of row 2500
            // (the triggers of the other rows run the same statement in a moment, without waiting).
            while (testsupport::scalar(*other, "SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                               "WHERE INFO LIKE 'UPDATE LOCKS%' AND TIME_MS > 300") != "1") {
                // The 20 s limit makes an import that never blocks fail the test instead of
                // hanging it.
                if (waited.elapsed() > 20000) throw EDatabaseError("the import never waited");
                QThread::msleep(20);
            }
            // ... then it wants a row of the import's open block.
            testsupport::scalar(*other, "SELECT ID FROM DST WHERE ID = 2100 FOR UPDATE");
            run("ROLLBACK");
        } catch (const EDatabaseError& e) {
            otherError = e.message();
        }
    });
    auto dst = openTable("DST");
    csv.OKMsg = false;
    QString error;
    try {
        csv.Import(*dst);
    } catch (const EDatabaseError& e) {
        error = e.message();
    }
    // Joining before any assertion keeps the variables the thread captured by reference alive
    // until it is done.
    workstation.join();
    ASSERT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_TRUE(error.contains("A szerver visszavonta a betöltés tranzakcióját")) << error.toStdString();
    EXPECT_TRUE(
        error.contains("A(z) 2001. sortól kezdődő blokk egyetlen sora sem került a táblába; az előtte "
                       "levő 2000 sor betöltve."))
        << error.toStdString();
    // The first block stays committed, and nothing of the rolled-back second block remains.
    EXPECT_EQ(tdb->scalar("SELECT CONCAT(COUNT(*), ' ', MIN(ID), '-', MAX(ID)) FROM DST"), "2000 1-2000");
}

} // namespace
