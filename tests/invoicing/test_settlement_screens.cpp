// The settlement grid of the header screen and the settlement screen "Kiegyenlitések", driven
// offscreen against a real company database.
#include "InvoiceScreenFixture.h"
#include "PendingRowModel.h"
#include "TFormKiegy.h"
#include "TFormSzlafej.h"
#include "TKiegyGrid.h"
#include "TUniSQLTable.h"
#include "TdateEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

struct SettlementScreenTest : invtest::InvoiceScreenTest {
    void invoice(int number, const char* gross, const char* due, const char* name = "Vevő Kft.") {
        tdb.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PNEV1, SZLAKELT, SZLAHATI, SZBRUTTO, STORNOKOD) "
                                "values (1, %1, '%2', '2026-02-01', '%3', %4, '0')")
                     .arg(number)
                     .arg(QString::fromUtf8(name), QLatin1String(due), QLatin1String(gross)));
    }
    void settlement(int number, const char* date, const char* amount) {
        tdb.exec(QStringLiteral("insert into KIEGY (SZLASZAM, DATUM, OSSZEG, FIZMOD, NAPLO, KIEGYBIZ) "
                                "values (%1, '%2', %3, 'B', 'F1', '')")
                     .arg(number)
                     .arg(QLatin1String(date), QLatin1String(amount)));
    }
    QStringList stored() {
        return rows(QStringLiteral("select SZLASZAM, DATUM, OSSZEG, FIZMOD, NAPLO, KIEGYBIZ from KIEGY order by SORSZAM"));
    }
    /// The model column showing field `name`.
    static int column(PendingRowModel* m, const char* name) {
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->fieldOfColumn(c)->name() == QLatin1String(name)) return c;
        return -1;
    }
    /// The texts of one grid row, the cells of the shown columns joined by "|".
    static QString gridRow(TKiegyGrid& g, int row) {
        QStringList cells;
        for (int c = 0; c < g.model()->columnCount(); ++c)
            if (!g.grid()->isColumnHidden(c)) cells << g.model()->index(row, c).data().toString();
        return cells.join('|');
    }
    /// Types `text` into the cell of `field` in the current row, as a user does: the cell is made
    /// current (which takes the cell typed in before) and its editor opened.
    static void type(TKiegyGrid& g, const char* field, const QString& text) {
        const QModelIndex cell = g.model()->index(g.grid()->currentIndex().row(), column(g.model(), field));
        g.grid()->setCurrentIndex(cell);
        g.grid()->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor) << field;
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    /// A key pressed where the focus is (a cell editor or the grid); a cell editor closes through
    /// a queued call.
    static void key(Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k);
        QCoreApplication::processEvents();
    }
    static void show(QWidget& w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    /// The column of the cell being typed in, by its field name; empty when no cell editor has
    /// the focus.
    static QString editedColumn(TKiegyGrid& g) {
        QWidget* focus = QApplication::focusWidget();
        if (!g.grid()->editing() || !focus || !g.grid()->isAncestorOf(focus)) return {};
        return g.model()->fieldOfColumn(g.grid()->currentIndex().column())->name();
    }
    /// Keys typed where the focus is.
    static void keys(const QString& text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QCoreApplication::processEvents();
    }
    /// A new row typed with the keys alone: Insert, then each column's text followed by Tab (the
    /// last by ENTER), checking at each step that the cell of the next column is open.
    static void typeRowWithTab(TKiegyGrid& g, const QStringList& texts) {
        const QStringList order{"SZLASZAM", "DATUM", "OSSZEG", "FIZMOD", "NAPLO", "KIEGYBIZ"};
        g.grid()->setFocus();
        QTest::keyClick(g.grid(), Qt::Key_Insert);
        for (int c = 0; c < order.size(); ++c) {
            ASSERT_EQ(editedColumn(g), order[c]) << "before typing column " << c;
            if (order[c] == "DATUM") {
                // The date cell shows the Hungarian form and takes digits as typed.
                auto* date = qobject_cast<TdateEdit*>(QApplication::focusWidget());
                EXPECT_TRUE(date);
                EXPECT_EQ(date ? date->text() : QString(), "2026.03.02");
            }
            keys(texts[c]);
            key(c + 1 < order.size() ? Qt::Key_Tab : Qt::Key_Return);
        }
    }
};

} // namespace

