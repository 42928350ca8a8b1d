/*
 * Implements a masked yyyy.mm.dd line edit with a calendar button drawn inside its right end.
 * value() prefers the date read from the current text and falls back to the stored value_.
 * commitText() makes the text the stored value when the focus moves to another field, and exited()
 * is then emitted. The button and the Down key open a modal calendar placed under the field.
 */
#include "TdateEdit.h"

#include "Clock.h"
#include "DateRules.h"
#include "TFormNaptTop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace {
/// The glyph of the calendar button: a small page with a dark header and a grid of days.
QIcon calendarGlyph() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(2, 3, 11, 10);
    p.fillRect(3, 4, 10, 3, QColor(128, 0, 0));
    // Two rows (y 8 and 11) of three dots (x 4, 7 and 10) form six 2x2 squares under the header
    // strip.
    for (int y = 8; y <= 11; y += 3)
        for (int x = 4; x <= 11; x += 3) p.fillRect(x, y, 2, 2, Qt::black);
    return QIcon(pm);
}
} // namespace

TdateButton::TdateButton(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setIcon(calendarGlyph());
}

TdateEdit::TdateEdit(QWidget* parent) : QLineEdit(parent), button_(new TdateButton(this)), value_(daterules::emptyDate()) {
    // Four digits, ".", two digits, ".", two digits; '_' marks a position not yet typed.
    setInputMask(QStringLiteral("0000.00.00;_"));
    connect(button_, &QToolButton::clicked, this, &TdateEdit::openCalendar);
}

QDate TdateEdit::value() const {
    const auto typed = daterules::readText(displayText(), clock_::today());
    return typed.kind == daterules::TypedText::Invalid ? value_ : typed.date;
}

void TdateEdit::setValue(const QDate& date) {
    if (!date.isValid()) {
        value_ = daterules::emptyDate();
        clear();
        return;
    }
    value_ = date;
    setText(daterules::toText(date));
}

bool TdateEdit::isEmptyDate() const { return value() == daterules::emptyDate(); }

bool TdateEdit::commitText() {
    const auto typed = daterules::readText(displayText(), clock_::today());
    switch (typed.kind) {
    // Blank text changes only the stored value and leaves the text untouched.
    case daterules::TypedText::Empty: value_ = typed.date; return true;
    case daterules::TypedText::Valid: setValue(typed.date); return true;
    case daterules::TypedText::Invalid: break;
    }
    QApplication::beep();
    // When called from focusOutEvent the field has just lost the focus, so it takes the focus back
    // and the user stays on the text that is no date.
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
    return false;
}

void TdateEdit::openCalendar() {
    TFormNaptTop calendar(window());
    calendar.setCurrentDate(value());

    const QRect scr = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
    const QPoint fieldTop = mapToGlobal(QPoint(0, 0));
    int x = fieldTop.x();
    int y = fieldTop.y() + height() + 1;
    // This keeps the calendar on screen. On a screen 1920 wide, with the field at x 1800 and a
    // calendar 250 wide, x becomes 1920 - 250 - 1 = 1669. Near the bottom of the screen the
    // calendar sits above the field instead, with its bottom at the field's top.
    if (x + calendar.width() > scr.x() + scr.width()) x = scr.x() + scr.width() - calendar.width() - 1;
    if (y + calendar.height() > scr.y() + scr.height()) y = fieldTop.y() - calendar.height();
    calendar.move(x, y);

    if (calendar.exec() == QDialog::Accepted) setValue(calendar.currentDate());
}

void TdateEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Down && !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
        openCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TdateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Leaving the field is moving to another field of the same window; a window switch (such as
    // the calendar opening) or a field being hidden is no leave.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason || !isVisible())
        return;
    if (commitText()) emit exited();
}

void TdateEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    // The button is square and flush right: a field 24 high gets a 24x24 button with an 18x18
    // icon. The right text margin keeps typed text from running under the button.
    button_->setGeometry(width() - height(), 0, height(), height());
    button_->setIconSize(QSize(height() - 6, height() - 6));
    setTextMargins(0, 0, height(), 0);
}
