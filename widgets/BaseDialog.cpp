#include "BaseDialog.h"

#include "Accessories.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace {
int& enterStyleRef() {
    static int s = 2;
    return s;
}
} // namespace

BaseDialog::BaseDialog(QWidget* parent, WindowKind kind) : QDialog(parent), treatment_(new WindowTreatment(this, kind)) {
    // Key preview: the dialog sees F9, ENTER and ESC before the focused field does.
    qApp->installEventFilter(this);
}

void BaseDialog::setEnterStyle(int s) { enterStyleRef() = (s == 1) ? 1 : 2; }
int BaseDialog::enterStyle() { return enterStyleRef(); }

void BaseDialog::setOkButton(QPushButton* button) {
    ok_ = button;
    if (ok_ && enterStyleRef() == 1 && !ok_->text().startsWith(QLatin1String("F9"))) ok_->setText(QStringLiteral("F9 ") + ok_->text());
    if (ok_) ok_->setDefault(enterStyleRef() == 2);
}

bool BaseDialog::eventFilter(QObject* watched, QEvent* event) {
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

QHBoxLayout* BaseDialog::confirmRow(QPushButton*& ok, QPushButton*& cancel, const std::function<void()>& confirm) {
    cancel = new QPushButton(QStringLiteral("&Mégsem"), this);
    cancel->setObjectName(QStringLiteral("BitBtnMegsem"));
    ok = new QPushButton(QStringLiteral("&Rendben"), this);
    ok->setObjectName(QStringLiteral("BitBtnOK"));
    if (confirm) connect(ok, &QPushButton::clicked, this, confirm);
    else connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setOkButton(ok);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(ok);
    return row;
}
