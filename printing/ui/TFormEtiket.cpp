/*
 * Label-printing dialog. Its grid lists the day's label entries from the database, and a print
 * list (list_) holds the entries chosen for printing. Entries are added one at a time, all at
 * once, from the partner register, from an invoice range, or typed into the lower panel, whose
 * edit_ mode switches input between the panel and the grid. Printing draws sheets from the current
 * sheet settings and sends them either to a chosen printer through printersetup::printOn or into a
 * PDF, then offers to delete the day's list. The sheet settings are read at opening and written on
 * every close. A second dialog asks for an invoice number range.
 */
#include "TFormEtiket.h"

#include "AppContext.h"
#include "DatabaseError.h"
#include "EmailPages.h"
#include "PrinterSetups.h"
#include "Prompt.h"
#include "TFormPartBr.h"
#include "TFormSzlabr.h"
#include "WindowTreatment.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using labels::Entry;

namespace {

// The title of both yes/no questions: deleting one entry and clearing the day's list.
const QString kWarning = QStringLiteral("FIGYELEM");

// With auto-default off, a focused button does not become the dialog's default and take Enter.
// Enter on the grid is handled by handleDialogKey() instead.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QSpinBox* makeSpin(QWidget* parent, const char* name, int min, int max) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    return s;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

/// The wait text while the labels are drawn and sent, gone on every path.
struct WaitText {
    QLabel* label;
    // processEvents() lets the text and the wait cursor appear before the long drawing work blocks
    // the event loop.
    explicit WaitText(QLabel* l) : label(l) {
        label->setText(QStringLiteral("Türelmet kérek..."));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents();
    }
    // Runs on every way out of the scope, error returns included, so the cursor override is always
    // undone once.
    ~WaitText() {
        label->clear();
        QApplication::restoreOverrideCursor();
    }
};

} // namespace

