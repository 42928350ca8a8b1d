#pragma once
#include <QDialog>

class QPushButton;

/// The key convention of every dialog: F9 confirms, ESC cancels, ENTER confirms (style 2) or
/// moves to the next field (style 1, where the OK button's caption gains the prefix "F9"),
/// F10 starts the calculator and F11 the calendar.
class BaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit BaseDialog(QWidget* parent = nullptr);

    /// The ENTER style of the user (1 or 2), set at start-up from the handling style.
    static void setEnterStyle(int style);
    static int enterStyle();

protected:
    /// The button that confirms the dialog; F9 (and ENTER in style 2) click it.
    void setOkButton(QPushButton* button);
    QPushButton* okButton() const { return ok_; }
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Sees every key pressed in the dialog before the focused control does; true when the key
    /// was used. The default is the key convention above; a window with keys of its own
    /// overrides it and hands the rest to this one.
    virtual bool handleDialogKey(QKeyEvent* event);

private:
    QPushButton* ok_ = nullptr;
};
