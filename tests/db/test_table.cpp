// The table component: its open statement, the statements it generates, numbering, the change
// overlay and its bound, refusals.
#include "DatabaseError.h"
#include "TUniSQLTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace testsupport;

// Readable values in failure messages.
void PrintTo(const QVariant& v, std::ostream* os) {
    *os << (v.isValid() ? v.typeName() : "invalid") << "(" << v.toString().toStdString() << ")";
}

namespace {

// Returns the message of a thrown EDatabaseError, or "<no error>" when the action returned
// normally.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Each test has a fresh TestDatabase. table() makes components bound to it, and the helpers read
// fields and single server values.
class Table : public ::testing::Test {
protected:
    // Returns an unopened component. The index becomes IndexFields, which adds an ORDER BY to the
    // open statement and so sets the order rows are read in.
    std::unique_ptr<TUniSQLTable> table(const QString& name, const QString& index = QString()) {
        auto tab = std::make_unique<TUniSQLTable>();
        tab->setDatabase(&t.db());
        tab->Tablename = name;
        tab->IndexFields = index;
        return tab;
    }
    Field* f(Dataset& d, const char* name) { return d.fieldByName(QLatin1String(name)); }
    // rows() asks the server directly, so it shows what was written, not what the component holds.
    QString rows(const QString& sql) { return t.scalar(sql); }
    /// The values of the current record, as the fields give them.
    static QList<QVariant> values(Dataset& d) {
        QList<QVariant> out;
        // Collects each field's value in field order, so a record can be compared field by field
        // with the same record read again.
        for (const auto& field : d.fields()) out << field->value();
        return out;
    }
    TestDatabase t;
};

} // namespace

// Each case sets IndexFields, Filter and Filtered, opens the table, and checks the exact statement
// and the rows. The filter is used only when Filtered is set and the text is not empty. Its WHERE
// line ends with CRLF, so with an ORDER BY a blank line appears between the two.
TEST_F(Table, OpenStatement) {
    t.exec(QStringLiteral("CREATE TABLE PARTNER (PKOD varchar(10), PNEV1 varchar(40));"
                          "INSERT INTO PARTNER VALUES ('A12','béla'),('B1','Ádám'),('A12','cecil')"));
    struct Case {
        QString index;
        QString filter;
        bool filtered;
        QString statement;
        const char* order;  // PNEV1 in the order read
    };
    const QString cond = QStringLiteral("PKOD = \"A12\"");
    const Case cases[] = {
        {QStringLiteral("upper(PNEV1),PKOD"), QString(), false,
         QStringLiteral("SELECT * FROM PARTNER\r\nORDER BY upper(PNEV1),PKOD"), "Ádám,béla,cecil"},
        {QString(), cond, true, QStringLiteral("SELECT * FROM PARTNER\r\nWHERE PKOD = \"A12\"\r\n"), nullptr},
        {QStringLiteral("PNEV1 DESC"), cond, true,
         QStringLiteral("SELECT * FROM PARTNER\r\nWHERE PKOD = \"A12\"\r\n\r\nORDER BY PNEV1 DESC"), "cecil,béla"},
        {QStringLiteral("PNEV1"), QString(), true, QStringLiteral("SELECT * FROM PARTNER\r\nORDER BY PNEV1"),
         "Ádám,béla,cecil"},
        {QString(), cond, false, QStringLiteral("SELECT * FROM PARTNER"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        auto tab = table(QStringLiteral("PARTNER"), c.index);
        tab->Filter = c.filter;
        tab->Filtered = c.filtered;
        tab->open();
        EXPECT_EQ(tab->lastStatement(), c.statement);
        // Two of the three rows have PKOD A12, so the count is 2 only when the filter is applied.
        EXPECT_EQ(tab->recordCount(), c.filtered && !c.filter.isEmpty() ? 2 : 3);
        // Cases without an ORDER BY give nullptr, because the server's order is then unspecified
        // and is not checked.
        if (c.order) {
            QStringList names;
            for (tab->first(); !tab->eof(); tab->next()) names << f(*tab, "PNEV1")->asString();
            EXPECT_EQ(names.join(QLatin1Char(',')), QString::fromUtf8(c.order));
        }
    }
}

// The row is found by the old value of every field. A zero number also matches NULL, so the first
// condition is (AR=0 or AR is NULL), and the UPDATE writes every field, AR included as 0.
TEST_F(Table, UpdateStatementAndRowCondition) {
    t.exec(QStringLiteral("CREATE TABLE PARTNER (NEV varchar(40), AR decimal(12,2));"
                          "INSERT INTO PARTNER VALUES ('Kovács', 0), ('Nagy', NULL), ('Kovács', 5)"));
    auto tab = table(QStringLiteral("PARTNER"));
    tab->open();
    tab->edit();
    // The condition can be read in Edit state, before post, and ends with ";\r\n".
    EXPECT_EQ(tab->rowCondition(), QStringLiteral("WHERE NEV='Kovács' and (AR=0 or AR is NULL);\r\n"));
    f(*tab, "NEV")->setAsString(QStringLiteral("Kovács Kft."));
    tab->post();
    EXPECT_EQ(tab->lastChange(),
              QStringLiteral("UPDATE PARTNER SET\r\nNEV='Kovács Kft.',AR=0\r\nWHERE NEV='Kovács' and (AR=0 or AR is NULL);\r\n"));
    EXPECT_EQ(f(*tab, "NEV")->asString(), QStringLiteral("Kovács Kft."));

    // A NULL number is matched by the same condition; a value other than 0 exactly.
    tab->next();
    tab->edit();
    // A comma decimal is accepted: "12,5" is stored as 12.50 for the row whose AR was NULL.
    f(*tab, "AR")->setAsString(QStringLiteral("12,5"));
    tab->post();
    tab->next();
    tab->edit();
    // AR is 5 here, so the condition is an exact AR=5 without the NULL branch.
    EXPECT_EQ(tab->rowCondition(), QStringLiteral("WHERE NEV='Kovács' and AR=5;\r\n"));
    f(*tab, "AR")->setAsFloat(-0.25);
    tab->post();
    // Ordered by NEV and then AR: Kovács with -0.25, the renamed Kovács Kft. with 0.00, and Nagy
    // with 12.50.
    EXPECT_EQ(rows(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(NEV,'=',AR) ORDER BY NEV, AR SEPARATOR '|') FROM PARTNER")),
              QStringLiteral("Kovács=-0.25|Kovács Kft.=0.00|Nagy=12.50"));
}

// The doubles are computed by the server, so each edit must name V in its row condition closely
// enough to match that exact value. Otherwise the UPDATE would find no row and post would throw.
TEST_F(Table, DoubleValuesAreFoundExactly) {
    // Values written by SQL arithmetic or other tools: 15 significant digits do not name them.
    struct Case {
        const char* what;
        const char* expression;
    };
    const Case cases[] = {
        {"one third", "1e0/3"},
        {"0.1+0.2", "0.1e0+0.2e0"},
        {"huge", "1e300"},
        {"tiny negative", "-2e0/3*1e-200"},
        {"zero", "0e0"},
    };
    t.exec(QStringLiteral("CREATE TABLE T (ID int, V double, NEV varchar(10))"));
    // Row i holds case i, and the index on ID makes the component read the rows in the same order
    // as the cases.
    for (int i = 0; i < int(std::size(cases)); ++i)
        t.exec(QStringLiteral("INSERT INTO T VALUES (%1, %2, 'eredeti')").arg(i).arg(QLatin1String(cases[i].expression)));
    auto tab = table(QStringLiteral("T"), QStringLiteral("ID"));
    tab->open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = f(*tab, "ID")->asInteger();
        // arg(id) fills only %1 and leaves %2 and %3 for each pass. With id 0 the text becomes
        // "... WHERE ID=0 AND V=%2 AND NEV='%3'", which later gets the expression and the new
        // name.
        const QString exact = QStringLiteral("SELECT COUNT(*) FROM T WHERE ID=%1 AND V=%2 AND NEV='%3'").arg(id);
        // Twice: the second change finds the row by the value the first one wrote.
        for (const char* nev : {"egy", "kettő"}) {
            tab->edit();
            f(*tab, "NEV")->setAsString(QString::fromUtf8(nev));
            tab->post();
            // Using the server's own expression in this check shows the UPDATE left V's value
            // unchanged while setting NEV.
            EXPECT_EQ(rows(exact.arg(QLatin1String(c.expression), QString::fromUtf8(nev))), QStringLiteral("1")) << nev;
        }
        tab->next();
    }
    // deleteRecord moves to the next row, so the loop has no next(). Each delete must also find
    // its row by the double.
    for (tab->first(); !tab->eof();) tab->deleteRecord();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("0"));
}

