// The invoice browser driven offscreen against the real server: labels and displayed values,
// search in both orders, finalising, the refusals of change, reopening with the access code,
// remember and paste, storno end to end, and new invoices with their final numbers.
#include "MasterDataFixture.h"

#include "DatasetModel.h"
#include "InvoiceCopy.h"
#include "InvoiceScreens.h"
#include "Numbering.h"
#include "ReportQueue.h"
#include "Settlements.h"
#include "SqlText.h"
#include "TFormDB.h"
#include "TFormKeres.h"
#include "TFormSzlabr.h"
#include "TFormSzlafej.h"
#include "TFormSzlatet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using mdtest::OnModal;

namespace {

/// One invoice header row; the columns not named get what a saved invoice has. Built as
/// inv(123).state(0).pnev1("...").
struct Invoice {
    // Set only through inv(), so each builder starts from a fixed invoice number and the setters
    // below change every other column.
    int number_ = 0;
    // 1 is the finalised state: the grid shows "Számla" for it and "Tervezet" for 0.
    int state_ = 1; // SZLAJEL
    QString pnev1_ = QStringLiteral("Teszt Kft.");
    QString pnev2_;
    int method_ = 0;
    // add() writes net_ into both SZNETTO and SZN27, so a storno's negated SZN27 equals its
    // negated net.
    double net_ = 1000;
    double gross_ = 1270;
    // These three text columns are placed inside quotes as given; only the two partner names pass
    // through sqltext::escape.
    QString jovairas_ = QStringLiteral("F");
    QString stornoCode_ = QStringLiteral("0");
    QString storno_ = QStringLiteral("F");
    // Goes to KAPCSBIZ, the linked invoice, which a cancelled invoice and its storno point at each
    // other through.
    int linked_ = 0;
    // An empty currency is used in the reopen case, where reopening must fill the column with HUF.
    QString currency_ = QStringLiteral("HUF");

    // Each setter returns the builder itself, so calls chain as inv(123).state(0).pnev1("...").
    Invoice& state(int v) { state_ = v; return *this; }
    Invoice& pnev1(const QString& v) { pnev1_ = v; return *this; }
    Invoice& pnev2(const QString& v) { pnev2_ = v; return *this; }
    Invoice& method(int v) { method_ = v; return *this; }
    Invoice& net(double v) { net_ = v; return *this; }
    Invoice& gross(double v) { gross_ = v; return *this; }
    Invoice& jovairas(const QString& v) { jovairas_ = v; return *this; }
    Invoice& stornoCode(const QString& v) { stornoCode_ = v; return *this; }
    Invoice& storno(const QString& v) { storno_ = v; return *this; }
    Invoice& linked(int v) { linked_ = v; return *this; }
    Invoice& currency(const QString& v) { currency_ = v; return *this; }
};
// The number is given here rather than by a setter, so every row built has one.
Invoice inv(int number) {
    Invoice i;
    i.number_ = number;
    return i;
}

/// Clicks the enabled button whose caption (without "&") contains `caption` in the active modal
/// window; true when there was one.
bool clickButton(const QString& caption) {
    // Only the top modal window is searched; with none open the click cannot happen and the caller
    // may retry.
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return false;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        // The '&' mnemonic marker is stripped and a substring is matched, so "Rendben" finds
        // "&Rendben"; the first visible, enabled match in findChildren order is the one clicked.
        if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')).contains(caption)) {
            b->click();
            return true;
        }
    }
    return false;
}

/// Presses, one after the other, the buttons named by `captions` in the modal windows as they
/// come up (the header screen's "Rendben", then the line screen's "Rögzítés" ...).
class ScreenSteps {
public:
    // The captions are pressed by a 10 ms poll, which runs only while an event loop spins, in
    // practice inside the modal windows' own loops.
    explicit ScreenSteps(QStringList captions) : captions_(std::move(captions)) {
        // poll_ is the last member and so is destroyed first, which stops the timer before the
        // captions it reads go away.
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (next_ >= captions_.size()) {
                poll_.stop();
                return;
            }
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == last_) return;
            // When the wanted caption is not in the current modal window, nothing advances and the
            // same caption is tried again on the next tick.
            if (clickButton(captions_[next_])) {
                last_ = nullptr;
                ++next_;
            }
        });
        // The timer starts at construction, so the object must exist before the action that opens
        // the first window.
        poll_.start(10);
    }
    // How many captions have been pressed so far, which lets a caller see how far the sequence
    // got.
    int done() const { return int(next_); }

private:
    QStringList captions_;
    qsizetype next_ = 0;
    QWidget* last_ = nullptr;
    QTimer poll_;
};

/// Rejects the next modal window (the header screen left with ESC).
class RejectNext {
public:
    // Rejects the first QDialog that becomes modal and then stops, so it acts on one window only;
    // ran() reports whether any window came up at all.
    RejectNext() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            // qobject_cast yields null for a modal widget that is not a QDialog, which is then
            // left alone.
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                // The timer stops before reject() so the dialog that comes back into focus, or the
                // next one, is not rejected too.
                poll_.stop();
                ran_ = true;
                d->reject();
            }
        });
        poll_.start(10);
    }
    bool ran() const { return ran_; }

private:
    QTimer poll_;
    bool ran_ = false;
};

struct BrowserTest : mdtest::MasterDataTest {
    // Workstation 3 is written as GEPSZAM on new invoices, and its temporary number
    // numbering::temporaryNumber(3) is -1003, the number the cases below expect.
    BrowserTest() { ctx.ini.workstationNumber = 3; }

    // Inserts one complete SZLAFEJ row: address, tax number, remark KOZL1 "Megjegyzés 1", GEPSZAM
    // 3 and the dates are fixed, the rest comes from the builder.
    void add(const Invoice& i) {
        tdb.exec(QStringLiteral(
                     "INSERT INTO SZLAFEJ (SZLAJEL,SZLASZAM,PKOD,PNEV1,PNEV2,IRSZ,VAROS,CIM,ADOSZ,BANK,FIZMOD,JOVAIRAS,"
                     "SZLAKELT,SZLAHATI,SZLATELJ,SZNETTO,SZBRUTTO,SZN0,SZN12,SZN25,SZTM,SZNAFA,STORNO,KOZL1,KOZL2,KOZL3,"
                     "MEGJ1,SZKAT,PENZNEM,GEPSZAM,EUADOSZ,PNZBSZ,PNZBSZPER,STORNOKOD,KAPCSBIZ,FLAGS,ARFOLYAM,ARFDATUM,"
                     "SZN5,SZN15,SZN18,SZN20,SZMA,SZMNT4,SZMNT5,SZMNT6,SZMNT7,SZMNT8,SZN27) VALUES "
                     "(%1,%2,'P1','%3','%4','1111','Budapest','Fő utca 1.','12345678-2-41','',%5,'%6','2026-02-10',"
                     "'2026-02-18','2026-02-10',%7,%8,0,0,0,0,0,'%9','Megjegyzés 1','','','',0,'%10',3,'','','','%11',%12,"
                     "'',0,'',0,0,0,0,0,0,0,0,0,0,%7)")
                     .arg(i.state_)
                     .arg(i.number_)
                     .arg(sqltext::escape(i.pnev1_), sqltext::escape(i.pnev2_))
                     .arg(i.method_)
                     .arg(i.jovairas_)
                     .arg(i.net_, 0, 'f', 2)
                     .arg(i.gross_, 0, 'f', 2)
                     .arg(i.storno_, i.currency_, i.stornoCode_)
                     .arg(i.linked_));
    }
    // Line rows always have article C1, VAT 27 and SZLAJEL 1; price and quantity go through
    // QString::arg(double), so 100 is written as 100, not 100.00.
    void addLine(int number, int line, double price, double quantity = 2) {
        tdb.exec(QStringLiteral("INSERT INTO SZLATET (SZLAJEL,SZLASZAM,TETEL,CIKKSZ,EGYSAR,MENNYIS,MEEGYS,AFA,MEGN,"
                                "TERMJELZ,KAPCSBIZ,MSZ) VALUES (1,%1,%2,'C1',%3,%4,'db',27,'Csavar','','','')")
                     .arg(number)
                     .arg(line)
                     .arg(price)
                     .arg(quantity));
    }

