/*
 * A money-amount line edit that filters keystrokes so the text stays a partial number, maps letter
 * keys to clearing, the decimal separator and the calculator, and reads and writes the amount as a
 * double. keyPressEvent sorts each key; digits, "-" and the separator get through only when
 * acceptsText finds the resulting text valid through isPartialAmount.
 */
#include "TAmountEdit.h"

#include "TFormSzamologep.h"

#include <QKeyEvent>

namespace {

/// What a numeric field may hold while it is typed: an optional leading "-", digits and at most
/// one decimal separator.
bool isPartialAmount(const QString& text) {
    int separators = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('-') && i == 0) continue;
        // A second "." falls through to the digit test and fails, because "." sorts below "0"; a
        // "-" after the first position fails the same way.
        if (c == QLatin1Char('.') && ++separators == 1) continue;
        if (c == QLatin1Char(' ')) continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

} // namespace

TAmountEdit::TAmountEdit(QWidget* parent) : QLineEdit(parent) { setAlignment(Qt::AlignRight); }

double TAmountEdit::value() const {
    QString t = text();
    t.remove(QLatin1Char(' '));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

void TAmountEdit::setValue(double value) { setText(QString::number(value, 'f', decimals_)); }

// Clamped to 0..10: 12 becomes 10 and -1 becomes 0.
void TAmountEdit::setDecimals(int decimals) { decimals_ = qBound(0, decimals, 10); }

QColor TAmountEdit::calculatorColor() { return QColor(0, 255, 0); }

bool TAmountEdit::acceptsText(const QString& typed) const {
    // The text as it would be after the typed text replaced the selection (or went in at the cursor).
    QString after = text();
    // Example: text "12.5", the cursor at the end and "." typed gives "12.5.", which is refused.
    if (hasSelectedText()) after.replace(selectionStart(), selectedText().size(), typed);
    else after.insert(cursorPosition(), typed);
    return isPartialAmount(after);
}

void TAmountEdit::typeSeparator() {
    const QString separator = QStringLiteral(".");  // the process-wide decimal separator
    if (editable() && acceptsText(separator)) insert(separator);
}

bool TAmountEdit::openCalculator() {
    const QPalette saved = palette();
    const bool savedAutoFill = autoFillBackground();
    const bool hadOwnPalette = testAttribute(Qt::WA_SetPalette);
    // A field that inherited its colours is tinted on a default palette, so no explicit palette is
    // left on it once the calculator closes.
    QPalette green = hadOwnPalette ? saved : QPalette();
    green.setColor(QPalette::Base, calculatorColor());
    setPalette(green);
    QString result;
    const bool closedWithResult = TFormSzamologep::compute(this, &result);
    if (hadOwnPalette) setPalette(saved);
    else setPalette(QPalette());  // back to the inherited colours of the window
    setAutoFillBackground(savedAutoFill);
    // A cancelled calculator, a field made read-only or disabled in the meantime, or a result that
    // is not a number leaves the value as it was.
    if (!closedWithResult || !editable()) return false;
    bool ok = false;
    const double v = result.trimmed().toDouble(&ok);
    if (!ok) return false;
    setValue(v);
    setFocus();
    // Emitted here because setValue changes the text from code, and QLineEdit raises
    // editingFinished only for the user's own editing.
    emit editingFinished();
    return true;
}

void TAmountEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Keys with Ctrl, Alt or Meta, and keys that do not give exactly one printable character, go
    // to QLineEdit unfiltered.
    const bool character = text.size() == 1 && text.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!character) {
        QLineEdit::keyPressEvent(event);  // backspace, delete, cursor keys, clipboard
        return;
    }
    const QChar c = text.at(0);
    if (c == QLatin1Char('c') || c == QLatin1Char('C')) {
        if (editable()) {
            // The "0" is selected, so the next digit typed replaces it.
            setText(QStringLiteral("0"));
            selectAll();
        }
    } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
        typeSeparator();
    } else if (c == QLatin1Char('k') || c == QLatin1Char('K')) {
        openCalculator();
    } else if (c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
        if (acceptsText(text)) QLineEdit::keyPressEvent(event);
    }
    // Any other character is ignored.
    event->accept();
}
