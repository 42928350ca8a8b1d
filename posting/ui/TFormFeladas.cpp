/*
 * Collects the options for writing a posting file and runs the export. The dialog holds a pair of
 * invoice-number boxes for each range row from TfizmodFeladas, plus the year, the month rules, the
 * storno and EU choices, the file name, the command, the character code and the voucher
 * requirement. Most of these are read from the posting settings and written back there. On
 * construction it first finishes any interrupted earlier run, and only then fills the range rows.
 * runExport copies the boxes into the rows, checks them against each other and against the
 * database, saves the settings without the ranges, exports, may start the command, and finally
 * stores the settings again with the ranges.
 */
#include "TFormFeladas.h"

#include "AppContext.h"
#include "DatabaseError.h"
#include "PostingJournal.h"
#include "Prompt.h"
#include "StartUp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kIni = QStringLiteral("INI");

// Index 1 is the invoice date. Any other stored value, for example 3, falls back to index 0, the
// fulfilment date.
QComboBox* monthRule(QWidget* parent, const char* name, int value) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems({QStringLiteral("Teljesités kelte szerint"), QStringLiteral("Számla.kelte szerint")});
    c->setCurrentIndex(value == 1 ? 1 : 0);
    return c;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text, bool on) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(on);
    return c;
}

} // namespace

