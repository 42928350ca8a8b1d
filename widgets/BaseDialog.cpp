/*
 * Carries out the dialog key convention: an application-wide event filter hands key presses aimed
 * at the dialog or any child of it to handleDialogKey before the focused control gets them, and
 * keyPressEvent does the same for keys that reach the dialog itself. The ENTER style is one
 * process-wide value read by setOkButton and handleDialogKey. The button-row helpers create, name
 * and connect the OK and cancel buttons and register the OK button, so that F9 and ENTER press it.
 */
#include "BaseDialog.h"

#include "Accessories.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace {
// A function-local static holds the style; it stays 2 (ENTER confirms) until setEnterStyle is
// called.
int& enterStyleRef() {
    static int s = 2;
    return s;
}
} // namespace

BaseDialog::BaseDialog(QWidget* parent, WindowKind kind) : QDialog(parent), treatment_(new WindowTreatment(this, kind)) {
    // Key preview: the dialog sees F9, ENTER and ESC before the focused field does.
    qApp->installEventFilter(this);
}

// Any value other than 1 becomes 2, so the style is always 1 or 2; for example 0 or 3 give 2.
void BaseDialog::setEnterStyle(int s) { enterStyleRef() = (s == 1) ? 1 : 2; }
int BaseDialog::enterStyle() { return enterStyleRef(); }

void BaseDialog::setOkButton(QPushButton* button) {
    ok_ = button;
    // In style 1 the caption gains "F9 " only once: the startsWith check stops a second call from
    // making "F9 F9 OK".
    if (ok_ && enterStyleRef() == 1 && !ok_->text().startsWith(QLatin1String("F9"))) ok_->setText(QStringLiteral("F9 ") + ok_->text());
    if (ok_) ok_->setDefault(enterStyleRef() == 2);
}

bool BaseDialog::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the keys of every window in the application, so it acts only while this
    // dialog is visible and active, and only for this dialog or its children; all other keys pass
    // on.
    if (event->type() == QEvent::KeyPress && isVisible() && isActiveWindow()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w)) && handleDialogKey(static_cast<QKeyEvent*>(event))) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void BaseDialog::keyPressEvent(QKeyEvent* event) {
    if (!handleDialogKey(event)) QDialog::keyPressEvent(event);
}

bool BaseDialog::handleDialogKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F9:
        if (ok_) {
            if (ok_->isEnabled()) ok_->click();
        } else {
            accept();
        }
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F10:
        accessories::calculator(this);
        return true;
    case Qt::Key_F11:
        accessories::calendar(this);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A multi-line text field keeps its ENTER; a button under the focus is pressed.
        QWidget* focus = focusWidget();
        if (focus && (focus->inherits("QPlainTextEdit") || focus->inherits("QTextEdit"))) return false;
        // ENTER clicks a focused button other than OK in either style; the OK button, like any
        // other control, falls through to the style rule below.
        if (auto* pb = qobject_cast<QPushButton*>(focus); pb && pb != ok_) {
            pb->click();
            return true;
        }
        if (enterStyleRef() == 1) {
            focusNextChild();
        } else if (ok_) {
            if (ok_->isEnabled()) ok_->click();
        } else {
            accept();
        }
        return true;
    }
    default: return false;
    }
}

namespace {

/// The named, connected OK and cancel buttons of a dialog, laid out right-aligned in the given order.
QHBoxLayout* okAndCancel(BaseDialog* dialog, const QString& okCaption, const QString& cancelCaption, bool okFirst,
                         const std::function<void()>& confirm, QPushButton*& ok, QPushButton*& cancel) {
    cancel = new QPushButton(cancelCaption, dialog);
    cancel->setObjectName(QStringLiteral("BitBtnMegsem"));
    ok = new QPushButton(okCaption, dialog);
    ok->setObjectName(QStringLiteral("BitBtnOK"));
    if (confirm) QObject::connect(ok, &QPushButton::clicked, dialog, confirm);
    else QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(okFirst ? ok : cancel);
    row->addWidget(okFirst ? cancel : ok);
    return row;
}

} // namespace

QHBoxLayout* BaseDialog::confirmRow(QPushButton*& ok, QPushButton*& cancel, const std::function<void()>& confirm) {
    QHBoxLayout* row = okAndCancel(this, QStringLiteral("&Rendben"), QStringLiteral("&Mégsem"), false, confirm, ok, cancel);
    setOkButton(ok);
    return row;
}

QHBoxLayout* BaseDialog::okCancelRow(const std::function<void()>& confirm) {
    QPushButton *ok = nullptr, *cancel = nullptr;
    QHBoxLayout* row = okAndCancel(this, QStringLiteral("OK"), QStringLiteral("Mégsem"), true, confirm, ok, cancel);
    setOkButton(ok);
    return row;
}