    /// The browser as "&Keresés" opens it, shown.
    std::unique_ptr<TFormSzlabr> open(TFormSzlabr::Start start = TFormSzlabr::Start::Last) {
        // prepareOpening picks the starting row before show(); processEvents then lets the grid
        // settle so its current index is in place when the caller reads it.
        auto br = std::make_unique<TFormSzlabr>(ctx);
        br->prepareOpening(start);
        br->show();
        QApplication::processEvents();
        return br;
    }
    // Reads the grid model at the grid's current row, so it shows what is displayed, not the
    // table's record.
    static QString cell(TFormSzlabr& br, int column) {
        return br.grid()->model()->index(br.grid()->currentIndex().row(), column).data().toString();
    }
    // The display text of a column header, including the " *" mark on the ordering column.
    static QString header(TFormSzlabr& br, int column) {
        return br.grid()->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    // Field names are compared case-insensitively; columns without a field, like NAV, are skipped,
    // and -1 means the field is not shown.
    static int columnOf(TFormSzlabr& br, const QString& name) {
        for (int c = 0; c < br.model()->columnCount(); ++c)
            if (const Field* f = br.model()->fieldOfColumn(c); f && f->name().compare(name, Qt::CaseInsensitive) == 0) return c;
        return -1;
    }
    // The grid gets focus first so that its key handling receives the press.
    static void key(TFormSzlabr& br, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        br.grid()->setFocus();
        QTest::keyClick(br.grid(), Qt::Key(k), m);
    }
    // Scalar query results come back as text, so numbers compare as strings such as "700.00".
    QString q(const QString& sql) { return tdb.scalar(sql); }
    /// Rows of the invoice tables, to see that nothing was left behind.
    QString counts() {
        // Gives "headers/lines/deductions" in one string, so a single comparison shows that an
        // action left all three tables as they were.
        return q("SELECT COUNT(*) FROM SZLAFEJ") + "/" + q("SELECT COUNT(*) FROM SZLATET") + "/" +
               q("SELECT COUNT(*) FROM Levonas");
    }
    /// Types `text` into the search dialog when it comes up and confirms it.
    void searchFor(TFormSzlabr& br, const QString& text, bool anywhere = false,
                   TFormKeres::Mode mode = TFormKeres::Mode::FromStart) {
        // The prompt is copied into a local inside the handler and only afterwards into
        // lastPrompt, once the dialog has closed.
        QString prompt;
        OnModal<TFormKeres> onSearch([&](TFormKeres& k) {
            prompt = k.prompt();
            k.textEdit()->setText(text);
            k.setAnywhere(anywhere);
            k.setMode(mode);
            // Confirming closes the dialog with the text, the anywhere box and the mode set above,
            // which the browser then searches with.
            k.rendbenButton()->click();
        });
        // The search dialog is modal, so onSearch runs while this click is still being handled.
        br.searchButton()->click();
        EXPECT_TRUE(onSearch.ran());
        lastPrompt = prompt;
    }
    // The prompt shown by the last searchFor call: "Számlaszám:" in number order, "Partner név:"
    // in name order.
    QString lastPrompt;
};

/// Confirms the header screen when it comes up (after `fill`) and records the lines as they are.
struct ConfirmScreens {
    // Both handlers stay armed for the object's lifetime; the cases put it in a block so later
    // windows are not confirmed by accident. An empty fill is skipped.
    explicit ConfirmScreens(std::function<void(TFormSzlafej&)> fill = {})
        : onHeader([fill](TFormSzlafej& s) {
              if (fill) fill(s);
              s.rendbenButton()->click();
          }),
          onLines([](TFormSzlatet& f) {
              // A new invoice's line screen starts appending: the empty line is left first.
              if (f.mode() == TFormSzlatet::Mode::Append) QTest::keyClick(f.articleEdit(), Qt::Key_Escape);
              // The record button is found by its object name, not its caption.
              f.button("BtnRogzites")->click();
          }) {}
    OnModal<TFormSzlafej> onHeader;
    OnModal<TFormSzlatet> onLines;
};

// ---- Labels and displayed values ----------------------------------------------------------------

TEST_F(BrowserTest, ColumnsAreLabelledByPositionThenByNameAndTheOrderingColumnIsMarked) {
    // The extra column has no label of its own in the expected list; it is expected to be labelled
    // "Infó", like ARFOLYAM.
    tdb.exec("ALTER TABLE SZLAFEJ ADD COLUMN MEGJEGYZES2 CHAR(10)");
    add(inv(1));
    auto br = open();
    EXPECT_EQ(br->windowTitle(), "Számla adatok böngésző");
    struct Case {
        const char* column;
        const char* label;
    };
    // Labels are compared exactly, including the trailing spaces of the STORNOKOD label.
    const Case byName[] = {{"SZLAJEL", "Számla jelleg"},   {"PNEV2", "Partner név 2"},  {"FIZMOD", "Fiz.mód"},
                           {"SZN25", "25 %"},              {"STORNO", "Storno"},        {"GEPSZAM", "Gép szám"},
                           {"EUADOSZ", "EU. adószám"},     {"PNZBSZ", "Pnz.biz"},       {"PNZBSZPER", "Pnz.biz/"},
                           {"STORNOKOD", "Stornó kód       "}, {"KAPCSBIZ", "Kapcs.biz."}, {"FLAGS", "FLAGS"},
                           {"SZN18", "Nettó 18%"},         {"SZMNT6", "Mentes az ÁFA alól"}, {"SZMA", "Ment.ÁFA alól"},
                           {"SZNAFA", "Nem ÁFA-s"},        {"SZN27", "Nettó 27%"},      {"ARFOLYAM", "Infó"},
                           {"MEGJEGYZES2", "Infó"}};
    // ASSERT_GE stops the case when a field is not shown, instead of reading a header at -1.
    for (const Case& c : byName) {
        const int col = columnOf(*br, c.column);
        ASSERT_GE(col, 0) << c.column;
        EXPECT_EQ(header(*br, col), QString::fromUtf8(c.label)) << c.column;
    }
    // The browser starts ordered by number: column 1 carries the " *" mark and the short label.
    EXPECT_EQ(header(*br, 1), "Szla.szám *");
    EXPECT_EQ(header(*br, 3), "Partner név 1");
    // Emitting the header's click on the name column switches the order to Name; the number column
    // then takes its long label and loses the mark.
    br->grid()->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(br->order(), TFormSzlabr::Order::Name);
    EXPECT_EQ(header(*br, 1), "Számla szám");
    EXPECT_EQ(header(*br, 3), "Partner név *");
    // The number-order button brings back the first labels.
    br->numberOrderButton()->click();
    EXPECT_EQ(header(*br, 1), "Szla.szám *");
}

// How the state columns are worded: state 0 is "Tervezet"; STORNOKOD 0 is "---", 2 "STORNÓZOTT", 1
// and 3 "STORNÓZÓ"; JOVAIRAS "T" is "STORNOZÓ", while "F" takes the storno code's text for codes 2
// and 3; STORNO "T" is "STORNO".
TEST_F(BrowserTest, StateColumnsShowTheirTextsInTheGridAndBelowIt) {
    struct Case {
        int number, state;
        const char *jovairas, *stornoCode, *storno;
        const char *shownState, *shownJovairas, *shownCode, *shownStorno;
    };
    const Case cases[] = {
        {1, 0, "F", "0", "F", "Tervezet", "", "---", ""},
        {2, 1, "F", "0", "T", "Számla", "", "---", "STORNO"},
        {3, 1, "T", "1", "F", "Számla", "STORNOZÓ", "STORNÓZÓ", ""},
        {4, 1, "F", "2", "F", "Számla", "STORNÓZOTT", "STORNÓZOTT", ""},
        {5, 1, "T", "3", "F", "Számla", "STORNOZÓ", "STORNÓZÓ", ""},
        {6, 1, "F", "3", "F", "Számla", "STORNÓZÓ", "STORNÓZÓ", ""},
    };
    // The gross is 1000 plus the number, so invoice 3 must show 1003.00 below the grid, telling
    // each row apart.
    for (const Case& c : cases)
        add(inv(c.number).state(c.state).gross(1000.0 + c.number).jovairas(c.jovairas).stornoCode(c.stornoCode).storno(c.storno));
    auto br = open(TFormSzlabr::Start::Configured);
    const int jov = columnOf(*br, "JOVAIRAS"), code = columnOf(*br, "STORNOKOD"), storno = columnOf(*br, "STORNO");
    for (const Case& c : cases) {
        // The numbers are inserted as 1 to 6 and the order is by number, so record number and
        // invoice number are the same here.
        br->table().setRecNo(c.number);
        QApplication::processEvents();
        SCOPED_TRACE(c.number);
        EXPECT_EQ(cell(*br, 0), QString::fromUtf8(c.shownState));
        EXPECT_EQ(cell(*br, jov), QString::fromUtf8(c.shownJovairas));
        EXPECT_EQ(cell(*br, code), QString::fromUtf8(c.shownCode));
        EXPECT_EQ(cell(*br, storno), QString::fromUtf8(c.shownStorno));
        // The issue date field shows SZLAKELT with dots in place of dashes.
        EXPECT_EQ(br->issueDateField()->text(), "2026.02.10");
        // Spaces are removed before comparing, so any spaces used for grouping the amount do not
        // count.
        EXPECT_EQ(br->grossField()->text().remove(' '), QString::number(1000 + c.number) + ".00");
        // The fields under the grid repeat the same wording as the grid's credit and storno
        // columns.
        EXPECT_EQ(br->creditField()->text(), QString::fromUtf8(c.shownJovairas));
        EXPECT_EQ(br->stornoField()->text(), QString::fromUtf8(c.shownStorno));
    }
}

TEST_F(BrowserTest, NavColumnShowsTheReportingStateOfTheNewestQueueEntry) {
    // Creates the NAVSOR report queue table that the NAV column reads.
    reportqueue::ensureTable(tdb.db());
    for (int n : {11, 12, 13, 14, 15}) add(inv(n));
    // Invoice 15 has no entry; 14 was refused first and accepted after "Újraküldés" made a new one.
    const struct {
        int number;
        const char* state;
    } entries[] = {{11, "OK"}, {12, "HIBA"}, {13, "UJRA"}, {14, "HIBA"}, {14, "OK"}};
    // Invoice 14 gets two rows, refused then accepted; the accepted one is inserted later, and the
    // column shows it, the newest entry.
    for (const auto& e : entries)
        tdb.exec(QStringLiteral("insert into NAVSOR (SZLASZAM, MUVELET, ALLAPOT, PROBAK) values (%1, 'CREATE', '%2', 1)")
                     .arg(e.number)
                     .arg(QLatin1String(e.state)));
    auto br = open();
    // NAV is the last column of the grid.
    const int nav = br->grid()->model()->columnCount() - 1;
    EXPECT_EQ(header(*br, nav), "NAV");
    // Rows are found by the number in column 1 rather than by position; "<no row>" tells a missing
    // row apart from an empty state.
    const auto stateOf = [&](int number) {
        for (int r = 0; r < br->grid()->model()->rowCount(); ++r)
            if (br->grid()->model()->index(r, 1).data().toInt() == number) return br->grid()->model()->index(r, nav).data().toString();
        return QStringLiteral("<no row>");
    };
    using reportqueue::State;
    EXPECT_EQ(stateOf(11), reportqueue::stateText(State::Accepted));
    EXPECT_EQ(stateOf(12), reportqueue::stateText(State::Refused));
    EXPECT_EQ(stateOf(13), reportqueue::stateText(State::Retry));
    EXPECT_EQ(stateOf(14), reportqueue::stateText(State::Accepted));
    // Invoice 15 has no queue entry, so its cell is empty.
    EXPECT_EQ(stateOf(15), QString());
    // The wording of the states is pinned here so the comparisons above cannot pass with empty
    // texts.
    EXPECT_EQ(reportqueue::stateText(State::Accepted), QStringLiteral("Elfogadva"));
    EXPECT_EQ(reportqueue::stateText(State::Refused), QStringLiteral("Elutasítva"));

    // A state that changed meanwhile shows after "&Frissités".
    tdb.exec(QStringLiteral("update NAVSOR set ALLAPOT = 'OK' where SZLASZAM = 12"));
    // refresh() re-reads the queue, so invoice 12 turns from refused to accepted.
    br->refresh();
    EXPECT_EQ(stateOf(12), reportqueue::stateText(State::Accepted));
}

TEST_F(BrowserTest, NavColumnIsEmptyWithoutTheQueueTable) {
    add(inv(21));
    // Without the queue table the column is still shown, empty.
    tdb.exec(QStringLiteral("drop table if exists NAVSOR"));
    auto br = open();
    const int nav = br->grid()->model()->columnCount() - 1;
    EXPECT_EQ(header(*br, nav), "NAV");
    EXPECT_EQ(cell(*br, nav), QString());
    EXPECT_EQ(cell(*br, 1), "21");
    // No message is shown about the missing table; the joined texts explain a failure.
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join('|').toStdString();
}

TEST_F(BrowserTest, OpensOnTheLastOrFirstInvoiceAndOrdersByNameThenNumber) {
    // The names differ only in case between invoices 3 and 2, so name order has to fall back on
    // the number to order them.
    add(inv(3).pnev1("alma Bt."));
    add(inv(1).pnev1("Cékla Kft."));
    add(inv(2).pnev1("Alma Bt."));
    {
        // Start::Last stands on the highest number, which is the third row of the number order.
        auto br = open(TFormSzlabr::Start::Last);
        EXPECT_EQ(br->currentNumber(), 3);
        EXPECT_EQ(br->grid()->currentIndex().row(), 2);
    }
    // With SZLABRLAST "N" a configured start stands on the first invoice.
    ctx.ini.SZLABRLAST = "N";
    auto br = open(TFormSzlabr::Start::Configured);
    EXPECT_EQ(br->currentNumber(), 1);
    br->nameOrderButton()->click();
    QStringList order;
    for (int r = 0; r < br->model()->rowCount(); ++r) order << br->model()->index(r, 1).data().toString();
    // "Alma Bt." (2) and "alma Bt." (3) count as equal names and go by number, then "Cékla Kft."
    // (1).
    EXPECT_EQ(order, QStringList({"2", "3", "1"}));
    EXPECT_EQ(br->currentNumber(), 1) << "the order changes on the current invoice";
    // With no print hooks installed and nothing remembered, these four buttons are expected
    // disabled.
    EXPECT_FALSE(br->printButton()->isEnabled());
    EXPECT_FALSE(br->envelopeButton()->isEnabled());
    EXPECT_FALSE(br->chooseButton()->isEnabled());
    EXPECT_FALSE(br->pasteButton()->isEnabled());
}

// ---- Search -------------------------------------------------------------------------------------

TEST_F(BrowserTest, SearchByNumberFindsTheInvoiceOrSaysWhy) {
    // open() starts on the last invoice, 123; each case then starts from where the case before it
    // left the browser.
    for (int n : {5, 17, 123}) add(inv(n));
    struct Case {
        const char* typed;
        int current;
        const char* caption;
        const char* message;
    };
    // Surrounding spaces are ignored; an unknown number shows "Nincs ilyen!" and leaves the
    // browser on 5, the first invoice; a number with a letter is refused with "Hiba" and the
    // browser stays on 5.
    const Case cases[] = {
        {"123", 123, nullptr, nullptr},
        {" 17 ", 17, nullptr, nullptr},
        {"999", 5, "Keresés", "Nincs ilyen!"},
        {"12a", 5, "Hiba", "Nem jó számlaszámot adott meg!"},
    };
    auto br = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.asked.clear();
        searchFor(*br, c.typed);
        EXPECT_EQ(lastPrompt, "Számlaszám:");
        // In number order the dialog hides its anywhere box.
        EXPECT_FALSE(br->searchDialog().anywhereBox()->isVisible());
        EXPECT_EQ(br->currentNumber(), c.current);
        // The grid's selected row must follow the table's record after every search.
        EXPECT_EQ(br->grid()->currentIndex().row(), br->model()->rowOfRecNo(br->table().recNo()));
        if (c.message) {
            ASSERT_EQ(prompts.asked.size(), 1);
            EXPECT_EQ(prompts.asked[0].caption, c.caption);
            EXPECT_EQ(prompts.asked[0].text, c.message);
        } else {
            EXPECT_TRUE(prompts.asked.isEmpty());
        }
    }
}