// The settings file lives in the program folder under labels::kSettingsFile.
TFormEtiket::TFormEtiket(TUniSQLDatabase& db, const QString& programFolder, QWidget* parent)
    : BaseDialog(parent), db_(db), settingsPath_(QDir(programFolder).filePath(QLatin1String(labels::kSettingsFile))) {
    setObjectName(QStringLiteral("TFormEtiket"));
    setWindowTitle(QStringLiteral("Etiket készités"));
    setHelpTopic(QStringLiteral("etiket"));

    // The eight columns match, in order, the eight cells that refresh() fills for each entry.
    grid_ = new QTableWidget(0, 8, this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Sorszám"), QStringLiteral("Szla.szám"), QStringLiteral("Partner"),
                                      QStringLiteral("Név"), QStringLiteral("Ország"), QStringLiteral("Irsz"),
                                      QStringLiteral("Város"), QStringLiteral("Cím")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    // A double click has already made the clicked row current, so addCurrent() adds that row.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { addCurrent(); });

    listView_ = new QListWidget(this);
    listView_->setObjectName(QStringLiteral("ListBox1"));

    auto* btnAdd = makeButton(this, "BtnKell", QStringLiteral("ENTER Kell nyomtatni"));
    auto* btnAll = makeButton(this, "BtnMindet", QStringLiteral("&Mindet nyomtatni"));
    auto* btnRemove = makeButton(this, "BtnNemKell", QStringLiteral("&Nem kell nyomtatni"));
    auto* btnPartner = makeButton(this, "BtnPartner", QStringLiteral("F2 Új Partner törzsből"));
    auto* btnNew = makeButton(this, "BtnUj", QStringLiteral("Új egyedi etiket"));
    auto* btnChange = makeButton(this, "BtnModosit", QStringLiteral("F4 Módosítás"));
    auto* btnDelete = makeButton(this, "BtnTorol", QStringLiteral("&Törlés"));
    auto* btnInvoices = makeButton(this, "BtnSzamlak", QStringLiteral("Adott számlákhoz"));
    btnPrint_ = makeButton(this, "BtnNyomtat", QStringLiteral("Nyomtatás"));
    btnPdf_ = makeButton(this, "BtnPdf", QStringLiteral("PDF-be"));
    auto* btnCancel = makeButton(this, "BitBtnMegsem", QStringLiteral("&Mégsem"));
    auto* btnHelp = makeButton(this, "BitBtnHelp", QStringLiteral("Súgó"));
    connect(btnAdd, &QPushButton::clicked, this, &TFormEtiket::addCurrent);
    connect(btnAll, &QPushButton::clicked, this, &TFormEtiket::addAll);
    connect(btnRemove, &QPushButton::clicked, this, &TFormEtiket::removeFromList);
    connect(btnPartner, &QPushButton::clicked, this, &TFormEtiket::addFromPartner);
    connect(btnNew, &QPushButton::clicked, this, &TFormEtiket::newEntry);
    connect(btnChange, &QPushButton::clicked, this, &TFormEtiket::changeEntry);
    connect(btnDelete, &QPushButton::clicked, this, &TFormEtiket::deleteEntry);
    connect(btnInvoices, &QPushButton::clicked, this, &TFormEtiket::fromInvoices);
    connect(btnPrint_, &QPushButton::clicked, this, &TFormEtiket::print);
    connect(btnPdf_, &QPushButton::clicked, this, &TFormEtiket::printToPdf);
    // reject() still goes through done(), so the sheet settings are saved on cancel too.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this,
            [this, programFolder] { windowtreatment::openHelp(programFolder, QStringLiteral("etiket")); });

    // Sheet settings.
    columns_ = makeSpin(this, "SpinOszlop", 1, 4);
    rows_ = makeSpin(this, "SpinSor", 1, 20);
    height_ = makeSpin(this, "SpinMagassag", 10, 297);
    width_ = makeSpin(this, "SpinSzelesseg", 10, 200);
    left_ = makeSpin(this, "SpinBalMargo", 0, 200);
    top_ = makeSpin(this, "SpinFelsoMargo", 0, 290);
    // Font size and skip count are free text of up to 3 characters. The skip count is only read at
    // print time by labels::skipCount.
    font_ = makeEdit(this, "EditBetu", 3);
    skip_ = makeEdit(this, "EditKihagy", 3);
    skip_->setText(QStringLiteral("0"));
    auto* sheet = new QGroupBox(QStringLiteral("Etiket lap"), this);
    auto* sheetForm = new QFormLayout(sheet);
    sheetForm->addRow(QStringLiteral("oszlop"), columns_);
    sheetForm->addRow(QStringLiteral("sor"), rows_);
    sheetForm->addRow(QStringLiteral("Cimke magasság:"), height_);
    sheetForm->addRow(QStringLiteral("Cimke szélesség:"), width_);
    sheetForm->addRow(QStringLiteral("BalMargo"), left_);
    sheetForm->addRow(QStringLiteral("felső margó"), top_);
    sheetForm->addRow(QStringLiteral("Betü méret:"), font_);
    sheetForm->addRow(QStringLiteral("Kihagyni"), skip_);

    QString overlayError;
    // An error from the settings file is shown, but the returned values are still used.
    // QSpinBox::setValue clamps any value out of range, e.g. 6 columns shows as 4.
    const labels::SheetSettings s = labels::readSettings(settingsPath_, programFolder, &overlayError);
    if (!overlayError.isEmpty()) prompt::error(QStringLiteral("HIBA!"), overlayError);
    columns_->setValue(s.columns);
    rows_->setValue(s.rows);
    height_->setValue(s.height);
    width_->setValue(s.width);
    left_->setValue(s.left);
    top_->setValue(s.top);
    font_->setText(s.fontSize);

    // The lower panel: the name and address of a new or changed entry.
    name_ = makeEdit(this, "EditNev", 40);
    postal_ = makeEdit(this, "EditIrsz", 10);
    city_ = makeEdit(this, "EditVaros", 40);
    street_ = makeEdit(this, "EditCim", 40);
    btnOk_ = makeButton(this, "BitBtnRendben", QStringLiteral("&Rrendben"));
    connect(btnOk_, &QPushButton::clicked, this, &TFormEtiket::confirmEdit);
    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("PanelAlso"));
    auto* panelLayout = new QGridLayout(panel);
    panelLayout->addWidget(new QLabel(QStringLiteral("Név:"), panel), 0, 0);
    panelLayout->addWidget(name_, 0, 1, 1, 3);
    panelLayout->addWidget(new QLabel(QStringLiteral("IRSZ:"), panel), 1, 0);
    panelLayout->addWidget(postal_, 1, 1);
    panelLayout->addWidget(new QLabel(QStringLiteral("Település:"), panel), 1, 2);
    panelLayout->addWidget(city_, 1, 3);
    panelLayout->addWidget(new QLabel(QStringLiteral("Cím:"), panel), 2, 0);
    panelLayout->addWidget(street_, 2, 1, 1, 3);
    panelLayout->addWidget(btnOk_, 3, 3, Qt::AlignRight);
    setOkButton(btnOk_);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("LabelVarj"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnAdd, btnAll, btnRemove, btnPartner, btnNew, btnChange, btnDelete, btnInvoices})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* listBox = new QVBoxLayout;
    listBox->addWidget(new QLabel(QStringLiteral("Nyomtatni:"), this));
    listBox->addWidget(listView_);
    auto* top = new QHBoxLayout;
    top->addWidget(grid_, 3);
    top->addLayout(buttons);
    top->addLayout(listBox, 1);
    auto* lower = new QHBoxLayout;
    lower->addWidget(panel, 2);
    lower->addWidget(sheet, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(btnPrint_);
    bottom->addWidget(btnPdf_);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(lower);
    layout->addLayout(bottom);
    resize(980, 600);

    // Starts outside edit mode: panel disabled, grid focused, print buttons disabled because the
    // print list is still empty.
    setEdit(Edit::None);
    showList();
    refresh();
}