// Another connection deletes or changes row 2 after the component has read it. The component's
// statement, built from the old values, then matches nothing and must fail. The server is left as
// the other connection left it.
TEST_F(Table, ChangesThatMatchNoRowAreErrors) {
    t.exec(QStringLiteral("CREATE TABLE T (ID int, NEV varchar(10));"
                          "INSERT INTO T VALUES (1,'a'),(2,'b'),(3,'c')"));
    auto other = t.connect();
    TUniSQLQuery otherWrite;
    otherWrite.setDatabase(other.get());
    struct Case {
        const char* what;
        const char* meanwhile;  // run by another connection after the row was read
        bool deleting;
    };
    const Case cases[] = {
        {"update of a row deleted meanwhile", "DELETE FROM T WHERE ID=2", false},
        {"update of a row changed meanwhile", "UPDATE T SET NEV='más' WHERE ID=2", false},
        {"delete of a row deleted meanwhile", "DELETE FROM T WHERE ID=2", true},
        {"delete of a row changed meanwhile", "UPDATE T SET NEV='más' WHERE ID=2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.exec(QStringLiteral("DELETE FROM T; INSERT INTO T VALUES (1,'a'),(2,'b'),(3,'c')"));
        auto tab = table(QStringLiteral("T"), QStringLiteral("ID"));
        tab->open();
        // setRecNo counts from 1, while rowVisible and peekValue below take a 0-based index:
        // record 2 is index 1, ID 2.
        tab->setRecNo(2);
        otherWrite.setSQL(QString::fromUtf8(c.meanwhile));
        otherWrite.ExecSQL();
        // This snapshot is taken after the other connection's change, so the last check shows the
        // failed statement changed nothing.
        const QString server = rows(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ID,NEV) ORDER BY ID) FROM T"));
        QString error;
        if (c.deleting) {
            error = errorOf([&] { tab->deleteRecord(); });
            // After a refused delete the row is still in the dataset, and the state is Browse.
            EXPECT_EQ(tab->state(), DatasetState::Browse);
            EXPECT_TRUE(tab->rowVisible(1));
        } else {
            tab->edit();
            f(*tab, "NEV")->setAsString(QStringLiteral("új"));
            error = errorOf([&] { tab->post(); });
            // The change stays in the edit for the user to see, and the grid does not show it
            // as saved.
            EXPECT_EQ(tab->state(), DatasetState::Edit);
            EXPECT_EQ(f(*tab, "NEV")->asString(), QStringLiteral("új"));
            // peekValue reads the stored row, which still holds the value read from the server,
            // "b".
            EXPECT_EQ(tab->peekValue(1, *f(*tab, "NEV")), QVariant(QStringLiteral("b")));
            tab->cancel();
        }
        EXPECT_TRUE(error.startsWith(QLatin1String("MySQL Error "))) << error.toStdString();
        // The check on időközben tells this refusal apart from other errors that share the MySQL
        // prefix.
        EXPECT_TRUE(error.contains(QStringLiteral("időközben"))) << error.toStdString();
        EXPECT_EQ(f(*tab, "ID")->asInteger(), 2);
        EXPECT_EQ(rows(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ID,NEV) ORDER BY ID) FROM T")), server);
    }
}

