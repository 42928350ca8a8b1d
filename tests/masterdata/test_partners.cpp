// The partner browser, the partner form, the search dialog and the grid column layouts, driven
// offscreen with keys and mouse clicks against the real server.
#include "AppContext.h"
#include "BaseDialog.h"
#include "DatasetModel.h"
#include "IniFile.h"
#include "Partners.h"
#include "Scripted.h"
#include "SqlText.h"
#include "TFormDB.h"
#include "TFormKeres.h"
#include "TFormPartBr.h"
#include "TFormPartner.h"
#include "TestSupport.h"
#include "ToszlopKezelo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace testsupport;

namespace {

/// Acts on the next modal dialog of type T while the code under test runs its event loop.
template <class T>
class OnModal {
public:
    // A QTimer polls every 5 ms while the code under test runs its modal event loop. When the
    // active modal widget is a T, the timer stops before act runs, so act runs only once even if
    // it opens further dialogs, and ran_ records that it did. The OnModal must exist before the
    // call that opens the dialog.
    explicit OnModal(std::function<void(T&)> act) : act_(std::move(act)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
                poll_.stop();
                ran_ = true;
                act_(*d);
            }
        });
        poll_.start(5);
    }
    // Lets a test tell a dialog that never appeared from one whose handler made no visible change.
    bool ran() const { return ran_; }

private:
    std::function<void(T&)> act_;
    // Owned by the object, so polling ends at the latest when the OnModal goes out of scope.
    QTimer poll_;
    bool ran_ = false;
};

/// A company database with the partner table, the data window on it, a program folder and the
/// scripted prompts.
struct PartnerTest : ::testing::Test {
    // Each test gets its own database with a PARTNER table, and formDB is connected to it before
    // any browser is built.
    TestDatabase tdb{QStringLiteral("p")};
    TFormDB formDB;
    QTemporaryDir home;
    ScriptedPrompts prompts;

    PartnerTest() {
        // Program files such as TFormPartBr.col go to the temporary home, where the layout test
        // reads them.
        qputenv("BILVORA_HOME", home.path().toUtf8());
        tdb.exec(testsupport::createStatement(QStringLiteral("PARTNER")));
        connect(formDB);
        // The enter style is process-wide; setting it for every test undoes the changes
        // SearchDialogKeys makes to it.
        BaseDialog::setEnterStyle(2);
    }
    // Copies the server settings onto DB1 and connects it to this test's database. Used for formDB
    // and for the contexts of the running-program tests.
    void connect(TFormDB& f) {
        const ServerSettings s = server();
        f.DB1.Host = s.host;
        f.DB1.Port = s.port;
        f.DB1.User = s.user;
        f.DB1.password = s.password;
        f.DB1.Databasename = tdb.name();
        f.DB1.setConnected(true);
    }

    /// Rows as the program writes them: every text column filled ('' when empty; the table
    /// component finds a row again by its old values, and a NULL text matches no value).
    void addPartners(const QList<QStringList>& rows) {
        // Each row gives the code and the first and second name lines, quoted and escaped. The
        // optional fourth entry goes in unquoted, defaults to 0, and is the relation number the
        // grid shows in column 11.
        for (const QStringList& r : rows)
            tdb.exec(QStringLiteral("INSERT INTO PARTNER VALUES ('%1','%2','%3','','','','','','','',0,%4,'')")
                         .arg(sqltext::escape(r.value(0)), sqltext::escape(r.value(1)), sqltext::escape(r.value(2)),
                              r.value(3, QStringLiteral("0"))));
    }
    // Reads the codes straight from the database in code order, independent of what the browser
    // shows.
    QStringList codes() {
        QStringList out;
        TUniSQLQuery q;
        q.setDatabase(&tdb.db());
        q.setSQL(QStringLiteral("SELECT PKOD FROM PARTNER ORDER BY PKOD"));
        q.open();
        for (q.first(); !q.eof(); q.next()) out << q.field(0)->asString();
        return out;
    }
    // The code of the table's current record, that is, the row the browser stands on.
    static QString currentCode(TFormPartBr& br) { return br.table().fieldByName(QStringLiteral("PKOD"))->asString(); }
    // Display text of the grid's current row, so relation numbers come back as their names.
    static QString cell(TFormPartBr& br, int column) {
        return br.grid()->model()->index(br.grid()->currentIndex().row(), column).data().toString();
    }
};