TEST_F(BrowserTest, SearchByNameFindsTextAnywhereAndPassesTheTextAsAValue) {
    add(inv(1).pnev1("Alfa Zrt."));
    // Invoices 2 and 4 have the same first name and "Kovács Kft." as second name; only an anywhere
    // search can find "kov" in them.
    add(inv(2).pnev1("Béta Bt.").pnev2("Kovács Kft."));
    add(inv(3).pnev1("Gamma Kft."));
    add(inv(4).pnev1("Béta Bt.").pnev2("Kovács Kft."));
    auto br = open();
    br->nameOrderButton()->click();
    struct Case {
        const char* typed;
        bool anywhere;
        TFormKeres::Mode mode;
        int current;
        const char* message;
    };
    // Matching ignores case: "kov" finds 2 from the start and 4 after the current row; "gam" finds
    // 3 by its beginning. Name order is 1, 2, 4, 3, so a beginning that no name reaches goes to
    // the last row, 3, without a message, while an anywhere search that finds nothing reports it
    // and stays.
    const Case cases[] = {
        {"kov", true, TFormKeres::Mode::FromStart, 2, nullptr},
        {"kov", true, TFormKeres::Mode::AfterCurrent, 4, nullptr},
        {"gam", false, TFormKeres::Mode::FromStart, 3, nullptr},
        {"zzz", false, TFormKeres::Mode::FromStart, 3, nullptr}, // nothing from there on: the last row
        {"zzz", true, TFormKeres::Mode::FromStart, 3, "A szövegrészlet nem található: zzz"},
        {"x'); DROP TABLE SZLAFEJ; --", true, TFormKeres::Mode::FromStart, 3,
         "A szövegrészlet nem található: x'); DROP TABLE SZLAFEJ; --"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.asked.clear();
        searchFor(*br, c.typed, c.anywhere, c.mode);
        EXPECT_EQ(lastPrompt, "Partner név:");
        EXPECT_EQ(br->currentNumber(), c.current);
        if (c.message) {
            ASSERT_EQ(prompts.asked.size(), 1);
            EXPECT_EQ(prompts.asked[0].caption, "KERESÉS");
            EXPECT_EQ(prompts.asked[0].text, c.message);
        } else {
            EXPECT_TRUE(prompts.asked.isEmpty());
        }
    }
    // Four headers are still there after the searches.
    EXPECT_EQ(q("SELECT COUNT(*) FROM SZLAFEJ"), "4");
}

// ---- Change, finalise and reopen ----------------------------------------------------------------

TEST_F(BrowserTest, ChangeIsRefusedOnAnEmptyBrowserAndOnAFinalisedInvoice) {
    {
        // With no invoice at all, F4 answers with a warning instead of opening the header screen.
        auto br = open();
        key(*br, Qt::Key_F4);
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].caption, "FIGYELEM!");
        EXPECT_EQ(prompts.asked[0].text, "Nincs számla az adatbázisban!");
    }
    // A finalised invoice is refused the same way, and RejectNext shows that no header screen came
    // up.
    add(inv(7).state(1));
    prompts.asked.clear();
    auto br = open();
    RejectNext noScreen;
    key(*br, Qt::Key_F4);
    // Gives the RejectNext timer a chance to see a window if one had opened.
    QApplication::processEvents();
    EXPECT_FALSE(noScreen.ran()) << "no header screen opens";
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, "FIGYELEM!");
    EXPECT_EQ(prompts.asked[0].text, "Ez egy véglegesített számla nem módosítható");
}

