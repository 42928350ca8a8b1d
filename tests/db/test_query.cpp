// Queries: parameters, statement splitting, hostile text, the statement trace and errors.
#include "DatabaseError.h"
#include "SqlWaitCursor.h"
#include "TUniSQLTable.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Runs the action and returns the message of the EDatabaseError it throws, or the text "<no
// error>" when it returns normally. Any other exception passes through and fails the test. Tests
// compare against "<no error>", so an unexpected error shows up as a readable text mismatch.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

/// Texts a user may type, each of which breaks a statement that pastes it in unescaped.
QStringList hostileTexts() {
    // The list mixes several kinds of text. It has quote and backslash tricks, statement and
    // comment breakers, and text shaped like a placeholder, such as ":PV", that must not be
    // substituted a second time. It also has letters outside ASCII, line breaks and a tab, an
    // embedded NUL, and LIKE wildcards, which stay plain characters under "=".
    return {
        QStringLiteral("O'Brien"),
        QStringLiteral("x\\'; DELETE FROM CANARY; --"),
        QStringLiteral("'); DELETE FROM CANARY; -- "),
        QStringLiteral("\"); DELETE FROM CANARY; #"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("\\"),
        QStringLiteral("\\'"),
        QStringLiteral("''"),
        QStringLiteral(";"),
        QStringLiteral("a;b"),
        QStringLiteral("-- nem megjegyzés"),
        QStringLiteral("/* c */ # d"),
        QStringLiteral(":PV"),
        QStringLiteral(":PID and :pv"),
        QStringLiteral("\"dupla\" 'szimpla' `hát`"),
        QStringLiteral("őűŐŰáé Árvíztűrő tükörfúrógép"),
        QStringLiteral("sor1\r\nsor2\ttab"),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("bájt"),
        QStringLiteral("%_ 100%"),
    };
}

// Each test gets its own TestDatabase in t, and every query built by query() points at that one
// connection.
class Query : public ::testing::Test {
protected:
    // Returns a query with its connection and text set but not yet run. Each test can set
    // parameters first and then choose open() or ExecSQL(). The caller owns the returned query.
    std::unique_ptr<TUniSQLQuery> query(const QString& sql) {
        auto q = std::make_unique<TUniSQLQuery>();
        q->setDatabase(&t.db());
        q->setSQL(sql);
        return q;
    }
    TestDatabase t;
};

} // namespace

