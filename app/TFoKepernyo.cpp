/*
 * Builds and runs the program's main window: a menu bar, a toolbar, a status line, and a central
 * area with the logo, a company list panel and a new-database panel, all tied to the shared
 * start-up result `s_`. Menu and toolbar actions open modal windows or outside tools. Most of them
 * first make `s_` the application context. Every window activation re-checks the print layouts,
 * the logo and whether settlements are allowed, and the first one also runs the start-up checks.
 * Switching, deleting or opening a company goes through the company list panel, which locks the
 * main menus while it is shown. A success there ends in `restartAndClose`, which flags a restart
 * and closes the window. The destructor releases the context and shuts down both database
 * connections.
 */
#include "TFoKepernyo.h"

#include "Accessories.h"
#include "AppContext.h"
#include "CashDeskScreens.h"
#include "Clock.h"
#include "CompanyDatabases.h"
#include "DatabaseError.h"
#include "FileLookup.h"
#include "FileReplace.h"
#include "PostingJournal.h"
#include "Launcher.h"
#include "OutsidePrograms.h"
#include "PrintCommands.h"
#include "PrinterSetups.h"
#include "Prompt.h"
#include "Settlements.h"
#include "StandardLayouts.h"
#include "StartUp.h"
#include "TFormAtmeretezo.h"
#include "TFormBasicSettings.h"
#include "TFormCikkbr.h"
#include "TFormCikkj.h"
#include "TFormEtiket.h"
#include "TFormTeljSzLista.h"
#include "TFormKiegy.h"
#include "TFormLayout.h"
#include "TFormFizmod.h"
#include "TFormFelad.h"
#include "TFormMunkaszamok.h"
#include "TFormNavAfa.h"
#include "TFormNavBeallit.h"
#include "TFormNavSor.h"
#include "TFormCikkLista.h"
#include "TFormNapiOssz.h"
#include "TFormPartBr.h"
#include "TFormPenzek.h"
#include "TFormSzovegek.h"
#include "TFormszlakat.h"
#include "TFormServerSettings.h"
#include "TFormStyle.h"
#include "TFormSzlabr.h"
#include "TNevjegykep.h"
#include "TUniSQLQuery.h"
#include "WindowTreatment.h"
#include "WorkstationNumber.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

/// Opens a master data window modally on the program's context (this window's).
template <class Window>
void openModal(StartUpResult& context, QWidget* parent) {
    // The context is set before the window is built, so anything the window reads from the context
    // while it is constructed or shown sees this start-up result.
    setAppContext(&context);
    Window window(parent);
    // `exec` blocks until the window closes. The window lives on the stack and is destroyed when
    // this function returns, so every opening starts afresh.
    window.exec();
}

// Every item gets an object name so that `action()` can find it later. `buildToolBar` copies
// enabled states this way and `onActivated` refreshes the settlements item this way. A disabled
// item also gets a status tip, which `event()` routes to the hint field of the status line.
QAction* addItem(QMenu* menu, const QString& name, const QString& caption, bool enabled = true) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setEnabled(enabled);
    if (!enabled) a->setStatusTip(QStringLiteral("Ez a funkció ebben a változatban még nem érhető el."));
    return a;
}

} // namespace

// `buildMenus` must run before `buildToolBar`, because the toolbar looks up the menu actions by
// object name to copy their enabled state. `action()` would return null if the menus did not exist
// yet.
TFoKepernyo::TFoKepernyo(StartUpResult& startUp, QWidget* parent) : QMainWindow(parent), s_(startUp) {
    setObjectName(QStringLiteral("TFoKepernyo"));
    setWindowTitle(QStringLiteral("Bilvora"));
    buildMenus();
    buildToolBar();
    // Both printers as they were saved (a missing setup leaves the system's default printer).
    printersetup::loadAll();
    buildCentralArea();
    buildStatusLine();
    resize(900, 620);
    // Colours, scaling, translation (the menu from its own file) and the remembered geometry.
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    auto* treatment = new WindowTreatment(this, WindowKind::Normal, &s_);
    treatment->setHelpTopic(QStringLiteral("fokepernyo"));
}

TFoKepernyo::~TFoKepernyo() {
    // The context is this window's start-up result, which may not outlive the window.
    if (appContext() == &s_) setAppContext(nullptr);
    // Shutdown: the main window's own connection, then the company connection unlocked and
    // flushed before it is closed.
    if (s_.database1) s_.database1->setConnected(false);
    // `formDB` is dereferenced without a check, so it must stay set for the whole life of the
    // window.
    TUniSQLDatabase& db1 = s_.formDB->DB1;
    if (db1.Connected()) {
        // A failure of the unlock and flush statements is swallowed here so that the disconnect
        // below still runs.
        try {
            TUniSQLQuery q;
            q.setDatabase(&db1);
            q.setSQL(QStringLiteral("UNLOCK TABLES;\r\nFLUSH TABLES;"));
            q.ExecSQL();
        } catch (const EDatabaseError&) {
        }
        db1.setConnected(false);
    }
}

// Dereferences `s_.formDB` directly, so it must be non-null.
TFormDB& TFoKepernyo::formDB() { return *s_.formDB; }

// Both lookups search all descendants by object name and give null when nothing matches. The
// callers in this file use the result directly, so the names must stay equal to those set in
// `buildMenus`.
QAction* TFoKepernyo::action(const QString& name) const { return findChild<QAction*>(name); }
QMenu* TFoKepernyo::menu(const QString& name) const { return findChild<QMenu*>(name); }

