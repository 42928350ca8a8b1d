/*
 * Edits the automatic cash-desk export settings. The constructor only builds the widgets. The
 * first showEvent calls fill(), which reads the stored settings and the database lists and creates
 * one labelled drop-down per currency code. Confirming runs save(), which builds a settings copy
 * from the widgets and writes it back. settings_ is kept from fill() so that save() carries over
 * what the widgets do not edit, and checkPath() and browse() use its programFile. F2 pressed in
 * the path field and the F2 button both lead to browse().
 */
#include "TfrmPenztarExportBeall.h"

#include "CodeTables.h"
#include "DatabaseError.h"
#include "FileLookup.h"
#include "Prompt.h"
#include "WindowTreatment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The first item of every currency drop-down; its item data is an empty string, so save() stores
// an empty database name for it.
const QString kNone = QStringLiteral("   - NINCS PÉNZTÁR MEGADVA - ");

} // namespace

TfrmPenztarExportBeall::TfrmPenztarExportBeall(TUniSQLDatabase& db, const QString& programFolder,
                                               const QString& companyFolder, QWidget* parent)
    : BaseDialog(parent), db_(db), settingsPath_(cashdeskexport::settingsPath(programFolder, companyFolder)),
      programFolder_(programFolder) {
    setObjectName(QStringLiteral("TfrmPenztarExportBeall"));
    setWindowTitle(QStringLiteral("Automatikus Pénztár Export Beállítások"));
    setHelpTopic(QStringLiteral("penztar"));

    enabled_ = new QCheckBox(QStringLiteral("Pénztár Export"), this);
    enabled_->setObjectName(QStringLiteral("CBPenztarExport"));
    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("EditPnzPrg"));
    // The filter sends F2 pressed in this field to browse() (see eventFilter).
    path_->installEventFilter(this);
    // Each time editing ends, the typed path is trimmed and checked again, so the information line
    // stays current.
    connect(path_, &QLineEdit::editingFinished, this, &TfrmPenztarExportBeall::checkPath);
    auto* f2 = new QPushButton(QStringLiteral("F2"), this);
    f2->setObjectName(QStringLiteral("BtnF2"));
    // Not auto-default, so the button never becomes the dialog's default and Enter does not open
    // the file dialog.
    f2->setAutoDefault(false);
    connect(f2, &QPushButton::clicked, this, &TfrmPenztarExportBeall::browse);
    info_ = new QLabel(QStringLiteral("Nincs pénztárprogram megadva"), this);
    info_->setObjectName(QStringLiteral("LabelInfo"));
    methods_ = new QListWidget(this);
    methods_->setObjectName(QStringLiteral("CLBFizmodok"));
    windowtreatment::setTextsFromCode(methods_);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(path_, 1);
    pathRow->addWidget(f2);
    auto* currencyBox = new QGroupBox(QStringLiteral("A pénznemekhez tartozó pénztárak"), this);
    currencyBox->setObjectName(QStringLiteral("GBPenztarak"));
    currencyGrid_ = new QGridLayout(currencyBox);

    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(enabled_);
    layout->addWidget(new QLabel(QStringLiteral("Pénztárprogram:"), this));
    layout->addLayout(pathRow);
    layout->addWidget(info_);
    layout->addWidget(new QLabel(QStringLiteral("Fiz.módok:"), this));
    layout->addWidget(methods_, 1);
    layout->addWidget(currencyBox);
    // save() is the confirm action; it closes the dialog only after the settings were written.
    layout->addLayout(confirmRow(ok, cancel, [this] { save(); }));
    resize(560, 460);
}

QComboBox* TfrmPenztarExportBeall::currencyBox(const QString& code) const {
    // This is a linear search of the pairs built by fill(). Before the first show the list is
    // empty, so every code gives null.
    for (const auto& c : currencies_)
        if (c.first.compare(code, Qt::CaseInsensitive) == 0) return c.second;
    return nullptr;
}

void TfrmPenztarExportBeall::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // fill() runs only on the first show, so showing the dialog again does not add a second set of
    // list items and drop-downs.
    if (!filled_) {
        filled_ = true;
        fill();
    }
}

