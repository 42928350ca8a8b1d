#pragma once
#include "WindowTreatment.h"

#include <QDialog>

#include <functional>

class QHBoxLayout;

class QPushButton;

/// The base of every dialog. The key convention: F9 confirms, ESC cancels, ENTER confirms
/// (style 2) or moves to the next field (style 1, where the OK button's caption gains the prefix
/// "F9"), F10 starts the calculator and F11 the calendar, F1 opens the help topic. And the common
/// treatment of every window (WindowTreatment): colours of the window's kind, help topics,
/// scaling, translation, remembered position and size. Give the dialog an objectName (its class
/// name): the treatment names its files after it.
class BaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit BaseDialog(QWidget* parent = nullptr, WindowKind kind = WindowKind::Normal);

    WindowTreatment* treatment() const { return treatment_; }
    /// Which of the user's colour pairs the dialog takes (set before it is first shown).
    void setWindowKind(WindowKind kind) { treatment_->setKind(kind); }
    /// The dialog's help topic, given to its controls without one (set before it is first shown).
    void setHelpTopic(const QString& topic) { treatment_->setHelpTopic(topic); }

    /// The ENTER style of the user (1 or 2), set at start-up from the handling style.
    static void setEnterStyle(int style);
    static int enterStyle();

protected:
    /// The button that confirms the dialog; F9 (and ENTER in style 2) click it.
    void setOkButton(QPushButton* button);
    /// The right-aligned row of "&Mégsem" (rejects) and "&Rendben" (the OK button; runs `confirm`,
    /// or accepts when none is given), with the object names BitBtnMegsem and BitBtnOK.
    QHBoxLayout* confirmRow(QPushButton*& ok, QPushButton*& cancel, const std::function<void()>& confirm = {});
    /// The right-aligned row of "OK" (runs `confirm`, or accepts) and "Mégsem" (rejects) of the
    /// shell's own dialogs, with the same object names.
    QHBoxLayout* okCancelRow(const std::function<void()>& confirm = {});
    QPushButton* okButton() const { return ok_; }
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Sees every key pressed in the dialog before the focused control does; true when the key
    /// was used. The default is the key convention above; a window with keys of its own
    /// overrides it and hands the rest to this one.
    virtual bool handleDialogKey(QKeyEvent* event);

private:
    QPushButton* ok_ = nullptr;
    WindowTreatment* treatment_;
};