// ---- Adding: the proposed code -----------------------------------------------------------------

TEST_F(PartnerTest, InsertProposesTheNextCodeAfterTheLastOneInCodeOrder) {
    struct Case {
        QStringList existing;
        QString proposal;
    };
    // No rows give 000001. After A0040 and A0041, the last code gives A0042; K12 gives K13; 000099
    // keeps its width as 000100; X-1 gets no proposal at all.
    const Case cases[] = {
        {{}, "000001"},
        {{"A0040", "A0041"}, "A0042"},
        {{"K12"}, "K13"},
        {{"000099"}, "000100"},
        {{"X-1"}, ""},
    };
    for (const Case& c : cases) {
        tdb.exec("DELETE FROM PARTNER");
        for (const QString& code : c.existing) addPartners({{code, "Név " + code}});
        TFormPartBr br(formDB);
        br.show();
        // The browser starts in name order here; Insert switches it to code order, as checked
        // after the form closes.
        br.setOrder(TFormPartBr::Order::Name);
        QString proposed = "<no form>";
        bool editable = false;
        OnModal<TFormPartner> onForm([&](TFormPartner& f) {
            proposed = f.codeEdit()->text();
            // A proposed code is still editable, and the new-code button is shown.
            editable = !f.codeEdit()->isReadOnly() && f.newCodeButton()->isVisible();
            QTest::mouseClick(f.megsemButton(), Qt::LeftButton);
        });
        QTest::keyClick(br.grid(), Qt::Key_Insert);
        EXPECT_EQ(proposed, c.proposal) << c.existing.join(",").toStdString();
        EXPECT_TRUE(editable);
        EXPECT_EQ(br.order(), TFormPartBr::Order::Code);
        // Cancelling the form adds nothing.
        EXPECT_EQ(codes(), c.existing);  // cancelled: nothing added
    }
}

TEST_F(PartnerTest, NewCodeButtonCountsOnFromTheLargestCode) {
    struct Case {
        QStringList existing;
        QString code;
    };
    // A0041 sorts above 000007 and is no number, so counting goes on from 0 in its five
    // characters, giving 00001. With no rows the code is just 1.
    const Case cases[] = {
        {{"A0041", "000007"}, "00001"},  // the largest code is no number: 0 + 1 in its length
        {{"000041", "000007"}, "000042"},
        {{}, "1"},
    };
    for (const Case& c : cases) {
        tdb.exec("DELETE FROM PARTNER");
        for (const QString& code : c.existing) addPartners({{code, "Név " + code}});
        TFormPartBr br(formDB);
        br.show();
        QString code;
        OnModal<TFormPartner> onForm([&](TFormPartner& f) {
            QTest::mouseClick(f.newCodeButton(), Qt::LeftButton);
            code = f.codeEdit()->text();
            f.nameEdit()->setText("Új partner");
            QTest::keyClick(f.nameEdit(), Qt::Key_F9);
        });
        // The add button opens the same form as Insert; F9 stores the partner and the browser
        // moves onto it.
        QTest::mouseClick(br.addButton(), Qt::LeftButton);
        EXPECT_EQ(code, c.code) << c.existing.join(",").toStdString();
        EXPECT_TRUE(codes().contains(c.code));
        EXPECT_EQ(currentCode(br), c.code);  // the new row is the current one
    }
}

// ---- The partner form ------------------------------------------------------------------------

