// The common treatment of every window, on real windows offscreen, each test in a program folder
// of its own: remembered geometry, translation files, the main menu file, colours, scaling, help
// topics and the message texts of "Strings.lng".
#include "AppContext.h"
#include "BaseDialog.h"
#include "IniFile.h"
#include "PlainLines.h"
#include "Prompt.h"
#include "Scripted.h"
#include "StartUp.h"
#include "TFormKeres.h"
#include "TFormSugo.h"
#include "TestSupport.h"
#include "Translation.h"
#include "WindowGeometry.h"
#include "WindowTreatment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

/// A program folder of the test's own, installed as the running program's context.
struct Program {
    // The temporary folder is removed with the struct, so every file a test makes disappears with
    // its Program.
    QTemporaryDir dir;
    StartUpResult context;
    // Member initialisers run before the constructor body, so this captures the directory from
    // before the constructor switches to the temporary folder.
    QString previousDir = QDir::currentPath();

    // Installs the context as the running program's and makes the temporary folder current. Any
    // strings state left from an earlier test is reset.
    Program() {
        context.programFolder = dir.path();
        context.style = handlingstyle::defaults(dir.path());
        setAppContext(&context);
        QDir::setCurrent(dir.path());
        translation::resetStrings();
    }
    // The context pointer is cleared here because the StartUpResult member is destroyed right
    // after this body; leaving it installed would leave a dangling pointer. The directory from
    // before the test is restored last.
    ~Program() {
        translation::resetStrings();
        setAppContext(nullptr);
        QDir::setCurrent(previousDir);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Reads a file of the folder as a list of lines. Tests compare the whole list, such as the
    // five lines of a .WXY file.
    QStringList lines(const QString& name) const {
        QStringList l;
        plainlines::read(path(name), &l);
        return l;
    }
};

/// A small dialog with one control of each kind the treatment knows.
class TTestAblak : public BaseDialog {
public:
    // The object name "TTestAblak" is the base of the file names the tests expect, TTestAblak.WXY
    // and TTestAblak.lng. The row that QFormLayout adds for the edit is what the translation test
    // expects as "EdCimLabel.caption".
    explicit TTestAblak(WindowKind kind = WindowKind::Normal) : BaseDialog(nullptr, kind) {
        setObjectName("TTestAblak");
        setWindowTitle("Próba ablak");
        auto* layout = new QVBoxLayout(this);
        label = add<QLabel>("LblNev", layout);
        label->setText("Név:");
        auto* form = new QFormLayout;
        edit = new QLineEdit(this);
        edit->setObjectName("EdCim");
        form->addRow("Cím:", edit);
        layout->addLayout(form);
        button = add<QPushButton>("BtnOK", layout);
        button->setText("Rendben");
        check = add<QCheckBox>("CbAktiv", layout);
        check->setText("Aktív");
        radio = add<QRadioButton>("RbElso", layout);
        radio->setText("Első");
        group = add<QGroupBox>("GbAdatok", layout);
        group->setTitle("Adatok");
        combo = add<QComboBox>("CbxTipus", layout);
        combo->addItems({"Egy", "Kettő"});
        list = add<QListWidget>("LbLista", layout);
        list->addItems({"Alma", "Körte"});
        tool = add<QToolButton>("SbKeres", layout);
        tool->setToolTip("Keresés");
        setOkButton(button);
    }
    template <class T>
    T* add(const char* name, QVBoxLayout* layout) {
        auto* w = new T(this);
        w->setObjectName(name);
        layout->addWidget(w);
        return w;
    }
    QLabel* label;
    QLineEdit* edit;
    QPushButton* button;
    QCheckBox* check;
    QRadioButton* radio;
    QGroupBox* group;
    QComboBox* combo;
    QListWidget* list;
    QToolButton* tool;
};

// This is the usable area of the primary screen, which the window checks compare against.
QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// One round of events after show gives the treatment's work on showing a chance to run before the
// checks.
void showAndWait(QWidget& w) {
    w.show();
    QApplication::processEvents();
}

} // namespace

