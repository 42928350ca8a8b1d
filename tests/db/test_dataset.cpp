// The dataset contract: navigation, record numbers, bookmarks, deleted rows, Reopen, events.
#include "DatabaseError.h"
#include "TUniSQLTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.exec(QStringLiteral("CREATE TABLE N (ID int, V varchar(10));"
                              "INSERT INTO N VALUES (1,'a'),(2,'b'),(3,'c'),(4,'d'),(5,'e')"));
    }
    std::unique_ptr<TUniSQLQuery> open(const QString& sql) {
        auto q = std::make_unique<TUniSQLQuery>();
        q->setDatabase(&t.db());
        q->setSQL(sql);
        q->open();
        return q;
    }
    std::unique_ptr<TUniSQLTable> openTable() {
        auto tab = std::make_unique<TUniSQLTable>();
        tab->setDatabase(&t.db());
        tab->Tablename = QStringLiteral("N");
        tab->IndexFields = QStringLiteral("ID");
        tab->open();
        return tab;
    }
    static int id(Dataset& d) { return d.fieldByName(QStringLiteral("ID"))->asInteger(); }
    static QString forward(Dataset& d) {
        QStringList ids;
        for (d.first(); !d.eof() && ids.size() < 20; d.next()) ids << QString::number(id(d));
        return ids.join(QLatin1Char(','));
    }
    static QString backward(Dataset& d) {
        QStringList ids;
        for (d.last(); !d.bof() && ids.size() < 20; d.prior()) ids << QString::number(id(d));
        return ids.join(QLatin1Char(','));
    }
    TestDatabase t;
};

} // namespace

// An empty result still has its two fields, whose values read as null; recNo is 0 instead of 1,
// since there is no current row.
TEST_F(DatasetTest, EmptyResult) {
    auto q = open(QStringLiteral("SELECT * FROM N WHERE ID < 0"));
    EXPECT_EQ(q->recordCount(), 0);
    EXPECT_TRUE(q->eof());
    EXPECT_TRUE(q->bof());
    EXPECT_TRUE(q->isEmpty());
    EXPECT_EQ(q->recNo(), 0);
    ASSERT_EQ(q->fieldCount(), 2);  // the fields exist without rows
    EXPECT_TRUE(q->fieldByName(QStringLiteral("V"))->isNull());
    // first, next and last on an empty dataset must not throw; they leave eof and bof both set and
    // recNo at 0.
    q->first();
    EXPECT_TRUE(q->eof());
    q->next();
    EXPECT_TRUE(q->eof());
    q->last();
    EXPECT_TRUE(q->eof());
    EXPECT_TRUE(q->bof());
    EXPECT_EQ(q->recNo(), 0);
    // With no current row the bookmark is -1.
    EXPECT_EQ(q->bookmark(), -1);
}

// Record numbers are 1-based and follow the ORDER BY; opening a non-empty result leaves the first
// row current with recNo 1.
TEST_F(DatasetTest, RecordNumbersAndBookmarks) {
    auto q = open(QStringLiteral("SELECT * FROM N ORDER BY ID"));
    EXPECT_EQ(q->recordCount(), 5);
    EXPECT_FALSE(q->eof());
    EXPECT_EQ(q->recNo(), 1);
    EXPECT_EQ(id(*q), 1);
    q->next();
    EXPECT_EQ(q->recNo(), 2);

    // setRecNo(recordCount()) goes to the last row, here 5.
    q->setRecNo(q->recordCount());
    EXPECT_EQ(id(*q), 5);
    EXPECT_EQ(q->recNo(), 5);
    q->next();
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(id(*q), 5);  // the last row stays current at the end of data
    // Out-of-range numbers, below 1 or above recordCount, are ignored; the dataset stays on row 5,
    // including the eof state left by the next() above.
    for (int ignored : {0, -1, 6}) {
        q->setRecNo(ignored);
        EXPECT_EQ(q->recNo(), 5) << ignored;
    }
    q->setRecNo(1);
    EXPECT_EQ(id(*q), 1);

    // A bookmark taken on row 3 survives a move to the last row and brings back both the row and
    // its recNo.
    q->setRecNo(3);
    const int bm = q->bookmark();
    EXPECT_TRUE(q->bookmarkValid(bm));
    q->last();
    EXPECT_EQ(id(*q), 5);
    q->gotoBookmark(bm);
    EXPECT_EQ(id(*q), 3);
    EXPECT_EQ(q->recNo(), 3);
    // 99 is past the five rows: bookmarkValid rejects it, and gotoBookmark throws EDatabaseError
    // with the text "No record".
    EXPECT_FALSE(q->bookmarkValid(99));
    try {
        q->gotoBookmark(99);
        ADD_FAILURE() << "went to a bookmark past the end";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("No record"));
    }
}

