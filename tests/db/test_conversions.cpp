// Column texts into typed field values, through real SELECTs.
#include "DatabaseError.h"
#include "MysqlDriver.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace testsupport;

namespace {

class Conversions : public ::testing::Test {
protected:
    void SetUp() override {
        // Five rows of edge values. Row 2 is NULL in every column except V, which is ''. Rows 3
        // and 5 hold dates in 1900, and row 4 holds the largest 32-bit int.
        t.exec(QStringLiteral(
            "CREATE TABLE K (ID int, D date, DT datetime, TS timestamp NULL DEFAULT NULL, T time, DE decimal(12,2), "
            "F double, V varchar(40), TX text, B blob, I int);"
            "INSERT INTO K VALUES (1, '0000-00-00', '2005-03-07 14:30:00', '2005-03-07 14:30:15', '12:34:56', 1234.5, "
            "-1.5e20, NULL, 'hosszú szöveg', 'bináris', -7);"
            "INSERT INTO K VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, '', NULL, NULL, NULL);"
            "INSERT INTO K VALUES (3, '1900-01-01', '1900-01-01 10:00:00', NULL, '00:00:00', 0.05, 12.5, 'Árvíztűrő', '', "
            "NULL, 0);"
            "INSERT INTO K VALUES (4, '1901-01-01', '0000-00-00 00:00:00', NULL, NULL, -3, 0, 'x', NULL, NULL, 2147483647);"
            "INSERT INTO K VALUES (5, '1900-12-31', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    }

    /// Opens a query on the test database.
    std::unique_ptr<TUniSQLQuery> open(const QString& sql) {
        // Opens at once, so an error from open reaches the caller.
        auto q = std::make_unique<TUniSQLQuery>();
        q->setDatabase(&t.db());
        q->setSQL(sql);
        q->open();
        return q;
    }

    TestDatabase t;
};

// An invalid QDate or QDateTime stands for "no date".
const QDate kNoDate;
const QDateTime kNoDateTime;

} // namespace

TEST_F(Conversions, ColumnValuesAndHasValueRule) {
    struct Case {
        const char* column;
        int id;
        FieldType type;
        bool hasValue;
        QVariant value;
        QString text;  // display text
    };
    // Date and time fields always count as having a value, even when they hold no date. Only
    // strings can lack one.
    const Case cases[] = {
        // DATE: the year rule makes 1900 and earlier no date.
        {"D", 1, FieldType::Date, true, kNoDate, ""},
        {"D", 2, FieldType::Date, true, kNoDate, ""},
        {"D", 3, FieldType::Date, true, kNoDate, ""},
        {"D", 5, FieldType::Date, true, kNoDate, ""},
        {"D", 4, FieldType::Date, true, QDate(1901, 1, 1), "1901.01.01"},
        // DATETIME: the date only, at midnight; no year rule.
        {"DT", 1, FieldType::DateTime, true, QDateTime(QDate(2005, 3, 7), QTime(0, 0)), "2005.03.07"},
        {"DT", 3, FieldType::DateTime, true, QDateTime(QDate(1900, 1, 1), QTime(0, 0)), "1900.01.01"},
        {"DT", 4, FieldType::DateTime, true, kNoDateTime, ""},
        {"DT", 2, FieldType::DateTime, true, kNoDateTime, ""},
        // TIMESTAMP keeps its time of day.
        {"TS", 1, FieldType::DateTime, true, QDateTime(QDate(2005, 3, 7), QTime(14, 30, 15)), "2005.03.07 14:30:15"},
        {"TS", 2, FieldType::DateTime, true, kNoDateTime, ""},
        {"T", 1, FieldType::Time, true, QTime(12, 34, 56), "12:34:56"},
        {"T", 3, FieldType::Time, true, QTime(0, 0), "00:00:00"},
        {"T", 2, FieldType::Time, true, QTime(), ""},
        // Numbers always have a value; NULL reads as 0.
        {"DE", 1, FieldType::Float, true, 1234.5, "1234.5"},
        {"DE", 3, FieldType::Float, true, 0.05, "0.05"},
        {"DE", 4, FieldType::Float, true, -3.0, "-3"},
        {"DE", 2, FieldType::Float, true, 0.0, "0"},
        {"F", 1, FieldType::Float, true, -1.5e20, "-1.5E20"},
        {"F", 3, FieldType::Float, true, 12.5, "12.5"},
        {"I", 1, FieldType::Integer, true, -7, "-7"},
        {"I", 4, FieldType::Integer, true, 2147483647, "2147483647"},
        {"I", 2, FieldType::Integer, true, 0, "0"},
        // Strings: NULL and '' have no value.
        {"V", 1, FieldType::String, false, QString(), ""},
        {"V", 2, FieldType::String, false, QString(), ""},
        {"V", 3, FieldType::String, true, QStringLiteral("Árvíztűrő"), "Árvíztűrő"},
        {"TX", 1, FieldType::String, true, QStringLiteral("hosszú szöveg"), "hosszú szöveg"},
        {"TX", 3, FieldType::String, false, QString(), ""},
        {"TX", 2, FieldType::String, false, QString(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 of row %2").arg(QLatin1String(c.column)).arg(c.id).toStdString());
        auto q = open(QStringLiteral("SELECT %1 FROM K WHERE ID=%2").arg(QLatin1String(c.column)).arg(c.id));
        ASSERT_EQ(q->fieldCount(), 1);
        const Field* f = q->field(0);
        EXPECT_EQ(f->name(), QLatin1String(c.column));
        EXPECT_EQ(f->dataType(), c.type);
        // hasValue is the opposite of isNull.
        EXPECT_EQ(!f->isNull(), c.hasValue);
        EXPECT_EQ(f->value(), c.value) << f->value().toString().toStdString();
        EXPECT_EQ(f->asString(), c.text);
    }
}

TEST_F(Conversions, UnmappedColumnsKeepTheirFieldNumbers) {
    // B (a BLOB) and the NULL column get no field, so 4 of the 6 selected columns are mapped.
    auto q = open(QStringLiteral("SELECT ID, B, V, TX, NULL AS N, I FROM K WHERE ID=3"));
    ASSERT_EQ(q->fieldCount(), 4);
    struct Expect {
        const char* name;
        int fieldNo;
        QVariant value;
    };
    const Expect expected[] = {{"ID", 1, 3}, {"V", 3, QStringLiteral("Árvíztűrő")}, {"TX", 4, QString()}, {"I", 6, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(q->field(i)->name(), QLatin1String(expected[i].name));
        EXPECT_EQ(q->field(i)->fieldNo(), expected[i].fieldNo);
        EXPECT_EQ(q->field(i)->value(), expected[i].value);
    }
    EXPECT_EQ(q->findField(QStringLiteral("B")), nullptr);
    // The size of a string field comes from varchar(40).
    EXPECT_EQ(q->fieldByName(QStringLiteral("V"))->size(), 40);

    // SELECT * of the table: the BLOB in the middle has no field either.
    auto all = open(QStringLiteral("SELECT * FROM K ORDER BY ID"));
    EXPECT_EQ(all->fieldCount(), 10);
    EXPECT_EQ(all->findField(QStringLiteral("B")), nullptr);
    EXPECT_EQ(all->fieldByName(QStringLiteral("I"))->fieldNo(), 11);
    EXPECT_EQ(all->fieldByName(QStringLiteral("I"))->asInteger(), -7);
    EXPECT_EQ(all->fieldByName(QStringLiteral("TX"))->asString(), QStringLiteral("hosszú szöveg"));
}

TEST_F(Conversions, FieldDefinitionsOfAClosedQuery) {
    TUniSQLQuery q;
    q.setDatabase(&t.db());
    q.setSQL(QStringLiteral("SELECT ID, B, V, DE FROM K"));
    struct Def {
        const char* name;
        FieldType type;
        int fieldNo;
    };
    const auto check = [&](std::initializer_list<Def> expected) {
        // Definitions exist before open and list only the mapped columns.
        const QList<FieldDef>& defs = q.fieldDefs();
        ASSERT_EQ(defs.size(), qsizetype(expected.size()));
        int i = 0;
        for (const Def& d : expected) {
            EXPECT_EQ(defs[i].name, QLatin1String(d.name));
            EXPECT_EQ(defs[i].type, d.type);
            EXPECT_EQ(defs[i].fieldNo, d.fieldNo);
            ++i;
        }
    };
    check({{"ID", FieldType::Integer, 1}, {"V", FieldType::String, 3}, {"DE", FieldType::Float, 4}});
    EXPECT_FALSE(q.active());
    // New text, new definitions.
    q.setSQL(QStringLiteral("SELECT D, TS FROM K"));
    check({{"D", FieldType::Date, 1}, {"TS", FieldType::DateTime, 2}});
    q.open();
    EXPECT_EQ(q.recordCount(), 5);
}

TEST_F(Conversions, ResultWithoutMappedColumnsCanBeWalked) {
    auto q = open(QStringLiteral("SELECT B FROM K ORDER BY ID"));
    EXPECT_EQ(q->fieldCount(), 0);
    EXPECT_EQ(q->recordCount(), 5);
    int seen = 0;
    // The limit of 10 stops the loop if eof were never reached.
    for (q->first(); !q->eof() && seen < 10; q->next()) ++seen;
    EXPECT_EQ(seen, 5);
    q->setRecNo(3);
    EXPECT_EQ(q->recNo(), 3);
}

TEST_F(Conversions, AggregatesOfDecimalsAreFloats) {
    // SUM, MAX, MIN and AVG all come back as floats, and COUNT as an integer.
    auto q = open(QStringLiteral("SELECT SUM(DE) S, MAX(DE) M, MIN(DE) L, AVG(I) A, COUNT(*) C FROM K"));
    struct Expect {
        const char* name;
        FieldType type;
        QVariant value;
    };
    // SUM(DE) is 1234.5 + 0.05 − 3 = 1231.55, with NULLs ignored. AVG(I) is (−7 + 0 + 2147483647)
    // / 3 = 715827880 over the three non-NULL rows.
    const Expect expected[] = {{"S", FieldType::Float, 1231.55},
                               {"M", FieldType::Float, 1234.5},
                               {"L", FieldType::Float, -3.0},
                               {"A", FieldType::Float, 715827880.0},
                               {"C", FieldType::Integer, 5}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        const Field* f = q->fieldByName(QLatin1String(e.name));
        EXPECT_EQ(f->dataType(), e.type);
        // Sums of decimals may not be exact doubles, so floats are compared with DOUBLE_EQ.
        if (e.type == FieldType::Float) EXPECT_DOUBLE_EQ(f->asFloat(), e.value.toDouble());
        else EXPECT_EQ(f->value(), e.value);
    }
}

TEST_F(Conversions, ShowColumnsGivesStringFields) {
    t.exec(QStringLiteral("CREATE TABLE P (PKOD varchar(10) DEFAULT 'A1', AR decimal(12,2), NEV text)"));
    // Every column of SHOW COLUMNS comes back as a string.
    auto q = open(QStringLiteral("SHOW COLUMNS FROM P"));
    for (const char* name : {"Field", "Type", "Null", "Key", "Default", "Extra"}) {
        const Field* f = q->findField(QLatin1String(name));
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->dataType(), FieldType::String) << name;
    }
    struct Row {
        const char* field;
        const char* type;
        const char* defaultValue;  // nullptr: no value
    };
    const Row rows[] = {{"PKOD", "varchar(10)", "A1"}, {"AR", "decimal(12,2)", nullptr}, {"NEV", "text", nullptr}};
    ASSERT_EQ(q->recordCount(), 3);
    q->first();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.field);
        EXPECT_EQ(q->fieldByName(QStringLiteral("Field"))->asString(), QLatin1String(r.field));
        EXPECT_EQ(q->fieldByName(QStringLiteral("Type"))->asString(), QLatin1String(r.type));
        const Field* def = q->fieldByName(QStringLiteral("Default"));
        // A column without a default shows NULL in Default, not an empty text.
        EXPECT_EQ(def->isNull(), r.defaultValue == nullptr);
        if (r.defaultValue) {
            EXPECT_EQ(def->asString(), QLatin1String(r.defaultValue));
        }
        q->next();
    }
}

TEST(DateLiteral, Format) {
    const DriverOps& ops = mysqldriver::ensureInstalled();
    struct Case {
        QDate date;
        const char* literal;
    };
    // Years are padded to four digits. An invalid date gives the zero-date literal.
    const Case cases[] = {{QDate(2005, 3, 7), "'2005-03-07'"},
                          {QDate(1900, 1, 1), "'1900-01-01'"},
                          {QDate(999, 12, 31), "'0999-12-31'"},
                          {QDate(), "'0000-00-00'"}};
    for (const Case& c : cases) EXPECT_EQ(ops.DateLiteral(c.date), QLatin1String(c.literal));
}

TEST(TextDecoding, GivesWhatQtGives) {
    // Stored texts are decoded by a fast path of our own: it must give Qt's text for every
    // input, the malformed ones included (those are left to Qt).
    const QByteArray cases[] = {
        "", "a", "Kovács és Társa Kft.", "Árvíztűrő tükörfúrógép ÁRVÍZTŰRŐ", "Nyomtatópapír A4 80 g/m²",
        "Festék – akciós", "12345678", "1234567é", "éééééééééé", "€ 100", "\xF0\x9F\x98\x80 smile",
        "\xC3", "ab\xC3", "\xE2\x82", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xEF\xBB\xBF" "BOM",
        "\xEF\xBF\xBE", "\xEF\xB7\x90", "\x80 lone", "\xFF", QByteArray("nul\0nul", 7), "0123456789abcdef\xC3\xA1",
        // Longer texts: other characters after ASCII runs of every length within sixteen bytes.
        "Árvíztűrő tükörfúrógép, Nyomtatópapír A4 80 g/m² – akciós", "0123456789abcdeé0123456789abcdef",
        "é0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef\xF0\x9F\x98\x80",
        "0123456789a\xE2\x82\xAC 100 0123456789 \xC3", "0123456789abcdef0123456789abcd\xC0\xAF"};
    for (const QByteArray& c : cases)
        EXPECT_EQ(valueconv::fromUtf8(c.constData(), std::size_t(c.size())), QString::fromUtf8(c)) << c.toHex().constData();
}

TEST(DateText, EveryDayAgreesWithTheCalendar) {
    // The stored day numbers are computed without QDate: every day of four centuries (leap days
    // of 1900, 2000 and 2100 included) and the last one must give the calendar's date.
    for (QDate d(1801, 1, 1); d <= QDate(2200, 12, 31); d = d.addDays(1)) {
        const QByteArray text = d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        ASSERT_EQ(valueconv::parseDate(text.constData(), std::size_t(text.size()), false), d) << text.constData();
    }
    struct Case {
        const char* text;
        bool yearRule;
        QDate date;
    };
    // With the year rule, 1900-12-31 gives no date. 1900-02-29 gives no date even without it,
    // because 1900 is no leap year. 2000-02-29 is valid.
    const Case cases[] = {{"9999-12-31", true, QDate(9999, 12, 31)}, {"1901-01-01", true, QDate(1901, 1, 1)},
                          {"1900-12-31", true, QDate()},             {"1900-02-29", false, QDate()},
                          {"2000-02-29", true, QDate(2000, 2, 29)},  {"2023-02-29", true, QDate()},
                          {"2024-04-31", true, QDate()},             {"2024-13-01", true, QDate()},
                          {"0000-00-00", false, QDate()},            {"2024-1x-01", true, QDate()}};
    for (const Case& c : cases)
        EXPECT_EQ(valueconv::parseDate(c.text, std::strlen(c.text), c.yearRule), c.date) << c.text;
}

TEST_F(Conversions, ValueThatDoesNotConvertFailsTheOpenAndLeavesTheConnectionUsable) {
    TUniSQLQuery q;
    q.setDatabase(&t.db());
    // A 64-bit integer column is read as a 32-bit integer: the third row does not fit.
    q.setSQL(QStringLiteral("SELECT ID, CAST(ID AS SIGNED) * 1000000000 AS N FROM K ORDER BY ID"));
    try {
        q.open();
        ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
        // The whole open fails, and the message names the value that did not fit.
        EXPECT_TRUE(e.message().startsWith(QLatin1String("MySQL Error "))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String("3000000000"))) << e.message().toStdString();
    }
    EXPECT_FALSE(q.active());
    // After the failure the connection still answers.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM K")), QStringLiteral("5"));
}

TEST_F(Conversions, EveryRowAndTextSurvivesTheGrowthOfTheResultBlocks) {
    // Results start with small blocks that grow: rows and texts must read back whole across every
    // growth step, into several full blocks, with texts longer than the first text block.
    for (int rows : {1, 17, 40000}) {
        SCOPED_TRACE(rows);
        // Each row holds "sor n " followed by é repeated n mod 13 times, or 3000 times when n is a
        // multiple of 7. Row 7 carries 3000 é and row 20 carries 7 é.
        auto q = open(QStringLiteral("SELECT seq, cast(concat('sor ', seq, ' ', repeat('é', if(seq % 7 = 0, 3000, seq % 13))) as char(4000)) "
                                     "FROM seq_1_to_%1 ORDER BY seq")
                          .arg(rows));
        ASSERT_EQ(q->recordCount(), rows);
        int n = 0;
        for (q->first(); !q->eof(); q->next()) {
            ++n;
            const QString expected = QStringLiteral("sor %1 ").arg(n) + QString(n % 7 == 0 ? 3000 : n % 13, QChar(0xE9));
            // The first mismatch is reported with its row and ends the walk, so that one fault
            // does not give 40000 failures.
            if (q->field(0)->asInteger() != n || q->field(1)->asString() != expected) {
                ADD_FAILURE() << "row " << n;
                break;
            }
        }
        // Every row must have been walked, with none lost across the block growth.
        EXPECT_EQ(n, rows);
    }
}