TEST_F(PartnerTest, ClosingTheFormMakesEveryCheckAndStaysOpenOnFailure) {
    addPartners({{"000001", "Első"}});
    struct Case {
        QString code, name, term;
        QStringList messages;
        const char* focus;
    };
    // Each case lists the messages in the order asked and the field focused afterwards. An empty
    // code, an empty name and a bad term are all reported in one pass, and an empty term counts as
    // no number.
    const Case cases[] = {
        {"", "", "x", {"Nevet kötelező megadni!", "Kód jelet kötelező megadni!", "Nem jó szám a fiz.határidő mezőben!"}, "EditPNEV1"},
        {"000001", "Más", "30", {"Már van ilyen partner kód!"}, "EditPKOD"},
        {"000001", "", "-1", {"Nevet kötelező megadni!", "Nem jó szám a fiz.határidő mezőben!", "Már van ilyen partner kód!"}, "EditPKOD"},
        {"000002", "Második", "", {"Nem jó szám a fiz.határidő mezőben!"}, "EditMFIZHAT"},
    };
    TFormPartBr br(formDB);
    br.show();
    for (const Case& c : cases) {
        prompts.asked.clear();
        bool stayedOpen = false;
        QString focus;
        OnModal<TFormPartner> onForm([&](TFormPartner& f) {
            f.codeEdit()->setText(c.code);
            f.nameEdit()->setText(c.name);
            f.paymentTermEdit()->setText(c.term);
            QTest::keyClick(f.nameEdit(), Qt::Key_Return);  // handling style 2: ENTER confirms
            // result() 0 is QDialog::Rejected, so the form is still open and not accepted.
            stayedOpen = f.isVisible() && f.result() == 0;
            focus = f.focusWidget() ? f.focusWidget()->objectName() : QString();
            // Escape closes the form without storing, ready for the next case.
            QTest::keyClick(f.nameEdit(), Qt::Key_Escape);
        });
        QTest::keyClick(br.grid(), Qt::Key_Insert);
        EXPECT_TRUE(stayedOpen) << c.name.toStdString();
        EXPECT_EQ(prompts.texts(), c.messages);
        for (const auto& r : prompts.asked) EXPECT_EQ(r.caption, QString("Hibás kitöltés"));
        EXPECT_EQ(focus, QString(c.focus)) << c.messages.join("|").toStdString();
    }
    // None of the failing forms stored a row.
    EXPECT_EQ(codes(), QStringList{"000001"});
}

TEST_F(PartnerTest, OkPostsEveryFieldAndCancelLeavesTheRowAlone) {
    addPartners({{"000001", "Régi Név", "", "0"}});
    TFormPartBr br(formDB);
    br.show();
    // Change the partner through F4: the code is read-only there.
    bool codeReadOnly = false;
    // F4 opens the current row for changing, with the code read-only and the new-code button
    // hidden; every field set here must reach its column.
    OnModal<TFormPartner> onEdit([&](TFormPartner& f) {
        codeReadOnly = f.codeEdit()->isReadOnly() && !f.newCodeButton()->isVisible();
        f.nameEdit()->setText("Kovács Béla");
        f.name2Edit()->setText("folytatás");
        f.postCodeEdit()->setText("1234");
        f.townEdit()->setText("Pécs");
        f.addressEdit()->setText("Fő u. 1.");
        f.taxNumberEdit()->setText("12345678-1-12");
        f.euTaxNumberEdit()->setText("HU12345678");
        f.bankEdit()->setText("11111111-22222222");
        f.phoneEdit()->setText("+36 1 234");
        f.emailEdit()->setText("bela@example.hu");
        f.paymentTermEdit()->setText("15");
        // Index 2 is stored as RELACIO 2, which the grid shows as "Klf. nem EU".
        f.relationBox()->setCurrentIndex(2);
        QTest::mouseClick(f.rendbenButton(), Qt::LeftButton);
    });
    QTest::keyClick(br.grid(), Qt::Key_F4);
    EXPECT_TRUE(codeReadOnly);
    EXPECT_EQ(tdb.scalar("SELECT CONCAT_WS('|',PKOD,PNEV1,PNEV2,IRSZ,VAROS,CIM,ADOSZ,BANK,EMAIL,PTEL,MFIZHAT,RELACIO,EUADOSZ) FROM PARTNER"),
              QString("000001|Kovács Béla|folytatás|1234|Pécs|Fő u. 1.|12345678-1-12|11111111-22222222|bela@example.hu|+36 1 234|15|2|HU12345678"));
    EXPECT_EQ(cell(br, 11), QString("Klf. nem EU"));

    OnModal<TFormPartner> onCancel([&](TFormPartner& f) {
        f.nameEdit()->setText("Elvetett");
        QTest::mouseClick(f.megsemButton(), Qt::LeftButton);
    });
    // The change button opens the same form. The cancelled name change leaves PNEV1 as stored and
    // the table back in browse state.
    QTest::mouseClick(br.modifyButton(), Qt::LeftButton);
    EXPECT_TRUE(onCancel.ran());
    EXPECT_EQ(tdb.scalar("SELECT PNEV1 FROM PARTNER"), QString("Kovács Béla"));
    EXPECT_EQ(br.table().state(), DatasetState::Browse);
}