void TFoKepernyo::buildMenus() {
    // Items whose windows are not built yet are present and disabled.
    menuTorzs_ = menuBar()->addMenu(QStringLiteral("&Törzsadatok"));
    menuTorzs_->setObjectName(QStringLiteral("Torzsadatok1"));
    // The partner browser is built on the database holder rather than on the context, and it
    // starts on the last row.
    connect(addItem(menuTorzs_, QStringLiteral("Partnerek1"), QStringLiteral("&Partnerek")), &QAction::triggered, this, [this] {
        TFormPartBr browser(*s_.formDB, this);
        browser.setStartOnLastRow(true);
        browser.exec();
    });
    connect(addItem(menuTorzs_, QStringLiteral("Cikkek1"), QStringLiteral("&Cikkek")), &QAction::triggered, this, [this] {
        // The Hungarian texts are read again from the program and company folders before each
        // opening, so edits made since start-up are seen. The invoice browser does the same.
        s_.ini.readHungarianTexts(s_.programFolder, s_.companyFolder);
        openModal<TFormCikkbr>(s_, this);
    });
    connect(addItem(menuTorzs_, QStringLiteral("Fizmodok1"), QStringLiteral("&Fiz.módok")), &QAction::triggered, this,
            [this] { openModal<TFormFizmod>(s_, this); });
    connect(addItem(menuTorzs_, QStringLiteral("Szlakategoriak1"), QStringLiteral("&Szla.kategóriák")), &QAction::triggered,
            this, [this] { openModal<TFormszlakat>(s_, this); });
    connect(addItem(menuTorzs_, QStringLiteral("Cikkjellege1"), QStringLiteral("C&ikk jellege")), &QAction::triggered, this,
            [this] { openModal<TFormCikkj>(s_, this); });
    connect(addItem(menuTorzs_, QStringLiteral("Formatum1"), QStringLiteral("Form&átum")), &QAction::triggered, this,
            &TFoKepernyo::openLayoutDesigner);
    connect(addItem(menuTorzs_, QStringLiteral("Penznemek1"), QStringLiteral("Pén&znemek")), &QAction::triggered, this,
            [this] { openModal<TFormPenzek>(s_, this); });
    connect(addItem(menuTorzs_, QStringLiteral("Munkaszamok1"), QStringLiteral("M&unkaszámok")), &QAction::triggered, this,
            [this] { openModal<TFormMunkaszamok>(s_, this); });
    connect(addItem(menuTorzs_, QStringLiteral("Cegadatok1"), QStringLiteral("Cégadatok,szövegek")), &QAction::triggered,
            this, [this] { openModal<TFormSzovegek>(s_, this); });
    connect(addItem(menuTorzs_, QStringLiteral("NavAfa1"), QStringLiteral("NAV ÁFA besorolás")), &QAction::triggered, this,
            [this] { openModal<TFormNavAfa>(s_, this); });
    menuTorzs_->addSeparator();
    // A second exit item inside the menu. It closes the window like the menu-bar exit does.
    connect(addItem(menuTorzs_, QStringLiteral("Kilepes2"), QStringLiteral("&Kilépés")), &QAction::triggered, this,
            &QWidget::close);

    menuMunka_ = menuBar()->addMenu(QStringLiteral("&Munka"));
    menuMunka_->setObjectName(QStringLiteral("Munka1"));
    connect(addItem(menuMunka_, QStringLiteral("Felvitel1"), QStringLiteral("&Felvitel")), &QAction::triggered, this,
            [this] { openInvoiceBrowser(true); });
    connect(addItem(menuMunka_, QStringLiteral("Kereses1"), QStringLiteral("&Keresés")), &QAction::triggered, this,
            [this] { openInvoiceBrowser(false); });
    connect(addItem(menuMunka_, QStringLiteral("Feladas1"), QStringLiteral("F&eladás")), &QAction::triggered, this,
            [this] { openModal<TFormFelad>(s_, this); });
    connect(addItem(menuMunka_, QStringLiteral("Napiosszesito1"), QStringLiteral("&Napi összesítő")), &QAction::triggered,
            this, [this] { reportscreens::openDailySummary(this, s_.formDB->DB1, s_.programFolder); });
    connect(addItem(menuMunka_, QStringLiteral("Cikklista1"), QStringLiteral("&Cikk lista")), &QAction::triggered, this,
            [this] { reportscreens::openArticleList(s_.formDB->DB1, s_.programFolder); });
    connect(addItem(menuMunka_, QStringLiteral("Teljesszamlalista1"), QStringLiteral("&Teljes számla lista")),
            &QAction::triggered, this, [this] { listscreens::openFullInvoiceList(this, s_.formDB->DB1, s_.programFolder); });
    connect(addItem(menuMunka_, QStringLiteral("Szamlalista1"), QStringLiteral("&Számla lista")), &QAction::triggered, this,
            [this] { listscreens::openInvoiceList(this, s_.formDB->DB1, s_.programFolder); });
    connect(addItem(menuMunka_, QStringLiteral("Penztarbizonylat1"), QStringLiteral("&Pénztár bizonylat")),
            &QAction::triggered, this, [this] { cashdeskscreens::openVouchers(this, s_.formDB->DB1); });
    connect(addItem(menuMunka_, QStringLiteral("Etiket1"), QStringLiteral("Etiket")), &QAction::triggered, this,
            [this] { labelscreens::openLabels(this, s_.formDB->DB1, s_.programFolder); });
    connect(addItem(menuMunka_, QStringLiteral("NavSor1"), QStringLiteral("NAV adatszolgáltatás")), &QAction::triggered,
            this, [this] {
                // `TFormNavSor` receives the database directly, but the context is set as well for
                // anything that reads it.
                setAppContext(&s_);
                TFormNavSor window(s_.formDB->DB1, this);
                window.exec();
            });
    // Switched on per program folder by "KIEGY.EXE"; looked at again at every activation.
    QAction* settle = addItem(menuMunka_, QStringLiteral("Kiegyenlites1"), QStringLiteral("Kiegyenlités"));
    // This is the initial state only. `onActivated` re-reads the same setting at every activation.
    settle->setEnabled(settlements::enabled(s_.programFolder));
    connect(settle, &QAction::triggered, this, [this] {
        setAppContext(&s_);
        invoicescreens::openSettlements(this, s_.formDB->DB1);
    });

    menuSzerviz_ = menuBar()->addMenu(QStringLiteral("S&zerviz"));
    menuSzerviz_->setObjectName(QStringLiteral("Szerviz1"));
    connect(addItem(menuSzerviz_, QStringLiteral("Cegvaltas1"), QStringLiteral("Cégváltás")), &QAction::triggered, this,
            &TFoKepernyo::showCompanyList);
    connect(addItem(menuSzerviz_, QStringLiteral("Ujverzio1"), QStringLiteral("Új &verzió beolvasása")),
            &QAction::triggered, this, &TFoKepernyo::newVersion);
    connect(addItem(menuSzerviz_, QStringLiteral("Mentes1"), QStringLiteral("&Mentés")), &QAction::triggered, this,
            [this] { startBackupTool(QStringLiteral("BACKUP")); });
    connect(addItem(menuSzerviz_, QStringLiteral("Toltes1"), QStringLiteral("&Töltés")), &QAction::triggered, this,
            [this] { startBackupTool(QStringLiteral("RESTORE")); });
    connect(addItem(menuSzerviz_, QStringLiteral("Ujraszervezes1"), QStringLiteral("&Ujraszervezés")),
            &QAction::triggered, this, &TFoKepernyo::reorganise);
    connect(addItem(menuSzerviz_, QStringLiteral("Stilus1"), QStringLiteral("&Stilus")), &QAction::triggered, this,
            &TFoKepernyo::openStyleDialog);
    connect(addItem(menuSzerviz_, QStringLiteral("Atmeretezes1"), QStringLiteral("&Átméretezés")), &QAction::triggered,
            this, &TFoKepernyo::openResizeDialog);
    // The two printer entries share one setup dialog and differ only in the setup they edit,
    // cheque or plain.
    connect(addItem(menuSzerviz_, QStringLiteral("Csekkesnyomtato1"), QStringLiteral("&Csekkes első oldal nyomtató")),
            &QAction::triggered, this, [this] { printersetup::runSetupDialog(this, printersetup::Cheque); });
    connect(addItem(menuSzerviz_, QStringLiteral("Simanyomtato1"), QStringLiteral("S&ima papiros nyomtató")),
            &QAction::triggered, this, [this] { printersetup::runSetupDialog(this, printersetup::Plain); });
    connect(addItem(menuSzerviz_, QStringLiteral("Probanyomtatas1"), QStringLiteral("&Próba nyomtatás")),
            &QAction::triggered, this, &TFoKepernyo::testPrint);
    connect(addItem(menuSzerviz_, QStringLiteral("Penztarkapcsolat1"), QStringLiteral("Pénztár prg. kapcsolat")),
            &QAction::triggered, this, [this] {
                setAppContext(&s_);
                cashdeskscreens::openExportSettings(this, s_.formDB->DB1);
            });
    connect(addItem(menuSzerviz_, QStringLiteral("Mysqlbeallitasok1"), QStringLiteral("Mysql beállítások")),
            &QAction::triggered, this, &TFoKepernyo::openServerSettings);
    connect(addItem(menuSzerviz_, QStringLiteral("NavBeallitasok1"), QStringLiteral("NAV adatszolgáltatás beállításai")),
            &QAction::triggered, this, [this] { openModal<TFormNavBeallit>(s_, this); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Súgó"));
    help->setObjectName(QStringLiteral("Sugo1"));
    connect(addItem(help, QStringLiteral("Tartalom1"), QStringLiteral("&Tartalom")), &QAction::triggered, this,
            [this] { openHelp(QStringLiteral("tartalom")); });
    connect(addItem(help, QStringLiteral("Kereses2"), QStringLiteral("&Keresés.")), &QAction::triggered, this,
            [this] { windowtreatment::openHelp(s_.programFolder, QStringLiteral("tartalom"), true); });
    connect(addItem(help, QStringLiteral("Sugohasznalata1"), QStringLiteral("&Súgó használata")), &QAction::triggered,
            this, [this] { openHelp(); });
    connect(addItem(help, QStringLiteral("Nevjegy1"), QStringLiteral("&Névjegy")), &QAction::triggered, this,
            &TFoKepernyo::showAbout);
    connect(addItem(help, QStringLiteral("Dokumentacio1"), QStringLiteral("&Dokumentáció")), &QAction::triggered, this,
            [this] { openHelp(); });

    // This exit item sits on the menu bar itself rather than in a menu, and it owns the Ctrl+K
    // shortcut.
    QAction* exit = menuBar()->addAction(QStringLiteral("&Kilépés"));
    exit->setObjectName(QStringLiteral("Kilepes1"));
    exit->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // Ctrl+T, Ctrl+M and Ctrl+Z open their menus.
    const std::pair<const char*, QMenu*> menuKeys[] = {{"Ctrl+T", menuTorzs_}, {"Ctrl+M", menuMunka_}, {"Ctrl+Z", menuSzerviz_}};
    // `target` is copied into the lambda by value, because the loop variable does not outlive the
    // loop.
    for (const auto& [key, m] : menuKeys) {
        auto* sc = new QShortcut(QKeySequence(QString::fromLatin1(key)), this);
        QMenu* target = m;
        connect(sc, &QShortcut::activated, this, [this, target] {
            // Making the menu's title action active opens that menu as if its title had been
            // clicked. Nothing happens while the menu widget is disabled.
            if (target->isEnabled()) menuBar()->setActiveAction(target->menuAction());
        });
    }

}

// The invoice browser is created once, on first use, as a child of this window and is reused
// afterwards. Its state carries over between openings, and Qt deletes it together with the window.
TFormSzlabr& TFoKepernyo::invoiceBrowser() {
    if (!invoiceBrowser_) {
        setAppContext(&s_);
        invoiceBrowser_ = new TFormSzlabr(s_, this);
    }
    return *invoiceBrowser_;
}

// Shared by the Felvitel and Keresés items and by the two toolbar buttons. `newInvoice` chooses
// whether the browser starts on a new invoice or on the last one.
void TFoKepernyo::openInvoiceBrowser(bool newInvoice) {
    setAppContext(&s_);
    s_.ini.readHungarianTexts(s_.programFolder, s_.companyFolder);
    TFormSzlabr& browser = invoiceBrowser();
    // Choose mode is reset every time, because the one shared browser instance is reused.
    browser.setChooseMode(false);
    browser.execFrom(newInvoice ? TFormSzlabr::Start::NewInvoice : TFormSzlabr::Start::Last);
}

void TFoKepernyo::buildToolBar() {
    toolBar_ = addToolBar(QStringLiteral("Eszköztár"));
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setMovable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto style = QApplication::style();
    QAction* newInvoice = toolBar_->addAction(style->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Új számla"));
    newInvoice->setObjectName(QStringLiteral("tbUjszamla"));
    // The enabled states are copied once, at build time. A later change to the menu item is not
    // carried over to these buttons.
    newInvoice->setEnabled(action(QStringLiteral("Felvitel1"))->isEnabled());
    connect(newInvoice, &QAction::triggered, this, [this] { openInvoiceBrowser(true); });
    QAction* search = toolBar_->addAction(style->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Számla keresés"));
    search->setObjectName(QStringLiteral("tbSzamlakereses"));
    search->setEnabled(action(QStringLiteral("Kereses1"))->isEnabled());
    connect(search, &QAction::triggered, this, [this] { openInvoiceBrowser(false); });
    QAction* save = toolBar_->addAction(style->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Mentés"));
    save->setObjectName(QStringLiteral("tbMentes"));
    save->setEnabled(action(QStringLiteral("Mentes1"))->isEnabled());
    // The toolbar's save button starts the same backup tool as the Mentés menu item.
    connect(save, &QAction::triggered, this, [this] { startBackupTool(QStringLiteral("BACKUP")); });
    QAction* help = toolBar_->addAction(style->standardIcon(QStyle::SP_DialogHelpButton), QStringLiteral("Súgó"));
    help->setObjectName(QStringLiteral("tbSugo"));
    connect(help, &QAction::triggered, this, [this] { openHelp(QStringLiteral("tartalom")); });
    QAction* exit = toolBar_->addAction(style->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Kilépés"));
    exit->setObjectName(QStringLiteral("tbKilepes"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void TFoKepernyo::buildStatusLine() {
    versionButton_ = new QToolButton(this);
    versionButton_->setObjectName(QStringLiteral("VersionButton"));
    versionButton_->setText(QStringLiteral("V8.15"));
    versionButton_->setAutoRaise(true);
    connect(versionButton_, &QToolButton::clicked, this, [this] { openHelp(QStringLiteral("tartalom")); });
    databaseButton_ = new QToolButton(this);
    databaseButton_->setObjectName(QStringLiteral("DatabaseButton"));
    // `companyShown` gives the current company in the spelling of the company list. The label is
    // set once, because switching company restarts the program.
    databaseButton_->setText(QStringLiteral("Adatbázis:") + companyShown());
    databaseButton_->setAutoRaise(true);
    connect(databaseButton_, &QToolButton::clicked, this, &TFoKepernyo::showCompanyList);
    workstationButton_ = new QToolButton(this);
    workstationButton_->setObjectName(QStringLiteral("WorkstationButton"));
    // Clicking this button calls `changeWorkstationNumber`, which rewrites this text once the new
    // number has been saved.
    workstationButton_->setText(QStringLiteral("Gép szám:") + QString::number(s_.ini.workstationNumber));
    workstationButton_->setAutoRaise(true);
    connect(workstationButton_, &QToolButton::clicked, this, &TFoKepernyo::changeWorkstationNumber);
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("HintLabel"));
    statusBar()->addWidget(versionButton_);
    statusBar()->addWidget(databaseButton_);
    statusBar()->addWidget(workstationButton_);
    // The hint label gets stretch 1, so it takes all the width left over by the three buttons.
    statusBar()->addWidget(hint_, 1);
}

void TFoKepernyo::buildCentralArea() {
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    logo_ = new QLabel(central);
    logo_->setObjectName(QStringLiteral("Logo"));
    logo_->setAlignment(Qt::AlignCenter);
    logo_->setMinimumSize(1, 1);
    // The ignored size policy keeps the logo's pixmap from dictating the window's minimum size.
    // `updateLogo` scales the pixmap to whatever size the label is given.
    logo_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(logo_, 1);

    // The company list ("Adatbázisok").
    companyArea_ = new QGroupBox(QStringLiteral("Adatbázisok"), central);
    companyArea_->setObjectName(QStringLiteral("CompanyArea"));
    auto* listLayout = new QVBoxLayout(companyArea_);
    companyList_ = new QListWidget(companyArea_);
    companyList_->setObjectName(QStringLiteral("CompanyList"));
    windowtreatment::setTextsFromCode(companyList_);  // the server's databases
    companyList_->addItems(s_.companies);
    // A negative `currentCompany` leaves the list without a selection. The choose, delete and
    // new-database handlers then do nothing.
    if (s_.currentCompany >= 0) companyList_->setCurrentRow(s_.currentCompany);
    listLayout->addWidget(companyList_);
    auto* choose = new QPushButton(QStringLiteral("&Választás"), companyArea_);
    choose->setObjectName(QStringLiteral("BtnValasztas"));
    auto* del = new QPushButton(QStringLiteral("&Törlés"), companyArea_);
    del->setObjectName(QStringLiteral("BtnTorles"));
    auto* open = new QPushButton(QStringLiteral("&Uj nyitás"), companyArea_);
    open->setObjectName(QStringLiteral("BtnUjAB"));
    auto* back = new QPushButton(QStringLiteral("Vissza"), companyArea_);
    back->setObjectName(QStringLiteral("BtnVissza"));
    for (QPushButton* b : {choose, del, open, back}) listLayout->addWidget(b);
    connect(choose, &QPushButton::clicked, this, &TFoKepernyo::chooseCompany);
    connect(companyList_, &QListWidget::itemDoubleClicked, this, &TFoKepernyo::chooseCompany);
    connect(del, &QPushButton::clicked, this, &TFoKepernyo::deleteCompany);
    connect(open, &QPushButton::clicked, this, &TFoKepernyo::startNewDatabase);
    connect(back, &QPushButton::clicked, this, &TFoKepernyo::hideCompanyList);
    companyArea_->setFixedWidth(240);
    // Both side panels start hidden. `showCompanyList` and `startNewDatabase` bring them up in
    // turn.
    companyArea_->hide();
    layout->addWidget(companyArea_);

    // The new-database panel.
    newPanel_ = new QGroupBox(QStringLiteral("Új adatbázis"), central);
    newPanel_->setObjectName(QStringLiteral("NewDatabasePanel"));
    auto* panel = new QVBoxLayout(newPanel_);
    auto* form = new QFormLayout;
    newSuffix_ = new QLineEdit(newPanel_);
    newSuffix_->setObjectName(QStringLiteral("EdUjAB"));
    form->addRow(QStringLiteral("Új adatbázis megnevezése:"), newSuffix_);
    panel->addLayout(form);
    panel->addWidget(new QLabel(QStringLiteral("A fizetési módokhoz tartozó kezdő szla.számok"), newPanel_));
    // The three columns hold the payment method, its first invoice number and its code.
    // `startNewDatabase` fills them, and only the number column stays editable.
    firstNumbers_ = new QTableWidget(0, 3, newPanel_);
    firstNumbers_->setObjectName(QStringLiteral("GridKezdoSzamok"));
    firstNumbers_->setHorizontalHeaderLabels({QStringLiteral("Fizetési mód"), QStringLiteral("Kezdő szla.szám"), QStringLiteral("Kód")});
    firstNumbers_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    firstNumbers_->verticalHeader()->hide();
    panel->addWidget(firstNumbers_, 1);
    auto* form2 = new QFormLayout;
    bookYear_ = new QSpinBox(newPanel_);
    bookYear_->setObjectName(QStringLiteral("EdKonyvEv"));
    // The spin box allows only years in this range, so a value outside it cannot be typed.
    bookYear_->setRange(1900, 2900);
    form2->addRow(QStringLiteral("Könyvelési év (feladáshoz):"), bookYear_);
    panel->addLayout(form2);
    sourceLabel_ = new QLabel(newPanel_);
    sourceLabel_->setObjectName(QStringLiteral("LblKiindulo"));
    panel->addWidget(sourceLabel_);
    auto* buttons = new QHBoxLayout;
    // Not Alt+M: "&Mégsem" beside it has that letter.
    auto* ok = new QPushButton(QStringLiteral("Meg&nyitás"), newPanel_);
    ok->setObjectName(QStringLiteral("BtnMegnyitas"));
    auto* cancel = new QPushButton(QStringLiteral("&Mégsem"), newPanel_);
    cancel->setObjectName(QStringLiteral("BtnMegsem"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    panel->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFoKepernyo::confirmNewDatabase);
    connect(cancel, &QPushButton::clicked, this, &TFoKepernyo::cancelNewDatabase);
    // Leaving the name field derives the bookkeeping year from the typed suffix. If nothing can be
    // derived, the year already shown is kept.
    connect(newSuffix_, &QLineEdit::editingFinished, this, [this] {
        const QString year = companydb::bookYearFromSuffix(newSuffix_->text());
        if (!year.isEmpty()) bookYear_->setValue(year.toInt());
    });
    newPanel_->setFixedWidth(440);
    newPanel_->hide();
    layout->addWidget(newPanel_);
    setCentralWidget(central);
}

// Strips the `beginAbnev` prefix from `abnev` without regard to case, then looks for the remainder
// in the company list. For example, with the prefix "szla_" and the name "SZLA_ceg24", the suffix
// is "ceg24". If the list holds "Ceg24", that entry is returned; otherwise "ceg24" is.
QString TFoKepernyo::companyShown() const {
    const QString& name = s_.connection.abnev;
    const QString suffix =
        name.startsWith(s_.connection.beginAbnev, Qt::CaseInsensitive) ? name.mid(s_.connection.beginAbnev.size()) : name;
    // In the form of the company list (the names as the server keeps them), not as typed into
    // "ABNEV.INI": the same company never shows under two spellings.
    for (const QString& company : s_.companies)
        if (company.compare(suffix, Qt::CaseInsensitive) == 0) return company;
    return suffix;
}

bool TFoKepernyo::event(QEvent* e) {
    // The tip is consumed here and `true` is returned, so `QMainWindow` does not also show it as a
    // temporary status bar message over the status line.
    if (e->type() == QEvent::StatusTip) {
        // Hints go to the status line's own field, next to the buttons.
        hint_->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    // Activation is handled first, and the event still goes on to `QMainWindow`.
    if (e->type() == QEvent::WindowActivate) onActivated();
    return QMainWindow::event(e);
}

// Runs at every activation and also at the first showing. Everything done here must therefore be
// cheap or must guard itself: `ensureLayouts` shows its error only once, and `updateLogo` loads
// the file only until it succeeds.
void TFoKepernyo::onActivated() {
    ensureLayouts();
    updateLogo();
    action(QStringLiteral("Kiegyenlites1"))->setEnabled(settlements::enabled(s_.programFolder));
    // The flag makes `firstActivation` run once per window, even though both `showEvent` and
    // activation call this method.
    if (firstActivationPending_) {
        firstActivationPending_ = false;
        // Out of the activation event: the checks open modal windows.
        QTimer::singleShot(0, this, &TFoKepernyo::firstActivation);
    }
}

// The steps run in a fixed order. First come the start-up warnings, then the finishing of an
// interrupted posting export for this workstation, then the basic-settings dialog when needed, and
// last the VAT notice.
void TFoKepernyo::firstActivation() {
    showStartUpWarnings();
    postingexport::finishInterrupted(s_.formDB->DB1, s_.ini.workstationNumber, s_.companyFolder, s_.programFolder);
    // The dialog lives on the stack for the length of `exec`. Its signal connections are dropped
    // when it is destroyed, so the `&dialog` captures are never used after it is gone.
    auto basicSettings = [this](const QString& firstLine) {
        TFormBasicSettings dialog(firstLine, this);
        dialog.companyDataButton()->setEnabled(true);
        dialog.plainPrinterButton()->setEnabled(true);
        dialog.chequePrinterButton()->setEnabled(true);
        dialog.testPrintButton()->setEnabled(true);
        connect(&dialog, &TFormBasicSettings::plainPrinterRequested, this,
                [&dialog] { printersetup::runSetupDialog(&dialog, printersetup::Plain); });
        connect(&dialog, &TFormBasicSettings::chequePrinterRequested, this,
                [&dialog] { printersetup::runSetupDialog(&dialog, printersetup::Cheque); });
        connect(&dialog, &TFormBasicSettings::testPrintRequested, this, [this, &dialog] {
            setAppContext(&s_);
            printcommands::printTestPage(&dialog);
        });
        connect(&dialog, &TFormBasicSettings::companyDataRequested, this, [this, &dialog] { openModal<TFormSzovegek>(s_, &dialog); });
        dialog.exec();
    };
    // A newly opened database gets the dialog with no leading warning. An existing one gets it
    // only when the company data are missing, and then with that warning as its first line.
    if (s_.newDatabase) {
        basicSettings(QString());
    } else if (startup::companyDataMissing(s_.programFolder, s_.companyFolder)) {
        basicSettings(QStringLiteral("FIGYELEM: MAGYAR NYELVŰ SZÁMLA CÉGADATAI MÉG NINCSENEK MEGADVA!\n\n"));
    }
    if (s_.vatNotice) {
        prompt::message(
            QStringLiteral("FIGYELEM!"),
            QStringLiteral("Az ÁFA kulcsok megváltozása miatt módosításra lehet szükség a cikk törzsadatokban valamint a "
                           "könyvelési feladás ÁFA beállításaiban!\r\nKérjük, hogy számla kiállítása, illetve könyvelési "
                           "feladás készítése előtt ellenőrizze a fenti beállításokat.\r\n\r\nA számla készítésekor "
                           "lehetőség van elöző időszakban érvényben lévő ÁFA kulcs megadására is, ilyenkor a lenyíló "
                           "listából való választás helyett a beviteli mezőbe kell a kívánt értéket begépelni.\r\nA "
                           "számlán szereplő ÁFA kulcsok helyes kiválasztása a felhasználó feladata."),
            prompt::Icon::Warning);
    }
}

void TFoKepernyo::ensureLayouts() {
    // The program folder (the working folder) is where printing falls back to for its layouts.
    const QStringList errors = printing::ensureStandardLayouts(s_.programFolder);
    // Shown once: the message box would otherwise bring the next activation and the next one.
    if (errors.isEmpty() || layoutErrorShown_) return;
    layoutErrorShown_ = true;
    // `errors` is captured by value, because the deferred message outlives this call.
    QTimer::singleShot(0, this, [errors] { prompt::error(QStringLiteral("HIBA!"), errors.join(QLatin1Char('\n'))); });
}

void TFoKepernyo::testPrint() {
    setAppContext(&s_);
    printcommands::printTestPage(this);
}

void TFoKepernyo::showStartUpWarnings() {
    // `std::exchange` leaves the stored lists empty, so each warning is shown only once even if
    // this method is called again.
    const QStringList files = std::exchange(s_.warnings, {});
    const QString key = std::exchange(s_.keyWarning, {});
    QStringList parts;
    if (!files.isEmpty())
        parts << QStringLiteral("A következő beállításfájlok nem írhatók; a beolvasott beállítások ebben a futásban "
                                "érvényesek, de a fájlokba nem kerültek vissza:\n\n") +
                     files.join(QStringLiteral("\n"));
    if (!key.isEmpty()) parts << key;
    // The unwritable-files part and the key warning are joined by a blank line into one message
    // box. When both are empty, no box is shown.
    if (!parts.isEmpty()) prompt::message(QStringLiteral("FIGYELEM!"), parts.join(QStringLiteral("\n\n")), prompt::Icon::Warning);
}

void TFoKepernyo::updateLogo() {
    // The file is loaded only while no pixmap is cached. A failed load leaves the cache null, so
    // the next activation tries again.
    if (logoPixmap_.isNull()) {
        const QString path = findFile(s_.programFolder, QStringLiteral("logoscr.bmp"));
        if (!logoPixmap_.load(path)) {
            logo_->setText(QString());
            return;
        }
    }
    // The picture is scaled to fit 80% of the label, keeping its aspect ratio. A 500×400 label
    // gives a 400×320 bounding box, so a 4:1 image comes out 400×100.
    logo_->setPixmap(logoPixmap_.scaled(logo_->size() * 0.8, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFoKepernyo::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Without a window manager a window may never be activated: the first showing counts too.
    onActivated();
}

void TFoKepernyo::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // A rescale happens only once a picture is cached, so resizing never triggers a file lookup.
    if (!logoPixmap_.isNull()) updateLogo();
}

void TFoKepernyo::keyPressEvent(QKeyEvent* e) {
    // F10 and F11 are handled here and not passed on. Every other key goes to `QMainWindow`.
    if (e->key() == Qt::Key_F10) return accessories::calculator(this);
    if (e->key() == Qt::Key_F11) return accessories::calendar(this);
    QMainWindow::keyPressEvent(e);
}

void TFoKepernyo::closeEvent(QCloseEvent* e) { QMainWindow::closeEvent(e); }

// Puts the window into company-list mode. The toolbar is hidden and the three main menus are
// disabled, while the help menu and the menu-bar exit stay usable.
void TFoKepernyo::showCompanyList() {
    companyArea_->show();
    newPanel_->hide();
    toolBar_->hide();
    for (QMenu* m : {menuTorzs_, menuMunka_, menuSzerviz_}) {
        // A locked menu gives up its Alt letter meanwhile: the menu bar keeps claiming the letters
        // of disabled menus, and the buttons with the same letter ("&Törlés", "&Mégsem") would
        // then only take the focus instead of being pressed.
        QAction* a = m->menuAction();
        if (a->isEnabled()) {
            // The title is saved only from an enabled menu, so a second call cannot overwrite the
            // saved title with the stripped one.
            a->setProperty("unlockedTitle", a->text());
            a->setText(QString(a->text()).remove(QLatin1Char('&')));
        }
        a->setEnabled(false);
    }
    companyList_->setFocus();
}

// Restores the saved titles, clears the property for the next round, and enables all three menus
// whatever their state was before.
void TFoKepernyo::hideCompanyList() {
    companyArea_->hide();
    newPanel_->hide();
    toolBar_->show();
    for (QMenu* m : {menuTorzs_, menuMunka_, menuSzerviz_}) {
        QAction* a = m->menuAction();
        const QVariant title = a->property("unlockedTitle");
        if (title.isValid()) a->setText(title.toString());
        a->setProperty("unlockedTitle", QVariant());
        a->setEnabled(true);
    }
}

// `database1` is dereferenced without a check. The connection is dropped before its host, port,
// user and password are replaced, and it is not reconnected here. The caller sets the database
// name.
TUniSQLDatabase& TFoKepernyo::serverConnection() {
    TUniSQLDatabase& server = *s_.database1;
    server.setConnected(false);
    server.Host = s_.connection.host;
    server.Port = s_.connection.port;
    server.User = s_.connection.user;
    server.password = s_.connection.password;
    return server;
}

// The flag is set before `close()`, so it is already in place while the window closes.
void TFoKepernyo::restartAndClose() {
    restartRequested_ = true;
    close();
}

void TFoKepernyo::chooseCompany() {
    QListWidgetItem* item = companyList_->currentItem();
    if (!item) return;
    const companydb::Installation inst{s_.programFolder, s_.connection.beginAbnev, companydb::defaultExecutable()};
    // Only a successful switch restarts. On failure the list stays open.
    if (companydb::switchCompany(inst, item->text())) restartAndClose();
}

void TFoKepernyo::deleteCompany() {
    const int row = companyList_->currentRow();
    if (row < 0) return;
    QStringList list;
    // The delete call receives the whole list as shown, together with the selected row index.
    for (int i = 0; i < companyList_->count(); ++i) list << companyList_->item(i)->text();
    const companydb::Installation inst{s_.programFolder, s_.connection.beginAbnev, companydb::defaultExecutable()};
    try {
        TUniSQLDatabase& server = serverConnection();
        // The server connection is pointed at the `mysql` database rather than at a company
        // database.
        server.Databasename = QStringLiteral("mysql");
        if (companydb::deleteCompany(inst, list, row, server, s_.formDB->DB1)) restartAndClose();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
}

void TFoKepernyo::startNewDatabase() {
    QListWidgetItem* item = companyList_->currentItem();
    if (!item) return;
    // The source company is kept in `newSource_`, because `confirmNewDatabase` needs it after the
    // list has been hidden.
    newSource_ = item->text();
    const companydb::Installation inst{s_.programFolder, s_.connection.beginAbnev, companydb::defaultExecutable()};
    QStringList methods;
    try {
        // If the payment methods cannot be read, the error is shown and the panel is never opened.
        methods = companydb::paymentMethodNames(s_.formDB->DB1);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    const companydb::NewYearPlan plan = companydb::proposeNewYear(inst, newSource_, methods);
    newSuffix_->setText(plan.newSuffix);
    // When the plan proposes no year, today's year is used.
    bookYear_->setValue(plan.bookYear.isEmpty() ? clock_::today().year() : plan.bookYear.toInt());
    firstNumbers_->setRowCount(0);
    for (const auto& r : plan.rows) {
        const int n = firstNumbers_->rowCount();
        firstNumbers_->insertRow(n);
        auto* method = new QTableWidgetItem(r.method);
        // The method and code cells are read-only. Only the first-number cell can be edited.
        method->setFlags(method->flags() & ~Qt::ItemIsEditable);
        auto* code = new QTableWidgetItem(r.code);
        code->setFlags(code->flags() & ~Qt::ItemIsEditable);
        firstNumbers_->setItem(n, 0, method);
        firstNumbers_->setItem(n, 1, new QTableWidgetItem(r.number));
        firstNumbers_->setItem(n, 2, code);
    }
    // `bizszamw` is stored as a property of the table so that `confirmNewDatabase` can put it back
    // into the plan.
    firstNumbers_->setProperty("bizszamw", plan.bizszamw);
    sourceLabel_->setText(QStringLiteral("Kiinduló adatbázis: ") + newSource_);
    companyArea_->hide();
    newPanel_->show();
    newSuffix_->setFocus();
    newSuffix_->selectAll();
}

void TFoKepernyo::cancelNewDatabase() {
    newPanel_->hide();
    companyArea_->show();
}

// Rebuilds the plan from the panel. The `item` calls assume every cell exists, which holds because
// `startNewDatabase` fills all three cells of each row.
void TFoKepernyo::confirmNewDatabase() {
    companydb::NewYearPlan plan;
    plan.sourceEntry = newSource_;
    plan.newSuffix = newSuffix_->text();
    plan.bookYear = QString::number(bookYear_->value());
    plan.bizszamw = firstNumbers_->property("bizszamw").toInt();
    for (int i = 0; i < firstNumbers_->rowCount(); ++i)
        plan.rows << companydb::FirstNumberRow{firstNumbers_->item(i, 0)->text(), firstNumbers_->item(i, 1)->text().trimmed(),
                                               firstNumbers_->item(i, 2)->text()};
    // If the plan is not confirmed, the panel stays open with its values for another try.
    if (!companydb::confirmNewYear(plan)) return;
    newPanel_->hide();
    companyArea_->show();
    const companydb::Installation inst{s_.programFolder, s_.connection.beginAbnev, companydb::defaultExecutable()};
    try {
        TUniSQLDatabase& server = serverConnection();
        // The VAT table is rebuilt before its active entries are read, and each active entry's
        // column name goes to the new database.
        s_.afak->BuildUnion();
        QStringList vatColumns;
        for (const TAfa* a : s_.afak->Active()) vatColumns << a->column;
        if (companydb::openNewYear(inst, plan, server, s_.ini.languages, vatColumns)) restartAndClose();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
}

void TFoKepernyo::reorganise() {
    try {
        // Success and failure are each reported in a message box. The window stays open either
        // way.
        companydb::reorganise(s_.formDB->DB1, s_.programFolder);
        prompt::message(QStringLiteral("FIGYELEM!"), QStringLiteral("Az újraszervezés befejeződött."));
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
}

void TFoKepernyo::changeWorkstationNumber() {
    int chosen = 0;
    // A cancelled prompt changes nothing.
    if (!workstationnumber::ask(s_.ini.workstationNumber, &chosen)) return;
    QString error;
    if (!workstationnumber::write(chosen, &error)) {
        prompt::error(QStringLiteral("HIBA!"), error);
        return;
    }
    // The number in memory and on the button changes only after the write has succeeded, so both
    // match what was saved.
    s_.ini.workstationNumber = chosen;
    workstationButton_->setText(QStringLiteral("Gép szám:") + QString::number(chosen));
}

void TFoKepernyo::openServerSettings() {
    // The dialog receives both company connections, `DB1` and `DB0`, along with the current
    // connection settings.
    TFormServerSettings dialog(s_.programFolder, s_.connection, {&s_.formDB->DB1, &s_.formDB->DB0}, this);
    if (dialog.exec() == QDialog::Accepted) {
        // The new settings take effect at the next start.
        close();
    }
}

void TFoKepernyo::openLayoutDesigner() {
    // The designer opens on the invoice layout of the program folder (the one start-up creates
    // and every invoice falls back to); its menu opens the others.
    setAppContext(&s_);
    TFormLayout designer(DesignerSettings::fromContext(), this);
    designer.open(findFile(s_.programFolder, QStringLiteral("SZLA.FRM")));
    designer.exec();
}

void TFoKepernyo::openStyleDialog() {
    TFormStyle dialog(s_.programFolder, s_.companyFolder, s_.style, s_.ini, this);
    dialog.exec();
}

void TFoKepernyo::openResizeDialog() {
    // The dialog's result is not looked at. A restart is attempted after every closing.
    TFormAtmeretezo dialog(s_.programFolder, s_.resize, this);
    dialog.exec();
    // The new scale takes effect in a new run of the program.
    if (launcher::restartSelf()) restartAndClose();
}

void TFoKepernyo::newVersion() {
    const QString source = findFile(s_.programFolder, QStringLiteral("Newver.exe"));
    if (!QFileInfo::exists(source)) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Nem található az új verzió: ") + QDir::toNativeSeparators(source));
        return;
    }
    // The found file is copied to `_Newver.exe` in the program folder, and the copy is what gets
    // started.
    const QString copy = QDir(s_.programFolder).filePath(QStringLiteral("_Newver.exe"));
    // A failed copy or a failed start shows one shared error and leaves the window open. Only a
    // successful start closes it.
    if (!filereplace::copyReplacing(source, copy) || !launcher::start(copy, {}, s_.programFolder)) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Az új verzió nem indítható."));
        return;
    }
    close();
}

void TFoKepernyo::startBackupTool(const QString& word) {
    // Mentvis works while this program is closed and starts it again when it ends.
    const QString program = outsideprograms::suiteProgram(QStringLiteral("Mentvis"), s_.programFolder);
    // `word` is passed to Mentvis as its only argument; the callers pass `BACKUP` or `RESTORE`. An
    // empty path counts as a failure, and `cannotStart` builds the message from the path it was
    // given.
    if (program.isEmpty() || !launcher::start(program, {word}, s_.programFolder)) {
        prompt::error(QStringLiteral("HIBA!"), outsideprograms::cannotStart(QStringLiteral("Mentvis"), program, s_.programFolder));
        return;
    }
    close();
}

// Called without an anchor by the help-usage and documentation items, and with "tartalom" by the
// contents item, the toolbar and the version button.
void TFoKepernyo::openHelp(const QString& anchor) { windowtreatment::openHelp(s_.programFolder, anchor); }

// The about window is modal and is destroyed as soon as it closes.
void TFoKepernyo::showAbout() { TNevjegykep(this).exec(); }