// Deleting through the table keeps each deleted row's slot: recordCount stays 5 while first/next
// and last/prior skip the deleted slots, and the server count drops.
TEST_F(DatasetTest, NavigationSkipsRowsDeletedThroughTheTable) {
    struct Case {
        QList<int> deleted;  // IDs, deleted in this order
        const char* forward;
        const char* backward;
    };
    // The cases cover the first, last and second-to-last rows, two adjacent rows, a scattered set,
    // and all five rows; with all five gone, first() lands on eof at once and both lists are
    // empty.
    const Case cases[] = {
        {{4}, "1,2,3,5", "5,3,2,1"},        // the second-to-last
        {{1}, "2,3,4,5", "5,4,3,2"},        // the first
        {{5}, "1,2,3,4", "4,3,2,1"},        // the last
        {{2, 3}, "1,4,5", "5,4,1"},         // two in a row
        {{1, 5, 3}, "2,4", "4,2"},
        {{1, 2, 3, 4, 5}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forward);
        // Each case restores all five rows and opens a new table, since the previous case deleted
        // rows from N.
        t.exec(QStringLiteral("DELETE FROM N; INSERT INTO N VALUES (1,'a'),(2,'b'),(3,'c'),(4,'d'),(5,'e')"));
        auto tab = openTable();
        for (int d : c.deleted) {
            // Record numbers keep deleted slots, so setRecNo(d) still reaches ID d after earlier
            // deletions; for {1,5,3}, setRecNo(5) finds ID 5 although ID 1 is gone. The ASSERT
            // ends the case if it does not.
            tab->setRecNo(d);
            ASSERT_EQ(id(*tab), d);
            tab->deleteRecord();
        }
        EXPECT_EQ(tab->recordCount(), 5);  // deleted rows still count
        EXPECT_EQ(forward(*tab), QLatin1String(c.forward));
        EXPECT_EQ(backward(*tab), QLatin1String(c.backward));
        // The server count is 5 minus the deletions; for {1,5,3} it is 2.
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM N")), QString::number(5 - c.deleted.size()));
    }
}

// The record numbers around a deleted slot: deleting row 4 makes row 5 current, and next() from
// row 3 skips slot 4 and reaches 5 without eof.
TEST_F(DatasetTest, MovingForwardOverTheDeletedSecondToLastRow) {
    auto tab = openTable();
    tab->setRecNo(4);
    tab->deleteRecord();
    EXPECT_EQ(id(*tab), 5);  // the cursor moves on to the next row
    tab->setRecNo(3);
    tab->next();
    EXPECT_EQ(id(*tab), 5);
    EXPECT_FALSE(tab->eof());
    tab->next();
    EXPECT_TRUE(tab->eof());
    // At eof, row 5 is still current, so prior() goes to the row before it; slot 4 is deleted and
    // skipped, giving 3.
    tab->prior();
    EXPECT_EQ(id(*tab), 3);
    EXPECT_FALSE(tab->bookmarkValid(3));  // the deleted row's bookmark
    EXPECT_THROW(tab->gotoBookmark(3), EDatabaseError);
}