// ---- The browser -----------------------------------------------------------------------------

TEST_F(PartnerTest, GridShowsLabelsByOrderAndRelationNamesAndStartsOnTheChosenRow) {
    // Relation 1 shows as "Klf. EU"; 0, and any number other than 1 or 2, show as "Belföld".
    addPartners({{"000002", "béla", "", "1"}, {"000001", "Zoltán", "", "0"}, {"000003", "Ádám", "", "7"}});
    TFormPartBr br(formDB);
    // Starting on the last row puts the browser on 000003 in code order; the order column's label
    // carries " *".
    br.setStartOnLastRow(true);
    br.show();
    auto label = [&](int c) { return br.grid()->model()->headerData(c, Qt::Horizontal).toString(); };
    EXPECT_EQ(label(0), QString("Kód *"));
    EXPECT_EQ(label(1), QString("Név első sor"));
    EXPECT_EQ(label(12), QString("Eu. adószám"));
    EXPECT_EQ(currentCode(br), QString("000003"));
    EXPECT_EQ(cell(br, 11), QString("Belföld"));  // 7: neither 1 nor 2

    // A click on the name column title orders by name and stays on the partner.
    QHeaderView* h = br.grid()->horizontalHeader();
    // The click lands 5 pixels inside the name column's title, half way down the header.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
    EXPECT_EQ(br.order(), TFormPartBr::Order::Name);
    EXPECT_EQ(label(0), QString("Kód"));
    EXPECT_EQ(label(1), QString("Név első sor *"));
    EXPECT_EQ(currentCode(br), QString("000003"));
    // In name order Ádám comes before béla and Zoltán, so the second row is béla, with relation 1.
    br.table().first();
    EXPECT_EQ(cell(br, 1), QString("Ádám"));
    br.table().next();
    EXPECT_EQ(cell(br, 11), QString("Klf. EU"));
}

// Without a .col file, the name column is at least as wide as its longest name, up to 50 average
// characters. The short second-name column stays narrower.
TEST_F(PartnerTest, WithoutAStoredLayoutColumnsAreAsWideAsTheirNames) {
    const QString longName = QStringLiteral("Kovács és Társa Építőipari Kft. Budapest");
    addPartners({{"000001", longName, "Budapest"}, {"000002", "Kis Bt.", ""}});
    {
        TFormPartBr br(formDB);
        br.show();
        QApplication::processEvents();
        const QHeaderView* h = br.grid()->horizontalHeader();
        EXPECT_GE(h->sectionSize(1), std::min(br.grid()->fontMetrics().horizontalAdvance(longName),
                                              br.grid()->fontMetrics().averageCharWidth() * 50));
        EXPECT_LT(h->sectionSize(3), h->sectionSize(1));
        // A width the user set is kept in the ".col" file and wins over the contents next time.
        br.grid()->horizontalHeader()->resizeSection(1, 77);
        // Closing the browser writes its layout, which the next browser reads back.
        br.close();
    }
    TFormPartBr again(formDB);
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.grid()->horizontalHeader()->sectionSize(1), 77);
}

// The running program's browser gets its columns before its rows: the rows still size them.
TEST_F(PartnerTest, RunningProgramsBrowserFitsItsColumnsToTheRows) {
    const QString longName = QStringLiteral("Kovács és Társa Építőipari Kft.");
    addPartners({{"P0001", longName, "Budapest"}, {"P0002", "Kis Bt.", ""}});
    QTemporaryDir folder;
    StartUpResult context;
    context.programFolder = folder.path();
    context.formDB = std::make_unique<TFormDB>();
    connect(*context.formDB);
    // A browser built without a data window takes the one in the application context. The context
    // is cleared afterwards, before the locals it points to go away.
    setAppContext(&context);
    {
        TFormPartBr br;
        br.show();
        QApplication::processEvents();
        const QFontMetrics fm = br.grid()->fontMetrics();
        EXPECT_GE(br.grid()->horizontalHeader()->sectionSize(0), fm.horizontalAdvance(QStringLiteral("P0001")));
        EXPECT_GE(br.grid()->horizontalHeader()->sectionSize(1), fm.horizontalAdvance(longName));
    }
    setAppContext(nullptr);
}