// OnCommand receives each generated INSERT, UPDATE and DELETE once the server has run it. Three
// changes give three texts, and the last one equals lastChange().
TEST_F(Table, OnCommandReportsTheGeneratedStatementsTheServerRan) {
    t.exec(QStringLiteral("CREATE TABLE T (ID int PRIMARY KEY, NEV varchar(10));"
                          "INSERT INTO T VALUES (1,'a'),(2,'b')"));
    auto tab = table(QStringLiteral("T"), QStringLiteral("ID"));
    QStringList reported;
    tab->OnCommand = [&](const QString& sql) { reported << sql; };
    tab->open();
    tab->append();
    f(*tab, "ID")->setAsInteger(3);
    f(*tab, "NEV")->setAsString(QStringLiteral("c"));
    tab->post();
    tab->setRecNo(1);
    tab->edit();
    f(*tab, "NEV")->setAsString(QStringLiteral("x"));
    tab->post();
    tab->setRecNo(2);
    tab->deleteRecord();
    ASSERT_EQ(reported.size(), 3);
    EXPECT_TRUE(reported[0].startsWith(QLatin1String("INSERT INTO T"))) << reported[0].toStdString();
    EXPECT_TRUE(reported[1].startsWith(QLatin1String("UPDATE T SET"))) << reported[1].toStdString();
    EXPECT_EQ(reported[2], tab->lastChange());
    EXPECT_TRUE(reported[2].startsWith(QLatin1String("DELETE FROM T"))) << reported[2].toStdString();

    // Refused by the server, or matching no row: nothing ran, nothing is reported.
    reported.clear();
    // ID is the primary key, so a second row with ID 1 is refused by the server.
    tab->append();
    f(*tab, "ID")->setAsInteger(1);
    EXPECT_NE(errorOf([&] { tab->post(); }), QStringLiteral("<no error>"));
    tab->cancel();
    tab->setRecNo(1);
    // Changing NEV behind the component makes the next UPDATE match no row. Neither failure
    // reaches OnCommand.
    t.exec(QStringLiteral("UPDATE T SET NEV='más' WHERE ID=1"));
    tab->edit();
    f(*tab, "NEV")->setAsString(QStringLiteral("y"));
    EXPECT_NE(errorOf([&] { tab->post(); }), QStringLiteral("<no error>"));
    tab->cancel();
    EXPECT_TRUE(reported.isEmpty()) << reported.join(QLatin1Char('|')).toStdString();
}

// The two rows are identical, so the UPDATE's condition matches both. Posting the same values, or
// posting with nothing changed, must end in Browse without an error and leave both rows as they
// were.
TEST_F(Table, PostingAnUnchangedRowIsNoError) {
    // The server counts the rows an UPDATE found, not only those whose values it changed.
    t.exec(QStringLiteral("CREATE TABLE T (ID int, NEV varchar(10), AR double);"
                          "INSERT INTO T VALUES (1,'a',0.5),(1,'a',0.5)"));
    auto tab = table(QStringLiteral("T"));
    tab->open();
    tab->edit();
    f(*tab, "NEV")->setAsString(QStringLiteral("a"));
    tab->post();
    tab->edit();
    tab->post();
    EXPECT_EQ(tab->state(), DatasetState::Browse);
    EXPECT_EQ(rows(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ID,NEV,AR)) FROM T")), QStringLiteral("1a0.5,1a0.5"));
}