TEST_F(BrowserTest, FinaliseAsksAndSetsTheStateOnlyOnYes) {
    struct Case {
        const char* name;
        int state;
        double gross;
        QList<prompt::Button> answers;
        QStringList texts;
        int stateAfter;
    };
    // The second question is asked only when the gross is zero, after a Yes to the first.
    const QString ask = "Véglegesíti ezt a számlát?";
    const QString zero = "A számla bruttó végösszege nulla. Ennek ellenére kívánja véglegesíteni a számlát?";
    // The state becomes 1 only when every question was answered Yes; an invoice already finalised
    // gets only the notice and is left as it was.
    const QList<Case> cases = {
        {"yes", 0, 1270, {prompt::Button::Yes}, {ask}, 1},
        {"no", 0, 1270, {prompt::Button::No}, {ask}, 0},
        {"zero gross, yes twice", 0, 0, {prompt::Button::Yes, prompt::Button::Yes}, {ask, zero}, 1},
        {"zero gross, then no", 0, 0, {prompt::Button::Yes, prompt::Button::No}, {ask, zero}, 0},
        {"already finalised", 1, 1270, {}, {"Már véglegesítve van."}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with invoice 40 as the only header and opens a new browser on it.
        tdb.exec("DELETE FROM SZLAFEJ");
        add(inv(40).state(c.state).gross(c.gross));
        auto br = open();
        prompts.asked.clear();
        // Answers are queued in the order the questions come.
        for (prompt::Button b : c.answers) prompts.answer(b);
        br->finaliseButton()->click();
        EXPECT_EQ(prompts.texts(), c.texts);
        if (!prompts.asked.isEmpty()) {
            EXPECT_EQ(prompts.asked[0].caption, "Véglegesítés");
        }
        EXPECT_EQ(q("SELECT SZLAJEL FROM SZLAFEJ WHERE SZLASZAM=40"), QString::number(c.stateAfter));
        // The grid shows the new state at once, without a refresh.
        EXPECT_EQ(cell(*br, 0), c.stateAfter == 1 ? "Számla" : "Tervezet");
    }
}

// The cash-desk export runs once for an invoice at the moment it is finalised, after the
// browser's row is saved, and never for a storno invoice.
TEST_F(BrowserTest, TheCashDeskExportRunsWhenAnInvoiceIsFinalisedAndNeverForAStorno) {
    // Replaces the cash-desk export hook and restores the saved hooks in its destructor, so later
    // cases run with the hooks they had.
    struct HookRecorder {
        invoicescreens::InvoiceHooks saved = invoicescreens::hooks();
        QList<qint64> numbers;
        QStringList states;
        HookRecorder(testsupport::TestDatabase& tdb) {
            invoicescreens::InvoiceHooks h = saved;
            // The hook reads the invoice's state from the database when it runs and then writes
            // MEGJ1, which shows that the row was saved first and whether the browser re-reads it.
            h.cashDeskExport = [this, &tdb](QWidget*, qint64 n) {
                numbers << n;
                states << tdb.scalar(QString("SELECT SZLAJEL FROM SZLAFEJ WHERE SZLASZAM=%1").arg(n));
                tdb.exec(QString("UPDATE SZLAFEJ SET MEGJ1='B0001' WHERE SZLASZAM=%1").arg(n));
            };
            invoicescreens::setHooks(h);
        }
        ~HookRecorder() { invoicescreens::setHooks(saved); }
    } hook(tdb);
    add(inv(40).state(0));
    addLine(40, 1, 500);
    add(inv(41).state(0));
    auto br = open();
    // Invoice 40 has a line; 41 is a second draft so the browser has more than one row.
    br->table().first();
    ASSERT_EQ(br->currentNumber(), 40);
    // With No the state stays 0 and the export does not run.
    prompts.no();
    br->finaliseButton()->click();
    EXPECT_TRUE(hook.numbers.isEmpty()) << "not finalised, not exported";
    prompts.yes();
    br->finaliseButton()->click();
    EXPECT_EQ(hook.numbers, QList<qint64>{40});
    // The export saw state 1 in the database: the finalised row was saved before the export ran.
    EXPECT_EQ(hook.states, QStringList{"1"}) << "the export reads the saved, finalised invoice";
    // The browser shows what the export wrote, and its row can be changed further.
    EXPECT_EQ(br->currentNumber(), 40);
    // The browser shows MEGJ1 as the export wrote it.
    EXPECT_EQ(br->table().fieldByName("MEGJ1")->asString(), "B0001");
    // A second click on an invoice already finalised only tells so; the export does not run again.
    br->finaliseButton()->click();
    EXPECT_EQ(hook.numbers, QList<qint64>{40}) << "an invoice already finalised is not exported again";

    // Yes to the storno question; the screens are confirmed inside the block.
    prompts.yes();
    {
        ConfirmScreens screens;
        br->stornoButton()->click();
        EXPECT_TRUE(screens.onHeader.ran());
    }
    // The storno invoice with code 3 was made and finalised without any export call.
    EXPECT_EQ(q("SELECT COUNT(*) FROM SZLAFEJ WHERE STORNOKOD='3'"), "1");
    EXPECT_EQ(hook.numbers, QList<qint64>{40}) << "a storno invoice is never exported";
}

TEST_F(BrowserTest, CtrlF8ReopensAFinalisedInvoiceOnlyWithTheRightCode) {
    // Finalised, with an empty currency and a copies row of 3 under the ten-digit zero-padded
    // number.
    add(inv(5).state(1).currency(""));
    tdb.exec("INSERT INTO SZLAPLD (SZMSZAM,PLD) VALUES ('0000000005',3)");
    struct Case {
        const char* typed;
        prompt::Button button;
        const char* state;
        const char* currency;
        const char* copies;
    };
    // Only the exact code with OK reopens: the lowercase variant and an empty code with OK, and
    // the right code with Cancel, change nothing. Reopening sets the state to 0, fills the empty
    // currency with HUF and sets the copies to 0.
    const Case cases[] = {
        {"71tevesz", prompt::Button::Ok, "1", "", "3"},
        {"", prompt::Button::Ok, "1", "", "3"},
        {"71Tevesz", prompt::Button::Cancel, "1", "", "3"},
        {"71Tevesz", prompt::Button::Ok, "0", "HUF", "0"},
    };
    auto br = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.button == prompt::Button::Ok ? " OK" : " cancelled"));
        prompts.asked.clear();
        // The text goes into the input prompt as if typed.
        prompts.answer(c.button, c.typed);
        key(*br, Qt::Key_F8, Qt::ControlModifier);
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].kind, prompt::Kind::Input);
        EXPECT_EQ(prompts.asked[0].text, "jelszó:");
        // The code prompt hides what is typed and starts empty.
        EXPECT_TRUE(prompts.asked[0].secret) << "the typed code is not shown";
        EXPECT_TRUE(prompts.asked[0].value.isEmpty());
        EXPECT_EQ(q("SELECT SZLAJEL FROM SZLAFEJ WHERE SZLASZAM=5"), c.state);
        EXPECT_EQ(q("SELECT PENZNEM FROM SZLAFEJ WHERE SZLASZAM=5"), c.currency);
        EXPECT_EQ(q("SELECT PLD FROM SZLAPLD WHERE SZMSZAM='0000000005'"), c.copies);
    }
    // After the last case the grid row shows the draft state.
    EXPECT_EQ(cell(*br, 0), "Tervezet") << "the browser shows the reopened invoice";
    // Without a copies row one is made with 0.
    add(inv(6).state(1));
    br->refreshButton()->click();
    br->table().last();
    prompts.answer(prompt::Button::Ok, "71Tevesz");
    key(*br, Qt::Key_F8, Qt::ControlModifier);
    EXPECT_EQ(q("SELECT PLD FROM SZLAPLD WHERE SZMSZAM='0000000006'"), "0");
}