TEST(WindowGeometry, OutsideASmallerScreenTheWindowComesBackOntoIt) {
    const QRect screen = screenArea();
    struct Case {
        const char* what;
        QRect stored;
    };
    const Case cases[] = {
        {"right of and below the screen", QRect(screen.right() + 700, screen.bottom() + 500, 360, 420)},
        {"left of and above the screen", QRect(-900, -400, 360, 420)},
        {"larger than the screen", QRect(100, 100, screen.width() + 600, screen.height() + 400)},
    };
    for (const Case& c : cases) {
        Program p;
        ASSERT_TRUE(windowgeometry::write(p.path("TTestAblak.WXY"), WindowGeometry{c.stored, false}));
        TTestAblak w;
        showAndWait(w);
        // The frame geometry includes the title bar and borders, so the whole drawn window must
        // lie on the screen.
        EXPECT_TRUE(screen.contains(w.frameGeometry())) << c.what;
        // The size is compared only when the stored size, plus a 10-pixel margin, fits from the
        // screen's corner. The "larger than the screen" case has to shrink, so its size is not
        // compared.
        if (screen.contains(QRect(screen.topLeft(), c.stored.size() + QSize(10, 10)))) {
            EXPECT_EQ(w.size(), c.stored.size()) << c.what;
        }
        w.close();
    }
}

