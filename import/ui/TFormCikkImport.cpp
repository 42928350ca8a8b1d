/*
 * A dialog that imports article data from a file, under settings the user edits. It opens with the
 * stored settings loaded into the fields, or with defaults when the app context gives no settings
 * path. On OK, runImport trims the text fields, checks the settings and, when they are wrong,
 * reports the problem and focuses the field it concerns. It then saves the settings, runs the
 * import under a wait cursor and closes the dialog only when the import is done.
 * installBrowserHook lets TFormCikkbr open the dialog modally. F2 or its button opens the file
 * chooser.
 */
#include "TFormCikkImport.h"

#include "AppContext.h"
#include "Articles.h"
#include "DatabaseError.h"
#include "Prompt.h"
#include "StartUp.h"
#include "TFormCikkbr.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <functional>

namespace {

// The caption of every error prompt this dialog shows.
const QString kError = QStringLiteral("HIBA!");

QCheckBox* check(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

/// A stored list position as the list shows it: none chosen when it is not one of its entries.
void showMode(QComboBox* box, int position) { box->setCurrentIndex(position >= 0 && position < box->count() ? position : -1); }

} // namespace

TFormCikkImport::TFormCikkImport(QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("TFormCikkImport"));
    setWindowTitle(QStringLiteral("Cikk adatok importálása"));
    setHelpTopic(QStringLiteral("cikkimport"));
    if (const StartUpResult* ctx = appContext())
        settingsPath_ = articleimport::settingsPath(ctx->programFolder, ctx->companyFolder);

    file_ = new QLineEdit(this);
    file_->setObjectName(QStringLiteral("EditImpFile"));
    file_->setMinimumWidth(340);
    choose_ = new QPushButton(QStringLiteral("F2"), this);
    choose_->setObjectName(QStringLiteral("BtnF2"));
    // Not auto-default, so Enter in the dialog does not go to the F2 button.
    choose_->setAutoDefault(false);
    connect(choose_, &QPushButton::clicked, this, &TFormCikkImport::chooseFile);
    overwrite_ = check(this, "CBFelulir", QStringLiteral("Meglévő cikkek felülírása"));
    perLine_ = check(this, "CheckBoxKerekites", QStringLiteral("kerekítés a tétel sorokban"));
    perLineInSummary_ = check(this, "CheckBoxKerekitesOssz", QStringLiteral("ÁFA összesítőben kerekítés tételenként"));
    // As on the article form: rounding each line implies rounding each line in the VAT summary.
    connect(perLine_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) perLineInSummary_->setChecked(true);
        perLineInSummary_->setEnabled(!on);
    });
    for (QWidget* w : {static_cast<QWidget*>(perLine_), static_cast<QWidget*>(perLineInSummary_)})
        w->setProperty("helpTopic", QStringLiteral("2010"));
    posting_ = check(this, "CBFeladas", QStringLiteral("A könyvelési feladás beállításainak megadása "));
    cash_ = PostingRuleGroup::make(this, true, articleimport::numberingModes());
    transfer_ = PostingRuleGroup::make(this, false, articleimport::numberingModes());
    // The two posting groups can be edited only while posting is checked. showSettings also sets
    // this directly, because setChecked emits toggled only when the state changes.
    connect(posting_, &QCheckBox::toggled, this, [this](bool on) {
        cash_.box->setEnabled(on);
        transfer_.box->setEnabled(on);
    });

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(choose_);
    auto* rounding = new QVBoxLayout;
    rounding->addWidget(perLine_);
    rounding->addWidget(perLineInSummary_);
    auto* form = new QFormLayout;
    form->addRow(label(this, "LabelImpFile", QStringLiteral("Import állomány:"), file_), fileRow);
    form->addRow(overwrite_);
    form->addRow(label(this, "LabelKerekites", QStringLiteral("Cikkek árának kerekítése:"), perLine_), rounding);
    form->addRow(posting_);
    auto* groups = new QHBoxLayout;
    groups->addWidget(cash_.box);
    groups->addWidget(transfer_.box);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(groups);
    layout->addStretch(1);
    QPushButton *ok = nullptr, *cancel = nullptr;
    // OK runs runImport, which closes the dialog only after a successful import.
    layout->addLayout(confirmRow(ok, cancel, [this] { runImport(); }));

    // showSettings runs after the toggled connections, so the enabled states follow the loaded
    // settings.
    showSettings(settingsPath_.isEmpty() ? articleimport::Settings{} : articleimport::readSettings(settingsPath_));
    file_->setFocus();
}

