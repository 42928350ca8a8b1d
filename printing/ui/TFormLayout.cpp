/*
 * Runs the layout (FRM) designer: a window with menus, a tool bar and a scrollable canvas over one
 * design held in design_. Opening reads a file through layout::load into design_, and saving
 * writes design_ back through layout::save. saved_ keeps the sections as last opened, saved or
 * newly started, so isModified can compare against them. The canvas asks for element and band
 * dialogs through signals, and each edit ends in changed, which lays the canvas out again. Opening
 * another file and closing the window both go through confirmClose first.
 */
#include "TFormLayout.h"

#include "AppContext.h"
#include "ElementTools.h"
#include "FileLookup.h"
#include "LayoutCanvas.h"
#include "LayoutReader.h"
#include "LayoutWriter.h"
#include "PrintInvoice.h"
#include "Prompt.h"
#include "TFormAdatMezo.h"
#include "TFormFejezet.h"
#include "TFormFixSzoveg.h"
#include "TFormFizModval.h"
#include "TFormKepTul.h"
#include "TFormNyelvval.h"
#include "TFormVonal.h"
#include "TFormfejezetek.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("FRM Szerkesztő");

const QString kMouseLegend = QStringLiteral(
    "Jobb oldali egérgomb: Tulajdonság ablak\n"
    "Shift + Bal oldali egér gomb: Kijelölés\n"
    "Ctrl + Bal oldali egér gomb + egér mozgatás: Mozgatás\n"
    "  (Ha \"kijelölt\" akkor a mozgatás az összes kijelöltre vonatkozik)\n"
    "Bal oldali egér gomb + egér mozgatás: Kurzor alaktól függően mozgatás vagy átméretezés");

} // namespace

// Without an application context every setting keeps its default value.
DesignerSettings DesignerSettings::fromContext() {
    DesignerSettings s;
    if (StartUpResult* ctx = appContext()) {
        s.programFolder = ctx->programFolder;
        s.companyFolder = ctx->companyFolder;
        // A font divisor of zero or below is replaced by 2, so the scale never divides by zero.
        s.fontScale.divisor = ctx->resize.fontOszto > 0 ? ctx->resize.fontOszto : 2;
        s.fontScale.addend = ctx->resize.fontNovelo;
        // The factor is given in percent: 150 becomes 1.5.
        s.displayFontFactor = ctx->resize.DspFontSzorzo / 100.0;
        s.languages = ctx->ini.languages;
    }
    return s;
}

TFormLayout::TFormLayout(const DesignerSettings& settings, QWidget* parent)
    : BaseDialog(parent), settings_(settings), folder_(settings.programFolder) {
    setObjectName(QStringLiteral("TFormLayout"));
    setWindowTitle(kTitle);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // The canvas is built on design_ itself, so the edits that the dialogs make in place appear
    // after the next relayout.
    canvas_ = new LayoutCanvas(design_, this);
    canvas_->setFontScale(settings.fontScale);
    canvas_->setDisplayFontFactor(settings.displayFontFactor);
    canvas_->setPictureFolder(settings.programFolder);
    // The menus and tool bar go into the layout before the scroll area, so they sit above the
    // canvas.
    buildMenus(v);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollBox1"));
    scroll_->setWidget(canvas_);
    // With resizing off, the canvas keeps its own size and the scroll area scrolls it instead of
    // shrinking it.
    scroll_->setWidgetResizable(false);
    v->addWidget(scroll_, 1);
    connect(canvas_, &LayoutCanvas::elementDialogRequested, this, &TFormLayout::editElement);
    connect(canvas_, &LayoutCanvas::sectionDialogRequested, this, &TFormLayout::editSection);
    connect(canvas_, &LayoutCanvas::changed, this, &TFormLayout::changed);
    // After each use of a tool, the action named "Semmi" is checked again.
    connect(canvas_, &LayoutCanvas::toolUsed, this, [this] { action(QStringLiteral("Semmi"))->setChecked(true); });
    resize(1060, 760);
    // The window opens on an untitled three-band layout, with no file name.
    startNewLayout();
    canvas_->relayout();
}