void TfrmPenztarExportBeall::fill() {
    const QStringList codes = cashdeskexport::currencyList(programFolder_);
    settings_ = cashdeskexport::readSettings(settingsPath_, codes);

    QStringList chosen;
    // Stored names are trimmed and upper-cased, and so is each list item's name below, so a match
    // ignores spacing and case.
    for (const QString& m : settings_.methods) chosen << m.trimmed().toUpper();
    QStringList names;
    QList<cashdeskexport::CashDeskDatabase> databases;
    // A database error is shown and filling goes on with what was read before the throw. If the
    // names query fails, the method list stays empty and each drop-down holds only kNone.
    try {
        names = codetables::names(db_, QStringLiteral("FIZMOD"));
        databases = cashdeskexport::cashDeskDatabases(db_, settings_.databasePrefix);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, methods_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(chosen.contains(name.trimmed().toUpper()) ? Qt::Checked : Qt::Unchecked);
    }
    path_->setText(settings_.program);
    enabled_->setChecked(settings_.enabled);
    // Without a stored program the constructor's information text is left as it is.
    if (!settings_.program.isEmpty()) checkPath();

    // The databases are sorted once by shown text with the locale's collation, so every drop-down
    // lists them in the same order.
    std::sort(databases.begin(), databases.end(),
              [](const auto& a, const auto& b) { return a.text.localeAwareCompare(b.text) < 0; });
    for (int i = 0; i < codes.size(); ++i) {
        auto* label = new QLabel(codes[i], this);
        label->setObjectName(QStringLiteral("LabelPenznem%1").arg(i + 1));
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("CBPenztar%1").arg(i + 1));
        windowtreatment::setTextsFromCode(box);
        box->addItem(kNone, QString());
        for (const auto& d : databases) box->addItem(d.text, d.database);
        const QString stored = settings_.databases.value(codes[i]);
        int index = 0;
        // index stays 0 (kNone) for an empty or unknown stored name. The loop does not break, so
        // of two items with the same database ignoring case, the later one is chosen.
        for (int k = 1; k < box->count() && !stored.isEmpty(); ++k)
            if (box->itemData(k).toString().compare(stored, Qt::CaseInsensitive) == 0) index = k;
        box->setCurrentIndex(index);
        // Two currencies a row.
        currencyGrid_->addWidget(label, i / 2, (i % 2) * 2);
        // For example, the fourth code (i = 3) goes to row 1, with its label in column 2 and its
        // box in column 3.
        currencyGrid_->addWidget(box, i / 2, (i % 2) * 2 + 1);
        currencies_ << qMakePair(codes[i], box);
    }
}

void TfrmPenztarExportBeall::checkPath() {
    QString path = path_->text().trimmed();
    // A folder is replaced by the path findFile gives for settings_.programFile, but only when
    // that names an existing file; otherwise the folder is kept.
    if (!path.isEmpty() && QFileInfo(path).isDir()) {
        const QString inFolder = findFile(path, settings_.programFile);
        if (QFileInfo(inFolder).isFile()) path = inFolder;
    }
    path_->setText(path);
    // The ready message appears only when the final path names an existing file.
    info_->setText(!path.isEmpty() && QFileInfo(path).isFile()
                       ? QStringLiteral("A kiválasztott pénztárprogram használatra kész.")
                       : QStringLiteral("Nincs megfelelő pénztárprogram kiválasztva!"));
}

void TfrmPenztarExportBeall::browse() {
    const QString current = path_->text().trimmed();
    // The file dialog starts in the program folder when the field is empty, otherwise in the
    // folder containing the typed path.
    const QString folder = current.isEmpty() ? programFolder_ : QFileInfo(current).absolutePath();
    const QString chosen = prompt::openFile(QStringLiteral("Pénztárprogram kiválasztása"), folder,
                                            QStringLiteral("Pénztárprogram (%1)").arg(settings_.programFile));
    // An empty result leaves the field and the message unchanged.
    if (chosen.isEmpty()) return;
    path_->setText(chosen);
    checkPath();
}

void TfrmPenztarExportBeall::save() {
    // Starting from the settings read in fill() keeps the values this dialog does not show.
    cashdeskexport::Settings s = settings_;
    s.program = path_->text().trimmed();
    s.enabled = enabled_->isChecked();
    s.methods.clear();
    for (int i = 0; i < methods_->count(); ++i)
        if (methods_->item(i)->checkState() == Qt::Checked) s.methods << methods_->item(i)->text();
    s.databases.clear();
    for (const auto& c : currencies_)
        s.databases.insert(c.first, c.second->currentIndex() > 0 ? c.second->currentData().toString() : QString());
    QString error;
    // On failure the dialog stays open with its edits.
    if (!cashdeskexport::writeSettings(settingsPath_, s, &error)) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("A beállítások nem írhatók ki: ") + error);
        return;
    }
    accept();
}

bool TfrmPenztarExportBeall::eventFilter(QObject* watched, QEvent* event) {
    // Only F2 in the path field is consumed. Every other key and object goes on to BaseDialog.
    if (watched == path_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        browse();
        return true;
    }
    return BaseDialog::eventFilter(watched, event);
}
