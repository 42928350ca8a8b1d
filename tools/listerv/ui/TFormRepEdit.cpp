/*
 * Edits one ReportLayout, layout_, which ReportCanvas draws and changes by reference; menus and
 * the tool bar call open, save, zoom, orientation, band and element dialogs on it. Zoom is held in
 * the layout's sizes themselves: setZoom rescales layout_ through rezoom, so each property dialog,
 * save and preview first drops to zoom 1, and the dialogs restore the old zoom afterwards. After
 * any change, changed() restacks the bands and relays the canvas. open and saveTo keep file_,
 * folder_ and the window title in step.
 */
#include "TFormRepEdit.h"

#include "ElementTools.h"
#include "LayoutEditorWriter.h"
#include "Prompt.h"
#include "ReportCanvas.h"
#include "ReportEditing.h"
#include "TFormPreview.h"
#include "TFormRepFejezet.h"
#include "TFormRepFejezetek.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace listerv {

namespace {

const QString kTitle = QStringLiteral("Report formátum szerkesztő");

const QString kMouseLegend =
    QStringLiteral("Jobb oldali egérgomb: Tulajdonságok\n"
                   "Bal oldali egér gomb + egér mozgatás: Mozgatás, átméretezés\n"
                   "  (Ha \"kijelölt\" akkor a mozgatás az összes kijelöltre vonatkozik)\n"
                   "Shift + Bal oldali egér gomb: Kijelölés");

const QString kAbout =
    QStringLiteral("Listerv – report formátum szerkesztő\n\n"
                   "A Bilvora listáinak (.frm) formátumát és mezőlistáját (.def) szerkeszti.");

} // namespace