// Reopen reruns the query and returns to the same row when it still exists, picking up both
// changed values and new rows.
TEST_F(DatasetTest, ReopenKeepsThePosition) {
    auto q = open(QStringLiteral("SELECT * FROM N ORDER BY ID"));
    q->setRecNo(3);
    t.exec(QStringLiteral("UPDATE N SET V='új' WHERE ID=3; INSERT INTO N VALUES (6,'f')"));
    q->Reopen();
    // Row 3 is still there, so its recNo stays 3 and its V shows the new text; the inserted row 6
    // raises the count to 6.
    EXPECT_EQ(q->recNo(), 3);
    EXPECT_EQ(id(*q), 3);
    EXPECT_EQ(q->fieldByName(QStringLiteral("V"))->asString(), QStringLiteral("új"));
    EXPECT_EQ(q->recordCount(), 6);

    // The bookmark is gone: the first row.
    q->setRecNo(6);
    t.exec(QStringLiteral("DELETE FROM N WHERE ID > 3"));
    q->Reopen();
    // Row 6 no longer exists after the DELETE, so Reopen falls back to the first row, recNo 1.
    EXPECT_EQ(q->recNo(), 1);
    EXPECT_EQ(id(*q), 1);
    EXPECT_EQ(q->recordCount(), 3);

    // Closed: nothing happens.
    q->close();
    // On a closed dataset Reopen does nothing and leaves it inactive.
    q->Reopen();
    EXPECT_FALSE(q->active());
}

// Every event is logged by name, one operation of each kind is run, and the whole log is compared,
// so both the set of events fired and their order are fixed.
TEST_F(DatasetTest, EventsFireInOrder) {
    TUniSQLTable tab;
    tab.setDatabase(&t.db());
    tab.Tablename = QStringLiteral("N");
    tab.IndexFields = QStringLiteral("ID");
    QStringList log;
    // Each event gets a lambda that appends the name; name points to a string literal, which lives
    // for the whole program.
    auto hook = [&log](Dataset::Event& e, const char* name) { e = [&log, name](Dataset&) { log << QLatin1String(name); }; };
    hook(tab.BeforeOpen, "BeforeOpen");
    hook(tab.AfterOpen, "AfterOpen");
    hook(tab.BeforeClose, "BeforeClose");
    hook(tab.AfterClose, "AfterClose");
    hook(tab.BeforeScroll, "BeforeScroll");
    hook(tab.AfterScroll, "AfterScroll");
    hook(tab.BeforeEdit, "BeforeEdit");
    hook(tab.AfterEdit, "AfterEdit");
    hook(tab.BeforeInsert, "BeforeInsert");
    hook(tab.AfterInsert, "AfterInsert");
    hook(tab.OnNewRecord, "OnNewRecord");
    hook(tab.BeforePost, "BeforePost");
    hook(tab.AfterPost, "AfterPost");
    hook(tab.BeforeCancel, "BeforeCancel");
    hook(tab.AfterCancel, "AfterCancel");
    hook(tab.BeforeDelete, "BeforeDelete");
    hook(tab.AfterDelete, "AfterDelete");

    // open gives only BeforeOpen/AfterOpen, with no scroll pair; next gives
    // BeforeScroll/AfterScroll. append fires BeforeInsert, OnNewRecord, AfterInsert in that order,
    // and deleteRecord adds no scroll events.
    tab.open();
    tab.next();
    tab.edit();
    tab.fieldByName(QStringLiteral("V"))->setAsString(QStringLiteral("x"));
    tab.post();
    tab.append();
    tab.cancel();
    tab.append();
    tab.fieldByName(QStringLiteral("ID"))->setAsInteger(9);
    // The second append is posted as ID 9 and then deleted, so the server ends with the five
    // original rows and only row 2 changed to 'x'.
    tab.post();
    tab.deleteRecord();
    tab.close();
    const QStringList expected = {
        "BeforeOpen",   "AfterOpen",   "BeforeScroll", "AfterScroll",  "BeforeEdit",  "AfterEdit",
        "BeforePost",   "AfterPost",   "BeforeInsert", "OnNewRecord",  "AfterInsert", "BeforeCancel",
        "AfterCancel",  "BeforeInsert", "OnNewRecord", "AfterInsert",  "BeforePost",  "AfterPost",
        "BeforeDelete", "AfterDelete", "BeforeClose",  "AfterClose"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ID,V) ORDER BY ID) FROM N")),
              QStringLiteral("1a,2x,3c,4d,5e"));
}