TEST(WindowGeometry, NumbersFarBeyondAnyScreenAreBroughtOntoIt) {
    const QRect screen(0, 0, 1024, 768);
    const QSize minimum(200, 100);
    const struct {
        const char* what;
        // A stored file lists top, left, width and height, then the maximised flag that is
        // appended below as "0".
        QStringList lines; // top, left, width, height
        bool read;
        QRect placed;
    } cases[] = {
        {"everything at the int limit", {"2147483645", "2147483645", "2147483645", "2147483645"}, true, screen},
        {"far right and below", {"2147483645", "2147483645", "300", "200"}, true, QRect(724, 568, 300, 200)},
        {"far left and above", {"-2147483648", "-2147483648", "300", "200"}, true, QRect(0, 0, 300, 200)},
        {"beyond an int", {"99999999999", "-99999999999", "300", "200"}, true, QRect(0, 568, 300, 200)},
        {"huge size at a sane place", {"10", "20", "2147483647", "2147483647"}, true, screen},
        {"no size", {"10", "20", "0", "-2147483648"}, true, QRect(20, 10, 200, 100)},
        {"ordinary", {"30", "40", "420", "380"}, true, QRect(40, 30, 420, 380)},
        {"not a number", {"30", "40", "sok", "380"}, false, {}},
        {"beyond any number", {"30", "40", "99999999999999999999", "380"}, false, {}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("TTestAblak.WXY");
        ASSERT_TRUE(plainlines::write(path, c.lines + QStringList{"0"}));
        WindowGeometry g;
        ASSERT_EQ(windowgeometry::read(path, &g), c.read) << c.what;
        if (!c.read) continue;
        EXPECT_EQ(windowgeometry::fitOnScreen(g.rect, screen, minimum), c.placed) << c.what;
    }

    // A real window with such a file opens on the screen.
    Program p;
    // The same extreme file is checked through a real window, not only through fitOnScreen.
    ASSERT_TRUE(plainlines::write(p.path("TTestAblak.WXY"), {"2147483645", "2147483645", "2147483645", "2147483645", "0"}));
    TTestAblak w;
    showAndWait(w);
    EXPECT_TRUE(screenArea().contains(w.frameGeometry()));
    w.close();
}

TEST(WindowGeometry, WithoutAFileTheWindowIsCentredAndItsGeometryIsSavedAtClosing) {
    Program p;
    TTestAblak w;
    showAndWait(w);
    const QRect area = screenArea();
    // Centring halves integer sizes, so a difference of up to one pixel from the screen's centre
    // is allowed.
    EXPECT_LE(std::abs(w.geometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(w.geometry().center().y() - area.center().y()), 1);
    // A shown window is listed under its object name and drops off the list when it closes.
    EXPECT_TRUE(windowtreatment::openWindows().contains("TTestAblak"));
    w.setGeometry(40, 30, 420, 380);
    w.close();
    EXPECT_FALSE(windowtreatment::openWindows().contains("TTestAblak"));
    // setGeometry(40, 30, ...) takes x then y, but the file stores top first: 30, then 40, then
    // width and height, then 0 for not maximised.
    EXPECT_EQ(p.lines("TTestAblak.WXY"), (QStringList{"30", "40", "420", "380", "0"}));

    // Reopened (the same window, as windows kept for the run are), it is where it was left.
    w.move(0, 0);
    showAndWait(w);
    EXPECT_EQ(w.geometry(), QRect(40, 30, 420, 380));
}

TEST(WindowGeometry, AWindowClosedMaximisedOpensMaximisedWithItsNormalSizeKept) {
    Program p;
    {
        TTestAblak w;
        showAndWait(w);
        w.setGeometry(50, 60, 320, 400);
        w.showMaximized();
        QApplication::processEvents();
        ASSERT_TRUE(w.isMaximized());
        w.close();
    }
    // The file keeps the normal geometry from before maximising, with 1 as the last line, so
    // showNormal on the reopened window can return to it.
    EXPECT_EQ(p.lines("TTestAblak.WXY"), (QStringList{"60", "50", "320", "400", "1"}));

    TTestAblak again;
    showAndWait(again);
    EXPECT_TRUE(again.isMaximized());
    again.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(again.geometry(), QRect(50, 60, 320, 400));
}

// A stored size of 100x80 would hide a button reaching to 200 + 80 = 280 and 150 + 30 = 180. The
// window grows to 290x190 instead, 10 pixels beyond the far control's edges.
TEST(WindowGeometry, ControlsPlacedWithoutALayoutAreNeverCutOff) {
    Program p;
    ASSERT_TRUE(windowgeometry::write(p.path("Kicsi.WXY"), WindowGeometry{QRect(10, 10, 100, 80), false}));
    BaseDialog w;
    w.setObjectName("Kicsi");
    auto* far = new QPushButton("Messze", &w);
    far->setGeometry(200, 150, 80, 30);
    showAndWait(w);
    EXPECT_EQ(w.size(), QSize(290, 190));
}

TEST(Translation, FirstOpeningWritesEveryCaptionAndAnEditedValueIsUsedNextTime) {
    Program p;
    // With customAppearance set, the first opening writes TTestAblak.lng;
    // PlainAppearanceWritesNoFile shows that without it no file is written.
    p.context.style.customAppearance = true;
    {
        TTestAblak w;
        showAndWait(w);
        w.close();
    }
    const QString file = p.path("TTestAblak.lng");
    ASSERT_TRUE(QFile::exists(file));
    IniFile ini(file);
    const QList<std::pair<QString, QString>> expected = {
        {"TTestAblak.caption", "Próba ablak"}, {"LblNev.caption", "Név:"},   {"EdCimLabel.caption", "Cím:"},
        {"BtnOK.caption", "Rendben"},          {"CbAktiv.caption", "Aktív"}, {"RbElso.caption", "Első"},
        {"GbAdatok.caption", "Adatok"},        {"CbxTipus.items", "Egy;Kettő;"},
        {"LbLista.items", "Alma;Körte;"},      {"SbKeres.hint", "Keresés"},
    };
    // The default "@" marks a missing key, so a missing key fails the comparison instead of
    // matching an empty value.
    for (const auto& [key, value] : expected) EXPECT_EQ(ini.readString("Translation", key, "@"), value) << key.toStdString();

    ini.writeString("Translation", "TTestAblak.caption", "Test window");
    ini.writeString("Translation", "LblNev.caption", "Name:");
    ini.writeString("Translation", "CbxTipus.items", "One;Two;Three;");
    ASSERT_TRUE(ini.save());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The edited bytes are kept so the check after reopening can show the file was not rewritten.
    const QByteArray edited = f.readAll();
    f.close();

    TTestAblak w;
    showAndWait(w);
    EXPECT_EQ(w.windowTitle(), QString("Test window"));
    EXPECT_EQ(w.label->text(), QString("Name:"));
    // The edited items "One;Two;Three;" give three entries; the trailing semicolon adds no empty
    // fourth item.
    EXPECT_EQ(w.combo->count(), 3);
    EXPECT_EQ(w.combo->itemText(2), QString("Three"));
    // A caption left unedited keeps the text the code set.
    EXPECT_EQ(w.button->text(), QString("Rendben"));
    w.close();
    // Nothing was missing, so the file was not written again.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), edited);
}

TEST(Translation, PlainAppearanceWritesNoFile) {
    Program p;
    TTestAblak w;
    showAndWait(w);
    w.close();
    // The plain appearance, the handlingstyle default this test leaves unchanged, writes no window
    // file. Message texts come back unchanged, and saveStrings succeeds without writing
    // Strings.lng.
    EXPECT_FALSE(QFile::exists(p.path("TTestAblak.lng")));
    EXPECT_EQ(translation::text("Nincs adat"), QString("Nincs adat"));
    EXPECT_TRUE(translation::saveStrings());
    EXPECT_FALSE(QFile::exists(p.path("Strings.lng")));
}

TEST(Translation, MainMenuFileIsWrittenOnceThenRead) {
    Program p;
    p.context.style.customAppearance = true;
    // The lambda builds the same menu for both openings, so the second opening finds the items by
    // the same object names. The window treatment is attached by hand because a QMainWindow is not
    // a BaseDialog.
    auto build = [](QMainWindow& w) {
        w.setObjectName("TFoTeszt");
        w.menuBar()->setObjectName("MainMenu1");
        QMenu* torzs = w.menuBar()->addMenu("&Törzsadatok");
        torzs->setObjectName("Torzsadatok1");
        torzs->addAction("&Partnerek")->setObjectName("Partnerek1");
        torzs->addSeparator();
        QMenu* sub = torzs->addMenu("Egyéb");
        sub->setObjectName("Egyeb1");
        sub->addAction("&Cikkek")->setObjectName("Cikkek1");
        w.menuBar()->addAction("&Kilépés")->setObjectName("Kilepes1");
        new WindowTreatment(&w);
    };
    {
        QMainWindow w;
        build(w);
        showAndWait(w);
        w.close();
    }
    // The file name joins the window's and the menu bar's object names. Each line is an object
    // name and its text, in menu order; the separator has no line, and a submenu is keyed by its
    // menu's object name.
    const QString file = "TFoTeszt-MainMenu1.ini";
    EXPECT_EQ(p.lines(file), (QStringList{"Torzsadatok1=&Törzsadatok", "Partnerek1=&Partnerek", "Egyeb1=Egyéb",
                                          "Cikkek1=&Cikkek", "Kilepes1=&Kilépés"}));

    // Only two entries are given, in a different order. Entries are matched by name, and
    // Partnerek1, which has no line, keeps the text from the code.
    ASSERT_TRUE(plainlines::write(p.path(file), {"Cikkek1=&Articles", "Torzsadatok1=&Master data"}));
    QMainWindow w;
    build(w);
    showAndWait(w);
    EXPECT_EQ(w.findChild<QAction*>("Cikkek1")->text(), QString("&Articles"));
    EXPECT_EQ(w.findChild<QMenu*>("Torzsadatok1")->menuAction()->text(), QString("&Master data"));
    EXPECT_EQ(w.findChild<QAction*>("Partnerek1")->text(), QString("&Partnerek"));
    // The window's own file holds the rest of its texts.
    EXPECT_TRUE(QFile::exists(p.path("TFoTeszt.lng")));
}

TEST(Translation, MessageTextsAreLookedUpInStringsLng) {
    Program p;
    p.context.style.customAppearance = true;
    const QString twoLines = "Első sor\r\nMásodik sor";
    EXPECT_EQ(translation::text("Nincs adat!"), QString("Nincs adat!"));
    EXPECT_EQ(translation::text(twoLines), twoLines);
    // The text contains "=", which would split a key from its value, so it cannot be a key.
    EXPECT_EQ(translation::text("A=B"), QString("A=B"));  // cannot be a key
    EXPECT_FALSE(QFile::exists(p.path("Strings.lng")));    // written at program end only
    ASSERT_TRUE(translation::saveStrings());
    IniFile ini(p.path("Strings.lng"));
    // The section holds the two texts in lookup order, with CR LF written as the escapes backslash
    // r, backslash n; "A=B" is not among them.
    EXPECT_EQ(ini.readSection("Translation"), (QStringList{"Nincs adat!", "Első sor\\r\\nMásodik sor"}));

    ini.writeString("Translation", "Nincs adat!", "No data!");
    ini.writeString("Translation", "Első sor\\r\\nMásodik sor", "First line\\nSecond line");
    ASSERT_TRUE(ini.save());
    // Resetting makes the next lookup read the edited Strings.lng.
    translation::resetStrings();
    // The leading spaces are not part of the key, and they come back in front of the translation.
    EXPECT_EQ(translation::text("  Nincs adat!"), QString("  No data!"));
    // The value's backslash-n escape becomes a real newline.
    EXPECT_EQ(translation::text(twoLines), QString("First line\nSecond line"));
}

TEST(Translation, MessageBoxTextsGoThroughStringsLng) {
    Program p;
    p.context.style.customAppearance = true;
    IniFile strings(p.path("Strings.lng"));
    strings.writeString("Translation", "Nincs adat!", "No data!");
    strings.writeString("Translation", "Gépszám:", "Workstation:");
    ASSERT_TRUE(strings.save());
    testsupport::ScriptedPrompts prompts;
    // Routes the prompt texts through Strings.lng. The translator is removed again before
    // ScriptedPrompts and Program go out of scope.
    translation::routePrompts();
    prompt::error("HIBA!", "Nincs adat!");
    prompt::question("FIGYELEM!", "Törölni akarja?");
    QString value = "1";
    prompt::input("BILVORA", "Gépszám:", value);
    prompt::error("HIBA!", "MySQL Error Duplicate entry 'x' for key 'y'");
    prompt::setTranslator({});
    EXPECT_EQ(prompts.texts(), (QStringList{"No data!", "Törölni akarja?", "Workstation:",
                                            "MySQL Error Duplicate entry 'x' for key 'y'"}));
    // Only the message text is translated; the caption "HIBA!" is shown as it stands.
    EXPECT_EQ(prompts.asked.first().caption, QString("HIBA!"));
    // A new text is added for the translator; the server's own error texts are not.
    ASSERT_TRUE(translation::saveStrings());
    IniFile saved(p.path("Strings.lng"));
    // The two existing keys come first and the new question is added after them; the server's
    // error text is left out.
    EXPECT_EQ(saved.readSection("Translation"), (QStringList{"Nincs adat!", "Gépszám:", "Törölni akarja?"}));
}

TEST(Translation, SearchDialogOptionsReachTheFileAndItsPromptComesFromStringsLng) {
    Program p;
    p.context.style.customAppearance = true;
    {
        TFormKeres k;
        k.setWindowTitle("Partner keresés név szerint");
        k.setPrompt("Partner név:");
        // Nothing of the search dialog is marked untranslatable, so its options reach
        // TFormKeres.lng.
        EXPECT_TRUE(windowtreatment::untranslatable(&k).isEmpty());
        showAndWait(k);
        k.close();
    }
    IniFile ini(p.path("TFormKeres.lng"));
    EXPECT_EQ(ini.readString("Translation", "RGMod.items", "@"), QString("Keresés előlről;Keresés az adott pozició után;"));
    EXPECT_EQ(ini.readString("Translation", "RGMod.caption", "@"), QString("Keresési mód"));
    EXPECT_EQ(ini.readString("Translation", "CBBarhol.caption", "@"), QString("Szöveg részlet bárhol"));
    // The prompt is the caller's: one in the window's file would come back for every caller.
    EXPECT_EQ(ini.readString("Translation", "Label1.caption", "@"), QString("@"));
    ini.writeString("Translation", "RGMod.items", "From the start;After the current row;");
    ASSERT_TRUE(ini.save());
    // Saving puts the caller's prompt, "Partner név:", into Strings.lng with itself as the value,
    // ready for translation.
    ASSERT_TRUE(translation::saveStrings());
    IniFile strings(p.path("Strings.lng"));
    EXPECT_EQ(strings.readString("Translation", "Partner név:", "@"), QString("Partner név:"));
    strings.writeString("Translation", "Partner kód:", "Partner code:");
    ASSERT_TRUE(strings.save());
    // Resetting makes the next lookup read the edited Strings.lng, so "Partner kód:" comes back
    // translated.
    translation::resetStrings();

    TFormKeres k;
    k.setWindowTitle("Cikk keresés");
    k.setPrompt("Partner kód:");
    showAndWait(k);
    // The title is the caller's too: the first caller's never comes back for another.
    EXPECT_EQ(k.windowTitle(), QString("Cikk keresés"));
    EXPECT_EQ(ini.readString("Translation", "TFormKeres.caption", "@"), QString("@"));
    // The options' texts come from the edited RGMod.items, in order: the first item for the first
    // button, the second for the second.
    EXPECT_EQ(k.fromStartButton()->text(), QString("From the start"));
    EXPECT_EQ(k.afterCurrentButton()->text(), QString("After the current row"));
    EXPECT_EQ(k.promptLabel()->text(), QString("Partner code:"));
    k.close();
}

TEST(Translation, ListsTheCodeFillsAreNeitherWrittenNorReplaced) {
    Program p;
    p.context.style.customAppearance = true;
    {
        TTestAblak w;
        // setTextsFromCode marks the combo box's items as the code's own, so they are neither
        // written to the file nor replaced from it; the list box is still handled normally.
        windowtreatment::setTextsFromCode(w.combo);
        showAndWait(w);
        w.close();
    }
    IniFile ini(p.path("TTestAblak.lng"));
    EXPECT_EQ(ini.readString("Translation", "CbxTipus.items", "@"), QString("@"));
    EXPECT_EQ(ini.readString("Translation", "LbLista.items", "@"), QString("Alma;Körte;"));
    // An entry written by hand for the combo box must still be ignored. With it, the box would
    // shrink to one item and the third could not be selected.
    ini.writeString("Translation", "CbxTipus.items", "Egy;");
    ASSERT_TRUE(ini.save());

    TTestAblak w;
    windowtreatment::setTextsFromCode(w.combo);
    w.combo->addItem("Három");
    w.combo->setCurrentIndex(2);
    showAndWait(w);
    EXPECT_EQ(w.combo->count(), 3);
    EXPECT_EQ(w.combo->currentText(), QString("Három"));
    w.close();
}

TEST(Colours, WindowAndLabelsTakeTheColoursOfTheWindowsKind) {
    Program p;
    // A colour value holds red in its low byte, so 0x0000FF becomes QColor(255, 0, 0).
    p.context.style.auxiliaryBackground = 0x0000FF;  // red
    p.context.style.auxiliaryText = 0xFFFFFF;        // white
    p.context.style.normalBackground = 0x00FF00;     // green
    {
        TTestAblak w(WindowKind::Auxiliary);
        auto* own = new QLabel("saját", &w);
        QPalette red;
        red.setColor(QPalette::WindowText, Qt::blue);
        own->setPalette(red);
        // The button's text colour is taken before showing, so the check can tell that the
        // treatment left it alone.
        const QColor buttonText = w.button->palette().color(QPalette::ButtonText);
        showAndWait(w);
        EXPECT_EQ(w.palette().color(QPalette::Window), QColor(255, 0, 0));
        // The group box takes the window's background, and labels take the auxiliary text colour.
        // A label with a palette of its own keeps its blue.
        EXPECT_EQ(w.group->palette().color(QPalette::Window), QColor(255, 0, 0));
        EXPECT_EQ(w.label->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        EXPECT_EQ(w.label->palette().color(QPalette::Window), QColor(255, 0, 0));
        EXPECT_EQ(w.button->palette().color(QPalette::ButtonText), buttonText);
        EXPECT_EQ(own->palette().color(QPalette::WindowText), QColor(Qt::blue));
        w.close();
    }
    TTestAblak normal;
    showAndWait(normal);
    // A normal window takes normalBackground, not the auxiliary colours of the first window.
    EXPECT_EQ(normal.palette().color(QPalette::Window), QColor(0, 255, 0));
    // System colours come from the platform's palette.
    EXPECT_EQ(normal.label->palette().color(QPalette::WindowText),
              platformcolor::toQColor(platformcolor::clWindowText));
}

TEST(Scaling, Factors) {
    struct Case {
        int gr_x, gr_y, font;
        bool maximize;
        QSize window, screen;
        double x, y, f;
    };
    const Case cases[] = {
        {100, 100, 100, false, {400, 300}, {800, 600}, 1, 1, 1},
        {150, 120, 110, false, {400, 300}, {800, 600}, 1.5, 1.2, 1.1},
        {150, 120, 90, true, {400, 300}, {1000, 450}, 2.5, 1.5, 0.9},
    };
    for (const Case& c : cases) {
        ResizeSettings s;
        s.GrxSzorzo = c.gr_x;
        s.GrySzorzo = c.gr_y;
        s.FontSzorzo = c.font;
        s.Maximize = c.maximize;
        const auto f = windowtreatment::scaleFactors(s, c.window, c.screen);
        EXPECT_DOUBLE_EQ(f.x, c.x);
        EXPECT_DOUBLE_EQ(f.y, c.y);
        EXPECT_DOUBLE_EQ(f.font, c.f);
    }
    windowtreatment::ScaleFactors f;
    f.x = 1.5;
    f.y = 1.25;
    // Coordinates are scaled and rounded: 10 * 1.5 = 15, 21 * 1.25 = 26.25 gives 26, 101 * 1.5 =
    // 151.5 gives 152, and 40 * 1.25 = 50.
    EXPECT_EQ(windowtreatment::scaleRect(QRect(10, 21, 101, 40), f), QRect(15, 26, 152, 50));
}

TEST(Scaling, ControlsAreScaledAndButtonsOnlyWithMindent) {
    for (const bool mindent : {false, true}) {
        Program p;
        p.context.resize.GrxSzorzo = 150;
        p.context.resize.GrySzorzo = 200;
        p.context.resize.FontSzorzo = 200;
        p.context.resize.Mindent = mindent;
        BaseDialog w;
        w.setObjectName("Meretes");
        w.resize(300, 200);
        auto* label = new QLabel("Név:", &w);
        label->setGeometry(10, 10, 60, 20);
        auto* button = new QPushButton("OK", &w);
        button->setGeometry(10, 40, 80, 25);
        auto* image = new QLabel(&w);
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        image->setPixmap(pixmap);
        image->setGeometry(100, 10, 16, 16);
        const qreal fontSize = w.font().pointSizeF();
        showAndWait(w);
        // With x 1.5 and y 2, the label at 10,10 with size 60x20 becomes 15,20 with size 90x40.
        // The label that shows a pixmap keeps its place and size.
        EXPECT_EQ(label->geometry(), QRect(15, 20, 90, 40));
        EXPECT_EQ(image->geometry(), QRect(100, 10, 16, 16));
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), fontSize * 2);
        // Buttons are scaled only with Mindent, to 15,80 with size 120x50. The window grows from
        // 300x200 to 450x400 either way.
        EXPECT_EQ(button->geometry(), mindent ? QRect(15, 80, 120, 50) : QRect(10, 40, 80, 25)) << mindent;
        EXPECT_DOUBLE_EQ(button->font().pointSizeF(), mindent ? fontSize * 2 : fontSize) << mindent;
        EXPECT_EQ(w.size(), QSize(450, 400));
        w.close();
    }
}

namespace {
/// A guide of three long chapters, each under a heading with its anchor.
QByteArray longGuide() {
    QByteArray html = "<html><body><h1 id=\"tartalom\">Tartalom</h1>";
    for (const char* chapter : {"cegek", "beallitasok", "billentyuk"}) {
        for (int i = 0; i < 150; ++i) html += "<p>Kitöltő bekezdés " + QByteArray::number(i) + "</p>";
        html += QByteArray("<h2 id=\"") + chapter + "\">" + chapter + "</h2>";
    }
    for (int i = 0; i < 150; ++i) html += "<p>Záró bekezdés, benne egy ritka szó: " + QByteArray(i == 120 ? "ZEBRA" : "") + "</p>";
    return html + "</body></html>";
}
} // namespace

TEST(Help, F1ShowsTheGuideInTheProgramsOwnWindowAtTheTopicOfTheControl) {
    Program p;
    testsupport::ScriptedPrompts prompts;
    // Without a guide the user is told so.
    TTestAblak w;
    // The window's topic is "cegek", and the check box carries a topic of its own. The edit has
    // none, so it falls back to the window's topic.
    w.setHelpTopic("cegek");
    w.check->setProperty("helpTopic", "beallitasok");
    showAndWait(w);
    w.activateWindow();
    // F1 reaches the focused control only when the window is active, so the test waits for that
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.edit->setFocus();
    QTest::keyClick(w.edit, Qt::Key_F1);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].text.startsWith("A súgó nem nyitható meg")) << prompts.asked[0].text.toStdString();

    QDir(p.dir.path()).mkpath("help");
    QFile guide(p.path("help/bilvora.html"));
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.write(longGuide());
    guide.close();

    QTest::keyClick(w.edit, Qt::Key_F1);
    auto* help = w.findChild<TFormSugo*>();
    ASSERT_TRUE(help) << "the help window belongs to the dialog, so it can be used while the dialog is open";
    QApplication::processEvents();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->topic(), QString("cegek"));
    EXPECT_EQ(QFileInfo(help->browser()->source().toLocalFile()).fileName(), QString("bilvora.html"));
    const int atCegek = help->browser()->verticalScrollBar()->value();
    EXPECT_GT(atCegek, 0) << "scrolled to the topic's anchor";

    // Another control's topic: the same window, further down.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }));
    w.check->setFocus();
    QTest::keyClick(w.check, Qt::Key_F1);
    QApplication::processEvents();
    // A second F1 reuses the same help window, which scrolls further down to the later anchor, and
    // no new message appears.
    EXPECT_EQ(w.findChildren<TFormSugo*>().size(), 1);
    EXPECT_EQ(help->topic(), QString("beallitasok"));
    EXPECT_GT(help->browser()->verticalScrollBar()->value(), atCegek);
    EXPECT_EQ(prompts.asked.size(), 1);
    // Controls without a topic of their own took the window's.
    EXPECT_EQ(w.edit->property("helpTopic").toString(), QString("cegek"));

    // The search field finds a word, again from the beginning, and says when there is none.
    help->searchField()->setText("ZEBRA");
    EXPECT_TRUE(help->findNext());
    EXPECT_EQ(help->browser()->textCursor().selectedText(), QString("ZEBRA"));
    // The word appears only once, so a second search succeeding means it started again from the
    // beginning.
    EXPECT_TRUE(help->findNext());
    help->searchField()->setText("nincsilyenszo");
    EXPECT_FALSE(help->findNext());
    // A failed search names the missing word in the status label.
    EXPECT_TRUE(help->findChild<QLabel*>("LblAllapot")->text().contains("nincsilyenszo"));
    w.close();
}

// The widgets along the top (height 50) and the left (width 100) leave a free area from 100,50 to
// 400,300, which is 300x250.
TEST(CentringAControl, InTheSpaceTheDockedControlsLeave) {
    QWidget parent;
    parent.resize(400, 300);
    auto* top = new QWidget(&parent);
    top->setGeometry(0, 0, 400, 50);
    auto* left = new QWidget(&parent);
    left->setGeometry(0, 50, 100, 250);
    auto* control = new QWidget(&parent);
    control->resize(100, 50);
    windowtreatment::centreControl(control);
    // A 100x50 control is centred in that area at 100 + 100 = 200 and 50 + 100 = 150.
    EXPECT_EQ(control->pos(), QPoint(100 + (300 - 100) / 2, 50 + (250 - 50) / 2));
    control->resize(500, 400);
    windowtreatment::centreControl(control);
    // A control larger than the free area is placed at the area's top-left corner, 100,50.
    EXPECT_EQ(control->pos(), QPoint(100, 50));
}

