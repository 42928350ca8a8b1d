// The posting rule editors against a company database: KONTSZAB and AFAKONT created when missing,
// the rule checks in order, insert then update of one row, the emptied rule, the VAT key check.
#include "MasterDataFixture.h"

#include "DatasetModel.h"
#include "PostingRules.h"
#include "TFormAFAKontir.h"
#include "TFormKontszab.h"
#include "TUniSQLTable.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace mdtest;

namespace {

struct PostingRulesTest : MasterDataTest {
    PostingRulesTest() {
        tdb.exec(QStringLiteral("insert into CIKK (CIKKSZ, MEGN) values ('A1', 'Alma'), ('A2', 'Körte')"));
    }
};

// Sets one side of the rule editor, the cash side when `cash` is true. The journal is cleared,
// then typed with key clicks so the editor receives real keyboard input. A `mode` of -1 leaves the
// numbering combo with no choice, which is how the tests trigger the numbering check.
void fill(TFormKontszab& w, bool cash, const QString& journal, const QString& debit, const QString& credit, int mode) {
    w.journal(cash)->clear();
    QTest::keyClicks(w.journal(cash), journal);
    w.debit(cash)->setText(debit);
    w.credit(cash)->setText(credit);
    w.numbering(cash)->setCurrentIndex(mode);
}

TEST_F(PostingRulesTest, RuleEditorCreatesTableChecksAndStoresOneRow) {
    tdb.exec(QStringLiteral("drop table KONTSZAB"));
    TFormKontszab w;
    w.show();
    ASSERT_TRUE(w.query().active()) << "KONTSZAB is created when missing";
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Könyvelési szabályok"));
    ASSERT_TRUE(w.selectArticle(QStringLiteral("A2")));
    EXPECT_EQ(w.articleLabel()->text(), QStringLiteral("A2  Körte"));
    // A2 has no rule yet, so both sides show empty columns and stay disabled until F4 starts
    // editing.
    EXPECT_EQ(w.debit(true)->text(), QString()) << "an article without a rule shows empty columns";
    EXPECT_FALSE(w.journal(true)->isEnabled());

    QTest::keyClick(w.grid(), Qt::Key_F4);
    ASSERT_TRUE(w.editing());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Könyvelési szabály módosítás"));
    EXPECT_TRUE(w.journal(true)->isEnabled());

    // The checks in their order; nothing is stored while one fails.
    fill(w, true, QStringLiteral("kp"), QStringLiteral("3811"), QString(), -1);
    // This first save fails on the journal check, because the non-cash side has no journal yet.
    w.save();
    fill(w, false, QStringLiteral("ve"), QStringLiteral("311"), QStringLiteral("911"), -1);
    // Both journals are now set, but the cash credit is still empty, so the debit and credit check
    // fails.
    w.save();
    w.credit(true)->setText(QStringLiteral("9111"));
    // The accounts are now complete, but both numbering combos are still at -1, so the numbering
    // check fails.
    w.save();
    w.numbering(true)->setCurrentIndex(1);
    w.numbering(false)->setCurrentIndex(0);
    // One prompt per failed save, in the order the checks run, and no row is written while any
    // check fails.
    EXPECT_EQ(prompts.texts(), (QStringList{QStringLiteral("Napló jelet adjon meg!"),
                                            QStringLiteral("Tartozik és Követel kontírszámot adjon meg!"),
                                            QStringLiteral("Biz.számozási módot adjon meg!")}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from KONTSZAB")), QStringList{"0"});

    w.save();
    EXPECT_FALSE(w.editing());
    // Journals are stored uppercased ("kp" becomes KP). Numbering index 1 is stored as 'Pénztár
    // biz.szám/x' and index 0 as 'Szla.sorszám'.
    EXPECT_EQ(rows(QStringLiteral("select CIKKSZ, KP_BSZMOD, KP_T, KP_K, KP_NAPLO, B_BSZMOD, B_T, B_K, B_NAPLO from KONTSZAB")),
              QStringList{QStringLiteral("A2|Pénztár biz.szám/x|3811|9111|KP|Szla.sorszám|311|911|VE")});
    EXPECT_EQ(w.debit(false)->text(), QStringLiteral("311")) << "the grid shows the stored rule";

    // Saving again changes the same row.
    QTest::keyClick(w.grid(), Qt::Key_Insert);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Könyvelési szabály felvitele"));
    w.debit(false)->setText(QStringLiteral("312"));
    w.save();
    EXPECT_EQ(rows(QStringLiteral("select CIKKSZ, B_T from KONTSZAB")), QStringList{QStringLiteral("A2|312")});

    // Deleting keeps the row with its article only; the export then counts the rule as missing.
    prompts.yes();
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("Törölni akarja ezt a szabályt?"));
    // Concatenating all eight rule columns gives an empty string, so the row keeps only CIKKSZ.
    EXPECT_EQ(rows(QStringLiteral("select CIKKSZ, concat(KP_T, KP_K, KP_NAPLO, B_T, B_K, B_NAPLO, KP_BSZMOD, B_BSZMOD) from KONTSZAB")),
              QStringList{QStringLiteral("A2|")});
    // A default Rule, like the emptied row, is not complete.
    EXPECT_FALSE(postingrules::isComplete({}));
    w.reject();
}

TEST_F(PostingRulesTest, RuleCompleteness) {
    // The first and fifth members stay empty and the rule still counts as complete, so isComplete
    // does not need them.
    postingrules::Rule r{QString(), "3811", "9111", "KP", QString(), "311", "911", "VE"};
    EXPECT_TRUE(postingrules::isComplete(r));
    r.bDebit = QStringLiteral(" 311");
    EXPECT_FALSE(postingrules::isComplete(r)) << "a value beginning with a blank counts as missing";
}

TEST_F(PostingRulesTest, VatAccountEditor) {
    tdb.exec(QStringLiteral("drop table AFAKONT"));
    TFormAFAKontir w;
    w.show();
    ASSERT_TRUE(w.table().active()) << "AFAKONT is created when missing";
    // F4 on an empty table only prompts; there is nothing to modify.
    QTest::keyClick(w.grid(), Qt::Key_F4);
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Nincs módosítandó rekord!")});

    QTest::keyClick(w.grid(), Qt::Key_Insert);
    ASSERT_TRUE(w.editing());
    // Key 99 is rejected at save: the editor stays in edit mode and nothing is stored.
    w.keyEdit()->setText(QStringLiteral("99"));
    w.accountEdit()->setText(QStringLiteral("4671"));
    w.save();
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("Nem jó ÁFA kulcs!"));
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AFAKONT")), QStringList{"0"});

    // Only the key and account are typed. AFANEV is filled in by the form, so the test only checks
    // that the stored name between the pipes is not empty.
    w.keyEdit()->setText(QStringLiteral("27"));
    w.save();
    EXPECT_FALSE(w.editing());
    const QStringList stored = rows(QStringLiteral("select AFAKULCS, AFANEV, KONTIR from AFAKONT"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0].startsWith(QLatin1String("27|"))) << stored[0].toStdString();
    EXPECT_TRUE(stored[0].endsWith(QLatin1String("|4671")));
    const QString name27 = stored[0].section(QLatin1Char('|'), 1, 1);
    EXPECT_FALSE(name27.isEmpty());

    // Another valid key replaces the name of the row.
    QTest::keyClick(w.grid(), Qt::Key_F4);
    // Editing the key of the existing row to 5 replaces its name with a different one.
    w.keyEdit()->setText(QStringLiteral("5"));
    w.save();
    const QString name5 = testsupport::scalar(tdb.db(), QStringLiteral("select AFANEV from AFAKONT where AFAKULCS = 5"));
    EXPECT_FALSE(name5.isEmpty());
    EXPECT_NE(name5, name27);

    // Queued before Delete so that the confirmation, captioned "Törlés", is answered yes.
    prompts.yes();
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Törlés"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AFAKONT")), QStringList{"0"});
    w.reject();
}

} // namespace
