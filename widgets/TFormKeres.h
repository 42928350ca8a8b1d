#pragma once
#include "BaseDialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

/// The search dialog "Keresés" that the browsers share. The caller sets the title, the prompt
/// and which options are shown, runs it with exec() and reads the text and the options. The
/// text and the check boxes keep their values between openings; the search mode goes back to
/// "Keresés előlről" every time the dialog is shown.
///
/// Keys: "&Rendben", F9 and (handling style 2) ENTER confirm; ESC and "&Mégsem" cancel; F10 and
/// F11 start the calculator and the calendar.
class TFormKeres : public BaseDialog {
    Q_OBJECT
public:
    enum class Mode { FromStart, AfterCurrent };

    explicit TFormKeres(QWidget* parent = nullptr);

    /// The label in front of the text field ("Partner név:"), translated through "Strings.lng".
    void setPrompt(const QString& prompt);
    QString prompt() const;
    /// Which options are shown: "Szöveg részlet bárhol", the case option and "Keresési mód".
    /// A hidden option keeps its value and is still read by the caller.
    void setOptionsVisible(bool anywhere, bool ignoreCase, bool mode);

    QString text() const;
    void setText(const QString& text);
    /// "Szöveg részlet bárhol": the text may stand anywhere in the searched value.
    bool anywhere() const;
    void setAnywhere(bool on);
    /// Upper and lower case count as the same letter (ticked at first).
    bool ignoreCase() const;
    void setIgnoreCase(bool on);
    /// "Keresés előlről" or "Keresés az adott pozició után".
    Mode mode() const;
    void setMode(Mode mode);

    // The controls, for the key conventions and tests.
    QLabel* promptLabel() const { return prompt_; }
    QLineEdit* textEdit() const { return text_; }
    QCheckBox* anywhereBox() const { return anywhere_; }
    QCheckBox* ignoreCaseBox() const { return ignoreCase_; }
    QGroupBox* modeBox() const { return modeBox_; }
    QRadioButton* fromStartButton() const { return fromStart_; }
    QRadioButton* afterCurrentButton() const { return afterCurrent_; }
    QPushButton* rendbenButton() const { return ok_; }
    QPushButton* megsemButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* prompt_;
    QLineEdit* text_;
    QCheckBox* anywhere_;
    QCheckBox* ignoreCase_;
    QGroupBox* modeBox_;
    QRadioButton* fromStart_;
    QRadioButton* afterCurrent_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