// A Before handler that throws stops the operation: the exception reaches the caller and the
// dataset and server stay as they were.
TEST_F(DatasetTest, BeforeEventThatThrowsAbortsTheOperation) {
    auto tab = openTable();
    const auto refuse = [](Dataset&) { throw EDatabaseError(QStringLiteral("Nem lehet.")); };
    tab->BeforePost = refuse;
    // No navigation has happened, so edit works on the first row, ID 1 with V 'a'; after the
    // refused post the state is still Edit, and cancel brings back 'a'.
    tab->edit();
    tab->fieldByName(QStringLiteral("V"))->setAsString(QStringLiteral("x"));
    EXPECT_THROW(tab->post(), EDatabaseError);
    EXPECT_EQ(tab->state(), DatasetState::Edit);
    tab->cancel();
    EXPECT_EQ(tab->fieldByName(QStringLiteral("V"))->asString(), QStringLiteral("a"));

    tab->BeforeDelete = refuse;
    // The refused delete leaves the row in place: the count, the navigation order and the server
    // rows are all unchanged.
    EXPECT_THROW(tab->deleteRecord(), EDatabaseError);
    EXPECT_EQ(tab->recordCount(), 5);
    EXPECT_EQ(forward(*tab), QStringLiteral("1,2,3,4,5"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ID,V) ORDER BY ID) FROM N")),
              QStringLiteral("1a,2b,3c,4d,5e"));

    TUniSQLQuery q;
    q.setDatabase(&t.db());
    q.setSQL(QStringLiteral("SELECT * FROM N"));
    // A throwing BeforeOpen leaves the query inactive.
    q.BeforeOpen = refuse;
    EXPECT_THROW(q.open(), EDatabaseError);
    EXPECT_FALSE(q.active());
}

// Queries are read-only: canModify is false, and edit, append and deleteRecord throw while the
// state stays Browse.
TEST_F(DatasetTest, QueriesCannotBeModified) {
    auto q = open(QStringLiteral("SELECT * FROM N"));
    EXPECT_FALSE(q->canModify());
    EXPECT_THROW(q->edit(), EDatabaseError);
    EXPECT_THROW(q->append(), EDatabaseError);
    EXPECT_THROW(q->deleteRecord(), EDatabaseError);
    EXPECT_EQ(q->state(), DatasetState::Browse);

    auto tab = openTable();
    // The table is closed before ReadOnly is set and opened again after it, so the flag is in
    // force for the new open; its refused delete leaves all five rows on the server.
    tab->close();
    tab->ReadOnly = true;
    tab->open();
    EXPECT_FALSE(tab->canModify());
    EXPECT_THROW(tab->edit(), EDatabaseError);
    EXPECT_THROW(tab->deleteRecord(), EDatabaseError);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM N")), QStringLiteral("5"));
}

