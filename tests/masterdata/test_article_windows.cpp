// The article browser and the article form, driven offscreen with keys and mouse clicks against
// the real server: the closing checks, the VAT field, the rounding boxes, the work-number list,
// code proposals and deleting an article with its posting rules.
#include "DatasetModel.h"
#include "MasterDataFixture.h"
#include "TFormCikk.h"
#include "TFormCikkbr.h"
#include "TFormSzamologep.h"
#include "TUniSQLTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include "TAmountEdit.h"
#include <QTableView>
#include <QTest>

#include <memory>

using namespace mdtest;

namespace {

struct ArticleTest : MasterDataTest {
    // Rows as the program writes them: empty texts, not NULL.
    void addArticles(const QStringList& codes,
                     const QString& more = QStringLiteral(", TERMJELZ, MEEGYS, MSZ, AFA, KEREKITES) values ('%1', 'Cikk %1', '', '', '', 27, 1)")) {
        // `more` gives the rest of the column list and the values, with %1 replaced by each code;
        // the default row has AFA 27 and KEREKITES 1.
        for (const QString& c : codes) tdb.exec(QStringLiteral("insert into CIKK (CIKKSZ, MEGN") + more.arg(c));
    }
    QStringList codes() { return rows(QStringLiteral("select CIKKSZ from CIKK order by CIKKSZ")); }
    // Finds the list entry whose text starts with the key and a space, or is exactly the key and
    // "%". So "-3" finds "-3 Adómentes …", while "2" would not find "27%".
    static int vatIndexOfKey(QComboBox* box, const QString& keyText) {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).startsWith(keyText + QLatin1Char(' ')) || box->itemText(i) == keyText + QLatin1Char('%')) return i;
        return -1;
    }
};

TEST_F(ArticleTest, ClosingTheFormMakesEveryCheckAndStaysOpenOnFailure) {
    addArticles({"0001"});
    struct Case {
        QString code, vat;
        QStringList messages;
        // Read from the browser's table while the form is open, so it shows what the form put into
        // the row being inserted, though nothing is saved.
        int afa;  // AFA of the row while the form stays open
    };
    const Case cases[] = {
        {"", "5%", {"Cikkszámot kötelező megadni!"}, 5},
        {"B1", "abc", {"Nem jó az ÁFA %!"}, -9},
        {"0001", "27%", {"Már van ilyen Cikkszám!"}, 27},
        {" ", "", {"Cikkszámot kötelező megadni!", "Nem jó az ÁFA %!"}, -9},
        {"0001", "-", {"Nem jó az ÁFA %!", "Már van ilyen Cikkszám!"}, -9},
    };
    // Insert on the browser's grid opens the article form as a modal dialog; OnModal acts on it
    // inside that dialog's event loop.
    TFormCikkbr br;
    br.show();
    for (const Case& c : cases) {
        // Cleared for each case, so only the messages of this case are compared.
        prompts.asked.clear();
        bool stayedOpen = false;
        int afa = 0;
        OnModal<TFormCikk> onForm([&](TFormCikk& f) {
            f.codeEdit()->setText(c.code);
            f.vatBox()->setEditText(c.vat);
            // F9 tries to close and save. A failed check keeps the form visible, and result 0
            // means it was not accepted.
            QTest::keyClick(f.nameEdit(), Qt::Key_F9);
            stayedOpen = f.isVisible() && f.result() == 0;
            afa = br.table().fieldByName("AFA")->asInteger();
            // Escape abandons the insert. This is why only "0001" is stored at the end and the
            // table is back in Browse state.
            QTest::keyClick(f.nameEdit(), Qt::Key_Escape);
        });
        QTest::keyClick(br.grid(), Qt::Key_Insert);
        EXPECT_TRUE(onForm.ran());
        EXPECT_TRUE(stayedOpen) << c.code.toStdString();
        // Every failed check is reported, in the order code, VAT, duplicate code. For example,
        // "0001" with "-" gives the VAT message and then the duplicate one.
        EXPECT_EQ(prompts.texts(), c.messages) << c.code.toStdString() << " " << c.vat.toStdString();
        for (const auto& r : prompts.asked) EXPECT_EQ(r.caption, QString("Hibás kitöltés"));
        // -9 is what parseVatText gives for unreadable text, and the form writes it to AFA even
        // while refusing to close.
        EXPECT_EQ(afa, c.afa) << c.vat.toStdString();
    }
    EXPECT_EQ(codes(), QStringList{"0001"});
    EXPECT_EQ(br.table().state(), DatasetState::Browse);
}