// Searches all child objects by object name, so action names must stay unique; returns nullptr
// when none matches.
QAction* TFormLayout::action(const QString& name) const { return findChild<QAction*>(name); }

void TFormLayout::buildMenus(QVBoxLayout* layout) {
    auto* bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    // Each action gets an object name so that action() can find it.
    auto item = [this](QMenu* menu, const QString& name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&Fájl"));
    connect(item(file, QStringLiteral("MegnyitasSzamla"), QStringLiteral("&Megnyitás (számla)")), &QAction::triggered,
            this, &TFormLayout::openInvoiceLayout);
    connect(item(file, QStringLiteral("MegnyitasBoritek"), QStringLiteral("Megnyitás (&boriték)")), &QAction::triggered,
            this, &TFormLayout::openEnvelopeLayout);
    connect(item(file, QStringLiteral("Mentes"), QStringLiteral("&Mentés")), &QAction::triggered, this, &TFormLayout::saveAs);
    // "Mentés" and "Mentés másként.." both ask for a file name through saveAs.
    connect(item(file, QStringLiteral("MentesMaskent"), QStringLiteral("Mentés másként..")), &QAction::triggered, this,
            &TFormLayout::saveAs);
    file->addSeparator();
    connect(item(file, QStringLiteral("Kilepes"), QStringLiteral("&Kilépés")), &QAction::triggered, this, &QDialog::reject);
    // The page size is fixed by the printer; the menu is there, switched off.
    QMenu* page = bar->addMenu(QStringLiteral("&Lap"));
    QAction* portrait = item(page, QStringLiteral("A4allo"), QStringLiteral("A4 álló"));
    QAction* landscape = item(page, QStringLiteral("A4fekvo"), QStringLiteral("A4 fekvő"));
    portrait->setCheckable(true);
    portrait->setChecked(true);
    portrait->setEnabled(false);
    landscape->setEnabled(false);
    QMenu* help = bar->addMenu(QStringLiteral("&Súgó"));
    connect(item(help, QStringLiteral("EgerHasznalat"), QStringLiteral("Egér használat")), &QAction::triggered, this,
            [] { prompt::message(QStringLiteral("Egér használat"), kMouseLegend); });

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(tools);
    auto tool = [&](const QString& name, const QString& caption) {
        QAction* a = tools->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    connect(tool(QStringLiteral("TBMegnyitas"), QStringLiteral("Megnyitás")), &QAction::triggered, this,
            &TFormLayout::openInvoiceLayout);
    connect(tool(QStringLiteral("TBMentes"), QStringLiteral("Mentés")), &QAction::triggered, this, &TFormLayout::saveAs);
    tools->addSeparator();
    // kinds is indexed by the integer value of designer::Tool, so its order must follow that enum.
    // The fifth value sets no element kind.
    designer::addElementTools(tools, [this](designer::Tool t) {
        static const std::optional<layout::Kind> kinds[] = {layout::Kind::Text, layout::Kind::Field, layout::Kind::Bitmap,
                                                            layout::Kind::Line, std::nullopt};
        canvas_->setTool(kinds[static_cast<int>(t)]);
    });
    tools->addSeparator();
    connect(tool(QStringLiteral("Fejezetek"), QStringLiteral("Fejezetek")), &QAction::triggered, this,
            &TFormLayout::editChapters);
    connect(tool(QStringLiteral("TBKilepes"), QStringLiteral("Kilépés")), &QAction::triggered, this, &QDialog::reject);
}

void TFormLayout::startNewLayout() {
    // A new layout starts with the header, item and closing bands.
    design_.sections.clear();
    for (const char* name : {"Fejléc", "Tétel", "Záró"}) {
        design::DesignSection s;
        s.name = QString::fromUtf8(name);
        s.width = design::kNewWidth;
        s.height = 100;
        design_.sections.push_back(s);
    }
    // saved_ takes the fresh bands, so an untouched new layout does not count as modified.
    saved_ = design_.toLayout().sections;
}

// On a read failure open returns false and leaves design_, the file name and the folder unchanged.
bool TFormLayout::open(const QString& path) {
    layout::Layout l;
    QString error;
    if (!layout::load(path, settings_.fontScale, l, &error)) {
        // Nothing is opened under that name: a save must not replace the file with other content.
        prompt::error(QStringLiteral("HIBA!"), error);
        return false;
    }
    // Read warnings are shown, but the file is still opened.
    if (!l.readWarnings.isEmpty())
        prompt::message(QStringLiteral("FIGYELEM!"), layout::warningMessage(QDir::toNativeSeparators(path), l.readWarnings),
                        prompt::Icon::Warning);
    design_.fromLayout(l);
    if (design_.sections.empty()) startNewLayout(); // a missing file: a new layout of that name
    saved_ = design_.toLayout().sections;
    const QFileInfo info(path);
    // The new name and folder become the proposal of the next save.
    fileName_ = info.fileName();
    folder_ = info.absolutePath();
    setWindowTitle(QDir::toNativeSeparators(info.absoluteFilePath()));
    canvas_->relayout();
    return true;
}

// Rebuilds the layout on each call and compares its sections with saved_, so an edit that is
// undone again counts as unchanged.
bool TFormLayout::isModified() const { return design_.toLayout().sections != saved_; }

// Returns true when the design may be dropped: nothing changed, the user saved successfully, or
// the user chose No. Cancel or a cancelled or failed save keeps the design.
bool TFormLayout::confirmClose() {
    if (!isModified()) return true;
    prompt::Request r;
    r.kind = prompt::Kind::Question;
    r.icon = prompt::Icon::Question;
    r.caption = kTitle;
    r.text = QStringLiteral("A nyomtatási kép módosításai nincsenek elmentve.\n"
                            "Igen: mentés, Nem: a módosítások elvetése, Mégsem: vissza a szerkesztéshez.\n"
                            "Menti a módosításokat?");
    r.buttons = {prompt::Button::Yes, prompt::Button::No, prompt::Button::Cancel};
    r.defaultButton = prompt::Button::Yes;
    // Any answer other than Yes or No, including Cancel, keeps the window.
    switch (prompt::current().ask(r).button) {
    case prompt::Button::Yes: return saveAs();
    case prompt::Button::No: return true;
    default: return false;
    }
}

// Kilépés and reject both end here, so unsaved changes are always asked about. When confirmClose
// refuses, the dialog stays open.
void TFormLayout::done(int result) {
    if (!confirmClose()) return;
    BaseDialog::done(result);
}

bool TFormLayout::handleDialogKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F9:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true; // the designer has nothing to confirm: these keys never close it
    default: return BaseDialog::handleDialogKey(event);
    }
}