TFormFeladas::TFormFeladas(QWidget* parent) : BaseDialog(parent), programFolder_(appContext()->programFolder) {
    setObjectName(QStringLiteral("TFormFeladas"));
    setHelpTopic(QStringLiteral("feladas"));
    setWindowTitle(QStringLiteral("Könyvelési feladás"));
    StartUpResult& ctx = *appContext();
    QString error;
    settings_ = postingexport::openSettings(ctx.companyFolder, ctx.programFolder, &error);
    // An error while opening the settings is shown but does not stop the dialog, which continues
    // with the settings object it received.
    if (!error.isEmpty()) prompt::error(QStringLiteral("HIBA!"), error);

    // A run killed after its commit is finished first, so the boxes follow its ranges.
    try {
        postingexport::finishInterrupted(ctx.formDB->DB1, ctx.ini.workstationNumber, settings_);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    rows_ = std::make_unique<postingexport::TfizmodFeladas>(ctx.ini);
    rows_->fill(ctx.formDB->DB1, settings_);

    auto* ranges = new QGroupBox(this);
    ranges->setObjectName(QStringLiteral("PanelFelso"));
    auto* grid = new QGridLayout(ranges);
    grid->addWidget(new QLabel(QStringLiteral("Számlaszámtól"), ranges), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Számlaszámig"), ranges), 0, 1);
    for (int k = 0; k < rows_->count(); ++k) {
        const postingexport::RangeRow& r = rows_->rows()[std::size_t(k)];
        // The common row keeps the plain control names, and every other row gets its index as a
        // suffix. For example, row 2 gives EditSzlaszam1_2, EditSzlaszam2_2 and lblFizmod_2.
        const QString suffix = r.common ? QString() : QStringLiteral("_%1").arg(k);
        Boxes b{new QLineEdit(r.lower, ranges), new QLineEdit(r.upper, ranges), new QLabel(r.label, ranges)};
        b.lower->setObjectName(QStringLiteral("EditSzlaszam1") + suffix);
        b.upper->setObjectName(QStringLiteral("EditSzlaszam2") + suffix);
        b.label->setObjectName(QStringLiteral("lblFizmod") + suffix);
        // A disabled row shows its range, but the range cannot be changed.
        b.lower->setEnabled(r.enabled);
        b.upper->setEnabled(r.enabled);
        grid->addWidget(b.lower, k + 1, 0);
        grid->addWidget(b.upper, k + 1, 1);
        grid->addWidget(b.label, k + 1, 2);
        boxes_.push_back(b);
    }

    year_ = new QLineEdit(settings_.readString(kIni, QStringLiteral("EV")), this);
    year_->setObjectName(QStringLiteral("EditEv"));
    year_->setMaxLength(4);
    // The third argument to each read is the value used when the key is missing: cash month rule
    // 1, other month rule 0, storno off ("NEM"), file name Feladas.xml, character code 852 and
    // voucher number required ("I").
    monthCash_ = monthRule(this, "CBKHOKP", settings_.readInteger(kIni, QStringLiteral("KHOKP"), 1));
    monthOther_ = monthRule(this, "CBKho", settings_.readInteger(kIni, QStringLiteral("KHO"), 0));
    storno_ = check(this, "CBStornotis", QStringLiteral("STORNO számlákat átadni"),
                    settings_.readString(kIni, QStringLiteral("STORNOTIS"), QStringLiteral("NEM")) == QLatin1String("IGEN"));
    // The EU choice and Futtatni start checked every time, and storeSettings never writes them.
    eu_ = check(this, "CBEU", QStringLiteral("A nem ÁFA-s tételekhez EU jelzést beállitani"), true);
    xmlName_ = new QLineEdit(settings_.readString(kIni, QStringLiteral("XMLNEV"), QStringLiteral("Feladas.xml")), this);
    xmlName_->setObjectName(QStringLiteral("EditXMLnev"));
    auto* browseButton = new QPushButton(QStringLiteral("&Tallózás"), this);
    browseButton->setObjectName(QStringLiteral("BtnTallozas"));
    browseButton->setAutoDefault(false);
    connect(browseButton, &QPushButton::clicked, this, &TFormFeladas::browse);
    run_ = new QLineEdit(settings_.readString(kIni, QStringLiteral("RUN")), this);
    run_->setObjectName(QStringLiteral("EditRun"));
    runIt_ = check(this, "CBRun", QStringLiteral("Futtatni"), true);
    charCode_ = new QComboBox(this);
    charCode_->setObjectName(QStringLiteral("CBKOD"));
    charCode_->addItems({QStringLiteral("852"), QStringLiteral("8859")});
    // Index 0 is code page 852 and index 1 is ISO 8859. runExport maps the index to CharCode in
    // the same way.
    charCode_->setCurrentIndex(settings_.readInteger(kIni, QStringLiteral("CHARKOD"), 0) == 1 ? 1 : 0);
    voucherRequired_ = check(this, "CBPNZkot", QStringLiteral("Pnzr bizonylatszám kötelező"),
                             settings_.readString(kIni, QStringLiteral("PNZBIZKOT"), QStringLiteral("I")) == QLatin1String("I"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Könyvelési év:"), year_);
    form->addRow(new QLabel(QStringLiteral("Könyvelési hónap:"), this));
    form->addRow(QStringLiteral("KP fiz.módnál:"), monthCash_);
    form->addRow(QStringLiteral("Egyéb fiz.módnál:"), monthOther_);
    form->addRow(storno_);
    form->addRow(eu_);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(xmlName_, 1);
    fileRow->addWidget(browseButton);
    form->addRow(QStringLiteral("Feladást tartalmazó fájl neve:"), fileRow);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(run_, 1);
    runRow->addWidget(runIt_);
    form->addRow(QStringLiteral("Futtatandó parancs:"), runRow);
    form->addRow(QStringLiteral("Karakter kód:"), charCode_);
    form->addRow(voucherRequired_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ranges);
    layout->addLayout(form);
    QPushButton* cancel = nullptr;
    // The dialog closes with OK only when runExport returns true. Otherwise it stays open and
    // keeps the user's input.
    layout->addLayout(confirmRow(ok_, cancel, [this] {
        if (runExport()) accept();
    }));
}

TFormFeladas::~TFormFeladas() = default;

void TFormFeladas::browse() {
    const QString chosen = prompt::saveFile(QStringLiteral("Feladást tartalmazó fájl neve:"), xmlName_->text(),
                                            QStringLiteral("XML fájlok (*.xml);;Minden fájl (*.*)"));
    if (chosen.isEmpty()) return;
    // A chosen name without an extension gets ".xml" appended, so "feladas" becomes "feladas.xml".
    // A cancelled file dialog changes nothing.
    xmlName_->setText(QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".xml") : chosen);
}

void TFormFeladas::storeSettings(bool ranges) {
    // The ranges move forward only with an export that was made: a failed one is offered again.
    if (ranges) postingexport::storeRows(settings_, rows_->rows());
    settings_.writeString(kIni, QStringLiteral("EV"), year_->text());
    settings_.writeString(kIni, QStringLiteral("XMLNEV"), xmlName_->text());
    settings_.writeString(kIni, QStringLiteral("STORNOTIS"), storno_->isChecked() ? QStringLiteral("IGEN") : QStringLiteral("NEM"));
    settings_.writeInteger(kIni, QStringLiteral("KHO"), monthOther_->currentIndex());
    settings_.writeInteger(kIni, QStringLiteral("KHOKP"), monthCash_->currentIndex());
    settings_.writeString(kIni, QStringLiteral("PNZBIZKOT"), voucherRequired_->isChecked() ? QStringLiteral("I") : QStringLiteral("N"));
    settings_.writeInteger(kIni, QStringLiteral("CHARKOD"), charCode_->currentIndex());
    settings_.writeString(kIni, QStringLiteral("RUN"), run_->text());
    // A failed save is reported with the file name and the reason, and the rest of the run goes
    // on.
    if (!settings_.save())
        prompt::error(QStringLiteral("HIBA!"), settings_.fileName() + QStringLiteral(": ") + settings_.errorString());
}

bool TFormFeladas::runExport() {
    // The typed bounds go into the rows first, because the checks and the export read the rows,
    // not the boxes.
    for (std::size_t k = 0; k < boxes_.size(); ++k) {
        rows_->rows()[k].lower = boxes_[k].lower->text();
        rows_->rows()[k].upper = boxes_[k].upper->text();
    }
    postingexport::RowFocus focus;
    if (!postingexport::checkRows(rows_->rows(), &focus)) {
        // checkRows names the offending row and bound, and focus moves to that box for correction.
        // A negative row means there is no box to focus.
        if (focus.row >= 0) (focus.upper ? upperBox(focus.row) : lowerBox(focus.row))->setFocus();
        return false;
    }
    StartUpResult& ctx = *appContext();
    TUniSQLDatabase& db = ctx.formDB->DB1;
    try {
        // A false result ends the run before anything is written. A database error is shown and
        // ends the run in the same way.
        if (!postingexport::checkConsistency(db, rows_->rows(), voucherRequired_->isChecked())) return false;
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    // Saving the other options before the export keeps the user's choices even when the export
    // fails, while the stored ranges stay unchanged.
    storeSettings(false);

    postingexport::ExportOptions o;
    o.writer.year = year_->text();
    o.writer.monthRule = monthOther_->currentIndex();
    o.writer.cashMonthRule = monthCash_->currentIndex();
    o.writer.charCode = charCode_->currentIndex() == 1 ? posting::CharCode::Iso8859 : posting::CharCode::Cp852;
    o.writer.euFlag = eu_->isChecked();
    o.writer.letterPrefix = ctx.ini.BETUJEL;
    // The letter prefix and the number width come from the workstation's ini, not from this
    // dialog.
    o.writer.numberWidth = ctx.ini.BIZSZAMW;
    o.storno = storno_->isChecked();
    o.path = xmlName_->text().trimmed();
    o.workstation = ctx.ini.workstationNumber;
    o.settings = &settings_;
    // The wait cursor is restored on every return below, including the two caught error types.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        postingexport::runExport(db, rows_->rows(), o);
    } catch (const posting::WriteError& e) {
        QApplication::restoreOverrideCursor();
        prompt::error(QStringLiteral("HIBA!"), QString::fromStdString(e.what()));
        return false;
    } catch (const EDatabaseError& e) {
        QApplication::restoreOverrideCursor();
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    QApplication::restoreOverrideCursor();
    // The command runs only when its text is not blank and Futtatni is checked. Its outcome does
    // not change the result.
    if (!run_->text().trimmed().isEmpty() && runIt_->isChecked()) postingexport::runCommandLine(run_->text());
    prompt::message(QStringLiteral("Üzenet"), QStringLiteral("Feladás elkészült."));
    // This second store writes the ranges as well, now that the export has been made.
    storeSettings(true);
    return true;
}