TEST_F(ArticleTest, TheVatFieldStoresTheKeyItsTextBeginsWith) {
    struct Case {
        QString code;
        QString typed;     // typed into the field, or
        QString listKey;   // the list entry of this key chosen
        int afa;
        QString shownAgain;  // the field when the article is opened again
    };
    const Case cases[] = {
        {"A1", "5%", "", 5, "5%"},
        {"A2", "", "-3", -3, ""},  // the list text of key -3 is shown again
        {"A3", "12", "", 12, "12"},  // a key of an earlier period only: accepted, shown bare
        {"A4", "", "27", 27, "27%"},
    };
    TFormCikkbr br;
    br.show();
    for (const Case& c : cases) {
        prompts.asked.clear();
        QString listText;
        OnModal<TFormCikk> onNew([&](TFormCikk& f) {
            f.codeEdit()->setText(c.code);
            f.nameEdit()->setText("Cikk " + c.code);
            // The VAT is either typed key by key into the editable box or chosen from its list.
            if (c.listKey.isEmpty()) {
                f.vatBox()->lineEdit()->clear();
                QTest::keyClicks(f.vatBox()->lineEdit(), c.typed);
            } else {
                const int i = vatIndexOfKey(f.vatBox(), c.listKey);
                ASSERT_GE(i, 0) << c.listKey.toStdString();
                f.vatBox()->setCurrentIndex(i);
                listText = f.vatBox()->currentText();
            }
            // ENTER confirms because the fixture sets enter style 2.
            QTest::keyClick(f.nameEdit(), Qt::Key_Return);  // handling style 2: ENTER confirms
        });
        QTest::keyClick(br.grid(), Qt::Key_Insert);
        // No prompt at all means every closing check passed.
        EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("|").toStdString();
        EXPECT_EQ(rows("select AFA from CIKK where CIKKSZ = '" + c.code + "'"), QStringList{QString::number(c.afa)});

        QString shown;
        OnModal<TFormCikk> onChange([&](TFormCikk& f) {
            shown = f.vatBox()->currentText();
            QTest::keyClick(f.nameEdit(), Qt::Key_Escape);
        });
        // F4 opens the current article, the one just inserted, for change.
        QTest::keyClick(br.grid(), Qt::Key_F4);
        // Where no shownAgain text is given, the list entry chosen is expected back whole, not
        // just its key.
        EXPECT_EQ(shown, c.shownAgain.isEmpty() ? listText : c.shownAgain) << c.code.toStdString();
    }
}