// Each case sets its parameters in the listed order, opens the query and compares every column as
// text. The last check shows the placeholders stay in the stored text, so the same query can be
// run again with other values.
TEST_F(Query, ParameterSubstitution) {
    using Params = QList<std::pair<QString, QString>>;
    struct Case {
        const char* what;
        QString sql;
        Params params;  // set in this order
        QStringList expected;  // the values of the row, in field order
    };
    // Substitution works on the text left by earlier parameters but not on what they inserted. In
    // "prefix first", PSZLASZAM also replaces the start of ':PSZLASZAM1', leaving '121', so
    // PSZLASZAM1 then finds nothing. Setting the longer name first makes B 99. An inserted ":PB"
    // stays as written although PB is set later. Unquoted placeholders take raw SQL: " or (X = 2)"
    // widens the count from 1 to 2. Inside quotes, a value with quotes and backslashes comes back
    // exactly.
    const Case cases[] = {
        {"quoted value", QStringLiteral("SELECT ':PSZLASZAM' AS A"), {{"PSZLASZAM", "12"}}, {"12"}},
        {"second value wins", QStringLiteral("SELECT ':PSZLASZAM' AS A"), {{"PSZLASZAM", "12"}, {"PSZLASZAM", "13"}}, {"13"}},
        {"placeholder in lower case", QStringLiteral("SELECT ':pszlaszam' AS A"), {{"PSZLASZAM", "12"}}, {"12"}},
        {"name in lower case", QStringLiteral("SELECT ':PSZLASZAM' AS A"), {{"pszlaszam", "12"}}, {"12"}},
        {"every occurrence", QStringLiteral("SELECT ':PX' A, ':PX' B, :PX + 0 C"), {{"PX", "7"}}, {"7", "7", "7"}},
        // The match is plain text: a name that is a prefix of another replaces its beginning.
        {"prefix first", QStringLiteral("SELECT ':PSZLASZAM' A, ':PSZLASZAM1' B"),
         {{"PSZLASZAM", "12"}, {"PSZLASZAM1", "99"}}, {"12", "121"}},
        {"longer name first", QStringLiteral("SELECT ':PSZLASZAM' A, ':PSZLASZAM1' B"),
         {{"PSZLASZAM1", "99"}, {"PSZLASZAM", "12"}}, {"12", "99"}},
        {"value holding its own placeholder", QStringLiteral("SELECT ':PV' A, ':PV' B"), {{"PV", "x:PVy"}}, {"x:PVy", "x:PVy"}},
        {"value holding a later placeholder", QStringLiteral("SELECT ':PA' A, ':PB' B"), {{"PA", ":PB"}, {"PB", "b"}}, {":PB", "b"}},
        {"bare number", QStringLiteral("SELECT :PN + 1 AS A"), {{"PN", "41"}}, {"42"}},
        {"bare fragment", QStringLiteral("SELECT COUNT(*) A FROM (SELECT 1 X UNION SELECT 2) T WHERE X = 1 :PFELT"),
         {{"PFELT", " or (X = 2)"}}, {"2"}},
        {"empty fragment", QStringLiteral("SELECT COUNT(*) A FROM (SELECT 1 X UNION SELECT 2) T WHERE X = 1 :PFELT"),
         {{"PFELT", ""}}, {"1"}},
        {"after an escaped quote", QStringLiteral("SELECT 'it\\'s :PV' AS A"), {{"PV", "a'b\\"}}, {"it's a'b\\"}},
        {"after a doubled quote", QStringLiteral("SELECT 'it''s :PV' AS A"), {{"PV", "a'b"}}, {"it's a'b"}},
        {"inside double quotes", QStringLiteral("SELECT \"say :PV\" AS A"), {{"PV", "\"q\" 'x' \\"}}, {"say \"q\" 'x' \\"}},
        {"unset placeholder stays", QStringLiteral("SELECT ':PNINCS' AS A"), {{"PV", "x"}}, {":PNINCS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto q = query(c.sql);
        // The order matters: swapping the two SetParam calls of "prefix first" turns the expected
        // '121' into '99'.
        for (const auto& [name, value] : c.params) q->SetParam(name, value);
        q->open();
        // ASSERT_EQ returns from the whole test, so a wrong column count also skips every case
        // after this one.
        ASSERT_EQ(q->fieldCount(), c.expected.size());
        for (int i = 0; i < q->fieldCount(); ++i) EXPECT_EQ(q->field(i)->asString(), c.expected[i]) << i;
        EXPECT_EQ(q->SQL().join(QStringLiteral("\r\n")), c.sql);  // never changed by substitution
    }
}

// Names are kept in upper case, so "pb" and "Pb" are one parameter. The third call replaces the
// value (1 becomes 3) in the slot the first call made, which stays ahead of "PA".
TEST_F(Query, SetParamKeepsNamesInFirstSetOrder) {
    auto q = query(QStringLiteral("SELECT 1"));
    q->SetParam(QStringLiteral("pb"), QStringLiteral("1"));
    q->SetParam(QStringLiteral("PA"), QStringLiteral("2"));
    q->SetParam(QStringLiteral("Pb"), QStringLiteral("3"));
    ASSERT_EQ(q->params().size(), 2);
    EXPECT_EQ(q->params()[0].name, QStringLiteral("PB"));
    EXPECT_EQ(q->params()[0].value, QStringLiteral("3"));
    EXPECT_EQ(q->params()[1].name, QStringLiteral("PA"));
}

// Each case rebuilds table A with rows 1=a, 2=b, 3=c, runs the text through ExecSQL and compares
// what is left as one "ID=V" string. "3=c" means both deletes ran, and a "9=..." entry shows a
// semicolon stayed inside a value.
TEST_F(Query, ExecSQLSplitsAtSemicolonsOutsideQuotes) {
    struct Case {
        const char* what;
        QString sql;
        QString rows;  // ID=V of the table afterwards
    };
    const Case cases[] = {
        {"two deletes", QStringLiteral("DELETE FROM A WHERE ID=1; DELETE FROM A WHERE ID=2"), QStringLiteral("3=c")},
        {"trailing semicolon and lines", QStringLiteral("DELETE FROM A WHERE ID=1;\r\nDELETE FROM A\r\nWHERE ID=2;\r\n"),
         QStringLiteral("3=c")},
        {"empty statements", QStringLiteral("DELETE FROM A WHERE ID=1;;\r\n; DELETE FROM A WHERE ID=2;;"), QStringLiteral("3=c")},
        {"semicolon in single quotes", QStringLiteral("INSERT INTO A VALUES (9,'a;b')"), QStringLiteral("1=a|2=b|3=c|9=a;b")},
        {"semicolon in double quotes", QStringLiteral("INSERT INTO A VALUES (9,\"a;b\"); DELETE FROM A WHERE ID=1"),
         QStringLiteral("2=b|3=c|9=a;b")},
        {"escaped quote before a semicolon", QStringLiteral("INSERT INTO A VALUES (9,'e\\';f'); DELETE FROM A WHERE ID=3"),
         QStringLiteral("1=a|2=b|9=e';f")},
        {"doubled quote before a semicolon", QStringLiteral("INSERT INTO A VALUES (9,'e'';f'); DELETE FROM A WHERE ID=3"),
         QStringLiteral("1=a|2=b|9=e';f")},
        // Comments are skipped: a quote or a semicolon in one neither opens a literal nor splits.
        {"quote in a -- comment", QStringLiteral("-- don't\nDELETE FROM A WHERE ID=1; DELETE FROM A WHERE ID=2"),
         QStringLiteral("3=c")},
        {"quote in a # comment", QStringLiteral("DELETE FROM A WHERE ID=1; # it's \"this\"\r\nDELETE FROM A WHERE ID=2"),
         QStringLiteral("3=c")},
        {"quote in a block comment", QStringLiteral("/* it's\r\n */ DELETE FROM A WHERE ID=1; DELETE /* ` */ FROM A WHERE ID=2"),
         QStringLiteral("3=c")},
        {"semicolon in comments", QStringLiteral("DELETE FROM A WHERE ID=1 -- első; nem vág\n; DELETE /* ; */ FROM A WHERE ID=2"),
         QStringLiteral("3=c")},
        {"comment after the last statement", QStringLiteral("DELETE FROM A WHERE ID=1;\r\n-- vége; it's over\r\n/* */"),
         QStringLiteral("2=b|3=c")},
        {"comment markers inside quotes", QStringLiteral("INSERT INTO A VALUES (9,'-- x;'); INSERT INTO A VALUES (8,\"/*;\"); DELETE FROM A WHERE ID=1"),
         QStringLiteral("2=b|3=c|8=/*;|9=-- x;")},
        {"two dashes without a space", QStringLiteral("DELETE FROM A WHERE ID=3--1; DELETE FROM A WHERE ID=1"),
         QStringLiteral("2=b|3=c")},
        {"executable comment", QStringLiteral("/*!40101 DELETE FROM A WHERE ID='1' */; DELETE FROM A WHERE ID=2"),
         QStringLiteral("3=c")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropping and recreating A keeps the cases independent; otherwise the rows left by one
        // case would change the expected string of the next.
        t.exec(QStringLiteral("DROP TABLE IF EXISTS A; CREATE TABLE A (ID int, V varchar(10));"
                              "INSERT INTO A VALUES (1,'a'),(2,'b'),(3,'c')"));
        // Wrapping the call in errorOf turns a thrown error into a failed comparison that prints
        // the server's message, and the loop goes on to the next case.
        EXPECT_EQ(errorOf([&] { query(c.sql)->ExecSQL(); }), QStringLiteral("<no error>"));
        // GROUP_CONCAT ordered by ID gives one stable text, for example "1=a|2=b|3=c|9=a;b" after
        // an insert.
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ID,'=',V) ORDER BY ID SEPARATOR '|') FROM A")), c.rows);
    }
}

// Statements run one by one with no rollback. The first DELETE stays done, BOGUS throws, and the
// third DELETE is never sent, so rows 2 and 3 remain. The message also names the refused
// statement.
TEST_F(Query, ExecSQLStopsAtTheFirstRefusedStatement) {
    t.exec(QStringLiteral("CREATE TABLE A (ID int); INSERT INTO A VALUES (1),(2),(3)"));
    const QString error = errorOf([&] { query(QStringLiteral("DELETE FROM A WHERE ID=1; BOGUS; DELETE FROM A WHERE ID=2"))->ExecSQL(); });
    EXPECT_TRUE(error.startsWith(QLatin1String("MySQL Error "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("BOGUS"))) << error.toStdString();
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM A")), QStringLiteral("2,3"));
}

// Each value goes in twice: in single quotes with ID i, and in double quotes with ID i+1000.
// CANARY keeping its 3 rows shows no value ran as a statement. H holding 2 rows per value shows no
// value split the text into more statements or swallowed the second insert.
TEST_F(Query, HostileTextRoundTripsThroughQuotedParameters) {
    t.exec(QStringLiteral("CREATE TABLE H (ID int, V varchar(200)); CREATE TABLE CANARY (N int);"
                          "INSERT INTO CANARY VALUES (1),(2),(3)"));
    const QStringList values = hostileTexts();
    auto ins = query(QStringLiteral("INSERT INTO H (ID, V) VALUES (:PID, ':PV');\r\n"
                                    "INSERT INTO H (ID, V) VALUES (:PID + 1000, \":PV\")"));
    for (int i = 0; i < values.size(); ++i) {
        // The same query object is reused; each SetParam replaces the previous value before the
        // next ExecSQL.
        ins->SetParam(QStringLiteral("PID"), i);
        ins->SetParam(QStringLiteral("PV"), values[i]);
        ins->ExecSQL();
    }
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM CANARY")), QStringLiteral("3"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM H")), QString::number(2 * values.size()));

    // Read back by the value itself, as a parameter in a WHERE clause.
    auto sel = query(QStringLiteral("SELECT ID, V FROM H WHERE V = ':PV' COLLATE utf8mb4_bin ORDER BY ID"));
    // The binary collation keeps letter case and accents apart. So a count of 2 shows the lookup,
    // itself built from the hostile value, matched only the two rows written for it.
    for (int i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        sel->SetParam(QStringLiteral("PV"), values[i]);
        // close() followed by open() runs the statement again with the value just set.
        sel->close();
        sel->open();
        ASSERT_EQ(sel->recordCount(), 2);
        EXPECT_EQ(sel->field(0)->asInteger(), i);
        EXPECT_EQ(sel->field(1)->asString(), values[i]);
        // ORDER BY ID puts the single-quoted copy (ID i) first and the double-quoted copy (ID
        // i+1000) second.
        sel->next();
        EXPECT_EQ(sel->field(0)->asInteger(), i + 1000);
        EXPECT_EQ(sel->field(1)->asString(), values[i]);
    }
}