TEST_F(DatasetTest, FieldLookupIgnoresCaseAndFindsTheFirstMatch) {
    // Two columns whose names differ only in case: every spelling finds the first of them,
    // also the exact spelling of the second, and again on a later lookup.
    auto q = open(QStringLiteral("SELECT 1 AS kod, 2 AS KOD, 3 AS Nev"));
    ASSERT_EQ(q->fieldCount(), 3);
    for (int round = 0; round < 2; ++round) {
        // Index 0 is the first column, "kod"; each spelling resolves to it, on both rounds.
        for (const char* name : {"kod", "KOD", "Kod"})
            EXPECT_EQ(q->fieldByName(QString::fromLatin1(name))->index(), 0) << name << " round " << round;
        EXPECT_EQ(q->fieldByName(QStringLiteral("nev"))->asInteger(), 3);
        EXPECT_EQ(q->fieldByName(QStringLiteral("Nev"))->asInteger(), 3);
    }
    // For an unknown name, findField returns nullptr, while fieldByName throws.
    EXPECT_EQ(q->findField(QStringLiteral("NEVE")), nullptr);
    EXPECT_THROW(q->fieldByName(QStringLiteral("NEVE")), EDatabaseError);

    // Opened again with other columns: nothing remembered from the first ones.
    q->close();
    q->setSQL(QStringLiteral("SELECT 5 AS Nev, 6 AS KOD, 7 AS kod"));
    q->open();
    // After the new open, "kod" gives 6, the value of KOD, the first of the two case-variant
    // columns in the new order.
    EXPECT_EQ(q->fieldByName(QStringLiteral("kod"))->asInteger(), 6);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Nev"))->asInteger(), 5);
}

TEST_F(DatasetTest, RepeatedTextsReadTheirOwnRow) {
    // Equal texts in consecutive rows are stored once and the last text read is kept per column:
    // every row must still give its own text, in any reading order, after an edit and after
    // the rows were read again.
    t.exec(QStringLiteral("CREATE TABLE T (ID int, V varchar(20));"
                          "INSERT INTO T VALUES (1,'Kovács'),(2,'Kovács'),(3,'Kovácsné'),(4,'Kovács'),(5,''),"
                          "(6,NULL),(7,'Kovács'),(8,'kovács'),(9,'Kovácsné')"));
    // Indexed by ID-1. Rows 5 and 6 (empty text and NULL) both expect an empty string; the others
    // place equal texts next to texts that differ only by a suffix or by case, and a shared copy
    // must not mix these up.
    const QStringList expected = {QStringLiteral("Kovács"), QStringLiteral("Kovács"), QStringLiteral("Kovácsné"),
                                  QStringLiteral("Kovács"), QString(), QString(),
                                  QStringLiteral("Kovács"), QStringLiteral("kovács"), QStringLiteral("Kovácsné")};
    TUniSQLTable tab;
    tab.setDatabase(&t.db());
    tab.Tablename = QStringLiteral("T");
    tab.IndexFields = QStringLiteral("ID");
    tab.open();
    // The field pointer is kept across navigation and edits; it is fetched again after Reopen.
    Field* v = tab.fieldByName(QStringLiteral("V"));
    auto at = [&](int id) { return expected[id - 1]; };
    for (tab.first(); !tab.eof(); tab.next()) EXPECT_EQ(v->asString(), at(id(tab))) << id(tab);
    for (tab.last(); !tab.bof(); tab.prior()) EXPECT_EQ(v->asString(), at(id(tab))) << id(tab);
    // Jumps out of sequence, so the text kept per column from the last read never matches the row
    // by accident.
    for (const int n : {3, 1, 9, 2, 8, 4, 7}) {
        tab.setRecNo(n);
        EXPECT_EQ(v->asString(), at(id(tab))) << id(tab);
    }

    tab.setRecNo(2);
    tab.edit();
    v->setAsString(QStringLiteral("Szabó"));
    EXPECT_EQ(v->asString(), QStringLiteral("Szabó"));
    // cancel throws away the edit; the field again shows the stored text of row 2.
    tab.cancel();
    EXPECT_EQ(v->asString(), QStringLiteral("Kovács"));

    // The server change is seen only after Reopen; the cursor stays on ID 2, and both it and the
    // first row show the new text.
    t.exec(QStringLiteral("UPDATE T SET V='Kovácz' WHERE V='Kovács'"));
    tab.Reopen();  // makes the fields again
    v = tab.fieldByName(QStringLiteral("V"));
    EXPECT_EQ(id(tab), 2);
    EXPECT_EQ(v->asString(), QStringLiteral("Kovácz"));
    tab.first();
    EXPECT_EQ(v->asString(), QStringLiteral("Kovácz"));
}