TEST_F(ArticleTest, RoundingBoxesShowAndStoreTheRoundingMode) {
    struct Open {
        QString stored;  // KEREKITES as stored ("NULL": none)
        bool perLine, inSummary, summaryEnabled;
    };
    // A stored 1 ticks both boxes and disables the summary box; 0 and 2 leave it enabled.
    const Open opens[] = {
        {"0", false, true, true},
        {"1", true, true, false},
        {"2", false, false, true},
    };
    for (const Open& o : opens) {
        // Each round starts from a table with this single article, and a fresh browser.
        tdb.exec("delete from CIKK");
        tdb.exec("insert into CIKK (CIKKSZ, MEGN, TERMJELZ, MEEGYS, MSZ, AFA, KEREKITES) values ('K1', 'Kerek', '', '', '', 27, " +
                 o.stored + ")");
        TFormCikkbr br;
        br.show();
        bool a = false, b = false, bEnabled = false;
        OnModal<TFormCikk> onForm([&](TFormCikk& f) {
            a = f.perLineBox()->isChecked();
            b = f.perLineInSummaryBox()->isChecked();
            bEnabled = f.perLineInSummaryBox()->isEnabled();
            QTest::keyClick(f.nameEdit(), Qt::Key_Escape);
        });
        QTest::keyClick(br.grid(), Qt::Key_F4);
        EXPECT_EQ(a, o.perLine) << o.stored.toStdString();
        EXPECT_EQ(b, o.inSummary) << o.stored.toStdString();
        EXPECT_EQ(bEnabled, o.summaryEnabled) << o.stored.toStdString();
    }

    // Clicks from "both unticked": ticking A ticks B and locks it.
    struct Save {
        QList<int> clicks;  // 0: box A, 1: box B
        QString stored;
    };
    const Save saves[] = {
        {{}, "2"},
        {{1}, "0"},
        {{0}, "1"},
        {{0, 0}, "0"},  // A ticked and unticked again: B stays ticked
        {{0, 0, 1}, "2"},
    };
    for (const Save& s : saves) {
        tdb.exec("delete from CIKK");
        // Stored with KEREKITES 2, so the form opens with both boxes unticked.
        addArticles({"K1"}, ", TERMJELZ, MEEGYS, MSZ, AFA, KEREKITES) values ('%1', 'Kerek', '', '', '', 27, 2)");
        TFormCikkbr br;
        br.show();
        bool lockedAfterA = true;
        OnModal<TFormCikk> onForm([&](TFormCikk& f) {
            for (int box : s.clicks) {
                QCheckBox* target = box == 0 ? f.perLineBox() : f.perLineInSummaryBox();
                // On the box itself: the check box is wider than its caption.
                QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
                // After each click that leaves A ticked, B must be ticked and disabled.
                if (box == 0 && f.perLineBox()->isChecked())
                    lockedAfterA = f.perLineInSummaryBox()->isChecked() && !f.perLineInSummaryBox()->isEnabled();
            }
            // The OK button saves the article with the boxes as they are.
            QTest::mouseClick(f.rendbenButton(), Qt::LeftButton);
        });
        QTest::keyClick(br.grid(), Qt::Key_F4);
        EXPECT_TRUE(lockedAfterA);
        // The stored value is derived as roundingFromBoxes does. A alone gives 1, B alone gives 0,
        // and A ticked then unticked leaves B ticked, giving 0. Unticking B afterwards gives 2.
        EXPECT_EQ(rows("select KEREKITES from CIKK"), QStringList{s.stored}) << s.clicks.size();
    }
}

