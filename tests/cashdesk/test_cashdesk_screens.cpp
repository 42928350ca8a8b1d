// The cash voucher screen and the export settings screen driven offscreen against the test server.
#include "CashDeskFixture.h"

#include "IniFile.h"
#include "TFormPenztar.h"
#include "TdateEdit.h"
#include "TfrmPenztarExportBeall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

namespace {

// Three invoices for the voucher screen. The arguments of invoice 103 make it list as -500.00, so
// it counts against the total.
struct ScreenTest : cdtest::CashDeskTest {
    ScreenTest() {
        addHeader(101, 1000);
        addHeader(102, 2000);
        addHeader(103, 500, 2, 1, "T", "1");
    }
    // Renders each list row as text. Checkable rows get a [x] or [ ] prefix, and the heading row,
    // which is not checkable, is left bare.
    static QStringList items(const QListWidget* l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << (l->item(i)->flags() & Qt::ItemIsUserCheckable
                        ? (l->item(i)->checkState() == Qt::Checked ? "[x] " : "[ ] ")
                        : QString()) +
                       l->item(i)->text();
        return out;
    }
};

TEST_F(ScreenTest, NewVoucherChangeAndDelete) {
    TFormPenztar w(db());
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), "Pénztár bizonylatok");
    // The voucher number cannot be edited while browsing.
    EXPECT_FALSE(w.numberField()->isEnabled());

    // Insert in the grid: today, the fields open; leaving them lists the day's free invoices.
    w.grid()->setFocus();
    // Insert on the grid starts a new voucher. The date shown is the fixture's current day.
    QTest::keyClick(w.grid(), Qt::Key_Insert);
    EXPECT_EQ(w.mode(), TFormPenztar::Mode::Insert);
    EXPECT_EQ(w.windowTitle(), "Új pénztárbizonylat felvitele");
    EXPECT_EQ(w.dateField()->value(), QDate(2026, 3, 2));
    w.workstationField()->setValue(2);
    // Emitting editingFinished by hand stands in for the user leaving the workstation field.
    emit w.workstationField()->editingFinished();
    // Every free invoice of workstation 2 is listed and ticked at first.
    EXPECT_EQ(items(w.checkList()), (QStringList{"Szla. Gép  Összeg", "[x] 101    2   |        1000.00",
                                                 "[x] 102    2   |        2000.00", "[x] 103    2   |        -500.00"}));
    // The total is 1000 + 2000 − 500 = 2500, grouped with a space. Unticking 102 leaves 1000 − 500
    // = 500.
    EXPECT_EQ(w.totalField()->text(), "2 500.00");
    w.checkList()->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(w.totalField()->text(), "500.00");

    // An empty number is refused, then the voucher is stored.
    w.confirm();
    // Confirming without a number shows this message, and nothing is stored yet.
    EXPECT_EQ(prompts.texts(), QStringList{"Pénztár biz. számot adjon meg!"});
    w.numberField()->setText("K1");
    // F9 confirms in the same way as confirm().
    QTest::keyClick(&w, Qt::Key_F9);
    EXPECT_EQ(w.mode(), TFormPenztar::Mode::Browse);
    // The first ticked invoice gets the bare number and the next one gets /01. Invoice 102, which
    // was unticked, stays free.
    EXPECT_EQ((QStringList{voucherOf(101), voucherOf(102), voucherOf(103)}), (QStringList{"K1|", "|", "K1|/01"}));
    EXPECT_EQ(w.numberField()->text(), "K1");
    // One voucher number gives one grid row, whatever the number of invoices under it.
    EXPECT_EQ(w.grid()->model()->rowCount(), 1);

    // In browse mode the list cannot be changed.
    w.checkList()->item(1)->setCheckState(Qt::Unchecked);
    // Ticking is refused outside insert and modify, so the tick comes back.
    EXPECT_EQ(w.checkList()->item(1)->checkState(), Qt::Checked);

    // F4 on a posted voucher asks; No keeps browsing, Yes lists the free invoice unticked.
    tdb.exec("update SZLAFEJ set FLAGS = 'F' where SZLASZAM = 101");
    prompts.asked.clear();
    prompts.no();
    QTest::keyClick(w.grid(), Qt::Key_F4);
    EXPECT_EQ(prompts.texts(), QStringList{"A pénztár bizonylat már szerepelt könyvelési feladásban! Folytatja?"});
    EXPECT_EQ(w.mode(), TFormPenztar::Mode::Browse);
    prompts.yes();
    QTest::keyClick(w.grid(), Qt::Key_F4);
    EXPECT_EQ(w.mode(), TFormPenztar::Mode::Modify);
    // While modifying, the date stays fixed and the number can be changed.
    EXPECT_FALSE(w.dateField()->isEnabled());
    EXPECT_TRUE(w.numberField()->isEnabled());
    // The free invoice 102 is offered again, unticked, beside the voucher's own invoices.
    EXPECT_EQ(items(w.checkList()).mid(1), (QStringList{"[x] 101    2   |        1000.00", "[ ] 102    2   |        2000.00",
                                                        "[x] 103    2   |        -500.00"}));
    w.checkList()->item(2)->setCheckState(Qt::Checked);
    w.numberField()->setText("K2");
    w.confirm();
    // Renumbering rewrites every ticked invoice. The suffixes run in list order from the bare
    // number through /01 and /02.
    EXPECT_EQ((QStringList{voucherOf(101), voucherOf(102), voucherOf(103)}), (QStringList{"K2|", "K2|/01", "K2|/02"}));

    // A new voucher cannot take a number in use.
    addHeader(104, 300);
    QTest::keyClick(w.grid(), Qt::Key_Insert);
    w.workstationField()->setValue(2);
    emit w.workstationField()->editingFinished();
    w.numberField()->setText("K2");
    prompts.asked.clear();
    w.confirm();
    // K2 already belongs to the vouchers above, so the new voucher is refused and stays in insert
    // mode.
    EXPECT_EQ(prompts.texts(), QStringList{"Már van ilyen!"});
    EXPECT_EQ(w.mode(), TFormPenztar::Mode::Insert);
    w.cancelEdit();
    // Cancelling after the refusal leaves invoice 104 untouched, with both voucher columns still
    // NULL.
    EXPECT_EQ(voucherOf(104), "NULL|NULL") << "nothing written on a refusal";

    // Delete asks, then (posted) asks again.
    prompts.asked.clear();
    // Two yes answers are queued, one for the delete question and one for the posted warning that
    // the flag set on 101 causes.
    prompts.yes();
    prompts.yes();
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    EXPECT_EQ(prompts.texts().size(), 2);
    EXPECT_EQ(prompts.texts().first(), "Törölni akarja ezt a pénztár bizonylat számot?");
    // Deleting clears the voucher number from every invoice that carried it.
    EXPECT_EQ(scalar("select count(*) from SZLAFEJ where PNZBSZ <> ''"), "0");
    EXPECT_EQ(w.grid()->model()->rowCount(), 0);
}