// Returns false when the file dialog is cancelled or the save fails, which also makes confirmClose
// keep the window.
bool TFormLayout::saveAs() {
    // An untitled layout (its file could not be read) is not proposed under a layout's name.
    const QString proposed = QDir(folder_).filePath(fileName_.isEmpty() ? QStringLiteral("UJ.FRM") : fileName_);
    QString chosen = prompt::saveFile(QStringLiteral("Mentés"), proposed, QStringLiteral("FRM fájlok (*.frm)"));
    if (chosen.isEmpty()) return false;
    // A name without an extension gets ".frm": "szamla" becomes "szamla.frm", while "szamla.txt"
    // stays as typed.
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".frm");
    return saveTo(chosen);
}

bool TFormLayout::saveTo(const QString& path) {
    layout::Layout l = design_.toLayout();
    // The document name is the base name plus ".frm": a path ending in "SZLA.FRM" gives
    // "SZLA.frm".
    l.documentName = QFileInfo(path).completeBaseName() + QStringLiteral(".frm");
    QString error, saved;
    if (!layout::save(l, path, settings_.fontScale, &error, &saved)) {
        prompt::error(QStringLiteral("HIBA!"), error);
        return false;
    }
    // The name, folder and title come from `saved`, the path reported by layout::save, not from
    // the requested path.
    saved_ = design_.toLayout().sections;
    const QFileInfo info(saved);
    fileName_ = info.fileName();
    folder_ = info.absolutePath();
    setWindowTitle(QDir::toNativeSeparators(info.absoluteFilePath()));
    return true;
}

