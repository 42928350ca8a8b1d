/*
 * Builds and drives the print dialog. The constructor lays out the controls and connects each to a
 * handler, and prepare() loads one command's plan. The handlers keep the dependent controls in
 * step, and confirm() checks the PDF target and fixes the copy count before accepting. printed_
 * and the copies spin set the range of the e-mail copy spin, whose top step is never kept.
 * choice() counts a box only while it is visible, so the controls hidden for an envelope add
 * nothing.
 */
#include "TFormNyomtat.h"

#include "Prompt.h"
#include "StartUp.h"
#include "WindowTreatment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Quotes a path in the error messages, so spaces at its ends stay visible.
QString quoted(const QString& text) { return QStringLiteral("\"") + text + QStringLiteral("\""); }

/// The folder part of a typed file name, with its separator; empty when it has none.
QString folderPart(const QString& name) {
    // Either separator counts; e.g. "C:\pdf\a.pdf" gives cut 6 and "C:\pdf\", while "a.pdf" gives
    // -1 and an empty folder.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return cut >= 0 ? name.left(cut + 1) : QString();
}

} // namespace

TFormNyomtat::TFormNyomtat(const QStringList& languages, const QString& programFolder, const QString& companyFolder,
                           QWidget* parent)
    : BaseDialog(parent), programFolder_(programFolder), companyFolder_(companyFolder) {
    setObjectName(QStringLiteral("TFormNyomtat"));
    setWindowTitle(QStringLiteral("Nyomtatás"));
    setHelpTopic(QStringLiteral("nyomtatas"));

    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto spin = [&](const char* name, int min, int max) {
        auto* s = new QSpinBox(this);
        named(s, name);
        s->setRange(min, max);
        return s;
    };

    copiesLabel_ = new QLabel(QStringLiteral("Példányszám:"), this);
    named(copiesLabel_, "LabelPld");
    // One digit with its up-down: values outside the range are put back to its ends.
    copies_ = spin("EditPld", 0, 9);
    copiesLabel_->setBuddy(copies_);

    language_ = new QComboBox(this);
    named(language_, "CBNyelv");
    // With no languages from the settings the list still offers MAGYAR, so choice() always finds a
    // current text.
    language_->addItems(languages.isEmpty() ? QStringList{QStringLiteral("MAGYAR")} : languages);
    language_->setCurrentIndex(0);
    windowtreatment::setTextsFromCode(language_);

    hungarianPanel_ = new QWidget(this);
    named(hungarianPanel_, "PanelMagyar");
    auto* also = new QLabel(QStringLiteral("továbbá"), hungarianPanel_);
    named(also, "LabelTovabba");
    hungarian_ = new QSpinBox(hungarianPanel_);
    named(hungarian_, "EditMagyarPld");
    hungarian_->setRange(0, 9);
    auto* hungarianCopy = new QLabel(QStringLiteral("Magyar másolat"), hungarianPanel_);
    named(hungarianCopy, "LabelMagyar");
    auto* panelRow = new QHBoxLayout(hungarianPanel_);
    panelRow->setContentsMargins(0, 0, 0, 0);
    panelRow->addWidget(also);
    panelRow->addWidget(hungarian_);
    panelRow->addWidget(hungarianCopy);
    panelRow->addStretch();
    // Hidden until prepare() shows it for a plan that offers Hungarian copies outside envelopes.
    hungarianPanel_->setVisible(false);

    printer_ = new QCheckBox(QStringLiteral("Nyomtatóra"), this);
    named(printer_, "CBNyomtatora");
    email_ = new QCheckBox(QStringLiteral("E-Mail küldés"), this);
    named(email_, "CBEmail");
    emailCopy_ = spin("EditEmailPld", 0, 99);
    emailCopy_->setVisible(false);
    pdf_ = new QCheckBox(QStringLiteral("&PDF file"), this);
    named(pdf_, "CBPdf");
    pdfName_ = new QLineEdit(this);
    named(pdfName_, "EditPdf");
    pdfBrowse_ = new QPushButton(QStringLiteral("F2"), this);
    named(pdfBrowse_, "BtnPdfF2");
    // Not auto-default, so it never becomes the button that Enter presses.
    pdfBrowse_->setAutoDefault(false);
    customTitle_ = new QCheckBox(QStringLiteral("Egyedi főcím"), this);
    named(customTitle_, "CBEgyediFocim");

    auto* printerCaption = new QLabel(QStringLiteral("Nyomtató:"), this);
    named(printerCaption, "LabelNyomtato");
    printerName_ = new QLabel(this);
    named(printerName_, "LabelNyomtatoNev");
    windowtreatment::setTextsFromCode(printerName_);
    chequeCaption_ = new QLabel(QStringLiteral("Csekkes:"), this);
    named(chequeCaption_, "LabelCsekkes");
    chequeName_ = new QLabel(this);
    named(chequeName_, "LabelCsekkesNev");
    windowtreatment::setTextsFromCode(chequeName_);

    // The confirm action is confirm(), which can keep the dialog open.
    QHBoxLayout* buttons = confirmRow(ok_, cancel_, [this] { confirm(); });

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(copiesLabel_, row, 0);
    grid->addWidget(copies_, row, 1);
    grid->addWidget(language_, row, 2);
    // Each ++row starts the next line: copies, Hungarian panel, printer, e-mail, PDF, title,
    // printer name, cheque printer.
    grid->addWidget(hungarianPanel_, ++row, 0, 1, 3);
    grid->addWidget(printer_, ++row, 0, 1, 3);
    grid->addWidget(email_, ++row, 0);
    grid->addWidget(emailCopy_, row, 1);
    grid->addWidget(pdf_, ++row, 0);
    auto* pdfRow = new QHBoxLayout;
    pdfRow->addWidget(pdfName_, 1);
    pdfRow->addWidget(pdfBrowse_);
    grid->addLayout(pdfRow, row, 1, 1, 2);
    grid->addWidget(customTitle_, ++row, 0, 1, 3);
    grid->addWidget(printerCaption, ++row, 0);
    grid->addWidget(printerName_, row, 1, 1, 2);
    grid->addWidget(chequeCaption_, ++row, 0);
    grid->addWidget(chequeName_, row, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(printer_, &QCheckBox::clicked, this, &TFormNyomtat::printerClicked);
    connect(email_, &QCheckBox::clicked, this, &TFormNyomtat::emailClicked);
    connect(pdf_, &QCheckBox::clicked, this, &TFormNyomtat::pdfClicked);
    connect(copies_, &QSpinBox::valueChanged, this, &TFormNyomtat::copiesChanged);
    connect(emailCopy_, &QSpinBox::valueChanged, this, &TFormNyomtat::emailCopyChanged);
    // activated fires only on the user's choice, not on setCurrentIndex, so the company data check
    // runs only when the user picks a language.
    connect(language_, &QComboBox::activated, this, &TFormNyomtat::languageChosen);
    connect(pdfBrowse_, &QPushButton::clicked, this, &TFormNyomtat::browsePdf);
}

void TFormNyomtat::prepare(const Setup& setup) {
    const printing::PrintPlan& plan = setup.plan;
    // Stored first, because setting the copies below fires copiesChanged, which reads printed_.
    printed_ = plan.printed;

    copies_->setMinimum(plan.copiesMinimum);
    copies_->setValue(plan.copies);
    hungarianPanel_->setVisible(plan.hungarianPanel && !setup.envelope);
    // Zero when the panel is hidden, so a value left over from an earlier command is not kept.
    hungarian_->setValue(plan.hungarianPanel && !setup.envelope ? plan.hungarianCopies : 0);

    // The e-mail copy runs from the copies already printed to printed + copies + 1; e.g. printed 2
    // and copies 3 give range 2..6 and value 5.
    emailCopy_->setMinimum(plan.printed);
    emailCopy_->setMaximum(std::max(plan.printed + plan.copies + 1, plan.printed));
    emailCopy_->setValue(plan.printed + plan.copies);

    // An envelope always prints, with the box ticked and locked; otherwise the plan sets both.
    printer_->setChecked(setup.envelope || plan.printerTicked);
    printer_->setEnabled(!setup.envelope && plan.printerEnabled);
    if (setup.envelope) {
        // Cleared as well as hidden, so the handlers called below disable the PDF name and hide
        // the e-mail copy spin.
        email_->setChecked(false);
        pdf_->setChecked(false);
    }
    email_->setVisible(!setup.envelope);
    pdf_->setVisible(!setup.envelope);
    pdfName_->setVisible(!setup.envelope);
    pdfBrowse_->setVisible(!setup.envelope);
    pdfName_->setText(plan.pdfName);

    customTitle_->setChecked(false);
    customTitle_->setVisible(setup.customTitleOffered && !setup.envelope);

    printerName_->setText(setup.plainPrinter);
    // Only the visibility depends on payment method 4; the text is set in every case.
    const bool cheque = plan.method == 4 && !setup.envelope;
    chequeCaption_->setVisible(cheque);
    chequeName_->setVisible(cheque);
    chequeName_->setText(setup.chequePrinter);

    // The dependent controls follow the three boxes as after a click on each.
    printerClicked();
    pdfClicked();
    emailClicked();
    copies_->setFocus();
}

printing::PrintChoice TFormNyomtat::choice() const {
    printing::PrintChoice c;
    // Taken from confirm(), not the spin: with the printer off it is 1 for PDF or e-mail, else 0.
    c.copies = chosenCopies_;
    // isVisibleTo(this) tells whether the control shows within the dialog, which still works after
    // exec() has hidden the dialog.
    c.hungarianCopies = hungarianPanel_->isVisibleTo(this) ? hungarian_->value() : 0;
    c.language = language_->currentText();
    c.toPrinter = printer_->isChecked();
    c.pdf = pdf_->isVisibleTo(this) && pdf_->isChecked();
    c.pdfPath = c.pdf ? pdfName_->text().trimmed() : QString();
    c.email = email_->isVisibleTo(this) && email_->isChecked();
    c.emailCopy = emailCopy_->value();
    c.customTitle = customTitle_->isVisibleTo(this) && customTitle_->isChecked();
    return c;
}

void TFormNyomtat::printerClicked() {
    const bool on = printer_->isChecked();
    copiesLabel_->setEnabled(on);
    copies_->setEnabled(on);
    if (on) {
        // Printing needs at least one copy. The e-mail copy then starts above the printed ones,
        // and the maximum keeps one step more. E.g. printed_ 2 and copies 0: setValue(1) makes
        // copiesChanged set maximum 4 and value 3, then the minimum becomes 3.
        if (copies_->value() < 1) copies_->setValue(1);
        emailCopy_->setMinimum(printed_ + 1);
        emailCopy_->setMaximum(std::max(emailCopy_->maximum(), emailCopy_->minimum() + 1));
    } else {
        // Without the printer one copy is rendered: the one to send is the copy as it stands.
        emailCopy_->setMinimum(printed_);
        emailCopy_->setMaximum(printed_ + 1);
        emailCopy_->setValue(printed_);
    }
}

void TFormNyomtat::emailClicked() { emailCopy_->setVisible(email_->isChecked()); }

void TFormNyomtat::pdfClicked() {
    pdfName_->setEnabled(pdf_->isChecked());
    pdfBrowse_->setEnabled(pdf_->isChecked());
}

void TFormNyomtat::copiesChanged(int value) {
    // The maximum is raised before the value is set, so the value is not clamped to the old top;
    // e.g. printed_ 0 and copies 2 give value 2 and maximum 3.
    emailCopy_->setMaximum(value + printed_ + 1);
    emailCopy_->setValue(value + printed_);
    // Zero copies untick an enabled printer box as a click would; a locked box, as for an
    // envelope, stays ticked.
    if (value == 0 && printer_->isChecked() && printer_->isEnabled()) {
        printer_->setChecked(false);
        printerClicked();
    }
}

void TFormNyomtat::emailCopyChanged(int value) {
    // The last step of the spin is not a copy: it steps back by one.
    if (value == emailCopy_->maximum() && emailCopy_->maximum() > emailCopy_->minimum())
        emailCopy_->setValue(value - 1);
}

void TFormNyomtat::languageChosen() {
    const QString language = language_->currentText();
    // Only warns; the language stays selected.
    if (startup::companyDataMissing(programFolder_, companyFolder_, language))
        prompt::message(QStringLiteral("FIGYELEM!"),
                        QStringLiteral("FIGYELEM: ") + language + QStringLiteral(" NYELVŰ SZÁMLA CÉGADATAI MÉG ") +
                            QStringLiteral("NINCSENEK MEGADVA!"),
                        prompt::Icon::Warning);
}

void TFormNyomtat::browsePdf() {
    if (!pdf_->isChecked()) return;
    const QString current = pdfName_->text().trimmed();
    // Starts in the typed folder, or the program folder when there is none, with the typed file
    // name; e.g. "a.pdf" proposes the program folder's "a.pdf".
    QString folder = folderPart(current);
    if (folder.isEmpty()) folder = programFolder_;
    const QString proposed = QDir(folder).filePath(QFileInfo(current).fileName());
    QString chosen = prompt::saveFile(QStringLiteral("PDF állománynév megadása"), proposed,
                                      QStringLiteral("PDF állományok (*.pdf);;Minden állomány (*.*)"));
    if (chosen.isEmpty()) return;
    // E.g. "report" becomes "report.pdf"; cancelling above leaves the name unchanged.
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".pdf");
    pdfName_->setText(QDir::toNativeSeparators(chosen));
}