// PARTBRLAST "I" starts the browser on the last row; "N" and an empty setting start it on the
// first.
TEST_F(PartnerTest, BrowserOfTheRunningProgramStartsWhereThePartbrlastSettingSays) {
    addPartners({{"000001", "Egy"}, {"000002", "Kettő"}, {"000003", "Három"}});
    StartUpResult context;
    context.formDB = std::make_unique<TFormDB>();
    connect(*context.formDB);
    setAppContext(&context);
    for (const auto& [setting, code] : {std::pair{"I", "000003"}, {"N", "000001"}, {"", "000001"}}) {
        context.ini.PARTBRLAST = setting;
        TFormPartBr br;
        br.show();
        EXPECT_EQ(currentCode(br), QString(code)) << setting;
    }
    setAppContext(nullptr);
}

TEST_F(PartnerTest, DeleteAsksFirstWithNoAsTheDefault) {
    addPartners({{"000001", "Egy"}, {"000002", "Kettő"}});
    TFormPartBr br(formDB);
    br.show();
    // No leaves both rows; Yes, given through the button, removes the current first row, 000001.
    prompts.no();
    QTest::keyClick(br.grid(), Qt::Key_Delete);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("Törlés"));
    EXPECT_EQ(prompts.asked[0].text, QString("Törölni akarja ezt az adatot?"));
    EXPECT_EQ(prompts.asked[0].defaultButton, prompt::Button::No);
    EXPECT_EQ(codes(), (QStringList{"000001", "000002"}));
    prompts.yes();
    QTest::mouseClick(br.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(codes(), QStringList{"000002"});
    EXPECT_EQ(br.grid()->model()->rowCount(), 1);
    // Escape closes the browser and its table with it.
    QTest::keyClick(br.grid(), Qt::Key_Escape);
    EXPECT_FALSE(br.isVisible());
    EXPECT_FALSE(br.table().active());  // closed with the window
}

TEST_F(PartnerTest, EnterChoosesOnlyInChooseModeAndRefreshShowsOtherUsersRows) {
    addPartners({{"000001", "Egy"}, {"000002", "Kettő"}});
    TFormPartBr br(formDB);
    br.show();
    // Outside choose mode the choose button is hidden and ENTER leaves the browser open.
    EXPECT_FALSE(br.chooseButton()->isVisible());
    QTest::keyClick(br.grid(), Qt::Key_Return);
    EXPECT_TRUE(br.isVisible());

    // Rows added behind the browser's back appear after a refresh, which keeps the current row on
    // 000001.
    addPartners({{"000003", "Három"}});
    QTest::mouseClick(br.refreshButton(), Qt::LeftButton);
    EXPECT_EQ(br.grid()->model()->rowCount(), 3);
    EXPECT_EQ(currentCode(br), QString("000001"));

    br.setChooseMode(true);
    EXPECT_TRUE(br.chooseButton()->isVisible());
    QTest::keyClick(br.grid(), Qt::Key_Down);
    // In choose mode, ENTER on the second row accepts, and the chosen code and record are those of
    // 000002.
    QTest::keyClick(br.grid(), Qt::Key_Return);
    EXPECT_FALSE(br.isVisible());
    EXPECT_EQ(br.result(), int(QDialog::Accepted));
    EXPECT_EQ(br.chosenCode(), QString("000002"));
    EXPECT_EQ(br.chosen().value("PNEV1").toString(), QString("Kettő"));
}

// ---- Searching by name -------------------------------------------------------------------------