TEST_F(SettlementScreenTest, InvoiceGridShowsItsOwnRowsAndAddsRowsWithTheInvoicesDefaults) {
    // The grid creates the table itself.
    TKiegyGrid grid(ctx.formDB->DB1);
    EXPECT_EQ(rows("select count(*) from information_schema.TABLES where TABLE_SCHEMA = database() and "
                   "TABLE_NAME = 'KIEGY'"),
              QStringList{"1"});
    settlement(5, "2026-02-10", "400");
    settlement(6, "2026-02-11", "999");
    settlement(5, "2026-02-12", "300");
    grid.setInvoice(5);
    show(grid);
    ASSERT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(gridRow(grid, 0), "5|2026.02.10|400|B|F1|");
    EXPECT_EQ(gridRow(grid, 1), "5|2026.02.12|300|B|F1|");
    EXPECT_TRUE(grid.grid()->isColumnHidden(column(grid.model(), "SORSZAM")));

    // Insert with nothing typed: the defaults alone are no settlement.
    QTest::keyClick(grid.grid(), Qt::Key_Insert);
    EXPECT_EQ(grid.table().state(), DatasetState::Insert);
    EXPECT_TRUE(grid.postPending());
    EXPECT_EQ(stored().size(), 3);

    QTest::keyClick(grid.grid(), Qt::Key_Insert);
    EXPECT_EQ(gridRow(grid, 2), "5|2026.03.02|0|B|F1|");
    type(grid, "OSSZEG", "250.5");
    type(grid, "KIEGYBIZ", "B-17");
    EXPECT_EQ(grid.table().state(), DatasetState::Insert);   // the cell being typed in is taken by the post
    EXPECT_TRUE(grid.postPending());
    EXPECT_EQ(stored().value(3), "5|2026.03.02|250.5|B|F1|B-17");

    // The new row can be changed at once: it carries the number the server holds.
    PendingRowModel* m = grid.model();
    const int row = m->rowOfRecNo(grid.table().recNo());
    EXPECT_TRUE(m->setData(m->index(row, column(m, "OSSZEG")), "260", Qt::EditRole)) << m->lastError().toStdString();
    EXPECT_EQ(stored().value(3), "5|2026.03.02|260|B|F1|B-17");
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join('\n').toStdString();
}

TEST_F(SettlementScreenTest, ScreenCarriesTheDateOverAndPostsThePendingRowOnClosing) {
    TFormKiegy form(ctx.formDB->DB1);
    settlement(7, "2026-02-12", "100");
    settlement(3, "2026-02-12", "50");
    settlement(9, "2026-02-01", "10");
    show(form);
    EXPECT_EQ(form.windowTitle(), "Kiegyenlitések");
    TKiegyGrid& g = *form.kiegyGrid();
    ASSERT_EQ(g.model()->rowCount(), 3);
    EXPECT_EQ(gridRow(g, 0), "9|2026.02.01|10|B|F1|");  // by DATUM, then SZLASZAM
    EXPECT_EQ(gridRow(g, 1), "3|2026.02.12|50|B|F1|");
    EXPECT_EQ(gridRow(g, 2), "7|2026.02.12|100|B|F1|");
    EXPECT_TRUE(g.grid()->isColumnHidden(column(g.model(), "SORSZAM")));

    QTest::keyClick(g.grid(), Qt::Key_Insert);
    EXPECT_EQ(gridRow(g, 3), "0|2026.03.02|0|B||");     // today at first
    type(g, "DATUM", "2026.02.20");
    type(g, "SZLASZAM", "12");
    type(g, "OSSZEG", "1000");
    key(Qt::Key_Return);                                 // ENTER stores the new row
    EXPECT_EQ(g.table().state(), DatasetState::Browse);
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(g.grid(), Qt::Key_Insert);
    EXPECT_EQ(g.table().fieldByName("DATUM")->asString(), "2026.02.20"); // the date carried over
    type(g, "SZLASZAM", "13");
    type(g, "OSSZEG", "20");
    form.closeButton()->click();                         // closing stores the pending row
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(stored().mid(3), (QStringList{"12|2026.02.20|1000|B||", "13|2026.02.20|20|B||"}));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join('\n').toStdString();
}

TEST_F(SettlementScreenTest, TabWalksTheNewRowsColumnsInOrderInBothGrids) {
    mdtest::writeFile(home.filePath("KIEGY.EXE"), "");
    {
        TFormKiegy form(ctx.formDB->DB1);
        show(form);
        typeRowWithTab(*form.kiegyGrid(), {"12", "20261210", "1000", "K", "F2", "B-17"});
        EXPECT_EQ(form.kiegyGrid()->table().state(), DatasetState::Browse);
        EXPECT_EQ(stored(), QStringList{"12|2026.12.10|1000|K|F2|B-17"});
        form.closeButton()->click();
    }
    newInvoice();
    TFormSzlafej screen(ctx.formDB->DB1, header, deductions, {});
    show(screen);
    TKiegyGrid* g = screen.settlementGrid();
    ASSERT_TRUE(g);
    typeRowWithTab(*g, {"-1000", "2026.12.11", "250.5", "B", "F1", "V/9"});
    EXPECT_EQ(stored().value(1), "-1000|2026.12.11|250.5|B|F1|V/9");
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join('\n').toStdString();
}