// ---- Remember and paste -------------------------------------------------------------------------

TEST_F(BrowserTest, PasteIntoAnEmptyRangeTakesItsStartingNumberAndCopiesTheLines) {
    // Sets where method 1's range starts; computeNumberRanges must run after it for the browser to
    // use it.
    ctx.ini.firstNumbers[1] = "500000";
    ctx.ini.computeNumberRanges();
    // Method 1 puts the copy into the range starting at 500000, where no invoice stands yet, so it
    // takes 500000.
    add(inv(12).state(1).pnev1("Minta Kft.").method(1));
    addLine(12, 1, 100);
    addLine(12, 2, 250);
    auto br = open();
    // Paste is only possible after remember.
    EXPECT_FALSE(br->pasteButton()->isEnabled());
    br->rememberButton()->click();
    EXPECT_TRUE(br->pasteButton()->isEnabled());
    // With No to the paste question, no header is written.
    prompts.no();
    br->pasteButton()->click();
    EXPECT_EQ(prompts.asked.last().caption, "FIGYELEM !!");
    EXPECT_EQ(prompts.asked.last().text, "Be akarja illeszteni a megjegyzett számlát?");
    EXPECT_EQ(q("SELECT COUNT(*) FROM SZLAFEJ"), "1") << "No pastes nothing";

    prompts.yes();
    // Leaving the header screen keeps the pasted invoice as a draft under its final number.
    RejectNext leaveScreen; // the pasted invoice stays as a draft
    br->pasteButton()->click();
    EXPECT_TRUE(leaveScreen.ran()) << "the header screen opens on the pasted invoice";
    // The copy is a draft with GEPSZAM 3, the partner name and payment method 1.
    EXPECT_EQ(q("SELECT CONCAT(SZLAJEL,'|',GEPSZAM,'|',PNEV1,'|',FIZMOD) FROM SZLAFEJ WHERE SZLASZAM=500000"),
              "0|3|Minta Kft.|1");
    EXPECT_EQ(q("SELECT COUNT(*) FROM SZLATET WHERE SZLASZAM=500000"), "2");
    EXPECT_EQ(br->currentNumber(), 500000);
    // No row is left under a temporary number after the paste.
    EXPECT_EQ(q("SELECT COUNT(*) FROM SZLAFEJ WHERE SZLASZAM<0"), "0");
}

TEST_F(BrowserTest, APastedCopyConfirmedAsFinalIsQueuedForTheTaxAuthority) {
    // TERVEZET "N": confirming the pasted copy's header finalises it, and a final invoice is
    // reported, so it is in the report queue too.
    ctx.ini.TERVEZET = "N";
    // The source invoice has a line so the pasted copy has one too.
    add(inv(12).state(1).pnev1("Minta Kft."));
    addLine(12, 1, 100);
    auto br = open();
    br->rememberButton()->click();
    // Yes answers the paste question, No the print question that comes with finalising.
    prompts.yes();
    prompts.no(); // no print
    {
        ConfirmScreens screens;
        br->pasteButton()->click();
        EXPECT_TRUE(screens.onHeader.ran());
    }
    const int pasted = br->currentNumber();
    // The copy gets a number after 12 in the same range, the exact one decided by the numbering.
    EXPECT_GT(pasted, 12);
    EXPECT_EQ(q(QStringLiteral("SELECT SZLAJEL FROM SZLAFEJ WHERE SZLASZAM=%1").arg(pasted)), "1");
    // The queue holds exactly one entry: the pasted invoice waiting to be reported.
    EXPECT_EQ(rows("SELECT SZLASZAM, MUVELET, ALLAPOT FROM NAVSOR"),
              QStringList{QString::number(pasted) + "|CREATE|VAR"});
}

// ---- Storno -------------------------------------------------------------------------------------

TEST_F(BrowserTest, StornoIsRefusedForACancelledInvoiceAndCancellingItsScreenLeavesNoTrace) {
    add(inv(122).state(1));
    // Invoice 123 is cancelled by 124 and 124 is the storno of 123: code 2 and 3, each linked to
    // the other.
    add(inv(123).state(1).stornoCode("2").linked(124));
    add(inv(124).state(1).jovairas("T").stornoCode("3").linked(123));
    auto br = open();
    // Record 2 in number order is invoice 123, the cancelled one.
    br->table().setRecNo(2);
    br->stornoButton()->click();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, "HIBA!");
    EXPECT_EQ(prompts.asked[0].text, "Stornózott számlát nem lehet stornózni!");

    // A line and a deduction on 122, so counts() would show any row a storno copied or left
    // behind.
    addLine(122, 1, 500);
    tdb.exec("INSERT INTO Levonas (SZLASZAM,SORSZAM,SZOVEG,OSSZEG) VALUES (122,0,'Előleg',100)");
    const QString before = counts();
    br->table().setRecNo(1);
    // "No" to the question: nothing happens.
    prompts.asked.clear();
    prompts.no();
    br->stornoButton()->click();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, "FIGYELEM!");
    EXPECT_EQ(prompts.asked[0].text,
              "Az ÁFA tv. értelmében számitógépes szla csak\r\nkülön STORNO számla kiállitásával sztornirozható!\r\n"
              "1992 LXXIV /2004.04. hó módosítás 45/A pa.\r\nEzért most Önnek egy új STORNO számlát kell "
              "kiállitania!\r\n\r\nFolytatás?");
    // No is preselected, so Enter cancels the storno.
    EXPECT_EQ(prompts.asked[0].defaultButton, prompt::Button::No);
    // "Yes", then the header screen left without OK.
    prompts.yes();
    // Yes, then the header screen rejected: counts are unchanged and invoice 122 keeps code 0 and
    // no link.
    RejectNext leave;
    br->stornoButton()->click();
    EXPECT_TRUE(leave.ran());
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(q("SELECT CONCAT(STORNOKOD,'|',KAPCSBIZ) FROM SZLAFEJ WHERE SZLASZAM=122"), "0|0");
    EXPECT_EQ(br->currentNumber(), 122);
}