TEST_F(PartnerTest, NameSearchFollowsTheOptionsAndModes) {
    addPartners({{"000001", "Albert", "kovács és társa"},
                 {"000002", "kovács béla", ""},
                 {"000003", "Zoltán", ""},
                 {"000004", "O'Brien \\ Co", ""}});
    // Name order: Albert, kovács béla, O'Brien \ Co, Zoltán.
    struct Step {
        QString text;
        bool anywhere, ignoreCase, after;
        QString landsOn;   // code of the row the browser is on afterwards
        QString message;   // the "KERESÉS" message, if any
    };
    // The steps share one browser, so each search starts where the last left off. KOV, ignoring
    // case, finds Albert through its second line, then kovács béla after it; a third time nothing
    // follows, so the message is raised and the row stays. Case-sensitive KOV finds nothing, but
    // ková finds Albert. Without "anywhere", the browser goes to the first name not below the
    // text, or silently to the last row. Quotes, backslashes and % are matched as plain
    // characters.
    const Step steps[] = {
        {"KOV", true, true, false, "000001", ""},   // in the second name line
        {"KOV", true, true, true, "000002", ""},    // after the current row: in the first line
        {"KOV", true, true, true, "000002", "A szövegrészlet nem található: KOV"},
        {"KOV", true, false, false, "000002", "A szövegrészlet nem található: KOV"},  // byte-wise
        {"ková", true, false, false, "000001", ""},
        {"l", false, true, false, "000004", ""},    // upper(PNEV1) >= 'L'
        {"zz", false, true, false, "000003", ""},   // no hit: the last row
        {"'BRIEN \\", true, true, false, "000004", ""},
        {"x' OR '1'='1", true, true, false, "000004", "A szövegrészlet nem található: x' OR '1'='1"},
        {"\\' OR 1=1; DROP TABLE PARTNER; -- ", true, false, false, "000004",
         "A szövegrészlet nem található: \\' OR 1=1; DROP TABLE PARTNER; -- "},
        {"%", true, true, false, "000004", "A szövegrészlet nem található: %"},
    };
    TFormPartBr br(formDB);
    br.show();
    for (const Step& s : steps) {
        prompts.asked.clear();
        bool modeWasReset = false, allShown = false, titleFits = false;
        QString title, promptText;
        OnModal<TFormKeres> onSearch([&](TFormKeres& k) {
            title = k.windowTitle();
            QFont caption = k.font();
            caption.setBold(true);
            // The title counts as fitting only if the dialog is more than 100 pixels wider than
            // the title in bold.
            titleFits = k.width() > QFontMetrics(caption).horizontalAdvance(title) + 100;
            promptText = k.prompt();
            // Each opening starts in from-start mode, even after a step that chose after-current.
            modeWasReset = k.fromStartButton()->isChecked();
            allShown = k.anywhereBox()->isVisible() && k.ignoreCaseBox()->isVisible() && k.modeBox()->isVisible();
            QTest::keyClicks(k.textEdit(), QString());
            k.textEdit()->setText(s.text);
            k.anywhereBox()->setChecked(s.anywhere);
            k.ignoreCaseBox()->setChecked(s.ignoreCase);
            (s.after ? k.afterCurrentButton() : k.fromStartButton())->setChecked(true);
            QTest::keyClick(k.textEdit(), Qt::Key_F9);
        });
        QTest::mouseClick(br.searchButton(), Qt::LeftButton);
        ASSERT_TRUE(onSearch.ran());
        EXPECT_EQ(title, QString("Partner keresés név szerint"));
        EXPECT_TRUE(titleFits) << "the title is not cut";
        EXPECT_EQ(promptText, QString("Partner név:"));
        EXPECT_TRUE(modeWasReset);
        EXPECT_TRUE(allShown);
        EXPECT_EQ(br.order(), TFormPartBr::Order::Name);
        EXPECT_TRUE(br.grid()->isVisible());
        EXPECT_EQ(currentCode(br), s.landsOn) << s.text.toStdString();
        EXPECT_EQ(prompts.texts(), s.message.isEmpty() ? QStringList() : QStringList{s.message}) << s.text.toStdString();
        for (const auto& r : prompts.asked) EXPECT_EQ(r.caption, QString("KERESÉS"));
    }
    // No search text changed the table.
    EXPECT_EQ(codes(), (QStringList{"000001", "000002", "000003", "000004"}));
}

