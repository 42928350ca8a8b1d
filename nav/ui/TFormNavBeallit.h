#pragma once
#include "BaseDialog.h"
#include "NavSettings.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

/// "NAV adatszolgáltatás beállításai": what the invoice data reports need of the company that
/// the program keeps nowhere else: the structured address, the technical user (the password and
/// the keys masked), the identification of the software and the system reported to ("Teszt", the
/// authority's test system, unless the user chooses "Éles"). The fields come from [NAV] of the
/// company's BLV.INI; "&Rendben" checks them and writes them back (the secrets protected).
class TFormNavBeallit : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormNavBeallit(QWidget* parent = nullptr);

    /// "&Rendben": true when the settings were written (the window then closes with OK).
    bool save();
    /// The fields as the settings file takes them.
    nav::NavSettings settings() const;
    const QString& settingsPath() const { return settingsPath_; }

    /// A field by its key in [NAV] ("IRSZ", "LOGIN", "JELSZO", ...); nullptr for another key.
    QLineEdit* field(const QString& key) const;
    QComboBox* operationBox() const { return operation_; }
    QRadioButton* testButton() const { return test_; }
    QRadioButton* productionButton() const { return production_; }

    /// What is wrong with the fields, as a Hungarian sentence, and the key of the field it is
    /// about; empty when they can be saved. Fields left empty are allowed: reporting then stays
    /// off until they are filled.
    static QString problem(const nav::NavSettings& s, QString* key = nullptr);

private:
    void showSettings(const nav::NavSettings& s);

    QString settingsPath_;
    nav::NavSettings loaded_;
    QList<QPair<QString, QLineEdit*>> fields_;
    QComboBox* operation_;
    QRadioButton *test_, *production_;
};