// Rows 1 to 3 each hold a different form of an empty date (NULL, zero date, 1900-01-01), and row 4
// holds a real one. Editing NEV in each must find the row on the server.
TEST_F(Table, EmptyDatesAndTimes) {
    t.exec(QStringLiteral("CREATE TABLE D (ID int, NEV varchar(20), KELT date, IDO time, MIKOR datetime);"
                          "INSERT INTO D VALUES (1,'null',NULL,NULL,NULL),"
                          "(2,'nulla','0000-00-00','08:15:00','0000-00-00 00:00:00'),"
                          "(3,'ures','1900-01-01','23:59:59','1900-01-01 00:00:00'),"
                          "(4,'valodi','1901-01-01','00:00:00','2005-03-07 14:30:00')"));
    auto tab = table(QStringLiteral("D"), QStringLiteral("ID"));
    tab->open();
    // Every row is found by its old values, whatever form its empty date has on the server.
    for (tab->first(); !tab->eof(); tab->next()) {
        const int id = f(*tab, "ID")->asInteger();
        SCOPED_TRACE(id);
        tab->edit();
        f(*tab, "NEV")->setAsString(QStringLiteral("átírva %1").arg(id));
        tab->post();
        // Exactly one row holds each new name, so each UPDATE found its row and no other.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM D WHERE NEV='átírva %1'").arg(id)), QStringLiteral("1"));
    }
    // The empty date is stored as 1900-01-01; times are kept. A date-and-time is read without its
    // time of day, so one the edit left alone is not written back: it keeps its time (and its
    // NULL or zero date) on the server.
    const QString all = QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ID,' ',KELT,' ',IFNULL(IDO,'-'),' ',IFNULL(MIKOR,'-')) "
                                       "ORDER BY ID SEPARATOR '|') FROM D");
    EXPECT_EQ(rows(all), QStringLiteral("1 1900-01-01 - -|2 1900-01-01 08:15:00 0000-00-00 00:00:00|"
                                        "3 1900-01-01 23:59:59 1900-01-01 00:00:00|4 1901-01-01 00:00:00 2005-03-07 14:30:00"));
    // A date-and-time the user changed is written, as the date it shows.
    tab->last();
    ASSERT_EQ(f(*tab, "ID")->asInteger(), 4);
    tab->edit();
    // A dotted date is accepted for a date-and-time field, and the server then holds it at
    // midnight.
    f(*tab, "MIKOR")->setAsString(QStringLiteral("2006.01.02"));
    tab->post();
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT(MIKOR,'') FROM D WHERE ID=4")), QStringLiteral("2006-01-02 00:00:00"));

    // A new row without a date stores 1900-01-01 and shows no date, as reading it again would.
    tab->append();
    f(*tab, "ID")->setAsInteger(5);
    f(*tab, "IDO")->setAsString(QStringLiteral("07:30:00"));
    tab->post();
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT(KELT,' ',IDO) FROM D WHERE ID=5")), QStringLiteral("1900-01-01 07:30:00"));
    // 1900-01-01 reads back as an invalid date, that is, no date.
    EXPECT_FALSE(f(*tab, "KELT")->asDate().isValid());
    const QList<QVariant> posted = values(*tab);
    // The bookmark survives Reopen, and the values left by the post must equal those read back
    // from the server.
    const int bm = tab->bookmark();
    tab->Reopen();
    ASSERT_EQ(tab->bookmark(), bm);
    EXPECT_EQ(values(*tab), posted);

    // Deleting a row whose date is NULL on the server.
    t.exec(QStringLiteral("INSERT INTO D VALUES (6,'null',NULL,NULL,NULL)"));
    tab->Reopen();
    tab->last();
    ASSERT_EQ(f(*tab, "ID")->asInteger(), 6);
    tab->deleteRecord();
    // Rows 1 to 5 remain.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM D")), QStringLiteral("5"));
}

// With AutoIncField set, a new row gets the highest number plus one, taken under a table lock. The
// other connection inserts with a 3-second lock wait, so its success shows the lock was released
// after each post, refused ones included. removeOthers drops that connection's row 100 so the next
// number is not based on it.
TEST_F(Table, AutoIncFieldNumbersUnderALockThatIsAlwaysReleased) {
    t.exec(QStringLiteral("CREATE TABLE KIEGY (SORSZAM int, NEV varchar(5), OSSZEG decimal(14,2));"
                          "CREATE TABLE MASIK (N int)"));
    auto other = t.connect();
    TUniSQLQuery otherWrite;
    otherWrite.setDatabase(other.get());
    otherWrite.setSQL(QStringLiteral("SET SESSION lock_wait_timeout=3; INSERT INTO KIEGY VALUES (100, 'más', 1)"));
    auto removeOthers = [&] { t.exec(QStringLiteral("DELETE FROM KIEGY WHERE SORSZAM >= 100")); };

    auto tab = table(QStringLiteral("KIEGY"), QStringLiteral("SORSZAM"));
    tab->AutoIncField = QStringLiteral("SORSZAM");
    tab->open();
    tab->append();
    f(*tab, "NEV")->setAsString(QStringLiteral("első"));
    tab->post();
    // In an empty table the first number is 1, and the record's field shows it too.
    EXPECT_EQ(rows(QStringLiteral("SELECT SORSZAM FROM KIEGY WHERE NEV='első'")), QStringLiteral("1"));
    EXPECT_EQ(f(*tab, "SORSZAM")->asInteger(), 1);
    otherWrite.ExecSQL();  // the lock is gone
    removeOthers();

    // With rows 7 and 3, the next number is 8: the highest plus one, not the count plus one.
    t.exec(QStringLiteral("DELETE FROM KIEGY; INSERT INTO KIEGY VALUES (7,'h',0),(3,'h',0)"));
    tab->Reopen();
    tab->append();
    f(*tab, "NEV")->setAsString(QStringLiteral("új"));
    f(*tab, "OSSZEG")->setAsFloat(1000);
    tab->post();
    EXPECT_EQ(rows(QStringLiteral("SELECT SORSZAM FROM KIEGY WHERE NEV='új'")), QStringLiteral("8"));
    EXPECT_EQ(f(*tab, "SORSZAM")->asInteger(), 8);
    otherWrite.ExecSQL();
    removeOthers();

    // The posted row carries its number: editing it again finds it on the server.
    tab->edit();
    f(*tab, "OSSZEG")->setAsFloat(400);
    tab->post();
    EXPECT_EQ(rows(QStringLiteral("SELECT OSSZEG FROM KIEGY WHERE SORSZAM=8")), QStringLiteral("400"));

    // A refused insert releases the lock too, and leaves the new record for correction.
    const int count = tab->recordCount();
    tab->append();
    f(*tab, "NEV")->setAsString(QStringLiteral("túl hosszú név"));
    const QString error = errorOf([&] { tab->post(); });
    EXPECT_TRUE(error.startsWith(QLatin1String("MySQL Error "))) << error.toStdString();
    EXPECT_EQ(tab->state(), DatasetState::Insert);
    EXPECT_EQ(tab->recordCount(), count);
    otherWrite.ExecSQL();
    // A connection under LOCK TABLES may only use the tables it locked. So this read of MASIK, a
    // table no lock names, fails if the connection it runs on is still locked.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM MASIK")), QStringLiteral("0"));  // not under LOCK TABLES
    removeOthers();
    f(*tab, "NEV")->setAsString(QStringLiteral("rövid"));
    tab->post();
    // The refused attempt kept no number: the corrected row gets 9, after 8.
    EXPECT_EQ(rows(QStringLiteral("SELECT GROUP_CONCAT(SORSZAM ORDER BY SORSZAM) FROM KIEGY")), QStringLiteral("3,7,8,9"));
}