TFormCikkImport::~TFormCikkImport() = default;

void TFormCikkImport::installBrowserHook() {
    // Each call builds its own modal dialog. The hook returns true only when the dialog was
    // accepted, which runImport does only after a finished import.
    TFormCikkbr::setImportHook([](QWidget* parent) {
        TFormCikkImport window(parent);
        return window.exec() == QDialog::Accepted;
    });
}

void TFormCikkImport::showSettings(const articleimport::Settings& s) {
    file_->setText(s.file);
    overwrite_->setChecked(s.overwrite);
    const articles::RoundingBoxes boxes = articles::boxesFromRounding(s.rounding);
    perLine_->setChecked(boxes.perLine);
    perLineInSummary_->setChecked(boxes.perLineInSummary);
    // Set directly, since setChecked does not emit toggled when the box is already in that state,
    // so the lambda above might not run.
    perLineInSummary_->setEnabled(!boxes.perLine);
    posting_->setChecked(s.posting);
    // Journal codes are shown in upper case, so a code stored in lower case comes back in upper
    // case.
    cash_.journal->setText(s.kpJournal.toUpper());
    cash_.debit->setText(s.kpDebit);
    cash_.credit->setText(s.kpCredit);
    showMode(cash_.mode, s.kpMode);
    transfer_.journal->setText(s.bJournal.toUpper());
    transfer_.debit->setText(s.bDebit);
    transfer_.credit->setText(s.bCredit);
    showMode(transfer_.mode, s.bMode);
    cash_.box->setEnabled(s.posting);
    transfer_.box->setEnabled(s.posting);
}

// Values are taken as the widgets hold them, untrimmed. A mode is -1 when no entry is chosen.
articleimport::Settings TFormCikkImport::settings() const {
    articleimport::Settings s;
    s.file = file_->text();
    s.overwrite = overwrite_->isChecked();
    s.rounding = articles::roundingFromBoxes(perLine_->isChecked(), perLineInSummary_->isChecked());
    s.posting = posting_->isChecked();
    s.kpJournal = cash_.journal->text();
    s.kpDebit = cash_.debit->text();
    s.kpCredit = cash_.credit->text();
    s.kpMode = cash_.mode->currentIndex();
    s.bJournal = transfer_.journal->text();
    s.bDebit = transfer_.debit->text();
    s.bCredit = transfer_.credit->text();
    s.bMode = transfer_.mode->currentIndex();
    return s;
}

void TFormCikkImport::chooseFile() {
    const QString current = file_->text().trimmed();
    // The folder of the current path if it exists, otherwise the program folder, otherwise no
    // folder at all.
    QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = appContext() ? appContext()->programFolder : QString();
    const QStringList filters = {QStringLiteral("XLS állományok (*.xls)"), QStringLiteral("XLSX állományok (*.xlsx)"),
                                 QStringLiteral("CSV állományok (*.csv)"), QStringLiteral("Minden állomány (*.*)")};
    prompt::Request r;
    r.kind = prompt::Kind::OpenFile;
    r.caption = QStringLiteral("Import állomány:");
    r.folder = folder;
    r.filter = filters.join(QStringLiteral(";;"));
    // The list the user took last time: an .xlsx or .csv price list stays visible in its folder.
    const QString suffix = QFileInfo(current).suffix().toLower();
    // For example, "lista.csv" preselects the CSV filter. An empty path or any other suffix
    // preselects XLS.
    r.selectedFilter = suffix == QLatin1String("xlsx") ? filters[1]
                       : suffix == QLatin1String("csv") ? filters[2]
                                                        : filters[0];
    r.buttons = {prompt::Button::Ok, prompt::Button::Cancel};
    r.defaultButton = prompt::Button::Ok;
    const prompt::Answer a = prompt::current().ask(r);
    const QString chosen = a.button == prompt::Button::Ok ? a.text : QString();
    // Cancel or an empty answer leaves the field unchanged. Focus returns to it in both cases.
    if (!chosen.isEmpty()) file_->setText(chosen);
    file_->setFocus();
}