TEST_F(PartnerTest, SearchDialogKeys) {
    struct Case {
        int enterStyle;
        Qt::Key key;
        int result;
    };
    // F9 accepts in both styles, ENTER accepts in style 2, and Escape rejects; exec() returns the
    // result.
    const Case cases[] = {
        {2, Qt::Key_F9, QDialog::Accepted},
        {1, Qt::Key_F9, QDialog::Accepted},
        {2, Qt::Key_Return, QDialog::Accepted},
        {2, Qt::Key_Escape, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        BaseDialog::setEnterStyle(c.enterStyle);
        TFormKeres k;
        OnModal<TFormKeres> press([&](TFormKeres& d) { QTest::keyClick(d.textEdit(), c.key); });
        EXPECT_EQ(k.exec(), c.result) << int(c.key);
    }
    // ENTER in style 1 moves on instead of confirming.
    BaseDialog::setEnterStyle(1);
    // In style 1 ENTER moves on, so the dialog is still open and must be rejected here. The OK
    // button's text names F9 as its key.
    TFormKeres k;
    bool stillOpen = false;
    OnModal<TFormKeres> press([&](TFormKeres& d) {
        QTest::keyClick(d.textEdit(), Qt::Key_Return);
        stillOpen = d.isVisible();
        d.reject();
    });
    k.exec();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(k.rendbenButton()->text().startsWith("F9"));
}

// ---- Column layouts ------------------------------------------------------------------------------

TEST_F(PartnerTest, ColumnLayoutIsKeptAndAFileForAnotherColumnCountIgnored) {
    addPartners({{"000001", "Egy"}});
    const QString file = home.filePath("TFormPartBr.col");
    // Writes a layout of count columns, all one width, in reversed order: order[0] is the last
    // logical column.
    auto writeLayout = [&](int count, int width) {
        ToszlopKezelo::Layout l;
        l.count = count;
        for (int i = 0; i < count; ++i) {
            l.order << count - 1 - i;
            l.widths << width;
            l.titles << QString("T%1").arg(i);
        }
        ASSERT_TRUE(ToszlopKezelo::writeFile(file, l));
    };

    // Five columns do not match the grid's thirteen, so the file is ignored: the default order
    // stays and no width is 33.
    writeLayout(5, 33);
    {
        TFormPartBr br(formDB);
        br.show();
        QHeaderView* h = br.grid()->horizontalHeader();
        EXPECT_FALSE(br.layoutKeeper()->fileLayoutApplied());
        EXPECT_EQ(h->visualIndex(0), 0);
        EXPECT_NE(h->sectionSize(3), 33);
        // The user's changes: a wider name column, the code moved to the end.
        h->resizeSection(1, 222);
        // These changes are written when the browser goes out of scope at the end of the block.
        h->moveSection(0, 12);
    }
    ToszlopKezelo::Layout saved = ToszlopKezelo::readFile(file);
    ASSERT_TRUE(saved.valid());
    // The saved file holds all 13 columns, with the moved code column last, the new width, and the
    // screen's labels.
    EXPECT_EQ(saved.count, 13);
    EXPECT_EQ(saved.order.last(), 0);
    EXPECT_EQ(saved.widths[1], 222);
    EXPECT_EQ(saved.titles[0], QString("Kód *"));

    writeLayout(13, 44);
    TFormPartBr br(formDB);
    br.show();
    QHeaderView* h = br.grid()->horizontalHeader();
    EXPECT_TRUE(br.layoutKeeper()->fileLayoutApplied());
    // A matching file is applied: the first visual column is logical 12 and every width is 44.
    EXPECT_EQ(h->logicalIndex(0), 12);
    EXPECT_EQ(h->sectionSize(5), 44);
    // Reopening in another order keeps the layout; the labels stay the screen's own.
    QTest::mouseClick(br.nameOrderButton(), Qt::LeftButton);
    // Switching to name order keeps the layout, and the file's title T1 is not used as a label.
    EXPECT_EQ(h->logicalIndex(0), 12);
    EXPECT_EQ(h->sectionSize(5), 44);
    EXPECT_EQ(br.grid()->model()->headerData(1, Qt::Horizontal).toString(), QString("Név első sor *"));
}

} // namespace