TFormRepEdit::TFormRepEdit(const TemplateScale& scale, const QString& folder, QWidget* parent)
    : BaseDialog(parent), scale_(scale), folder_(folder) {
    setObjectName(QStringLiteral("TFormRepEdit"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    canvas_ = new ReportCanvas(layout_, this);
    buildMenus(v);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollBox1"));
    scroll_->setWidget(canvas_);
    scroll_->setWidgetResizable(false);
    v->addWidget(scroll_, 1);
    connect(canvas_, &ReportCanvas::elementDialogRequested, this, &TFormRepEdit::editElement);
    connect(canvas_, &ReportCanvas::sectionDialogRequested, this, &TFormRepEdit::editBand);
    connect(canvas_, &ReportCanvas::changed, this, &TFormRepEdit::changed);
    // After an element has been placed, the tool bar goes back to the action named "Semmi".
    connect(canvas_, &ReportCanvas::toolUsed, this,
            [this] { action(QStringLiteral("Semmi"))->setChecked(true); });
    updateCaption();
    resize(1060, 760);
}

// Actions are found by object name, as set by the item and tool helpers.
QAction* TFormRepEdit::action(const QString& name) const {
    return findChild<QAction*>(name);
}

void TFormRepEdit::buildMenus(QVBoxLayout* v) {
    auto* bar = new QMenuBar(this);
    v->setMenuBar(bar);
    auto item = [this](QMenu* menu, const QString& name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&Formátum file"));
    QAction* openAction = item(file, QStringLiteral("Megnyitas"), QStringLiteral("&Megnyitás"));
    openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(openAction, &QAction::triggered, this, [this] {
        const QString chosen =
            prompt::openFile(QStringLiteral("Beolvasás"), folder_,
                             QStringLiteral("sablonok (*.frm *.xsl);;XSL fájlok (*.xsl);;FRM fájlok "
                                            "(*.frm);;DEF fájlok (*.def);;Minden fájl (*)"));
        if (!chosen.isEmpty()) open(chosen);
    });
    QAction* saveAction = item(file, QStringLiteral("Mentes"), QStringLiteral("&Mentés"));
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(saveAction, &QAction::triggered, this, &TFormRepEdit::save);
    // "Mentés másként.." runs save as well; save always shows the save dialog.
    connect(item(file, QStringLiteral("MentesMaskent"), QStringLiteral("Mentés másként..")),
            &QAction::triggered, this, &TFormRepEdit::save);
    file->addSeparator();
    connect(item(file, QStringLiteral("Kilepes"), QStringLiteral("&Kilépés")), &QAction::triggered, this,
            &QDialog::reject);

    QMenu* page = bar->addMenu(QStringLiteral("Oldal"));
    // The action group makes the two page orientations exclusive.
    auto* pages = new QActionGroup(this);
    QAction* portrait = item(page, QStringLiteral("A4allo"), QStringLiteral("A4 álló"));
    QAction* landscape = item(page, QStringLiteral("A4fekvo"), QStringLiteral("A4 fekvő"));
    for (QAction* a : {portrait, landscape}) {
        a->setCheckable(true);
        pages->addAction(a);
    }
    portrait->setChecked(true);
    connect(portrait, &QAction::triggered, this, [this] { setPortrait(true); });
    connect(landscape, &QAction::triggered, this, [this] { setPortrait(false); });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    connect(item(help, QStringLiteral("Nevjegy"), QStringLiteral("Névjegy")), &QAction::triggered, this,
            [] { prompt::message(QStringLiteral("Névjegy"), kAbout); });
    connect(item(help, QStringLiteral("EgerHasznalat"), QStringLiteral("Egér használat")),
            &QAction::triggered, this,
            [] { prompt::message(QStringLiteral("Egér használat"), kMouseLegend); });

    QMenu* report = bar->addMenu(QStringLiteral("Report"));
    connect(item(report, QStringLiteral("Report"), QStringLiteral("Report")), &QAction::triggered, this,
            &TFormRepEdit::showReport);

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    v->addWidget(tools);
    auto tool = [&](const QString& name, const QString& caption) {
        QAction* a = tools->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    tools->addAction(openAction);
    tools->addAction(saveAction);
    tools->addSeparator();
    // The tool's number indexes kinds, so this array must follow the order of designer::Tool; the
    // last entry means no element kind.
    designer::addElementTools(tools, [this](designer::Tool t) {
        static const std::optional<ElementKind> kinds[] = {
            ElementKind::Text, ElementKind::Field, ElementKind::Picture, ElementKind::Line, std::nullopt};
        canvas_->setTool(kinds[static_cast<int>(t)]);
    });
    tools->addSeparator();
    connect(tool(QStringLiteral("Fejezetek"), QStringLiteral("Fejezetek")), &QAction::triggered, this,
            &TFormRepEdit::editChapters);
    tools->addSeparator();
    QAction* bigger = tool(QStringLiteral("Nagyitas"), QStringLiteral("+"));
    bigger->setToolTip(QStringLiteral("Nagyitás"));
    // setZoom clamps, so clicks beyond the limits change nothing.
    connect(bigger, &QAction::triggered, this, [this] { setZoom(zoom_ + 1); });
    QAction* smaller = tool(QStringLiteral("Kicsinyites"), QStringLiteral("-"));
    smaller->setToolTip(QStringLiteral("Kicsinyités"));
    connect(smaller, &QAction::triggered, this, [this] { setZoom(zoom_ - 1); });
}

void TFormRepEdit::updateCaption() {
    setWindowTitle(file_.isEmpty() ? kTitle : kTitle + QLatin1Char(' ') + QDir::toNativeSeparators(file_));
}

bool TFormRepEdit::open(const QString& chosen) {
    // The name is passed upper-cased; editorFilesFor works out the layout and field-list files
    // from it.
    const EditorFiles files = editorFilesFor(chosen.toUpper());
    // Zoom goes to 1 without rezoom because layout_ is refilled from files, which saveTo always
    // writes at zoom 1.
    zoom_ = 1;
    canvas_->setZoom(1);
    canvas_->clearSelection();
    scroll_->verticalScrollBar()->setValue(0);
    action(QStringLiteral("A4allo"))->setChecked(true);
    file_ = files.layout;
    updateCaption();
    QString error;
    const bool ok = openEditorFiles(files, layout_, scale_, &error);
    // The orientation check mark follows the layout read, whether or not reading succeeded.
    action(layout_.portrait ? QStringLiteral("A4allo") : QStringLiteral("A4fekvo"))->setChecked(true);
    // Called even on failure, so the canvas shows whatever was read.
    changed();
    if (!ok) {
        // Nothing stays under that name: a save must not put a partly read layout in its place.
        file_.clear();
        updateCaption();
        prompt::error(QStringLiteral("HIBA!"), error);
    }
    return ok;
}

void TFormRepEdit::setZoom(int zoom) {
    // Clamped to kMinZoom..kMaxZoom; an unchanged zoom returns without touching the layout.
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == zoom_) return;
    // Needs both factors, so zoom_ is updated only afterwards; per the header, going from 2 to 3
    // turns a width of 100 into 150.
    rezoom(layout_, zoom_, zoom);
    zoom_ = zoom;
    canvas_->setZoom(zoom);
    changed();
}

void TFormRepEdit::setPortrait(bool portrait) {
    setOrientation(layout_, portrait);
    // Band widths are brought to the current zoom: at zoom 3 each band width is multiplied by 3.
    if (zoom_ != 1)
        for (LayoutBand& b : layout_.bands)
            b.width *= zoom_;
    changed();
}

bool TFormRepEdit::save() {
    // The layout stays at zoom 1 after saving, even if the dialog is cancelled.
    setZoom(1);
    // A layout never saved is offered as UJ.FRM in folder_.
    const QString proposed = file_.isEmpty() ? QDir(folder_).filePath(QStringLiteral("UJ.FRM")) : file_;
    QString chosen =
        prompt::saveFile(QStringLiteral("Mentés"), proposed, QStringLiteral("FRM fájlok (*.frm)"));
    if (chosen.isEmpty()) return false;
    // Only a missing suffix is added: "lista" becomes "lista.frm", "lista.txt" is kept.
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".frm");
    return saveTo(chosen);
}

bool TFormRepEdit::saveTo(const QString& path) {
    setZoom(1);
    // Bands are restacked so their positions are current before writing.
    restackBands(layout_);
    QString error;
    if (!saveEditorLayout(layout_, path, scale_, &error)) {
        prompt::error(QStringLiteral("HIBA!"), error);
        return false;
    }
    // The name and folder change only after a successful write; a failed save keeps the old ones.
    file_ = path;
    folder_ = QFileInfo(path).absolutePath();
    updateCaption();
    return true;
}

void TFormRepEdit::changed() {
    restackBands(layout_);
    canvas_->relayout();
}

void TFormRepEdit::editElement(int band, int index) {
    // Indexes out of range, such as from a stale request, are ignored.
    if (band < 0 || band >= static_cast<int>(layout_.bands.size())) return;
    if (index < 0 || index >= static_cast<int>(layout_.bands[band].elements.size())) return;
    // The dialog shows the element at zoom 1.
    const int zoom = zoom_;
    setZoom(1);
    auto& elements = layout_.bands[band].elements;
    // A copy from before the dialog gives the move to pass on to the other selected elements.
    const LayoutElement before = elements[index];
    TFormRepElem dialog(elements[index], clipboard_, offeredFields(layout_), folder_, this);
    const int result = dialog.exec();
    // On Delete the element is erased and the canvas is told its band and index.
    if (result == TFormRepElem::Delete) {
        elements.erase(elements.begin() + index);
        canvas_->elementRemoved(band, index);
    } else if (result == QDialog::Accepted && before.kind() == ElementKind::Text) {
        // The other selected elements take the text's size and font and move with it.
        const LayoutElement& after = elements[index];
        // Example: the text moved from left 10 to 25, so dx is 15 and each other selected element
        // in the band moves 15 too.
        const int dx = after.left - before.left, dy = after.top - before.top;
        for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
            if (i == index || !canvas_->selected(band, i)) continue;
            LayoutElement& e = elements[i];
            e.height = after.height;
            e.width = after.width;
            e.font.name = after.font.name;
            e.font.size = after.font.size;
            e.font.bold = after.font.bold;
            e.font.italic = after.font.italic;
            e.font.underline = after.font.underline;
            e.left += dx;
            e.top += dy;
        }
    }
    // The zoom from before the dialog is restored.
    setZoom(zoom);
    changed();
}

void TFormRepEdit::editBand(int band) {
    if (band < 0 || band >= static_cast<int>(layout_.bands.size())) return;
    const int zoom = zoom_;
    setZoom(1);
    TFormRepFejezet dialog(
        layout_.bands[band], [this, band](int index) { editElement(band, index); }, this);
    dialog.exec();
    setZoom(zoom);
    changed();
}

void TFormRepEdit::editChapters() {
    // Unlike the other dialogs this one gets the current zoom_ and runs without dropping to zoom
    // 1.
    TFormRepFejezetek dialog(
        layout_, zoom_,
        [this] {
            // Each change the dialog reports clears the canvas selection before the layout is
            // restacked.
            canvas_->clearSelection();
            changed();
        },
        this);
    dialog.exec();
    changed();
}

void TFormRepEdit::showReport() {
    const QString data = prompt::openFile(QStringLiteral("XML report fájl"), folder_,
                                          QStringLiteral("XML fájlok (*.xml);;Minden fájl (*)"));
    if (data.isEmpty()) return;
    // The layout is serialised at zoom 1.
    setZoom(1);
    // The previewer takes the layout as its file would hold it (unscaled).
    ReportLayout shown;
    // The field list is parsed first, then the layout, into a separate ReportLayout; layout_
    // itself is not touched.
    parseFieldList(fieldListBytes(layout_.fields), shown);
    parseLayout(editorLayoutBytes(layout_, scale_), shown);
    // shown is declared before preview, so it outlives it, as the previewer requires.
    TFormPreview preview(shown, data, this);
    preview.exec();
    // The editor closes once the previewer is closed.
    reject();
}

bool TFormRepEdit::handleDialogKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F9:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true; // the editor has nothing to confirm: these keys never close it
    default:
        return BaseDialog::handleDialogKey(event);
    }
}

} // namespace listerv