bool TFormNyomtat::handleDialogKey(QKeyEvent* event) {
    // F2 browses only while the button is shown and enabled; other keys go to the base dialog.
    if (event->key() == Qt::Key_F2 && pdfBrowse_->isVisible() && pdfBrowse_->isEnabled()) {
        browsePdf();
        return true;
    }
    return BaseDialog::handleDialogKey(event);
}

void TFormNyomtat::confirm() {
    if (pdf_->isVisibleTo(this) && pdf_->isChecked()) {
        const QString name = pdfName_->text().trimmed();
        pdfName_->setText(name);
        QString folder = folderPart(name);
        // A bare file name is checked against the current folder.
        if (folder.isEmpty()) folder = QStringLiteral(".") + QDir::separator();
        // An unreachable folder keeps the dialog open with the focus on the name.
        if (!QFileInfo(folder).isDir()) {
            prompt::error(QStringLiteral("HIBA!"), QStringLiteral("A PDF állomány mentési könyvtára nem elérhető: ") +
                                                      quoted(folder));
            pdfName_->setFocus();
            return;
        }
        // An existing file is overwritten only on a yes; otherwise the dialog stays open on the
        // name.
        if (!name.isEmpty() && QFileInfo::exists(name) &&
            !prompt::question(QStringLiteral("HIBA!"),
                              QStringLiteral("A megadott PDF állomány már létezik: ") + quoted(name) +
                                  QStringLiteral("\n\nKívánja felülírni?"),
                              false)) {
            pdfName_->setFocus();
            return;
        }
    }
    if (printer_->isChecked()) {
        // Typed text that is not a value in range, such as an empty field, keeps the dialog open
        // on the spin.
        if (!copies_->hasAcceptableInput()) {
            copies_->setFocus();
            return;
        }
        chosenCopies_ = copies_->value();
    } else {
        // Without the printer one copy is rendered for the PDF or the e-mail.
        const bool pdf = pdf_->isVisibleTo(this) && pdf_->isChecked();
        const bool email = email_->isVisibleTo(this) && email_->isChecked();
        chosenCopies_ = (pdf || email) ? 1 : 0;
    }
    accept();
}