// After each change, the record as posted must equal the same record read back by Reopen at the
// same bookmark. So the component stores the values the server would return, for example "1 234,5"
// as the number 1234.5 and 1900-01-01 as no date.
TEST_F(Table, PostedRowsShowWhatReadingAgainShows) {
    t.exec(QStringLiteral("CREATE TABLE P (SORSZAM int, NEV varchar(20), AR decimal(12,2), DB int, KELT date, "
                          "MIKOR datetime, IDO time);"
                          "INSERT INTO P VALUES (1,'a',5,2,'2020-02-02','2020-02-02 10:00:00','10:00:00')"));
    auto tab = table(QStringLiteral("P"), QStringLiteral("SORSZAM"));
    tab->AutoIncField = QStringLiteral("SORSZAM");
    tab->open();
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"insert with empty fields", [&] { tab->append(); }},
        {"insert with values",
         [&] {
             tab->append();
             f(*tab, "NEV")->setAsString(QStringLiteral("b"));
             // A space as thousands separator and a decimal comma are both accepted.
             f(*tab, "AR")->setAsString(QStringLiteral("1 234,5"));
             f(*tab, "KELT")->setAsDate(QDate(2021, 3, 4));
             f(*tab, "MIKOR")->setAsString(QStringLiteral("2021.03.04 10:11:12"));
             f(*tab, "IDO")->setAsString(QStringLiteral("08:09:10"));
         }},
        {"edit clearing every field",
         [&] {
             tab->first();
             tab->edit();
             f(*tab, "NEV")->clear();
             f(*tab, "AR")->clear();
             f(*tab, "DB")->clear();
             // 1900-01-01 is the form an empty date is stored in.
             f(*tab, "KELT")->setAsDate(QDate(1900, 1, 1));
             f(*tab, "MIKOR")->clear();
             f(*tab, "IDO")->clear();
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        tab->post();
        const QList<QVariant> shown = values(*tab);
        const int bm = tab->bookmark();
        tab->Reopen();
        ASSERT_EQ(tab->bookmark(), bm);
        EXPECT_EQ(values(*tab), shown);
    }
}

// With no index the DELETE names every field, so both ('a',1) rows match and only the row with DB
// 2 remains.
TEST_F(Table, DeletingOneOfTwoIdenticalRowsDeletesBoth) {
    t.exec(QStringLiteral("CREATE TABLE T (NEV varchar(10), DB int);"
                          "INSERT INTO T VALUES ('a',1),('a',1),('a',2)"));
    auto tab = table(QStringLiteral("T"));
    tab->open();
    tab->deleteRecord();
    EXPECT_EQ(tab->lastChange(), QStringLiteral("DELETE FROM T\r\nWHERE NEV='a' and DB=1;\r\n"));
    EXPECT_EQ(rows(QStringLiteral("SELECT GROUP_CONCAT(DB) FROM T")), QStringLiteral("2"));
}

// Each value is posted through a generated INSERT, found through a quoted parameter, then used as
// the old value in a generated UPDATE and DELETE. CANARY keeping 3 rows shows no value ran as a
// statement.
TEST_F(Table, HostileTextRoundTripsThroughGeneratedStatements) {
    t.exec(QStringLiteral("CREATE TABLE H (ID int, V varchar(200)); CREATE TABLE CANARY (N int);"
                          "INSERT INTO CANARY VALUES (1),(2),(3)"));
    const QStringList values = {
        QStringLiteral("O'Brien"),
        QStringLiteral("x\\'; DELETE FROM CANARY; --"),
        QStringLiteral("'); DELETE FROM CANARY; -- "),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("\\"),
        QStringLiteral("\"dupla\" `hát` ;"),
        QStringLiteral(":PV -- #"),
        QStringLiteral("őűŐŰáé"),
        QStringLiteral("sor1\r\nsor2"),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("bájt"),
    };
    auto tab = table(QStringLiteral("H"), QStringLiteral("ID"));
    tab->open();
    for (int i = 0; i < values.size(); ++i) {
        tab->append();
        f(*tab, "ID")->setAsInteger(i);
        f(*tab, "V")->setAsString(values[i]);
        tab->post();
    }
    TUniSQLQuery byValue;
    byValue.setDatabase(&t.db());
    byValue.setSQL(QStringLiteral("SELECT ID FROM H WHERE V = ':PV' COLLATE utf8mb4_bin"));
    // Returns the matching IDs joined by commas, or an empty text when none match. close and open
    // run the statement again with the new value.
    auto idsOf = [&](const QString& v) {
        byValue.SetParam(QStringLiteral("PV"), v);
        byValue.close();
        byValue.open();
        QStringList ids;
        for (; !byValue.eof(); byValue.next()) ids << byValue.field(0)->asString();
        return ids.join(QLatin1Char(','));
    };
    for (int i = 0; i < values.size(); ++i) EXPECT_EQ(idsOf(values[i]), QString::number(i)) << i;

    // Each row found by its hostile old value, changed to the next hostile value, then deleted.
    tab->Reopen();
    int n = 0;
    // The row with ID i gets the next value plus "!", wrapping at the end: with 10 values, ID 9
    // gets values[0] + "!", that is "O'Brien!".
    for (tab->first(); !tab->eof(); tab->next(), ++n) {
        const int i = f(*tab, "ID")->asInteger();
        SCOPED_TRACE(i);
        EXPECT_EQ(f(*tab, "V")->asString(), values[i]);
        tab->edit();
        f(*tab, "V")->setAsString(values[(i + 1) % values.size()] + QStringLiteral("!"));
        tab->post();
    }
    // n shows every row was visited once, so no post moved the cursor or hid a row.
    EXPECT_EQ(n, values.size());
    // Each new value must be found on exactly the row it was written to.
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(idsOf(values[(i + 1) % values.size()] + QStringLiteral("!")), QString::number(i)) << i;
    // Each delete finds its row by the changed hostile text.
    for (tab->first(); !tab->eof();) tab->deleteRecord();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM H")), QStringLiteral("0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM CANARY")), QStringLiteral("3"));
}