// The column names of the result show where each value landed. A value that got out of its
// literal, identifier or comment would add a column such as C or B, or make the open fail. Where a
// second column exists, it must hold the whole value as text.
TEST_F(Query, ValuesStayInThePlaceOfTheirPlaceholder) {
    t.exec(QStringLiteral("CREATE TABLE CANARY (N int); INSERT INTO CANARY VALUES (1),(2),(3)"));
    struct Case {
        const char* what;
        QString sql;
        QString value;
        QStringList expected;  // the names of the result's columns
    };
    // The value tries to close the backtick identifier and add a counting subquery as a column.
    // Passing means the single column is named by the whole text.
    const QString sneak = QStringLiteral("x` , (SELECT COUNT(*) FROM CANARY) AS `b");
    // In `a``:PV` the doubled backtick belongs to the identifier, so the placeholder is still
    // inside it. The value "`" is doubled too, and the name reads a`` (a` from the text, ` from
    // the value).
    const Case cases[] = {
        // Inside backticks the value is one identifier, whatever it holds.
        {"identifier", QStringLiteral("SELECT 1 AS `:PV`"), sneak, {sneak}},
        {"identifier with doubled backtick", QStringLiteral("SELECT 1 AS `a``:PV`"), QStringLiteral("`"),
         {QStringLiteral("a``")}},
        // A quote inside a comment does not change how the placeholder after it stands.
        {"after a quote in a -- comment", QStringLiteral("SELECT 1 AS A -- don't\n, ':PV' AS B"),
         QStringLiteral("x' AS B, (SELECT COUNT(*) FROM CANARY) AS C, '"), {QStringLiteral("A"), QStringLiteral("B")}},
        {"after a quote in a # comment", QStringLiteral("SELECT 1 AS A # it's\n, \":PV\" AS B"),
         QStringLiteral("x\" AS B, (SELECT COUNT(*) FROM CANARY) AS C, \""), {QStringLiteral("A"), QStringLiteral("B")}},
        {"after a quote in a block comment", QStringLiteral("SELECT 1 AS A /* it's */, ':PV' AS B"),
         QStringLiteral("x' AS B, (SELECT COUNT(*) FROM CANARY) AS C, '"), {QStringLiteral("A"), QStringLiteral("B")}},
        // A placeholder inside a comment stays as written: a value cannot end the comment.
        {"inside a -- comment", QStringLiteral("SELECT 1 AS A -- :PV\n"),
         QStringLiteral("x\n, (SELECT COUNT(*) FROM CANARY) AS B"), {QStringLiteral("A")}},
        {"inside a block comment", QStringLiteral("SELECT 1 AS A /* :PV */"),
         QStringLiteral("*/, (SELECT COUNT(*) FROM CANARY) AS B /*"), {QStringLiteral("A")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto q = query(c.sql);
        q->SetParam(QStringLiteral("PV"), c.value);
        EXPECT_EQ(errorOf([&] { q->open(); }), QStringLiteral("<no error>"));
        // A failed open is already recorded above, and the name checks only make sense for an
        // active result.
        if (!q->active()) continue;
        QStringList names;
        for (const auto& field : q->fields()) names << field->name();
        EXPECT_EQ(names, c.expected);
        // Only the two-column cases have a B column, and B must equal the value unchanged.
        if (names.size() > 1) {
            EXPECT_EQ(q->field(1)->asString(), c.value);
        }
    }
}

// A bare or backtick placeholder holding a NUL is refused. Both ExecSQL and open throw an error
// naming the placeholder. The table keeps rows 1,2,3, which shows no statement cut short at the
// NUL reached the server.
TEST_F(Query, ValuesThatCannotBeSentAreRefused) {
    t.exec(QStringLiteral("CREATE TABLE A (ID int, V varchar(10)); INSERT INTO A VALUES (1,'a'),(2,'b'),(3,'c')"));
    // The client library sends a text up to its first NUL: the rest of the statement would be
    // dropped without a word (here the condition on V).
    const QString nul = QStringLiteral("2") + QChar(0);
    struct Case {
        const char* what;
        QString sql;
        QString value;
    };
    const Case cases[] = {
        {"bare value with NUL", QStringLiteral("DELETE FROM A WHERE ID = :PV AND V = 'x'"), nul},
        {"identifier with NUL", QStringLiteral("DELETE FROM A WHERE `:PV` = 2 AND V = 'x'"), QStringLiteral("ID") + QChar(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto q = query(c.sql);
        q->SetParam(QStringLiteral("PV"), c.value);
        // ExecSQL and open refuse the same value with the same message.
        const QString error = errorOf([&] { q->ExecSQL(); });
        EXPECT_TRUE(error.startsWith(QLatin1String("MySQL Error "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(":PV"))) << error.toStdString();
        EXPECT_EQ(errorOf([&] { q->open(); }), error);
    }
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM A")), QStringLiteral("1,2,3"));
    // A quoted value carries its NUL into the literal, and the statement arrives whole.
    auto ok = query(QStringLiteral("SELECT LENGTH(':PV') AS L, 'vége' AS V"));
    ok->SetParam(QStringLiteral("PV"), QStringLiteral("b") + QChar(0) + QStringLiteral("c"));
    ok->open();
    EXPECT_EQ(ok->field(0)->asInteger(), 3);
    EXPECT_EQ(ok->field(1)->asString(), QStringLiteral("vége"));
}

// The trace depends on a teszt.ini in the working directory, so the test moves into a fresh
// temporary directory. Without the file no teszt.sql appears. With it, each statement run
// overwrites teszt.sql with its final text.
TEST_F(Query, StatementTraceWhenTesztIniExists) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Back restores the old directory in its destructor. Even an ASSERT that ends the test early
    // puts the directory back before QTemporaryDir removes its own.
    struct Back {
        QString path;
        ~Back() { QDir::setCurrent(path); }
    } back{previous};

    auto q = query(QStringLiteral("SELECT 'Kovács' AS N"));
    q->open();
    EXPECT_FALSE(QFile::exists(QStringLiteral("teszt.sql")));
    q->close();

    // The file is left empty: its presence alone turns the trace on.
    QFile ini(QStringLiteral("teszt.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    // A missing trace reads as "<missing>", so the failure message says so instead of comparing
    // against empty bytes.
    auto readTrace = [] {
        QFile f(QStringLiteral("teszt.sql"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    q->open();
    // The literal is split after \xE1 because a hex escape would otherwise swallow the following
    // "c". The letter á is written as that single byte, not as UTF-8.
    EXPECT_EQ(readTrace(), QByteArray("SELECT 'Kov\xE1" "cs' AS N"));  // the program's code page

    // Each statement replaces the previous one.
    t.exec(QStringLiteral("CREATE TABLE A (N int)"));
    auto ex = query(QStringLiteral("INSERT INTO A VALUES (:PN);\r\nDELETE FROM A WHERE N = :PN + 1"));
    ex->SetParam(QStringLiteral("PN"), 5);
    ex->ExecSQL();
    // Only the last of the two statements remains, with :PN substituted, so the trace holds the
    // text the server got, not the stored one.
    EXPECT_EQ(readTrace(), QByteArray("DELETE FROM A WHERE N = 5 + 1"));

    TUniSQLTable tab;
    tab.setDatabase(&t.db());
    tab.Tablename = QStringLiteral("A");
    tab.IndexFields = QStringLiteral("N");
    tab.open();
    // The table component's own open statement goes through the same trace, with its CRLF before
    // ORDER BY.
    EXPECT_EQ(readTrace(), QByteArray("SELECT * FROM A\r\nORDER BY N"));
}

// A hook on the wait cursor counts busy and idle calls. After each failing case the depth must be
// back at 0, so each of these error paths that shows the busy cursor also takes it away.
TEST_F(Query, FailuresAreDatabaseErrorsAndRestoreTheCursor) {
    t.exec(QStringLiteral("CREATE TABLE A (N int)"));
    int depth = 0, calls = 0;
    sqlwait::setHook([&](bool busy) {
        depth += busy ? 1 : -1;
        ++calls;
    });
    // Reset removes the hook when the test ends, because the hook holds depth and calls by
    // reference and would otherwise be called after they are gone.
    struct Reset {
        ~Reset() { sqlwait::setHook({}); }
    } reset;

    // Without setDatabase, both open and ExecSQL throw "Database not defined!".
    TUniSQLQuery orphan;  // no Database
    orphan.setSQL(QStringLiteral("SELECT 1"));
    auto missing = query(QStringLiteral("SELECT * FROM NINCS"));
    auto refused = query(QStringLiteral("INSERT INTO NINCS VALUES (1)"));
    // The connection is built but not connected, so the errors must come back as database errors,
    // not as a hang or a crash.
    auto db = makeConnection(t.name());  // never connected
    TUniSQLQuery unconnected;
    unconnected.setDatabase(db.get());
    unconnected.setSQL(QStringLiteral("SELECT 1"));
    struct Case {
        const char* what;
        std::function<void()> action;
        QString prefix;
        QString contains;
    };
    // The last case opens a DELETE: a statement that returns no rows is refused as a dataset to
    // open.
    const Case cases[] = {
        {"open without database", [&] { orphan.open(); }, QStringLiteral("Database not defined!"), QString()},
        {"exec without database", [&] { orphan.ExecSQL(); }, QStringLiteral("Database not defined!"), QString()},
        {"open refused", [&] { missing->open(); }, QStringLiteral("MySQL Error "), QStringLiteral("nincs")},
        {"exec refused", [&] { refused->ExecSQL(); }, QStringLiteral("MySQL Error "), QStringLiteral("nincs")},
        {"open on a closed connection", [&] { unconnected.open(); }, QStringLiteral("MySQL Error "), QString()},
        {"exec on a closed connection", [&] { unconnected.ExecSQL(); }, QStringLiteral("MySQL Error "), QString()},
        {"open of a statement without rows", [&] { query(QStringLiteral("DELETE FROM A"))->open(); },
         QStringLiteral("MySQL Error "), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString error = errorOf(c.action);
        EXPECT_TRUE(error.startsWith(c.prefix)) << error.toStdString();
        // An empty contains text is found in any message, so the cases without one check only the
        // prefix.
        EXPECT_TRUE(error.contains(c.contains, Qt::CaseInsensitive)) << error.toStdString();
        EXPECT_EQ(depth, 0);
    }
    EXPECT_GT(calls, 0);
    // A failed open leaves the dataset inactive.
    EXPECT_FALSE(missing->active());
    // The connection is still usable after every failure.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM A")), QStringLiteral("0"));
}

// Two results stay open on one connection while a third query runs a SELECT and a DELETE. Both
// open results still read all three rows, and only reopening shows the deleted row gone.
TEST_F(Query, SeveralDatasetsOnOneConnection) {
    t.exec(QStringLiteral("CREATE TABLE A (N int); INSERT INTO A VALUES (1),(2),(3)"));
    auto q1 = query(QStringLiteral("SELECT N FROM A ORDER BY N"));
    auto q2 = query(QStringLiteral("SELECT N FROM A ORDER BY N DESC"));
    q1->open();
    q2->open();
    // A statement with rows run through ExecSQL leaves nothing pending on the connection.
    query(QStringLiteral("SELECT N FROM A; DELETE FROM A WHERE N = 2"))->ExecSQL();
    QStringList seen;
    // This loop visits every row of the result read at open, so the DELETE run since then does not
    // show.
    for (q1->first(); !q1->eof(); q1->next()) seen << q1->field(0)->asString();
    for (q2->first(); !q2->eof(); q2->next()) seen << q2->field(0)->asString();
    EXPECT_EQ(seen.join(QLatin1Char(',')), QStringLiteral("1,2,3,3,2,1"));
    q1->close();
    q1->open();
    // Reopening reads the server again: 3 rows less the deleted N = 2 leaves 2.
    EXPECT_EQ(q1->recordCount(), 2);
}