// Nothing is opened if the user cancels or no payment method position is chosen (below zero).
void TFormLayout::openInvoiceLayout() {
    if (!confirmClose()) return;
    TFormFizModval chooser(this);
    if (chooser.exec() != QDialog::Accepted || chooser.chosenPosition() < 0) return;
    // The file the print engine takes for invoices of this method and language.
    open(printing::invoiceLayoutPath(settings_.programFolder, settings_.companyFolder, chooser.chosenPosition(),
                                     chooser.language()));
}

void TFormLayout::openEnvelopeLayout() {
    if (!confirmClose()) return;
    TFormNyelvval chooser(settings_.languages, this);
    if (chooser.exec() != QDialog::Accepted) return;
    const QString language = chooser.language();
    // A language-specific BORI_<language>.FRM is used when it exists; otherwise the general
    // bori.frm is opened.
    const QString specific = findFile(settings_.programFolder, QStringLiteral("BORI_%1.FRM").arg(language));
    open(QFileInfo::exists(specific) ? specific : findFile(settings_.programFolder, QStringLiteral("bori.frm")));
}

void TFormLayout::changed() { canvas_->relayout(); }

void TFormLayout::editElement(int section, int index) {
    // Indices from the canvas are checked, and any that are out of range are ignored.
    if (section < 0 || section >= static_cast<int>(design_.sections.size())) return;
    auto& s = design_.sections[section];
    if (index < 0 || index >= static_cast<int>(s.elements.size())) return;
    design::DesignElement& d = s.elements[index];
    std::unique_ptr<ElementDialog> dialog;
    switch (d.e.kind) {
    case layout::Kind::Text:
        dialog = std::make_unique<TFormFixSzoveg>(d, clipboard_, settings_.fontScale, this);
        break;
    case layout::Kind::Field:
        dialog = std::make_unique<TFormAdatMezo>(d, clipboard_, settings_.fontScale, this);
        break;
    case layout::Kind::Bitmap:
        dialog = std::make_unique<TFormKepTul>(d, clipboard_, settings_.fontScale, settings_.programFolder, this);
        break;
    case layout::Kind::Line:
    case layout::Kind::Border:
        dialog = std::make_unique<TFormVonal>(d, clipboard_, settings_.fontScale, this);
        break;
    }
    // The element is erased only when the dialog ends with Delete. fitElements and a relayout
    // follow in every case.
    if (dialog->exec() == ElementDialog::Delete) s.elements.erase(s.elements.begin() + index);
    s.fitElements();
    changed();
}

void TFormLayout::editSection(int section) {
    if (section < 0 || section >= static_cast<int>(design_.sections.size())) return;
    // Elements opened from the band dialog go through editElement with this band's index, so a
    // deletion there updates design_ at once.
    TFormFejezet dialog(design_.sections[section], [this, section](int index) { editElement(section, index); }, this);
    dialog.exec();
    changed();
}

void TFormLayout::editChapters() {
    // The chapter dialog relayouts the canvas through its callback while it runs, and once more
    // after it closes.
    TFormfejezetek dialog(design_, [this] { changed(); }, this);
    dialog.exec();
    changed();
}