void TFormCikkImport::focusMissingField(const QString& message) {
    // The field a message is about: the first empty one that, left empty alone (all other empty
    // fields filled), still gives that message.
    using Fill = std::function<void(articleimport::Settings&)>;
    struct Candidate {
        QWidget* field;
        bool empty;
        Fill fill;
    };
    const auto blank = [](const QLineEdit* e) { return e->text().isEmpty(); };
    const auto none = [](const QComboBox* c) { return c->currentIndex() < 0; };
    const QString x = QStringLiteral("x");
    // The fillers "x" and mode 0 only make a field count as no longer empty. For example, with the
    // file and the cash journal both empty, the file is focused if checkSettings still gives the
    // same message once the journal is filled.
    const Candidate candidates[] = {
        {file_, blank(file_), [x](articleimport::Settings& s) { s.file = x; }},
        {cash_.journal, blank(cash_.journal), [x](articleimport::Settings& s) { s.kpJournal = x; }},
        {cash_.debit, blank(cash_.debit), [x](articleimport::Settings& s) { s.kpDebit = x; }},
        {cash_.credit, blank(cash_.credit), [x](articleimport::Settings& s) { s.kpCredit = x; }},
        {cash_.mode, none(cash_.mode), [](articleimport::Settings& s) { s.kpMode = 0; }},
        {transfer_.journal, blank(transfer_.journal), [x](articleimport::Settings& s) { s.bJournal = x; }},
        {transfer_.debit, blank(transfer_.debit), [x](articleimport::Settings& s) { s.bDebit = x; }},
        {transfer_.credit, blank(transfer_.credit), [x](articleimport::Settings& s) { s.bCredit = x; }},
        {transfer_.mode, none(transfer_.mode), [](articleimport::Settings& s) { s.bMode = 0; }},
    };
    for (const Candidate& c : candidates) {
        if (!c.empty) continue;
        articleimport::Settings others = settings();
        for (const Candidate& o : candidates)
            if (o.empty && &o != &c) o.fill(others);
        // When no single empty field reproduces the message, focus stays where it was.
        if (articleimport::checkSettings(others) == message) {
            c.field->setFocus();
            return;
        }
    }
}

bool TFormCikkImport::runImport() {
    // The text fields are trimmed in place, so the checked, saved and imported settings match what
    // the dialog shows.
    for (QLineEdit* e : {file_, cash_.journal, cash_.debit, cash_.credit, transfer_.journal, transfer_.debit, transfer_.credit})
        e->setText(e->text().trimmed());
    const articleimport::Settings s = settings();
    const QString problem = articleimport::checkSettings(s);
    // On a problem the dialog stays open, with the field concerned focused when it can be found.
    if (!problem.isEmpty()) {
        prompt::error(kError, problem);
        focusMissingField(problem);
        return false;
    }
    // Settings that cannot be saved are said, but do not keep the user from importing.
    QString writeError;
    if (!articleimport::writeSettings(settingsPath_, s, &writeError))
        prompt::error(kError, writeError.contains(settingsPath_) ? writeError : settingsPath_ + QStringLiteral(": ") + writeError);

    articleimport::Outcome outcome;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor when importFile throws as well, before the catch shows the
        // database error.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        outcome = articleimport::importFile(appContext()->formDB->DB1, s);
    } catch (const EDatabaseError& e) {
        prompt::error(kError, e.message());
        return false;
    }
    // Any status other than Done shows the outcome's own caption and message and keeps the dialog
    // open.
    if (outcome.status != articleimport::Outcome::Status::Done) {
        prompt::error(outcome.caption, outcome.message);
        return false;
    }
    prompt::message(outcome.caption, outcome.message);
    accept();
    return true;
}

bool TFormCikkImport::handleDialogKey(QKeyEvent* event) {
    // Only F2 without modifiers opens the chooser. Other keys, including Shift+F2, go to the base
    // dialog.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        chooseFile();
        return true;
    }
    return BaseDialog::handleDialogKey(event);
}