TEST_F(SettlementScreenTest, TabWalksAStoredRowAndLeavesItsDateAlone) {
    TFormKiegy form(ctx.formDB->DB1);
    settlement(5, "2026-02-10", "400");
    show(form);
    TKiegyGrid& g = *form.kiegyGrid();
    g.grid()->setCurrentIndex(g.model()->index(0, column(g.model(), "OSSZEG")));
    g.grid()->setFocus();
    key(Qt::Key_F2);
    ASSERT_EQ(editedColumn(g), "OSSZEG");
    keys("450");
    key(Qt::Key_Tab);
    EXPECT_EQ(editedColumn(g), "FIZMOD");
    keys("K");
    key(Qt::Key_Tab);
    EXPECT_EQ(editedColumn(g), "NAPLO");
    keys("F2");
    key(Qt::Key_Tab);
    EXPECT_EQ(editedColumn(g), "KIEGYBIZ");
    keys("B-17");
    key(Qt::Key_Return);
    EXPECT_EQ(stored(), QStringList{"5|2026.02.10|450|K|F2|B-17"});
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join('\n').toStdString();
}

TEST_F(SettlementScreenTest, AStoredRowsDateIsEditedInTheHungarianForm) {
    TKiegyGrid grid(ctx.formDB->DB1);
    settlement(5, "2026-02-10", "400");
    grid.setInvoice(5);
    show(grid);
    const QModelIndex date = grid.model()->index(0, column(grid.model(), "DATUM"));
    grid.grid()->setCurrentIndex(date);
    grid.grid()->setFocus();
    key(Qt::Key_F2);
    auto* editor = qobject_cast<TdateEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "2026.02.10");
    keys("20260215");
    key(Qt::Key_Return);
    EXPECT_EQ(stored(), QStringList{"5|2026.02.15|400|B|F1|"});
    // A date that is no date changes nothing.
    grid.grid()->setCurrentIndex(date);
    key(Qt::Key_F2);
    keys("20261345");
    key(Qt::Key_Return);
    EXPECT_EQ(stored(), QStringList{"5|2026.02.15|400|B|F1|"});
    EXPECT_EQ(prompts.asked.size(), 1);
}

TEST_F(SettlementScreenTest, ARefusedAmountKeepsTheNewRowUnstored) {
    TFormKiegy form(ctx.formDB->DB1);
    show(form);
    TKiegyGrid& g = *form.kiegyGrid();
    g.grid()->setFocus();
    QTest::keyClick(g.grid(), Qt::Key_Insert);
    keys("12");
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(editedColumn(g), "OSSZEG");
    keys("abc");
    key(Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.texts(), QStringList{"'abc' nem érvényes szám"});
    // The cell opens again with what was typed; ENTER there stores nothing.
    EXPECT_EQ(editedColumn(g), "OSSZEG");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "abc");
    key(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(g.table().state(), DatasetState::Insert);

    // Closing the screen stores nothing either: the row is not saved with 0.
    prompts.asked.clear();
    form.closeButton()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(prompts.texts(), QStringList{"'abc' nem érvényes szám"});

    // Corrected, the row is stored with the amount typed.
    TFormKiegy again(ctx.formDB->DB1);
    show(again);
    TKiegyGrid& h = *again.kiegyGrid();
    h.grid()->setFocus();
    QTest::keyClick(h.grid(), Qt::Key_Insert);
    type(h, "OSSZEG", "abc");
    key(Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(editedColumn(h), "OSSZEG");
    keys("150");
    key(Qt::Key_Return);
    EXPECT_EQ(stored(), QStringList{"0|2026.03.02|150|B||"});
}

TEST_F(SettlementScreenTest, TheHeaderScreenStoresAHalfTypedRowWhenItCloses) {
    mdtest::writeFile(home.filePath("KIEGY.EXE"), "");
    invoice(5, "1000", "2026-03-10");
    {
        // Viewing a finalised invoice, a payment is typed and the screen left at once.
        invoicescreens::HeaderOptions view;
        view.view = true;
        header.open();
        header.first();
        TFormSzlafej screen(ctx.formDB->DB1, header, deductions, view);
        show(screen);
        TKiegyGrid& g = *screen.settlementGrid();
        g.grid()->setFocus();
        QTest::keyClick(g.grid(), Qt::Key_Insert);
        type(g, "OSSZEG", "300");
        screen.exitButton()->click();
        EXPECT_FALSE(screen.isVisible());
        EXPECT_EQ(stored(), QStringList{"5|2026.03.02|300|B|F1|"});
        header.close();
    }
    {
        // A new invoice abandoned takes its half-typed payment with it.
        newInvoice();
        TFormSzlafej screen(ctx.formDB->DB1, header, deductions, {});
        show(screen);
        TKiegyGrid& g = *screen.settlementGrid();
        g.grid()->setFocus();
        QTest::keyClick(g.grid(), Qt::Key_Insert);
        type(g, "OSSZEG", "100");
        screen.megsemButton()->click();
        EXPECT_FALSE(screen.isVisible());
        EXPECT_EQ(stored().size(), 1);
        header.cancel();
        header.close();
    }
    // A payment the server refuses keeps the new invoice's screen open with the row.
    newInvoice();
    TFormSzlafej screen(ctx.formDB->DB1, header, deductions, {});
    show(screen);
    screen.name1()->setText("Vevő");
    TKiegyGrid& g = *screen.settlementGrid();
    g.grid()->setFocus();
    QTest::keyClick(g.grid(), Qt::Key_Insert);
    type(g, "OSSZEG", "1000000000000000"); // beyond NUMERIC(14,2)
    EXPECT_FALSE(screen.confirm());
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(g.table().state(), DatasetState::Insert);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].text.startsWith("MySQL Error ")) << prompts.asked[0].text.toStdString();
    EXPECT_EQ(stored().size(), 1);
}