// A refused UPDATE, INSERT or DELETE leaves the dataset as it was before the post or delete. The
// edit or new record stays open for correction, and cancel brings back the row read from the
// server.
TEST_F(Table, RefusedStatementsLeaveStateAndOverlay) {
    t.exec(QStringLiteral("CREATE TABLE T (ID int, NEV varchar(5));"
                          "INSERT INTO T VALUES (1,'a'),(2,'b'),(3,'c')"));
    auto tab = table(QStringLiteral("T"), QStringLiteral("ID"));
    tab->open();
    tab->setRecNo(2);

    // Update refused (too long for the column).
    tab->edit();
    f(*tab, "NEV")->setAsString(QStringLiteral("hosszú név"));
    EXPECT_TRUE(errorOf([&] { tab->post(); }).startsWith(QLatin1String("MySQL Error ")));
    EXPECT_EQ(tab->state(), DatasetState::Edit);
    EXPECT_EQ(f(*tab, "NEV")->asString(), QStringLiteral("hosszú név"));
    tab->cancel();
    EXPECT_EQ(f(*tab, "NEV")->asString(), QStringLiteral("b"));
    // The stored row, index 1 counted from 0, still holds "b".
    EXPECT_EQ(tab->peekValue(1, *f(*tab, "NEV")), QVariant(QStringLiteral("b")));

    // Insert refused.
    tab->append();
    f(*tab, "ID")->setAsInteger(4);
    f(*tab, "NEV")->setAsString(QStringLiteral("hosszú név"));
    EXPECT_TRUE(errorOf([&] { tab->post(); }).startsWith(QLatin1String("MySQL Error ")));
    EXPECT_EQ(tab->state(), DatasetState::Insert);
    tab->cancel();
    // Cancelling the refused insert leaves the three rows read at open.
    EXPECT_EQ(tab->recordCount(), 3);

    // Delete refused (the table went away behind the component).
    tab->setRecNo(2);
    // After the rename, the generated DELETE names a table that no longer exists.
    t.exec(QStringLiteral("RENAME TABLE T TO T2"));
    EXPECT_TRUE(errorOf([&] { tab->deleteRecord(); }).startsWith(QLatin1String("MySQL Error ")));
    EXPECT_EQ(tab->state(), DatasetState::Browse);
    // The row stays shown, and the cursor stays on ID 2.
    EXPECT_TRUE(tab->rowVisible(1));
    EXPECT_EQ(f(*tab, "ID")->asInteger(), 2);
    QStringList ids;
    for (tab->first(); !tab->eof(); tab->next()) ids << f(*tab, "ID")->asString();
    EXPECT_EQ(ids.join(QLatin1Char(',')), QStringLiteral("1,2,3"));
    EXPECT_EQ(rows(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ID,NEV) ORDER BY ID) FROM T2")), QStringLiteral("1a,2b,3c"));
}

// Changes are kept as an overlay on the rows read at open. 30 deletes plus 70 edits reach the
// bound of 100 changes. The re-read happens at the next read of a row, not in the post, and it
// must leave the cursor on ID 100.
TEST_F(Table, OverlayBoundRereadsAndKeepsTheCursorOnItsRow) {
    t.exec(QStringLiteral("CREATE TABLE T (ID int, V varchar(10));"
                          "INSERT INTO T SELECT seq, 'r' FROM seq_1_to_150"));
    auto tab = table(QStringLiteral("T"), QStringLiteral("ID"));
    tab->open();
    t.exec(QStringLiteral("INSERT INTO T VALUES (151, 'idegen')"));  // only re-reading shows it

    // 30 deletes, then 70 edits: the 100th change re-reads the table.
    tab->first();
    for (int i = 1; i <= 30; ++i) tab->deleteRecord();
    // Each delete moves to the next row, so after 30 deletes the cursor is on ID 31.
    ASSERT_EQ(tab->fieldByName(QStringLiteral("ID"))->asInteger(), 31);
    for (int i = 31; i <= 100; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(tab->fieldByName(QStringLiteral("ID"))->asInteger(), i);
        tab->edit();
        tab->fieldByName(QStringLiteral("V"))->setAsString(QStringLiteral("m%1").arg(i));
        tab->post();
        EXPECT_EQ(tab->overlayRereads(), 0);  // re-read only when the rows are looked at again
        // There is no next after ID 100, so the field read below is the first read after the
        // bound.
        if (i < 100) tab->next();
    }
    EXPECT_EQ(tab->fieldByName(QStringLiteral("ID"))->asInteger(), 100);
    EXPECT_EQ(tab->overlayRereads(), 1);
    EXPECT_EQ(tab->fieldByName(QStringLiteral("V"))->asString(), QStringLiteral("m100"));
    // 150 rows, less 30 deleted, plus row 151 written by the test connection, gives 121.
    EXPECT_EQ(tab->recordCount(), 121);  // the server's count again
    tab->last();
    EXPECT_EQ(tab->fieldByName(QStringLiteral("ID"))->asInteger(), 151);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T WHERE V LIKE 'm%'")), QStringLiteral("70"));
}