TFormEtiket::~TFormEtiket() = default;

// Reads the widgets as they are now. Both drawing and done() use it, so what is saved is exactly
// what was last printed with.
labels::SheetSettings TFormEtiket::sheetSettings() const {
    labels::SheetSettings s;
    s.columns = columns_->value();
    s.rows = rows_->value();
    s.height = height_->value();
    s.width = width_->value();
    s.left = left_->value();
    s.top = top_->value();
    s.fontSize = font_->text().trimmed();
    return s;
}

// The selected serial is remembered before reloading because rows may shift. After a database
// error the grid is left empty and the error is shown.
void TFormEtiket::refresh() {
    const int keep = currentSerial();
    try {
        entries_ = labels::readAll(db_);
    } catch (const EDatabaseError& e) {
        entries_.clear();
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    grid_->setRowCount(int(entries_.size()));
    for (int r = 0; r < entries_.size(); ++r) {
        const Entry& e = entries_[r];
        // Invoice number 0 means the entry has no invoice, so its cell stays empty.
        const QStringList cells{QString::number(e.serial), e.invoice ? QString::number(e.invoice) : QString(),
                                e.partner, e.name, e.country, e.postalCode, e.city, e.street};
        for (int c = 0; c < cells.size(); ++c) grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    grid_->resizeColumnsToContents();
    // Serial 0 stands for no selection. When the remembered serial is gone, the first row is
    // selected instead.
    if (keep > 0) selectSerial(keep);
    if (grid_->currentRow() < 0 && grid_->rowCount() > 0) grid_->setCurrentCell(0, 0);
}

// Selects the first row with that serial. With no match, the current row stays as it was.
void TFormEtiket::selectSerial(int serial) {
    for (int r = 0; r < entries_.size(); ++r)
        if (entries_[r].serial == serial) {
            grid_->setCurrentCell(r, 0);
            return;
        }
}

// Gives 0 when no row is current or the row is out of range.
int TFormEtiket::currentSerial() const {
    const int r = grid_->currentRow();
    return r >= 0 && r < entries_.size() ? entries_[r].serial : 0;
}

void TFormEtiket::showList() {
    listView_->clear();
    listView_->addItems(list_.names());
    btnPrint_->setEnabled(!list_.isEmpty());
    btnPdf_->setEnabled(!list_.isEmpty());
}

// A negative result from add() means the entry was not added. The line that already holds that
// serial is selected instead.
void TFormEtiket::addToList(const Entry& e) {
    const int added = list_.add(e);
    showList();
    listView_->setCurrentRow(added >= 0 ? added : list_.indexOfSerial(e.serial));
}

void TFormEtiket::addCurrent() {
    const int r = grid_->currentRow();
    if (r < 0 || r >= entries_.size()) return;
    addToList(entries_[r]);
}

// Replaces the print list with every entry in the grid, dropping anything added earlier.
void TFormEtiket::addAll() {
    list_.clear();
    for (const Entry& e : entries_) list_.add(e);
    showList();
}

void TFormEtiket::removeFromList() {
    list_.remove(listView_->currentRow());
    showList();
}

// A partnerChooser_ set on the dialog replaces the partner browser. A partner with an empty PKOD,
// as a cancelled choice gives, adds nothing.
void TFormEtiket::addFromPartner() {
    QVariantMap partner;
    if (partnerChooser_) {
        partner = partnerChooser_(this);
    } else {
        TFormPartBr browser(this);
        browser.setChooseMode(true);
        if (browser.exec() == QDialog::Accepted) partner = browser.chosen();
    }
    if (partner.value(QStringLiteral("PKOD")).toString().trimmed().isEmpty()) return;
    try {
        // The stored entry comes back from append() with its serial. That serial is used to select
        // the new row after refresh() and to add it to the print list.
        const Entry e = labels::append(db_, labels::fromPartner(partner));
        refresh();
        selectSerial(e.serial);
        addToList(e);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
}

// While editing, the grid is disabled so the current row cannot change under a Change edit.
// confirmEdit() relies on that row.
void TFormEtiket::setEdit(Edit edit) {
    edit_ = edit;
    const bool on = edit != Edit::None;
    for (QLineEdit* e : {name_, postal_, city_, street_}) e->setEnabled(on);
    btnOk_->setEnabled(on);
    grid_->setEnabled(!on);
    if (on) name_->setFocus();
    else grid_->setFocus();
}

void TFormEtiket::newEntry() {
    for (QLineEdit* e : {name_, postal_, city_, street_}) e->clear();
    setEdit(Edit::New);
}

// Copies the current row into the panel. Nothing happens when no row is current.
void TFormEtiket::changeEntry() {
    const int r = grid_->currentRow();
    if (r < 0 || r >= entries_.size()) return;
    name_->setText(entries_[r].name);
    postal_->setText(entries_[r].postalCode);
    city_->setText(entries_[r].city);
    street_->setText(entries_[r].street);
    setEdit(Edit::Change);
}

// A name is required. For Change, the edit starts from the grid row so that its other fields, the
// serial among them, are kept. For New, append() returns the entry with its new serial.
void TFormEtiket::confirmEdit() {
    if (edit_ == Edit::None) return;
    if (name_->text().trimmed().isEmpty()) {
        prompt::error(QStringLiteral("Hibás kitöltés"), QStringLiteral("Írja be a nevet!"));
        name_->setFocus();
        return;
    }
    Entry e;
    if (edit_ == Edit::Change) {
        const int r = grid_->currentRow();
        if (r < 0 || r >= entries_.size()) return;
        e = entries_[r];
    }
    e.name = name_->text().trimmed();
    e.postalCode = postal_->text().trimmed();
    e.city = city_->text().trimmed();
    e.street = street_->text().trimmed();
    try {
        if (edit_ == Edit::New) e = labels::append(db_, e);
        else labels::update(db_, e);
    } catch (const EDatabaseError& err) {
        prompt::error(QStringLiteral("HIBA!"), err.message());
        return; // what was typed stays in the panel
    }
    setEdit(Edit::None);
    refresh();
    selectSerial(e.serial);
    addToList(e);
}

// A selected row with serial 0 is still deleted. After a failed delete, the entry still leaves the
// print list and the grid is reloaded.
void TFormEtiket::deleteEntry() {
    const int serial = currentSerial();
    if (serial == 0 && grid_->currentRow() < 0) return;
    if (!prompt::question(kWarning, QStringLiteral("Ezt a nevet véglege törli a mai etiket listából?"))) return;
    try {
        labels::remove(db_, serial);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    // The deleted entry leaves the print list with it (not whichever line happens to be selected).
    list_.remove(list_.indexOfSerial(serial));
    showList();
    refresh();
}

// The chosen range is turned back into text so that it goes through the same checks as
// addInvoices().
void TFormEtiket::fromInvoices() {
    TFormSzuresSzlaszam dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    const labels::InvoiceRange r = dialog.range();
    addInvoices(QString::number(r.from), QString::number(r.to));
}

// The range is checked first; a bad range shows its message and adds nothing. entriesForInvoices()
// is read in full before any entry is added, so a database error adds none of them.
bool TFormEtiket::addInvoices(const QString& from, const QString& to) {
    QString message;
    const std::optional<labels::InvoiceRange> range = labels::parseInvoiceRange(from, to, &message);
    if (!range) {
        prompt::error(QStringLiteral("HIBA!"), message);
        return false;
    }
    bool ok = true;
    try {
        for (const Entry& e : labels::entriesForInvoices(db_, *range)) list_.add(e);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        ok = false;
    }
    showList();
    refresh();
    return ok;
}

// Each serial is read fresh from the database, so later changes show on the labels. A read error
// counts as a missing label. Missing serials are reported one message each, after all sheets are
// drawn.
std::vector<render::Page> TFormEtiket::sheets(QSize paper) {
    QList<int> missing;
    std::vector<render::Page> pages = labels::drawSheets(
        list_.serials(), labels::skipCount(skip_->text()), sheetSettings(), paper,
        [this](int serial) -> std::optional<Entry> {
            try {
                return labels::read(db_, serial);
            } catch (const EDatabaseError&) {
                return std::nullopt;
            }
        },
        [&missing](int serial) { missing << serial; });
    for (int serial : missing)
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Etiket nem található: ") + QString::number(serial));
    return pages;
}

// A chooser_ set on the dialog replaces the print dialog.
void TFormEtiket::print() {
    if (list_.isEmpty()) return;
    QPrinter* printer = nullptr;
    if (chooser_) {
        printer = chooser_(this);
    } else {
        // The plain-paper printer's setup is the starting point; the choice is for this print only.
        const QPrinter& plain = printersetup::printer(printersetup::Plain);
        // A new printer, held in chosen_, takes the plain-paper setup's printer or file and its
        // page layout. The dialog's choices therefore never change the saved plain-paper setup.
        chosen_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (plain.outputFormat() == QPrinter::PdfFormat) {
            chosen_->setOutputFormat(QPrinter::PdfFormat);
            chosen_->setOutputFileName(plain.outputFileName());
        } else {
            chosen_->setPrinterName(plain.printerName());
        }
        chosen_->setPageLayout(plain.pageLayout());
        QPrintDialog dialog(chosen_.get(), this);
        dialog.setWindowTitle(QStringLiteral("Etiket"));
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        // On cancel, printer stays null and nothing is printed.
        if (dialog.exec() == QDialog::Accepted) printer = chosen_.get();
    }
    if (!printer) return;
    bool done = false;
    {
        // The block ends the wait text before afterPrint() asks its question.
        WaitText wait(status_);
        printer->setDocName(QStringLiteral("Etiket"));
        // The paper is measured as paperSize() does it: millimetres times ten, with orientation
        // applied, so A4 portrait gives 2100×2970.
        const QSizeF mm = printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
        const std::vector<render::Page> pages = sheets(QSize(qRound(mm.width() * 10), qRound(mm.height() * 10)));
        QString error;
        // printOn() prints with the copy count chosen in the dialog, unlike printDocument(), which
        // forces one copy.
        done = printersetup::printOn(*printer, pages, &error);
        if (!done) prompt::error(QStringLiteral("HIBA!"), error);
    }
    if (done) afterPrint();
}

void TFormEtiket::printToPdf() {
    if (list_.isEmpty()) return;
    const QString path = prompt::saveFile(QStringLiteral("PDF-be"), QStringLiteral("ETIKET.PDF"),
                                          QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return;
    bool done = false;
    {
        WaitText wait(status_);
        QString error;
        // A PDF always uses A4 sheets, whatever the plain-paper printer holds.
        done = email::writePdf(path, sheets(labels::kA4), labels::kA4, &error, QStringLiteral("Etiket"));
        if (!done) prompt::error(QStringLiteral("HIBA!"), error);
    }
    if (done) afterPrint();
}

// The list is cleared only after a successful print and a yes answer. If the database delete
// fails, list_.clear() is skipped and the print list stays.
void TFormEtiket::afterPrint() {
    if (!prompt::question(kWarning, QStringLiteral("Törölni a napi etiket listát?"))) return;
    try {
        labels::removeAll(db_);
        list_.clear();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    showList();
    refresh();
}

// While editing, Escape only leaves edit mode and keeps the dialog open. The grid shortcuts work
// only outside edit mode, with the grid focused and no modifier pressed; every other key goes to
// the base dialog.
bool TFormEtiket::handleDialogKey(QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress) return BaseDialog::handleDialogKey(event);
    if (edit_ != Edit::None && event->key() == Qt::Key_Escape) {
        setEdit(Edit::None);
        return true;
    }
    if (edit_ == Edit::None && (grid_->hasFocus() || focusWidget() == grid_) && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: addCurrent(); return true;
        case Qt::Key_F2: addFromPartner(); return true;
        case Qt::Key_Insert: newEntry(); return true;
        case Qt::Key_F4: changeEntry(); return true;
        case Qt::Key_Delete: deleteEntry(); return true;
        default: break;
        }
    }
    return BaseDialog::handleDialogKey(event);
}

// Runs on every close, accept or reject. A failed save is reported, but the dialog still closes.
void TFormEtiket::done(int result) {
    QString error;
    if (!labels::writeSettings(settingsPath_, sheetSettings(), &error))
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Az etiket beállítás nem menthető: ") + error);
    BaseDialog::done(result);
}

// ---- Szürés számla számra ----------------------------------------------------------------------

TFormSzuresSzlaszam::TFormSzuresSzlaszam(QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("TFormSzuresSzlaszam"));
    setWindowTitle(QStringLiteral("Szürés számla számra"));
    setHelpTopic(QStringLiteral("etiket"));
    // Eleven characters per field is the most an invoice number can take in either field.
    from_ = makeEdit(this, "EditTol", 11);
    to_ = makeEdit(this, "EditIg", 11);
    auto* pickFrom = makeButton(this, "BtnTol", QStringLiteral("..."));
    auto* pickTo = makeButton(this, "BtnIg", QStringLiteral("..."));
    connect(pickFrom, &QPushButton::clicked, this, [this] { pick(from_); });
    connect(pickTo, &QPushButton::clicked, this, [this] { pick(to_); });
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Számlaszám:"), this), 0, 0);
    grid->addWidget(from_, 0, 1);
    grid->addWidget(pickFrom, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("-"), this), 0, 3);
    grid->addWidget(to_, 0, 4);
    grid->addWidget(pickTo, 0, 5);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("(Egy számla  esetén elegendő az első mezőt kitölteni)"), this));
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    layout->addLayout(confirmRow(ok, cancel, [this] { confirm(); }));
}

