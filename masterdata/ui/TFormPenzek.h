#pragma once
#include "BaseDialog.h"

class QPlainTextEdit;
class QPushButton;

/// "Pénznemek": the currency list "Penzek.ini" of the program folder in a memo, one code a line
/// (empty when the file is missing). "&Rendben" writes the memo's lines back to the file.
class TFormPenzek : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormPenzek(QWidget* parent = nullptr);

    /// "&Rendben": writes the file and closes with OK (stays open, saying why, when it cannot).
    void save();

    QPlainTextEdit* memo() const { return memo_; }
    QPushButton* rendbenButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString programFolder_;
    QPlainTextEdit* memo_;
    QPushButton* ok_;
};
