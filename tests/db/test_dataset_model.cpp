// The dataset item model makes a QTableView a data-aware grid: rows from the dataset, labels by
// position, and an edited cell posted through the table component.
#include "DatasetModel.h"
#include "TUniSQLTable.h"
#include "TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

struct GridFixture {
    TestDatabase t;
    TUniSQLTable table;
    QTableView view;
    std::unique_ptr<DatasetModel> model;

    GridFixture() {
        t.exec("CREATE TABLE CIKK (CIKKSZ varchar(10), MEGNEV varchar(40), AR decimal(12,2), KELT date);"
               "INSERT INTO CIKK VALUES ('A1','Alma',120.50,'2024-03-01'),('B2','Bab',99,'2024-03-02'),"
               "('C3','Cékla',0,NULL)");
        table.setDatabase(&t.db());
        table.Tablename = "CIKK";
        table.IndexFields = "CIKKSZ";
        model = std::make_unique<DatasetModel>(&table);
        model->setColumnLabels({"Cikkszám", "Megnevezés", "Ár"});
        view.setModel(model.get());
        view.resize(600, 300);
        table.open();
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QString cell(int row, int col) { return model->index(row, col).data().toString(); }
};

} // namespace

TEST(DatasetModel, ShowsRowsWithLabelsByPosition) {
    GridFixture g;
    ASSERT_EQ(g.model->rowCount(), 3);
    ASSERT_EQ(g.model->columnCount(), 4);
    EXPECT_EQ(g.model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Cikkszám"));
    EXPECT_EQ(g.model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Ár"));
    // No label for the fourth column: the field name stands.
    EXPECT_EQ(g.model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString("KELT"));
    EXPECT_EQ(g.cell(0, 1), QString("Alma"));
    EXPECT_EQ(g.cell(0, 2), QString("120.5"));
    EXPECT_EQ(g.cell(1, 3), QString("2024.03.02"));
    EXPECT_EQ(g.cell(2, 3), QString(""));  // NULL date: no date
}

TEST(DatasetModel, EditingACellPostsThroughTheTable) {
    GridFixture g;
    // Type into the second row's name cell as a user would: F2 opens the editor, Enter commits.
    const QModelIndex idx = g.model->index(1, 1);
    g.view.setCurrentIndex(idx);
    g.view.setFocus();
    QTest::keyClick(&g.view, Qt::Key_F2);
    auto* editor = g.view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Bab 'feh");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
    QApplication::sendEvent(editor, &press);
    QTest::keyClicks(editor, "r'");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the delegate commits through a queued call

    EXPECT_EQ(g.t.scalar("select MEGNEV from CIKK where CIKKSZ='B2'"), QString("Bab 'fehér'"));
    EXPECT_EQ(g.t.scalar("select count(*) from CIKK"), QString("3"));
    EXPECT_EQ(g.cell(1, 1), QString("Bab 'fehér'"));
    EXPECT_EQ(g.table.state(), DatasetState::Browse);

    // A value the server refuses (text in a decimal column is refused by strict mode already in
    // the field) leaves the row as it was and reports the error.
    EXPECT_FALSE(g.model->setData(g.model->index(0, 2), QString("abc"), Qt::EditRole));
    EXPECT_FALSE(g.model->lastError().isEmpty());
    EXPECT_EQ(g.table.state(), DatasetState::Browse);
    EXPECT_EQ(g.t.scalar("select AR from CIKK where CIKKSZ='A1'"), QString("120.5"));
}

TEST(DatasetModel, DeletedRowsDisappearFromTheGrid) {
    GridFixture g;
    g.table.setRecNo(2);
    g.table.deleteRecord();
    ASSERT_EQ(g.model->rowCount(), 2);
    EXPECT_EQ(g.cell(0, 0), QString("A1"));
    EXPECT_EQ(g.cell(1, 0), QString("C3"));
    EXPECT_EQ(g.model->recNoOfRow(1), 3);
    EXPECT_EQ(g.t.scalar("select count(*) from CIKK"), QString("2"));
}