// On bad input, focus goes to the first field if it is empty and to the second otherwise.
void TFormSzuresSzlaszam::confirm() {
    QString message;
    const std::optional<labels::InvoiceRange> r = labels::parseInvoiceRange(from_->text(), to_->text(), &message);
    if (!r) {
        prompt::error(QStringLiteral("HIBA!"), message);
        (from_->text().trimmed().isEmpty() ? from_ : to_)->setFocus();
        return;
    }
    // Kept for range(), which fromInvoices() reads after the dialog is accepted.
    range_ = *r;
    accept();
}

// Without an application context no browser opens. A chosen number of 0 counts as no choice and
// leaves the field unchanged.
void TFormSzuresSzlaszam::pick(QLineEdit* edit) {
    if (!appContext()) return;
    TFormSzlabr browser(this);
    browser.setChooseMode(true);
    browser.prepareOpening(TFormSzlabr::Start::Configured);
    if (browser.exec() == QDialog::Accepted && browser.chosenNumber() != 0)
        edit->setText(QString::number(browser.chosenNumber()));
}

namespace labelscreens {

// Runs the dialog modally on the stack. It is destroyed on return, after done() has saved its
// sheet settings.
void openLabels(QWidget* parent, TUniSQLDatabase& db, const QString& programFolder) {
    TFormEtiket window(db, programFolder, parent);
    window.exec();
}

} // namespace labelscreens