TEST_F(BrowserTest, StornoEndToEndThroughTheBrowser) {
    add(inv(122).state(1));
    add(inv(123).state(1).net(700).gross(889));
    addLine(123, 1, 100);
    addLine(123, 2, 250);
    auto br = open();
    br->table().last();
    ASSERT_EQ(br->currentNumber(), 123);
    prompts.yes();
    {
        ConfirmScreens screens;
        br->stornoButton()->click();
        EXPECT_TRUE(screens.onHeader.ran());
        EXPECT_TRUE(screens.onLines.ran());
    }
    // The original stays finalised with its net and gets code 2 and a link to the new invoice 124.
    EXPECT_EQ(q("SELECT CONCAT(STORNOKOD,'|',KAPCSBIZ,'|',SZLAJEL,'|',SZNETTO) FROM SZLAFEJ WHERE SZLASZAM=123"),
              "2|124|1|700.00");
    // The storno is finalised, credit "T", code 3, linked to 123, with net, gross and the 27% net
    // negated; GEPSZAM is this workstation's 3.
    EXPECT_EQ(q("SELECT CONCAT_WS('|',SZLAJEL,JOVAIRAS,STORNO,STORNOKOD,KAPCSBIZ,SZNETTO,SZBRUTTO,SZN27,GEPSZAM) "
                "FROM SZLAFEJ WHERE SZLASZAM=124"),
              "1|T|F|3|123|-700.00|-889.00|-700.00|3");
    // KOZL1 names the cancelled invoice with its number padded to seven digits; the original's
    // remark moves to KOZL2; issue and due dates are both set to the same value.
    EXPECT_EQ(q("SELECT CONCAT_WS('|',KOZL1,KOZL2,SZLAKELT,SZLAHATI) FROM SZLAFEJ WHERE SZLASZAM=124"),
              "0000123 számla stornója|Megjegyzés 1|2026-03-02|2026-03-02");
    // Each line's price is negated and its quantity kept, so 100 × 2 becomes -100 × 2; the
    // original's lines are untouched.
    EXPECT_EQ(rows("SELECT TETEL,EGYSAR,MENNYIS FROM SZLATET WHERE SZLASZAM=124 ORDER BY TETEL"),
              QStringList({"1|-100|2", "2|-250|2"}));
    EXPECT_EQ(rows("SELECT EGYSAR FROM SZLATET WHERE SZLASZAM=123 ORDER BY TETEL"), QStringList({"100", "250"}));
    // No header or line is left under a temporary number.
    EXPECT_EQ(q("SELECT COUNT(*) FROM SZLAFEJ WHERE SZLASZAM<0"), "0");
    EXPECT_EQ(q("SELECT COUNT(*) FROM SZLATET WHERE SZLASZAM<0"), "0");
    EXPECT_EQ(br->currentNumber(), 124) << "the browser stands on the storno invoice";
    // The grid shows the new storno invoice with its code-3 text.
    EXPECT_EQ(cell(*br, columnOf(*br, "STORNOKOD")), "STORNÓZÓ");

    // The cancelled invoice cannot be cancelled again.
    br->table().setRecNo(2);
    ASSERT_EQ(br->currentNumber(), 123);
    prompts.asked.clear();
    br->stornoButton()->click();
    EXPECT_EQ(prompts.texts(), QStringList{"Stornózott számlát nem lehet stornózni!"});
    // The refused storno left three headers.
    EXPECT_EQ(q("SELECT COUNT(*) FROM SZLAFEJ"), "3");
}

// ---- New invoices -------------------------------------------------------------------------------

TEST_F(BrowserTest, ANewInvoiceSavedTakesTheNextNumberOfItsRange) {
    // Method 1 numbers from 500000 while method 0 keeps the range that holds 7.
    ctx.ini.firstNumbers[1] = "500000";
    ctx.ini.computeNumberRanges();
    add(inv(7).state(1));
    add(inv(500003).state(1).method(1));
    struct Case {
        int method;
        int expected;
    };
    // Each range goes on from its own highest number: 7 gives 8, 500003 gives 500004, and 8 gives
    // 9 in the third round.
    for (const Case& c : {Case{0, 8}, Case{1, 500004}, Case{0, 9}}) {
        SCOPED_TRACE(c.expected);
        auto br = open();
        prompts.asked.clear();
        // Yes to recording without lines, as the gross is zero.
        prompts.yes(); // the line screen: recording an invoice without lines (gross 0)
        ConfirmScreens screens([&](TFormSzlafej& s) {
            s.name1()->setText("Új Vevő Kft.");
            s.methodBox()->setCurrentIndex(c.method);
        });
        key(*br, Qt::Key_Insert);
        EXPECT_TRUE(screens.onHeader.ran());
        // A new invoice is a draft with credit "F", code 0, HUF and the workstation number 3.
        EXPECT_EQ(q(QString("SELECT CONCAT_WS('|',SZLAJEL,PNEV1,FIZMOD,GEPSZAM,STORNOKOD,JOVAIRAS,PENZNEM) FROM SZLAFEJ "
                            "WHERE SZLASZAM=%1").arg(c.expected)),
                  QString("0|Új Vevő Kft.|%1|3|0|F|HUF").arg(c.method));
        EXPECT_EQ(q("SELECT COUNT(*) FROM SZLAFEJ WHERE SZLASZAM<0"), "0");
        EXPECT_EQ(br->currentNumber(), c.expected);
        // After a new invoice the browser is ordered by number.
        EXPECT_EQ(br->order(), TFormSzlabr::Order::Number);
        // Saved as a draft, it is offered for finalising at once (No is the default answer).
        EXPECT_TRUE(prompts.wasAsked("Véglegesíti ezt a számlát?"));
    }
}

TEST_F(BrowserTest, LeavingANewInvoiceKeepsNothingOfIt) {
    add(inv(7).state(1));
    auto br = open();
    const QString before = counts();
    {
        OnModal<TFormSzlafej> onHeader([](TFormSzlafej& s) {
            s.name1()->setText("Elhagyott Kft.");
            // The header screen is left through its cancel button after a name was typed.
            s.megsemButton()->click();
        });
        key(*br, Qt::Key_Insert);
        EXPECT_TRUE(onHeader.ran());
    }
    // Nothing of the left invoice is kept, and the browser stays on 7 with one row.
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(br->currentNumber(), 7);
    EXPECT_EQ(br->model()->rowCount(), 1);
}