TEST_F(ArticleTest, PriceTakesTheCalculatorResultAndEscapeBringsBackTheStoredOne) {
    addArticles({"P1"}, ", TERMJELZ, MEEGYS, MSZ, AFA, EGYSAR1) values ('%1', 'Ár', '', '', '', 27, 100.5)");
    TFormCikkbr br;
    br.show();
    QString restored, fromCalculator;
    bool stayedOpen = false;
    OnModal<TFormCikk> onForm([&](TFormCikk& f) {
        // Escape in the price field brings back the stored 100.5 and does not close the form.
        QTest::keyClicks(f.priceEdit(), "9");
        QTest::keyClick(f.priceEdit(), Qt::Key_Escape);
        restored = f.priceEdit()->text();
        stayedOpen = f.isVisible();
        // Set up before "k" is typed, because typing "k" opens the calculator modally and returns
        // only after it has closed.
        OnModal<TFormSzamologep> onCalc([](TFormSzamologep& c) {
            // If the calculator window never becomes active, it is rejected so the test cannot
            // hang.
            if (!QTest::qWaitForWindowActive(&c)) c.reject();
            QTest::keyClicks(c.display(), "100x1.27=b");
        });
        QTest::keyClicks(f.priceEdit(), "k");
        fromCalculator = f.priceEdit()->text();
        QTest::keyClick(f.nameEdit(), Qt::Key_F9);
    });
    QTest::keyClick(br.grid(), Qt::Key_F4);
    EXPECT_EQ(restored, QString("100.5"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(fromCalculator.toDouble(), 127);
    EXPECT_EQ(rows("select EGYSAR1 from CIKK"), QStringList{"127"});
}

TEST_F(ArticleTest, WorkNumberListOffersTheNumbersAndStoresTheCode) {
    // The work-number table is made by the test; the form's list is built from its rows.
    tdb.exec("create table MSZ (KOD char(20), NEV char(60))");
    tdb.exec("insert into MSZ values ('M02', 'Második'), ('M01', 'Első munka')");
    struct Case {
        QString entry;  // the list entry chosen, or a typed text
        bool typed;
        QString stored;
    };
    const Case cases[] = {
        {"M01  Első munka", false, "M01"},
        {"? Munkaszám kötelező", false, "?"},
        {"", false, ""},
        {"X9 valami", true, "X9"},
    };
    TFormCikkbr br;
    br.show();
    int n = 0;
    for (const Case& c : cases) {
        const QString code = QString("W%1").arg(++n);
        QStringList items;
        OnModal<TFormCikk> onForm([&](TFormCikk& f) {
            for (int i = 0; i < f.workNumberBox()->count(); ++i) items << f.workNumberBox()->itemText(i);
            f.codeEdit()->setText(code);
            f.vatBox()->setEditText("27%");
            // Typed text that is no list entry is stored as its code, the text before the first
            // space ("X9").
            if (c.typed) f.workNumberBox()->setEditText(c.entry);
            else f.workNumberBox()->setCurrentIndex(f.workNumberBox()->findText(c.entry));
            QTest::keyClick(f.nameEdit(), Qt::Key_F9);
        });
        QTest::keyClick(br.grid(), Qt::Key_Insert);
        // The list starts with an empty entry and ends with the required entry. Between them the
        // numbers are in code order, with two spaces before the name, so M01 comes first though
        // M02 was inserted first.
        EXPECT_EQ(items, (QStringList{"", "M01  Első munka", "M02  Második", "? Munkaszám kötelező"}));
        EXPECT_EQ(rows("select MSZ from CIKK where CIKKSZ = '" + code + "'"), QStringList{c.stored});
        // Opened again, the stored code selects its entry.
        QString shown;
        OnModal<TFormCikk> onChange([&](TFormCikk& f) {
            shown = f.workNumberBox()->currentText();
            QTest::keyClick(f.nameEdit(), Qt::Key_Escape);
        });
        QTest::keyClick(br.grid(), Qt::Key_F4);
        // A typed entry comes back as its stored code only, not as the text typed.
        EXPECT_EQ(shown, c.typed ? c.stored : c.entry);
    }
}

TEST_F(ArticleTest, InsertProposesTheCodeAfterTheLastOneAndStartsTheTiers) {
    struct Case {
        QStringList existing;
        QString proposal;
    };
    const Case cases[] = {
        {{"0098", "0099"}, "0100"},
        {{"AB12"}, ""},
        {{}, ""},
        {{"10", "7"}, "8"},  // the last code in code (text) order
    };
    for (const Case& c : cases) {
        tdb.exec("delete from CIKK");
        addArticles(c.existing);
        TFormCikkbr br;
        br.show();
        br.setOrder(TFormCikkbr::Order::Name);
        QString proposed = "<no form>";
        bool editable = false;
        OnModal<TFormCikk> onForm([&](TFormCikk& f) {
            proposed = f.codeEdit()->text();
            // For a new article the code is editable and the new-code button is shown.
            editable = !f.codeEdit()->isReadOnly() && f.newCodeButton()->isVisible();
            if (proposed.isEmpty()) f.codeEdit()->setText("NEW");
            f.vatBox()->setEditText("27%");
            QTest::keyClick(f.nameEdit(), Qt::Key_F9);
        });
        QTest::keyClick(br.grid(), Qt::Key_Insert);
        EXPECT_EQ(proposed, c.proposal) << c.existing.join(",").toStdString();
        EXPECT_TRUE(editable);
        EXPECT_EQ(br.order(), TFormCikkbr::Order::Code);
        const QString code = c.proposal.isEmpty() ? QString("NEW") : c.proposal;
        // A new article is saved with IG1 set to 999999, whatever its code.
        EXPECT_EQ(rows("select IG1 from CIKK where CIKKSZ = '" + code + "'"), QStringList{"999999"});
        // After saving, the browser's current article is the new one.
        EXPECT_EQ(br.currentCode(), code);
    }
}

TEST_F(ArticleTest, NewCodeButtonCountsOnFromTheLargestCode) {
    struct Case {
        QStringList existing;
        QString code;
    };
    const Case cases[] = {
        {{"0041", "0005"}, "0042"},
        {{"A12", "0005"}, "001"},  // the largest code is no number: 0 + 1 in its length
        {{}, "1"},
    };
    for (const Case& c : cases) {
        tdb.exec("delete from CIKK");
        addArticles(c.existing);
        TFormCikkbr br;
        br.show();
        QString code;
        OnModal<TFormCikk> onForm([&](TFormCikk& f) {
            // The button takes the largest code in text order. With "A12" and "0005" that is
            // "A12", which is no number, so 0 + 1 is padded to its 3 characters.
            QTest::mouseClick(f.newCodeButton(), Qt::LeftButton);
            code = f.codeEdit()->text();
            f.vatBox()->setEditText("27%");
            QTest::keyClick(f.nameEdit(), Qt::Key_F9);
        });
        QTest::keyClick(br.grid(), Qt::Key_Insert);
        EXPECT_EQ(code, c.code) << c.existing.join(",").toStdString();
        EXPECT_TRUE(codes().contains(c.code));
    }

    // Changing an article: the code is read-only and no new code is offered.
    bool readOnly = false;
    // For change, the code is read-only and the new-code button is hidden.
    OnModal<TFormCikk> onChange([&](TFormCikk& f) {
        readOnly = f.codeEdit()->isReadOnly() && !f.newCodeButton()->isVisible();
        QTest::keyClick(f.nameEdit(), Qt::Key_Escape);
    });
    TFormCikkbr br;
    br.show();
    QTest::keyClick(br.grid(), Qt::Key_F4);
    EXPECT_TRUE(readOnly);
}

TEST_F(ArticleTest, DeletingAnArticleDeletesItsPostingRules) {
    addArticles({"0001", "0002"});
    tdb.exec("insert into KONTSZAB (CIKKSZ, KP_T, B_T) values ('0001', '311', '311'), ('0001', '312', '312'), "
             "('0002', '313', '313')");
    TFormCikkbr br;
    br.show();
    // The browser opens on the first code, so Delete acts on "0001".
    ASSERT_EQ(br.currentCode(), QString("0001"));
    // Scripts the answer to the next question: this time No, so nothing is deleted.
    prompts.no();
    QTest::keyClick(br.grid(), Qt::Key_Delete);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("Törlés"));
    EXPECT_EQ(prompts.asked[0].text, QString("Törölni akarja ezt az adatot?"));
    // The confirmation question defaults to No.
    EXPECT_EQ(prompts.asked[0].defaultButton, prompt::Button::No);
    EXPECT_EQ(codes(), (QStringList{"0001", "0002"}));
    EXPECT_EQ(rows("select CIKKSZ from KONTSZAB order by CIKKSZ"), (QStringList{"0001", "0001", "0002"}));

    prompts.yes();
    // The delete button asks and deletes like the Delete key; with Yes, the posting rules of
    // "0001" go too.
    QTest::mouseClick(br.button("BtnTorles"), Qt::LeftButton);
    EXPECT_EQ(codes(), QStringList{"0002"});
    EXPECT_EQ(rows("select CIKKSZ from KONTSZAB"), QStringList{"0002"});

    // A database whose posting rule table was never made still deletes its articles.
    tdb.exec("drop table KONTSZAB");
    prompts.yes();
    QTest::keyClick(br.grid(), Qt::Key_Delete);
    EXPECT_TRUE(codes().isEmpty());
}

TEST_F(ArticleTest, PostingRulesStayWhileTheirArticleDoes) {
    // Two rows of one code (nothing in the table forbids it): deleting one keeps the rules of the
    // other.
    addArticles({"0001", "0001"});
    tdb.exec("insert into KONTSZAB (CIKKSZ, KP_T) values ('0001', '311')");
    // Gives the two rows different names so they can be told apart.
    tdb.exec("update CIKK set MEGN = 'Másik' limit 1");
    TFormCikkbr br;
    br.show();
    prompts.yes();
    // The first delete keeps the rule, as an article with code "0001" remains. The second removes
    // the last one and the rule with it.
    QTest::keyClick(br.grid(), Qt::Key_Delete);
    EXPECT_EQ(codes(), QStringList{"0001"});
    EXPECT_EQ(rows("select CIKKSZ from KONTSZAB"), QStringList{"0001"});
    prompts.yes();
    QTest::keyClick(br.grid(), Qt::Key_Delete);
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_TRUE(rows("select CIKKSZ from KONTSZAB").isEmpty());
}

TEST_F(ArticleTest, BrowserShowsTypeNamesAndColumnsAsWideAsTheirContent) {
    // No ".col" layout stored yet: the columns take the width of what they show.
    const QString longName = QStringLiteral("Hosszú megnevezésű cikk, nem fér el szűken");
    tdb.exec(QStringLiteral("insert into CIKK (CIKKSZ, MEGN, TERMJELZ, MEEGYS, MSZ, AFA, CIKKJEL) values "
                            "('0001', '%1', '', 'db', '', 27, 1), ('0002', 'Rövid', '', 'db', '', 27, 9)").arg(longName));
    const QStringList types = rows("select MEGN from CIKKJEL");
    ASSERT_GE(types.size(), 2);
    auto br = std::make_unique<TFormCikkbr>();
    br->show();
    QApplication::processEvents();
    EXPECT_FALSE(br->grid()->verticalHeader()->isVisible()) << "no row-number column";
    // "Jelleg" shows the type's name (the stored position in CIKKJEL); a position without a type
    // shows the number.
    EXPECT_EQ(br->model()->index(0, 36).data().toString(), types[1]);
    EXPECT_EQ(br->model()->index(1, 36).data().toString(), QString("9"));
    QHeaderView* header = br->grid()->horizontalHeader();
    const QFontMetrics fm = br->grid()->fontMetrics();
    // The name column is at least as wide as the long name, or 50 average characters if that is
    // less.
    EXPECT_GE(header->sectionSize(1), std::min(fm.horizontalAdvance(longName), fm.averageCharWidth() * 50));
    EXPECT_GE(header->sectionSize(36), fm.horizontalAdvance(types[1]));
    EXPECT_LT(header->sectionSize(3), header->sectionSize(1)) << "a short column stays short";

    // The width the user gives a column is stored and comes back (the hidden price columns do
    // not count as a layout of their own).
    header->resizeSection(1, 77);
    br.reset();
    TFormCikkbr again;
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.grid()->horizontalHeader()->sectionSize(1), 77);
    EXPECT_TRUE(again.grid()->isColumnHidden(7));
}

