/*
 * Builds the posting main window. Its menu bar opens the posting rule editor and the VAT account
 * editor as modal dialogs, runs the error-filter command, opens the export dialog, shows help
 * topics from the program folder and closes the window, and the logo image fills the rest of the
 * window. The window keeps no state beyond the menu and the logo label. Each child dialog is
 * created on the stack and lives only for its exec call.
 */
#include "TFormFelad.h"

#include "TFormAFAKontir.h"
#include "TFormFeladas.h"
#include "TFormKontszab.h"

#include "AppContext.h"
#include "FileLookup.h"
#include "PostingExport.h"
#include "Prompt.h"
#include "StartUp.h"
#include "WindowTreatment.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// Adds a menu entry and gives it an object name, so the entry can be found by name like the other
// named controls.
QAction* item(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

TFormFelad::TFormFelad(QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("TFormFelad"));
    setHelpTopic(QStringLiteral("feladas"));
    setWindowTitle(QStringLiteral("Számlázó program Adat feladás"));
    menu_ = new QMenuBar(this);
    menu_->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* settings = menu_->addMenu(QStringLiteral("&Beállitások"));
    settings->setObjectName(QStringLiteral("Beallitasok1"));
    connect(item(settings, "Konyvelesiszabalyok1", QStringLiteral("&Könyvelési szabályok")), &QAction::triggered, this, [this] {
        // The editor is modal and is destroyed when the lambda returns, so each opening builds it
        // anew.
        TFormKontszab w(this);
        w.exec();
    });
    connect(item(settings, "AFAkontir1", QStringLiteral("&ÁFA-kontir")), &QAction::triggered, this, [this] {
        TFormAFAKontir w(this);
        w.exec();
    });
    // Kilépés appears twice, once in the settings menu and once as a top-level entry with Ctrl+K,
    // and both reject the window.
    connect(item(settings, "Kilepes1", QStringLiteral("&Kilépés")), &QAction::triggered, this, &QDialog::reject);
    QAction* exit = menu_->addAction(QStringLiteral("&Kilépés"));
    exit->setObjectName(QStringLiteral("Kilepes2"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    // Adding the action to the dialog itself makes its shortcut belong to the window as well as to
    // the menu bar.
    addAction(exit);
    connect(exit, &QAction::triggered, this, &QDialog::reject);
    QAction* filter = menu_->addAction(QStringLiteral("&Hiba szűrés"));
    filter->setObjectName(QStringLiteral("Hibaszures1"));
    connect(filter, &QAction::triggered, this, &TFormFelad::runErrorFilter);
    QAction* post = menu_->addAction(QStringLiteral("&Feladás"));
    post->setObjectName(QStringLiteral("Feladas1"));
    post->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    addAction(post);
    connect(post, &QAction::triggered, this, &TFormFelad::openExport);
    QMenu* help = menu_->addMenu(QStringLiteral("&Súgó"));
    help->setObjectName(QStringLiteral("Sugo1"));
    // The folder is captured by value in each help lambda.
    const QString folder = appContext()->programFolder;
    connect(item(help, "Tartalom1", QStringLiteral("&Tartalom")), &QAction::triggered, this,
            [folder] { windowtreatment::openHelp(folder, QStringLiteral("tartalom")); });
    connect(item(help, "Kereses1", QStringLiteral("&Keresés.")), &QAction::triggered, this,
            [folder] { windowtreatment::openHelp(folder, QStringLiteral("tartalom"), true); });
    connect(item(help, "Sugohasznalata1", QStringLiteral("&Súgó használata")), &QAction::triggered, this,
            [folder] { windowtreatment::openHelp(folder, QStringLiteral("sugo")); });
    connect(item(help, "Nevjegy1", QStringLiteral("&Névjegy")), &QAction::triggered, this, [] {
        prompt::message(QStringLiteral("Névjegy"), QStringLiteral("Bilvora - Könyvelési feladás"));
    });
    connect(item(help, "Dokumentacio1", QStringLiteral("&Dokumentáció")), &QAction::triggered, this,
            [folder] { windowtreatment::openHelp(folder, QStringLiteral("feladas")); });

    logo_ = new QLabel(this);
    logo_->setObjectName(QStringLiteral("Image1"));
    logo_->setAlignment(Qt::AlignCenter);
    const QPixmap picture(findFile(appContext()->programFolder, QStringLiteral("logoscr.bmp")));
    // A missing or unreadable logo leaves the label empty and does not stop the window from
    // opening.
    if (!picture.isNull()) logo_->setPixmap(picture);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu_);
    layout->addWidget(logo_, 1);
    resize(640, 440);
}

TFormFelad::~TFormFelad() = default;

void TFormFelad::runErrorFilter() {
    const StartUpResult& ctx = *appContext();
    const IniFile settings = postingexport::openSettings(ctx.companyFolder, ctx.programFolder);
    const QString line = settings.readString(QStringLiteral("INI"), QStringLiteral("ELLENOR")).trimmed();
    // The window stays open when there is nothing to run, and the user is told why.
    if (line.isEmpty()) {
        prompt::error(QStringLiteral("HIBA!"),
                      QStringLiteral("Nincs megadva hibaszűrő parancs: a(z) %1 fájl [INI] szakaszának ELLENOR "
                                     "kulcsa üres.")
                          .arg(QDir::toNativeSeparators(settings.fileName())));
        return;
    }
    // A command that cannot be started keeps the window open, and the message shows the command. A
    // command that started closes the window through reject.
    if (!postingexport::runCommandLine(line)) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("A hibaszűrő parancs nem indítható: ") + line);
        return;
    }
    reject();
}

void TFormFelad::openExport() {
    // The export dialog's result is not used, and the main window stays open afterwards.
    TFormFeladas dialog(this);
    dialog.exec();
}
