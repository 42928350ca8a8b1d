#pragma once
// "Számológép": the calculator window opened from an amount field with "k". Buttons and keys
// are forwarded to the Calculator; the result button closes the window with the display text.
#include "BaseDialog.h"
#include "Calculator.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class TFormSzamologep : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormSzamologep(QWidget* parent = nullptr);

    /// Opens the window modally (a fresh calculator each time); true when it was closed with the
    /// result button, with the display text in `result`.
    static bool compute(QWidget* parent, QString* result);

    const Calculator& calculator() const { return calc_; }
    /// The display text the window was closed with (empty until then).
    const QString& result() const { return result_; }
    QLineEdit* display() const { return display_; }
    QListWidget* tape() const { return tape_; }
    /// The button with this caption ("7", "MR", "X", "=", ...); the result button is "B" and the
    /// close button "Bezár".
    QPushButton* button(const QString& caption) const;
    /// How many times the window beeped (a key or button that could not be used).
    int beeps() const { return beeps_; }

protected:
    /// ENTER is "=", F9 the result button; typed characters drive the calculator (see the
    /// keyboard rules of Calculator); everything else follows the dialog convention.
    bool handleDialogKey(QKeyEvent* event) override;

private:
    void refresh();
    void beep();
    void check(bool ok);
    void pressResult();
    void typed(const QString& text);

    Calculator calc_;
    QLineEdit* display_;
    QListWidget* tape_;
    QString result_;
    int beeps_ = 0;
};