TEST_F(BrowserTest, SettlementsOfANewInvoiceFollowItOrGoWithIt) {
    // Settlement rows typed in the header screen stand under the temporary number (-1003 here).
    QFile marker(QDir(ctx.programFolder).filePath("kiegy.exe"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    settlements::ensureTable(ctx.formDB->DB1);
    add(inv(7).state(1));
    auto br = open();
    {
        prompts.yes(); // the line screen: recording an invoice without lines (gross 0)
        ConfirmScreens screens([this](TFormSzlafej& s) {
            // Written while the header screen is open, under -1003; after OK it must stand under
            // 8, the number after 7.
            tdb.exec("INSERT INTO KIEGY (SZLASZAM, OSSZEG, FIZMOD) VALUES (-1003, 400, 'B')");
            s.name1()->setText("Fizető Kft.");
        });
        key(*br, Qt::Key_Insert);
        EXPECT_TRUE(screens.onHeader.ran());
    }
    EXPECT_EQ(q("SELECT CONCAT_WS('|',SZLASZAM,OSSZEG) FROM KIEGY"), "8|400.00");
    {
        OnModal<TFormSzlafej> onHeader([this](TFormSzlafej& s) {
            // The second new invoice is left, so its 50 row must go while the 400 row of invoice 8
            // remains.
            tdb.exec("INSERT INTO KIEGY (SZLASZAM, OSSZEG, FIZMOD) VALUES (-1003, 50, 'B')");
            s.megsemButton()->click();
        });
        key(*br, Qt::Key_Insert);
        EXPECT_TRUE(onHeader.ran());
    }
    EXPECT_EQ(q("SELECT COUNT(*) FROM KIEGY WHERE SZLASZAM<0"), "0");
    EXPECT_EQ(q("SELECT COUNT(*) FROM KIEGY"), "1");
}

TEST_F(BrowserTest, RowsAnInterruptedEntryLeftAreNeverTakenOverByTheNextInvoiceOrStorno) {
    // The program was killed while an invoice was typed on this workstation: its lines, its
    // deduction and a settlement stand under the temporary number without a header.
    QFile marker(QDir(ctx.programFolder).filePath("kiegy.exe"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    settlements::ensureTable(ctx.formDB->DB1);
    add(inv(10).state(1).net(200).gross(254));
    addLine(10, 1, 100);
    // Each call leaves two lines, one deduction and one settlement under -1003 without a header.
    auto leaveRows = [this] {
        addLine(-1003, 1, 77);
        addLine(-1003, 2, 88);
        tdb.exec("INSERT INTO Levonas (SZLASZAM,SORSZAM,SZOVEG,OSSZEG) VALUES (-1003,0,'Régi előleg',500)");
        tdb.exec("INSERT INTO KIEGY (SZLASZAM, OSSZEG, FIZMOD) VALUES (-1003, 300, 'B')");
    };
    // The notice counts exactly what leaveRows left: 2 lines, 1 deduction, 1 settlement.
    const QString told = "Egy korábbi, be nem fejezett számlarögzítésből fejléc nélküli sorok maradtak az ideiglenes "
                         "számon (-1003): 2 tételsor, 1 levonás, 1 kiegyenlítés. Ezek egyetlen számlához sem tartoznak, "
                         "ezért a program törölte őket, hogy az új számlába ne kerüljenek bele.";
    leaveRows();
    auto br = open();
    int linesShown = -1;
    bool deductionTicked = true;
    {
        // Ok for the notice, then Yes for recording without lines, in the order they come.
        prompts.answer(prompt::Button::Ok); // the notice of the removed rows
        prompts.yes(); // the line screen: recording an invoice without lines (gross 0)
        OnModal<TFormSzlafej> onHeader([&](TFormSzlafej& s) {
            // Read before the name is typed, so it shows what the screen opened with.
            deductionTicked = s.deductionBox()->isChecked();
            s.name1()->setText("Új Vevő Kft.");
            s.rendbenButton()->click();
        });
        OnModal<TFormSzlatet> onLines([&](TFormSzlatet& f) {
            if (f.mode() == TFormSzlatet::Mode::Append) QTest::keyClick(f.articleEdit(), Qt::Key_Escape);
            linesShown = f.model()->rowCount();
            f.button("BtnRogzites")->click();
        });
        key(*br, Qt::Key_Insert);
        EXPECT_TRUE(onHeader.ran());
    }
    EXPECT_EQ(prompts.asked.value(0).caption, "FIGYELEM!");
    EXPECT_EQ(prompts.asked.value(0).text, told);
    EXPECT_EQ(linesShown, 0) << "the new invoice's line screen lists none of the old lines";
    EXPECT_FALSE(deductionTicked) << "nor shows the old deduction";
    // The new invoice is 11; none of the old rows went over to it.
    EXPECT_EQ(q("SELECT COUNT(*) FROM SZLATET WHERE SZLASZAM=11"), "0");
    // A deduction row with a zero amount is not counted; only one with an amount would come from
    // the old rows.
    EXPECT_EQ(q("SELECT COUNT(*) FROM Levonas WHERE SZLASZAM=11 AND OSSZEG<>0"), "0");
    EXPECT_EQ(q("SELECT COUNT(*) FROM KIEGY WHERE SZLASZAM=11"), "0");
    // Two counts joined as text: "00" means neither table keeps a row under a temporary number.
    EXPECT_EQ(q("SELECT COUNT(*) FROM SZLATET WHERE SZLASZAM<0") + q("SELECT COUNT(*) FROM KIEGY WHERE SZLASZAM<0"), "00");

    // A storno cancels exactly the original's lines.
    leaveRows();
    prompts.asked.clear();
    br->table().first();
    ASSERT_EQ(br->currentNumber(), 10);
    // Yes to the storno question comes before the notice, so it is queued first.
    prompts.yes(); // the storno question
    prompts.answer(prompt::Button::Ok); // the notice of the removed rows
    {
        ConfirmScreens screens;
        br->stornoButton()->click();
        EXPECT_TRUE(screens.onHeader.ran());
    }
    // The notice was shown once for the storno.
    EXPECT_EQ(prompts.texts().count(told), 1) << prompts.texts().join("|").toStdString();
    // The storno takes 12, the next number after 11.
    EXPECT_EQ(q("SELECT KAPCSBIZ FROM SZLAFEJ WHERE SZLASZAM=10"), "12");
    // Only invoice 10's single line is negated: 100 becomes -100.
    EXPECT_EQ(rows("SELECT CONCAT_WS('|',TETEL,EGYSAR) FROM SZLATET WHERE SZLASZAM=12 ORDER BY TETEL"), QStringList{"1|-100"});
    EXPECT_EQ(q("SELECT COUNT(*) FROM Levonas WHERE SZLASZAM=12 AND OSSZEG<>0"), "0");
    // The settlement left under -1003 is gone and none went to 12.
    EXPECT_EQ(q("SELECT COUNT(*) FROM KIEGY WHERE SZLASZAM IN (12,-1003)"), "0");
}

TEST_F(BrowserTest, AFailedWriteKeepsTheHeaderScreenAndWhatWasTyped) {
    add(inv(7).state(1));
    auto br = open();
    // The server refuses the header once (as it would a value its columns cannot hold).
    tdb.exec("CREATE TRIGGER refuse_header BEFORE INSERT ON SZLAFEJ FOR EACH ROW "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A fejléc nem írható'");
    // Leaves an appending line screen's empty line before recording, as ConfirmScreens does.
    auto recordLines = [](TFormSzlatet& f) {
        if (f.mode() == TFormSzlatet::Mode::Append) QTest::keyClick(f.articleEdit(), Qt::Key_Escape);
        f.button("BtnRogzites")->click();
    };
    bool stayed = false;
    QString typedName;
    {
        OnModal<TFormSzlatet> firstLines([&](TFormSzlatet& f) {
            // One line of 100 × 1 at 27% under -1003, which gives the saved header net 100 and
            // gross 127.
            tdb.exec("INSERT INTO SZLATET (SZLAJEL,SZLASZAM,TETEL,CIKKSZ,EGYSAR,MENNYIS,AFA) VALUES (0,-1003,1,'C1',100,1,27)");
            recordLines(f);
        });
        // Armed only after the trigger is dropped, so any line screen following the retry is
        // recorded too.
        std::unique_ptr<OnModal<TFormSzlatet>> secondLines;
        OnModal<TFormSzlafej> onHeader([&](TFormSzlafej& s) {
            s.name1()->setText("Megtartott Kft.");
            s.rendbenButton()->click();
            // Read right after the refused OK: the screen is still open and the typed name is
            // kept.
            stayed = s.isVisible();
            typedName = s.name1()->text();
            tdb.exec("DROP TRIGGER refuse_header");
            secondLines = std::make_unique<OnModal<TFormSzlatet>>(recordLines);
            // The second OK, now with the trigger gone, saves the invoice.
            s.rendbenButton()->click();
        });
        key(*br, Qt::Key_Insert);
        EXPECT_TRUE(onHeader.ran());
    }
    EXPECT_TRUE(stayed) << "the header screen stays open after the refused write";
    EXPECT_EQ(typedName, "Megtartott Kft.");
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked[0].caption, "HIBA!");
    EXPECT_TRUE(prompts.asked[0].text.contains("A fejléc nem írható")) << prompts.asked[0].text.toStdString();
    // Saved under 8 with the typed name and the totals of the one line: 100 net, 127 gross.
    EXPECT_EQ(q("SELECT CONCAT_WS('|',PNEV1,SZNETTO,SZBRUTTO) FROM SZLAFEJ WHERE SZLASZAM=8"), "Megtartott Kft.|100.00|127.00");
    EXPECT_EQ(q("SELECT COUNT(*) FROM SZLATET WHERE SZLASZAM=8"), "1");
    EXPECT_EQ(q("SELECT COUNT(*) FROM SZLAFEJ WHERE SZLASZAM<0"), "0");
}

TEST_F(BrowserTest, AnotherWorkstationsInvoiceUnderItsTemporaryNumberIsLeftAlone) {
    // Workstation 5's temporary number is -1005, an unfinished draft of another workstation.
    add(inv(numbering::temporaryNumber(5)).state(0).pnev1("Másik gép Kft."));
    addLine(numbering::temporaryNumber(5), 1, 77);
    auto br = open();
    // Negative numbers come first in number order, so the first row is -1005.
    br->table().first();
    ASSERT_EQ(br->currentNumber(), -1005);
    const QString before = counts();
    const QString refusal = "Ezt a számlát a(z) 5. gépszámú munkahely rögzíti, innen nem ";
    struct Action {
        const char* name;
        std::function<void()> run;
        const char* ending;
    };
    // Storno, remember and reopen are each refused with the same start and their own ending.
    const Action actions[] = {
        {"storno", [&] { br->stornoButton()->click(); }, "stornózható."},
        {"remember", [&] { br->rememberButton()->click(); }, "jegyezhető meg."},
        {"Ctrl+F8", [&] { key(*br, Qt::Key_F8, Qt::ControlModifier); }, "nyitható vissza."},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        prompts.asked.clear();
        // A Yes is queued in case a question came first; exactly one prompt, the refusal, must
        // appear.
        prompts.yes();
        a.run();
        ASSERT_EQ(prompts.asked.size(), 1) << prompts.texts().join("|").toStdString();
        EXPECT_EQ(prompts.asked[0].caption, "FIGYELEM!");
        EXPECT_EQ(prompts.asked[0].text, refusal + a.ending);
        EXPECT_EQ(counts(), before);
    }
    // Remember was refused, so paste stays disabled.
    EXPECT_FALSE(br->pasteButton()->isEnabled());
}

TEST_F(BrowserTest, AFullRangeKeepsTheInvoiceUnderItsTemporaryNumberUntilItCanBeNumbered) {
    ctx.ini.firstNumbers[1] = "500000";
    // With the next range starting at 500002, method 1's range holds only 500000 and 500001, both
    // taken.
    ctx.ini.firstNumbers[2] = "500002";
    ctx.ini.computeNumberRanges();
    add(inv(500000).state(1).method(1));
    add(inv(500001).state(1).method(1));
    auto br = open();
    prompts.yes(); // the line screen: recording an invoice without lines (gross 0)
    {
        ConfirmScreens screens([](TFormSzlafej& s) {
            s.name1()->setText("Telt Kft.");
            s.methodBox()->setCurrentIndex(1);
        });
        key(*br, Qt::Key_Insert);
        EXPECT_TRUE(screens.onHeader.ran());
    }
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().caption, "HIBA!");
    EXPECT_TRUE(prompts.asked.last().text.contains("500000")) << prompts.asked.last().text.toStdString();
    EXPECT_FALSE(prompts.wasAsked("Véglegesíti ezt a számlát?"));
    // The invoice stays a draft under -1003 with the typed name, after an error that names 500000,
    // and is not offered for finalising.
    EXPECT_EQ(q("SELECT CONCAT_WS('|',SZLASZAM,PNEV1,SZLAJEL) FROM SZLAFEJ WHERE SZLASZAM<0"), "-1003|Telt Kft.|0");
    // The full range does not borrow 500002 from the next range.
    EXPECT_EQ(q("SELECT COUNT(*) FROM SZLAFEJ WHERE SZLASZAM=500002"), "0") << "the next range's number is not issued";
    EXPECT_EQ(br->currentNumber(), -1003) << "the browser shows the invoice under its temporary number";

    // Finalising it is refused: it would stay under the temporary number for good.
    prompts.asked.clear();
    // No answer is queued; the state stays 0 so the invoice is not finalised under its temporary
    // number.
    br->finaliseButton()->click();
    EXPECT_EQ(q("SELECT SZLAJEL FROM SZLAFEJ WHERE SZLASZAM=-1003"), "0");

    // Once the range is wider, F4 saves it under the next number.
    ctx.ini.firstNumbers[2] = "600000";
    ctx.ini.computeNumberRanges();
    prompts.yes();
    {
        ConfirmScreens screens;
        // F4 on the draft re-saves it, and it leaves -1003 for 500002.
        key(*br, Qt::Key_F4);
        EXPECT_TRUE(screens.onHeader.ran());
    }
    EXPECT_EQ(q("SELECT PNEV1 FROM SZLAFEJ WHERE SZLASZAM=500002"), "Telt Kft.");
    EXPECT_EQ(q("SELECT COUNT(*) FROM SZLAFEJ WHERE SZLASZAM<0"), "0");
    EXPECT_EQ(br->currentNumber(), 500002);
}

// ---- A workstation's unfinished invoice ---------------------------------------------------------

TEST_F(BrowserTest, AnUnfinishedInvoiceUnderTheTemporaryNumberIsNeverOverwritten) {
    // The program was killed while this workstation entered an invoice: a new invoice or a storno
    // under the same temporary number would mix their lines with its lines.
    add(inv(10).state(1));
    // -1003 is this workstation's own temporary number, left with a draft and a line.
    add(inv(numbering::temporaryNumber(3)).state(0).pnev1("Félbehagyott Kft."));
    addLine(numbering::temporaryNumber(3), 1, 77);
    auto br = open(TFormSzlabr::Start::Configured);
    // Number order puts -1003 first and 10 last; the storno attempt selects the last row again
    // because the first attempt moves the browser.
    br->table().last();
    const QString before = counts();
    // Starting a new invoice and a storno of 10 are both refused, with the same checks.
    for (auto start : {std::function<void()>([&] { key(*br, Qt::Key_Insert); }),
                       std::function<void()>([&] {
                           br->table().last();
                           prompts.yes();
                           br->stornoButton()->click();
                       })}) {
        prompts.asked.clear();
        RejectNext noScreen;
        start();
        QApplication::processEvents();
        EXPECT_FALSE(noScreen.ran()) << "no header screen opens";
        ASSERT_FALSE(prompts.asked.isEmpty());
        // The refusal names -1003, no header screen opens and the draft's line keeps its price 77.
        EXPECT_TRUE(prompts.asked.last().text.contains("-1003")) << prompts.asked.last().text.toStdString();
        EXPECT_EQ(counts(), before);
        EXPECT_EQ(br->currentNumber(), -1003) << "the browser shows the unfinished invoice";
        EXPECT_EQ(q("SELECT EGYSAR FROM SZLATET WHERE SZLASZAM=-1003"), "77");
    }
}

// ---- Printing ------------------------------------------------------------------------------------

/// Print hooks that record what the browser asked of them, removed again when the test ends.
struct RecordingHooks {
    // Invoice numbers passed to the print and envelope hooks, in call order.
    QList<qint64> printed;
    QList<qint64> envelopes;
    // Payment methods passed to the number format hook.
    QList<int> formattedMethods;
    // With install false no hook is set, which the browser shows by disabling printing.
    explicit RecordingHooks(bool install = true) {
        if (!install) return;
        invoicescreens::InvoiceHooks h = invoicescreens::hooks();
        h.print = [this](QWidget*, qint64 n) { printed << n; };
        h.envelope = [this](QWidget*, qint64 n) { envelopes << n; };
        // Brackets around the printed number make the formatted text recognisable in KOZL1.
        h.numberFormat = [this](int method, const QString& printed) {
            formattedMethods << method;
            return QStringLiteral("[") + printed + QStringLiteral("]");
        };
        invoicescreens::setHooks(h);
    }
    // Clears all hooks on destruction, including when nothing was installed.
    ~RecordingHooks() { invoicescreens::setHooks({}); }
};

TEST_F(BrowserTest, PrintButtonsFinaliseAndStornoReachThePrintHooks) {
    // 130 is finalised with method 2 and a line; 131 is a draft to finalise.
    add(inv(130).state(1).method(2));
    addLine(130, 1, 100);
    add(inv(131).state(0).method(2));
    {
        // Without the printing subsystem the buttons are off.
        RecordingHooks none(false);
        // Without print hooks both print buttons are disabled.
        auto br = open();
        EXPECT_FALSE(br->printButton()->isEnabled());
        EXPECT_FALSE(br->envelopeButton()->isEnabled());
    }
    RecordingHooks hooks;
    auto br = open();
    ASSERT_TRUE(br->printButton()->isEnabled());
    ASSERT_TRUE(br->envelopeButton()->isEnabled());
    br->table().first();
    ASSERT_EQ(br->currentNumber(), 130);
    br->printButton()->click();
    br->envelopeButton()->click();
    // Each print button calls its hook once, with the current invoice's number.
    EXPECT_EQ(hooks.printed, QList<qint64>{130});
    EXPECT_EQ(hooks.envelopes, QList<qint64>{130});

    // Finalising asks whether to print (No preselected); only Yes prints.
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        // Returns 131 to draft each round; the refresh re-reads the row before finalising.
        tdb.exec("UPDATE SZLAFEJ SET SZLAJEL=0 WHERE SZLASZAM=131");
        br->refreshButton()->click();
        br->table().last();
        ASSERT_EQ(br->currentNumber(), 131);
        hooks.printed.clear();
        prompts.asked.clear();
        // Yes finalises; the queued answer then goes to the print question.
        prompts.yes();
        prompts.answer(answer ? prompt::Button::Yes : prompt::Button::No);
        br->finaliseButton()->click();
        ASSERT_EQ(prompts.asked.size(), 2);
        EXPECT_EQ(prompts.asked[1].caption, "Nyomtatás");
        EXPECT_EQ(prompts.asked[1].text, "Kinyomtatja a számlát?");
        // Finalising prints only on Yes, with No preselected, and finalises either way.
        EXPECT_EQ(prompts.asked[1].defaultButton, prompt::Button::No);
        EXPECT_EQ(hooks.printed, answer ? QList<qint64>{131} : QList<qint64>{});
        EXPECT_EQ(q("SELECT SZLAJEL FROM SZLAFEJ WHERE SZLASZAM=131"), "1");
    }

    // The storno remark shows the cancelled number in its payment method's layout format.
    br->table().first();
    ASSERT_EQ(br->currentNumber(), 130);
    prompts.yes();
    {
        ConfirmScreens screens;
        br->stornoButton()->click();
        EXPECT_TRUE(screens.onHeader.ran());
    }
    // The format hook gets method 2, the cancelled invoice's payment method.
    EXPECT_EQ(hooks.formattedMethods, QList<int>{2});
    // KOZL1 holds the hook's text: the padded number inside brackets, then "számla stornója".
    EXPECT_EQ(q("SELECT KOZL1 FROM SZLAFEJ WHERE KAPCSBIZ=130 AND STORNOKOD='3'"), "[0000130] számla stornója");
}

} // namespace