TEST_F(ScreenTest, VoucherGridHeadingsAreWhole) {
    tdb.exec("update SZLAFEJ set PNZBSZ = 'K1' where SZLASZAM = 101");
    TFormPenztar w(db());
    w.show();
    QApplication::processEvents();
    const QHeaderView* header = w.grid()->horizontalHeader();
    ASSERT_EQ(w.grid()->model()->columnCount(), 3);
    for (int c = 0; c < 3; ++c) {
        const QString label = w.grid()->model()->headerData(c, Qt::Horizontal).toString();
        // No heading may be cut: each section is at least as wide as its hint and ends within the
        // viewport.
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << label.toStdString();
        EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), header->viewport()->width())
            << label.toStdString();
    }
    // The third heading is expected exactly as written, letters included.
    EXPECT_EQ(w.grid()->model()->headerData(2, Qt::Horizontal).toString(), "pénztár_izonylat");
}

TEST_F(ScreenTest, SettingsScreenOffersTheCashDesksAndStoresTheChoice) {
    cdtest::CashDeskDb desk{QStringLiteral("Bolt"), QStringLiteral("EUR")};
    {
        IniFile ini(companyFolder + "/BLV.INI"); // settings files are Windows-1250
        // The method is stored lower-case and padded, yet it still ticks the Kézpénz/Cash entry.
        ini.writeString("PENZTAREXPORT", "FIZMODOK", " kézpénz/cash ");
        ini.writeString("PENZTAREXPORT", "ADATBAZISELOTAG", cdtest::cashDeskPrefix());
        // The database name is stored upper-case, yet the EUR box still selects the desk.
        ini.writeString("PENZTAREXPORT", "EUR", desk.name().toUpper());
        ASSERT_TRUE(ini.save());
    }
    const QString program = home.filePath("PENZTAR.EXE");
    testsupport::writeFile(program, "");
    TfrmPenztarExportBeall w(db(), programFolder, companyFolder);
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), "Automatikus Pénztár Export Beállítások");
    // There is no PNZPRG key, so the info line reports that no program is set.
    EXPECT_EQ(w.infoLine()->text(), "Nincs pénztárprogram megadva");
    ASSERT_GE(w.methodList()->count(), 2);
    EXPECT_EQ(w.methodList()->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(w.methodList()->item(0)->checkState(), Qt::Unchecked);
    // USD gets a box because it is in the currency list, even though the INI has no key for it.
    ASSERT_NE(w.currencyBox("USD"), nullptr);
    // A currency with no database set shows the "none" entry.
    EXPECT_EQ(w.currencyBox("HUF")->currentText(), "   - NINCS PÉNZTÁR MEGADVA - ");
    EXPECT_EQ(w.currencyBox("EUR")->currentText(), QString("Bolt EUR (%1)").arg(desk.name()));

    // A folder holding the program is completed to the program.
    w.pathField()->setText("  " + home.path() + " ");
    w.checkPath();
    EXPECT_EQ(w.pathField()->text(), program);
    EXPECT_EQ(w.infoLine()->text(), "A kiválasztott pénztárprogram használatra kész.");
    w.enabledBox()->setChecked(true);
    w.methodList()->item(0)->setCheckState(Qt::Checked);
    // Index 0 is the "none" entry, so index 1 picks the Bolt desk for HUF.
    w.currencyBox("HUF")->setCurrentIndex(1);
    w.save();
    const IniFile ini(companyFolder + "/BLV.INI");
    EXPECT_EQ(ini.readString("PENZTAREXPORT", "BEKAPCSOLVA"), "I");
    EXPECT_EQ(ini.readString("PENZTAREXPORT", "PNZPRG"), program);
    // The methods are written back in list order and in the list's own spelling, not as they were
    // typed in the INI.
    EXPECT_EQ(ini.readString("PENZTAREXPORT", "FIZMODOK"), "Átutalás/Bank,Kézpénz/Cash");
    EXPECT_EQ(ini.readString("PENZTAREXPORT", "HUF"), desk.name());
    // EUR is written back with the desk's own name, no longer upper-case.
    EXPECT_EQ(ini.readString("PENZTAREXPORT", "EUR"), desk.name());
    EXPECT_EQ(ini.readString("PENZTAREXPORT", "USD"), "");
}

} // namespace