TEST_F(Table, PostsPastTheOverlayBoundRereadAtTheNextRead) {
    // 120 new rows cross the bound once; nothing is re-read until a row is read or the cursor
    // moves, and then the rows shown are the server's: a row another connection wrote appears.
    // The cursor was on the last posted row (ID 220, position 125 of 126).
    struct Case {
        const char* what;
        std::function<void(TUniSQLTable&)> read;
        int id;  // the active row's ID afterwards
    };
    // idField is set in each case after open and used by the peek case, and is checked below to be
    // the same pointer after the re-read.
    const Field* idField = nullptr;
    // Each case reads the table in one way after the bound is crossed. There are 5 old rows, 120
    // new ones and ID 1000 from the test connection: 126 rows in all. ID 1000 is last at index
    // 125, and ID 220 is at bookmark 124. So next from 220 reaches 1000, prior reaches 219, and
    // deleting 220 lands on 1000.
    const Case cases[] = {
        {"field read", [](TUniSQLTable& tab) { tab.fieldByName(QStringLiteral("V"))->asString(); }, 220},
        {"record count", [](TUniSQLTable& tab) { EXPECT_EQ(tab.recordCount(), 126); }, 220},
        {"peek of a row", [&](TUniSQLTable& tab) { EXPECT_EQ(tab.peekValue(125, *idField), QVariant(1000)); }, 220},
        {"bookmark", [](TUniSQLTable& tab) { EXPECT_EQ(tab.bookmark(), 124); }, 220},
        {"next", [](TUniSQLTable& tab) { tab.next(); }, 1000},
        {"prior", [](TUniSQLTable& tab) { tab.prior(); }, 219},
        {"first", [](TUniSQLTable& tab) { tab.first(); }, 1},
        {"last", [](TUniSQLTable& tab) { tab.last(); }, 1000},
        {"cancelled new record",
         [](TUniSQLTable& tab) {
             tab.append();
             tab.cancel();
         },
         220},
        {"delete",
         [&](TUniSQLTable& tab) {
             tab.deleteRecord();
             EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID = 220")), QStringLiteral("0"));
         },
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.exec(QStringLiteral("DROP TABLE IF EXISTS T; CREATE TABLE T (ID int, V varchar(10));"
                              "INSERT INTO T SELECT seq, 'r' FROM seq_1_to_5"));
        auto tab = table(QStringLiteral("T"), QStringLiteral("ID"));
        tab->open();
        idField = f(*tab, "ID");
        // 120 posts cross the bound of 100 changes; posting alone does not re-read.
        for (int id = 101; id <= 220; ++id) {
            tab->append();
            f(*tab, "ID")->setAsInteger(id);
            f(*tab, "V")->setAsString(QStringLiteral("u%1").arg(id));
            tab->post();
        }
        EXPECT_EQ(tab->overlayRereads(), 0);
        t.exec(QStringLiteral("INSERT INTO T VALUES (1000, 'idegen')"));
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T WHERE V LIKE 'u%'")), QStringLiteral("120"));

        c.read(*tab);
        EXPECT_EQ(tab->overlayRereads(), 1);
        EXPECT_EQ(f(*tab, "ID"), idField);  // the fields callers hold outlive the re-read
        EXPECT_EQ(f(*tab, "ID")->asInteger(), c.id);
        // The expected V follows from the ID: 1000 was written by the test connection, IDs above
        // 100 by this loop, and ID 1 is an original row.
        EXPECT_EQ(f(*tab, "V")->asString(), c.id == 1000 ? QStringLiteral("idegen")
                                            : c.id > 100   ? QStringLiteral("u%1").arg(c.id)
                                                           : QStringLiteral("r"));
        tab->last();
        EXPECT_EQ(f(*tab, "ID")->asInteger(), 1000);
        EXPECT_EQ(tab->overlayRereads(), 1);  // once re-read, moving on does not re-read again
    }
}

// 230 of the 250 rows are flagged. Deleting one moves to the next row, so the loop calls next()
// only on unflagged rows. The deletes cross the overlay bound, and the re-read must keep the
// cursor on the row after the deleted one, or a flagged row would be passed over. guard caps the
// loop at 1000 passes, so a cursor that stops moving ends the test instead of hanging it.
TEST_F(Table, DeletingInALoopPastTheOverlayBoundMissesNoRow) {
    t.exec(QStringLiteral("CREATE TABLE T (ID int, TOROL int);"
                          "INSERT INTO T SELECT seq, seq <= 230 FROM seq_1_to_250"));
    auto tab = table(QStringLiteral("T"), QStringLiteral("ID"));
    tab->open();
    int guard = 0;
    for (tab->first(); !tab->eof() && guard < 1000; ++guard) {
        if (tab->fieldByName(QStringLiteral("TOROL"))->asInteger() == 1) tab->deleteRecord();
        else tab->next();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T WHERE TOROL = 1")), QStringLiteral("0"));
    // 250 rows less the 230 flagged leave 20.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("20"));
}

// The row condition must match EUADOSZ being NULL on the server while the field holds an empty
// text, both for the UPDATE of P1 and for the later DELETE.
TEST_F(Table, RowsWithNullTextsCanBeChangedAndDeleted) {
    // A column added by an upgrade holds NULL in the old rows; it reads as an empty text.
    t.exec(QStringLiteral("CREATE TABLE P (PKOD varchar(8), EUADOSZ char(30));"
                          "INSERT INTO P VALUES ('P1', NULL), ('P2', '')"));
    auto tab = table(QStringLiteral("P"), QStringLiteral("PKOD"));
    tab->open();
    tab->edit();
    f(*tab, "PKOD")->setAsString(QStringLiteral("P9"));
    tab->post();
    EXPECT_EQ(rows(QStringLiteral("SELECT GROUP_CONCAT(PKOD ORDER BY PKOD) FROM P")), QStringLiteral("P2,P9"));
    tab->first();
    tab->deleteRecord();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM P")), QStringLiteral("1"));
}

// Each case sets one text on a field of a new record; a refused text throws an EDatabaseError. AR
// takes a sign, spaces, an exponent, space grouping, a comma decimal and a leading dot, but not
// "+-5", "1e" or two dots. NAP drops a time and refuses 30 February. PONT keeps the time of a
// dotted date, while a dashed date or an hour of 25 yields midnight rather than a refusal.
TEST_F(Table, TextsTurnIntoValuesByFieldType) {
    // What imports rely on: the texts a file holds become the field's value, or are refused.
    t.exec(QStringLiteral("CREATE TABLE V (AR double, NAP date, PONT datetime)"));
    auto tab = table(QStringLiteral("V"));
    tab->open();
    tab->append();
    struct Case {
        const char* field;
        const char* text;
        QVariant value; // invalid: the text is refused
    };
    const Case cases[] = {
        {"AR", "1234.5", 1234.5},
        {"AR", "   -0.2500", -0.25},
        {"AR", "+1.5", 1.5},
        {"AR", "1e3", 1000.0},
        {"AR", "12 345,5", 12345.5},
        {"AR", ".5", 0.5},
        {"AR", "0.1", 0.1},
        {"AR", "+-5", {}},
        {"AR", "1e", {}},
        {"AR", "1.2.3", {}},
        {"NAP", "2024.03.05", QDate(2024, 3, 5)},
        {"NAP", "2024-03-05", QDate(2024, 3, 5)},
        {"NAP", "2024.3.5", QDate(2024, 3, 5)},
        {"NAP", "2024.02.30", {}},
        {"NAP", "2024.03.05 10:11:12", QDate(2024, 3, 5)},
        {"PONT", "2024.03.05 10:11:12", QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12))},
        {"PONT", "2024-03-05 10:11:12", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"PONT", "2024.03.05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"PONT", "2024.03.05 25:00:00", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
        // The same new record is reused for every case, and each text replaces the field's
        // previous value.
        Field* field = f(*tab, c.field);
        const QString error = errorOf([&] { field->setAsString(QString::fromUtf8(c.text)); });
        if (!c.value.isValid()) {
            EXPECT_NE(error, QStringLiteral("<no error>"));
            continue;
        }
        EXPECT_EQ(error, QStringLiteral("<no error>"));
        EXPECT_EQ(field->value(), c.value);
    }
    // Nothing was posted: cancel drops the new record.
    tab->cancel();
}

// appendInsertValues adds the current record's row, formatted as a post would send it, to
// rowsText, and the test puts the commas between rows. insertRows sends all rows at once and
// returns the number inserted.
TEST_F(Table, RowsAppendedTogetherCarryTheValuesAPostWould) {
    t.exec(QStringLiteral("CREATE TABLE P (NEV varchar(40), AR decimal(12,2), NAP date)"));
    auto tab = table(QStringLiteral("P"));
    tab->open();
    QString rowsText;
    const char* names[] = {"O'Brien \\ Kft.", "", "Árvíztűrő"};
    for (const char* name : names) {
        tab->append();
        f(*tab, "NEV")->setAsString(QString::fromUtf8(name));
        // The empty name leaves AR and NAP unset, to show the values they go in with.
        if (*name) f(*tab, "AR")->setAsString(QStringLiteral("2.5"));
        if (*name) f(*tab, "NAP")->setAsString(QStringLiteral("2024.01.02"));
        if (!rowsText.isEmpty()) rowsText += QLatin1Char(',');
        tab->appendInsertValues(rowsText);
        // Cancel drops the record so nothing is posted row by row; only the text built above is
        // sent.
        tab->cancel();
    }
    EXPECT_EQ(tab->insertRows(rowsText), 3);
    // Empty numbers go in as 0 and empty dates as 1900-01-01, as a post sends them.
    EXPECT_EQ(rows(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', NEV, AR, NAP) ORDER BY NEV SEPARATOR '/') FROM P")),
              QStringLiteral("|0.00|1900-01-01/Árvíztűrő|2.50|2024-01-02/O'Brien \\ Kft.|2.50|2024-01-02"));
    // insertRows writes to the server only, and the dataset does not gain the rows until Reopen.
    EXPECT_EQ(tab->recordCount(), 0); // shown once the table is opened again
    tab->Reopen();
    EXPECT_EQ(tab->recordCount(), 3);
}
