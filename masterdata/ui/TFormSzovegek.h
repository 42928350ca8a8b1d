#pragma once
#include "BaseDialog.h"
#include "CompanyTexts.h"

#include <QList>

class QComboBox;
class QPushButton;
class QTabWidget;

/// "Szövegek": the editor of the company data and invoice texts of a language file. Choose the
/// language (the settings' language list, the first selected) and "&Megnyitás": one tab per
/// section with a row per key, its editor chosen by the key's [SETUPLABEL] entry (text, integer or
/// yes/no; hidden keys are left out). "Mentés" writes the values and the entries into the
/// company folder's file and closes; "Mégsem" closes without writing.
class TFormSzovegek : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormSzovegek(QWidget* parent = nullptr);

    /// "&Megnyitás" of the language chosen in the list.
    void openLanguage();
    /// "Mentés": false (after saying why) when the file cannot be written.
    bool save();

    QComboBox* languageBox() const { return languages_; }
    QTabWidget* tabs() const { return tabs_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* saveButton() const { return save_; }
    /// The editor of a key (QLineEdit, QSpinBox or QCheckBox); nullptr when it has none.
    QWidget* editorOf(const QString& section, const QString& key) const;

private:
    struct Row {
        int section;
        int field;
        QWidget* editor;
    };
    QString programFolder_;
    QString companyFolder_;
    companytexts::TextsFile file_;
    bool loaded_ = false;
    QList<Row> rows_;
    QComboBox* languages_;
    QTabWidget* tabs_;
    QPushButton* open_;
    QPushButton* save_;
};
