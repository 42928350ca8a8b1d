/*
 * Edits one language's company texts. The constructor fills the language list from the settings.
 * openLanguage loads the file through companytexts::load and rebuilds the tabs: one scrollable
 * grid per section, with an editor per visible field, each recorded in rows_ with its section and
 * field indexes. save copies the editor values into a copy of the loaded file, marks the changed
 * fields and writes through companytexts::save. Only on success does that copy become file_.
 * Saving is disabled until a language is opened, because rows_ and file_ are only filled then.
 */
#include "TFormSzovegek.h"

#include "AppContext.h"
#include "Prompt.h"
#include "Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

using companytexts::EntryType;

TFormSzovegek::TFormSzovegek(QWidget* parent)
    : BaseDialog(parent), programFolder_(appContext()->programFolder), companyFolder_(appContext()->companyFolder) {
    setObjectName(QStringLiteral("TFormSzovegek"));
    setWindowTitle(QStringLiteral("Szövegek"));
    setHelpTopic(QStringLiteral("torzsadatok"));
    languages_ = new QComboBox(this);
    languages_->setObjectName(QStringLiteral("CBNyelv"));
    windowtreatment::setTextsFromCode(languages_);  // the settings' list, not the translation's
    languages_->addItems(appContext()->ini.languages);
    // With no languages the index is -1, and openLanguage then returns at once on the empty text.
    languages_->setCurrentIndex(languages_->count() > 0 ? 0 : -1);
    open_ = new QPushButton(QStringLiteral("&Megnyitás"), this);
    open_->setObjectName(QStringLiteral("BtnMegnyitas"));
    save_ = new QPushButton(QStringLiteral("Mentés"), this);
    save_->setObjectName(QStringLiteral("BtnMentes"));
    save_->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Mégsem"), this);
    cancel->setObjectName(QStringLiteral("BtnMegsem"));
    // Without auto-default, Enter in an editor does not press a focused or default button.
    for (QPushButton* b : {open_, save_, cancel}) b->setAutoDefault(false);
    connect(open_, &QPushButton::clicked, this, &TFormSzovegek::openLanguage);
    // The window closes only when the write succeeded.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (save()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    tabs_->setMinimumSize(620, 420);

    auto* top = new QHBoxLayout;
    top->addWidget(languages_);
    top->addWidget(open_);
    top->addStretch();
    top->addWidget(save_);
    top->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs_, 1);
}

void TFormSzovegek::openLanguage() {
    if (languages_->currentText().isEmpty()) return;
    // rows_ holds indexes into file_, so the tabs and rows must be rebuilt together with the newly
    // loaded file.
    tabs_->clear();
    rows_.clear();
    file_ = companytexts::load(programFolder_, companyFolder_, languages_->currentText());
    for (int s = 0; s < file_.sections.size(); ++s) {
        const companytexts::TextSection& sec = file_.sections[s];
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        grid->setVerticalSpacing(2);
        int line = 0;
        for (int i = 0; i < sec.fields.size(); ++i) {
            const companytexts::TextField& f = sec.fields[i];
            // Hidden fields get no row, so save passes their loaded values through unchanged.
            if (f.hidden) continue;
            auto* label = new QLabel(f.caption, page);
            label->setFixedWidth(280);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QWidget* editor = nullptr;
            switch (f.type) {
            case EntryType::Text: {
                auto* e = new QLineEdit(f.value, page);
                e->setFixedWidth(250);
                editor = e;
                break;
            }
            case EntryType::Integer: {
                auto* e = new QSpinBox(page);
                // The full int range keeps any stored integer from being clamped by the spin box.
                e->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
                e->setValue(companytexts::integerValue(f.value));
                editor = e;
                break;
            }
            case EntryType::YesNo: {
                auto* e = new QCheckBox(page);
                e->setChecked(companytexts::yesNoValue(f.value));
                editor = e;
                break;
            }
            }
            // The object name is "section.key", e.g. key X in section Y becomes "Y.X".
            editor->setObjectName(sec.name + QLatin1Char('.') + f.key);
            grid->addWidget(label, line, 0);
            grid->addWidget(editor, line, 1, Qt::AlignLeft);
            ++line;
            rows_ << Row{s, i, editor};
        }
        // The empty stretch row below the last field keeps the rows at the top; the column-2
        // stretch keeps the fixed-width label and editor columns from widening.
        grid->setRowStretch(line, 1);
        grid->setColumnStretch(2, 1);
        auto* scroll = new QScrollArea;
        scroll->setWidget(page);
        scroll->setWidgetResizable(true);
        tabs_->addTab(scroll, translation::text(sec.captionEntry));
    }
    loaded_ = true;
    save_->setEnabled(true);
}

// Scans rows_ and matches the section name and key without regard to case. Hidden fields, or a
// lookup before any language is opened, give nullptr.
QWidget* TFormSzovegek::editorOf(const QString& section, const QString& key) const {
    for (const Row& r : rows_) {
        const companytexts::TextSection& sec = file_.sections[r.section];
        if (sec.name.compare(section, Qt::CaseInsensitive) == 0 &&
            sec.fields[r.field].key.compare(key, Qt::CaseInsensitive) == 0)
            return r.editor;
    }
    return nullptr;
}

bool TFormSzovegek::save() {
    // Before any language is opened there is nothing to write.
    if (!loaded_) return false;
    companytexts::TextsFile out = file_;
    for (const Row& r : rows_) {
        companytexts::TextField& f = out.sections[r.section].fields[r.field];
        if (auto* e = qobject_cast<QLineEdit*>(r.editor)) {
            // A field counts as changed only when the editor's value differs from the value as
            // loaded.
            f.changed = e->text() != f.value;
            f.value = e->text();
        } else if (auto* e = qobject_cast<QSpinBox*>(r.editor)) {
            f.changed = e->value() != companytexts::integerValue(f.value);
            f.value = QString::number(e->value());
        } else if (auto* e = qobject_cast<QCheckBox*>(r.editor)) {
            f.changed = e->isChecked() != companytexts::yesNoValue(f.value);
            // Yes/no values are written as "I" or "N".
            f.value = e->isChecked() ? QStringLiteral("I") : QStringLiteral("N");
        }
    }
    QString error;
    // On failure file_ keeps the loaded values and this copy's changed flags are discarded, so the
    // next save recomputes them.
    if (!companytexts::save(out, programFolder_, &error)) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("A szövegek nem írhatók ki: ") + error);
        return false;
    }
    for (companytexts::TextSection& sec : out.sections)
        for (companytexts::TextField& f : sec.fields) {
            // A changed field is marked as present in the file once written, and its changed flag
            // is reset so the next save starts clean.
            f.inFile = f.inFile || f.changed;
            f.changed = false;
        }
    file_ = out;
    return true;
}
