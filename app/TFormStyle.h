#pragma once
#include "BaseDialog.h"
#include "HandlingStyle.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
struct Tini;

/// "Beállitások": window colours, the ENTER style, the appearance and mixed-language copies.
/// OK saves "KEZSTIL.INI" and UTSOMAGYAR; the changes apply to windows opened afterwards.
class TFormStyle : public BaseDialog {
    Q_OBJECT
public:
    TFormStyle(const QString& programFolder, const QString& companyFolder, HandlingStyle& style, Tini& ini,
               QWidget* parent = nullptr);

    QRadioButton* enterConfirms() const { return enterConfirms_; }
    QRadioButton* enterNextField() const { return enterNext_; }
    QRadioButton* appearancePlain() const { return plain_; }
    QRadioButton* appearanceCustom() const { return custom_; }
    QCheckBox* mixedLanguages() const { return mixed_; }
    /// The style as edited so far.
    const HandlingStyle& edited() const { return edited_; }
    void setColor(int which, TColor color);

private:
    void save();
    void refreshSamples();
    void pickColor(int which);

    QString programFolder_;
    QString companyFolder_;
    HandlingStyle& style_;
    HandlingStyle edited_;
    Tini& ini_;
    QLabel* samples_[3];
    QRadioButton* enterConfirms_;
    QRadioButton* enterNext_;
    QRadioButton* plain_;
    QRadioButton* custom_;
    QCheckBox* mixed_;
};