TEST_F(ArticleTest, BrowserLabelsOrderAndStartRow) {
    addArticles({"0002", "0001", "0003"}, ", TERMJELZ, MEEGYS, MSZ, AFA) values ('%1', 'Név %1', '', '', '', 27)");
    tdb.exec("update CIKK set MEGN = 'A utolsó kód' where CIKKSZ = '0003'");
    struct Case {
        QString last;  // CIKKBRLAST
        QString startCode;
    };
    // CIKKBRLAST "N" opens on the first code, "I" on the last one.
    for (const Case& c : {Case{"N", "0001"}, Case{"I", "0003"}}) {
        ctx.ini.CIKKBRLAST = c.last;
        TFormCikkbr br;
        br.show();
        EXPECT_EQ(br.currentCode(), c.startCode);
        EXPECT_EQ(br.model()->index(br.grid()->currentIndex().row(), 0).data().toString(), c.startCode);
        auto label = [&](int col) { return br.model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(); };
        // The label of the column that sets the order carries " *".
        EXPECT_EQ(label(0), QString("Cikkszám *"));
        EXPECT_EQ(label(6), QString("Egységár"));
        EXPECT_EQ(label(36), QString("Jelleg"));
        EXPECT_EQ(label(37), QString("Kerekités"));
        // Exactly columns 7 to 35 are hidden.
        for (int col = 0; col < br.model()->columnCount(); ++col)
            EXPECT_EQ(br.grid()->isColumnHidden(col), col >= 7 && col <= 35) << col;
        // Outside choosing mode, the import and choose buttons are disabled.
        EXPECT_FALSE(br.button("BtnImport")->isEnabled());
        EXPECT_FALSE(br.button("BtnValaszt")->isEnabled());

        // A click on the name title orders by name; the article under the cursor stays under it.
        const QHeaderView* header = br.grid()->horizontalHeader();
        // The click lands inside the name column's title. Ordering by name puts "A utolsó kód"
        // (code 0003) first, while the current article stays the same.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        EXPECT_EQ(br.order(), TFormCikkbr::Order::Name);
        EXPECT_EQ(label(0), QString("Cikkszám"));
        EXPECT_EQ(label(1), QString("Megnevezés *"));
        EXPECT_EQ(br.currentCode(), c.startCode);
        EXPECT_EQ(br.model()->index(0, 0).data().toString(), QString("0003"));
    }

    // Opened for choosing, "&Választ" closes with OK on the current article.
    ctx.ini.CIKKBRLAST = "N";
    TFormCikkbr br;
    // Choosing mode enables the choose button; Down moves from "0001" to "0002" before it is
    // clicked.
    br.setChoosing(true);
    br.show();
    QTest::keyClick(br.grid(), Qt::Key_Down);
    QTest::mouseClick(br.button("BtnValaszt"), Qt::LeftButton);
    EXPECT_EQ(br.result(), int(QDialog::Accepted));
    EXPECT_EQ(br.currentCode(), QString("0002"));
}

} // namespace