TEST_F(SettlementScreenTest, ARefusedRowIsShownAndTheScreenStillCloses) {
    TFormKiegy form(ctx.formDB->DB1);
    show(form);
    TKiegyGrid& g = *form.kiegyGrid();
    QTest::keyClick(g.grid(), Qt::Key_Insert);
    type(g, "OSSZEG", "15");
    key(Qt::Key_Escape);                                 // ESC leaves the cell
    EXPECT_EQ(g.table().state(), DatasetState::Insert);
    key(Qt::Key_Escape);                                 // and then abandons the new row; the screen stays
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(g.table().state(), DatasetState::Browse);
    QTest::keyClick(g.grid(), Qt::Key_Insert);
    type(g, "OSSZEG", "1000000000000000");               // beyond NUMERIC(14,2): the server refuses it
    form.closeButton()->click();
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, "HIBA!");
    EXPECT_TRUE(prompts.asked[0].text.startsWith("MySQL Error ")) << prompts.asked[0].text.toStdString();
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(SettlementScreenTest, OutstandingReceivablesPanel) {
    invoice(1, "1000", "2026-03-10");
    invoice(2, "500", "2026-03-05");
    invoice(3, "800", "2026-03-04", "Nagyon hosszú nevű vevő és társa Kft.");
    TFormKiegy form(ctx.formDB->DB1);
    settlement(1, "2026-02-10", "400");
    settlement(1, "2026-02-11", "300");
    settlement(2, "2026-02-11", "600");
    show(form);
    form.outstandingButton()->click();
    ASSERT_TRUE(form.outstandingShown());
    EXPECT_FALSE(form.closeButton()->isVisible());        // the panel's own "&Bezárás" leads back
    QTableWidget* list = form.outstandingList();
    QStringList headers, lines;
    for (int c = 0; c < list->columnCount(); ++c) headers << list->horizontalHeaderItem(c)->text();
    for (int r = 0; r < list->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c) cells << list->item(r, c)->text();
        lines << cells.join('|');
    }
    EXPECT_EQ(headers, (QStringList{"Számlaszám", "Partner", "Szla_kelte", "Határidö", "Fizetendő", "Kiegyenlitve"}));
    EXPECT_EQ(lines, (QStringList{"3|Nagyon hosszú nevű v|2026.02.01|2026.03.04|800.00|0.00",
                                  "1|Vevő Kft.|2026.02.01|2026.03.10|1000.00|700.00"}));
    EXPECT_EQ(form.panelCloseButton()->text(), "&Bezárás");
    form.panelCloseButton()->click();
    EXPECT_FALSE(form.outstandingShown());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.kiegyGrid()->isVisible());
    form.closeButton()->click();
    EXPECT_FALSE(form.isVisible());
}
