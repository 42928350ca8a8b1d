/*
 * Builds a modal calculator window around a Calculator object, made of a tape list, an editable
 * display and a grid of buttons. Each button or typed key calls one Calculator operation, then
 * refresh() copies the calculator's display and tape into the widgets. An operation that reports
 * failure goes through check(), which beeps and counts the beep first. The "B" button, a typed "B"
 * or F9 store a non-empty display text in result_ and accept the window, and compute() hands that
 * text back.
 */
#include "TFormSzamologep.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormSzamologep::TFormSzamologep(QWidget* parent) : BaseDialog(parent, WindowKind::Auxiliary) {
    setObjectName(QStringLiteral("TFormSzamologep"));
    setHelpTopic(QStringLiteral("billentyuk"));
    setWindowTitle(QStringLiteral("Számológép"));
    tape_ = new QListWidget(this);
    tape_->setObjectName(QStringLiteral("ListSzalag"));
    windowtreatment::setTextsFromCode(tape_);
    tape_->setFocusPolicy(Qt::NoFocus);
    tape_->setMinimumHeight(120);
    display_ = new QLineEdit(this);
    display_->setObjectName(QStringLiteral("EdKijelzo"));
    display_->setAlignment(Qt::AlignRight);
    QFont f = display_->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    display_->setFont(f);
    // Keys the display itself edits (backspace, delete, paste): the calculator takes the cleaned text.
    connect(display_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires only on user edits, not on setText(), so refresh() writing the display
        // back does not re-enter this handler.
        calc_.setDisplayText(text);
        refresh();
    });

    auto* grid = new QGridLayout;
    using Op = Calculator::Operator;
    // Every button is kept out of the focus chain and is not auto-default, so the keyboard focus
    // stays in the display and no button takes Enter as the dialog's default.
    auto add = [this, grid](const QString& caption, const QString& name, int row, int col, auto slot, int colSpan = 1) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(44, 32);
        grid->addWidget(b, row, col, 1, colSpan);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    add(QStringLiteral("MC"), QStringLiteral("BtnMC"), 0, 0, [this] { calc_.memoryClear(); refresh(); });
    add(QStringLiteral("MR"), QStringLiteral("BtnMR"), 0, 1, [this] { calc_.memoryRecall(); refresh(); });
    add(QStringLiteral("M+"), QStringLiteral("BtnMPlusz"), 0, 2, [this] { check(calc_.memoryAdd()); });
    add(QStringLiteral("M-"), QStringLiteral("BtnMMinusz"), 0, 3, [this] { check(calc_.memorySubtract()); });
    add(QStringLiteral("AC"), QStringLiteral("BtnAC"), 0, 4, [this] { calc_.allClear(); refresh(); });
    // The digit pad fills rows 1 to 4 and columns 0 to 2. The null slot leaves row 4, column 2
    // free for the "+/-" button placed below.
    const char* digits[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", ".", nullptr}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            if (!digits[r][c]) continue;
            const QChar ch = QLatin1Char(digits[r][c][0]);
            const QString name = ch == QLatin1Char('.') ? QStringLiteral("BtnPont") : QStringLiteral("Btn") + ch;
            add(QString(ch), name, r + 1, c, [this, ch] { calc_.digit(ch); refresh(); });
        }
    add(QStringLiteral("+/-"), QStringLiteral("BtnElojel"), 4, 2, [this] { calc_.toggleSign(); refresh(); });
    add(QStringLiteral("/"), QStringLiteral("BtnOszt"), 1, 3, [this] { check(calc_.pressOperator(Op::Divide)); });
    add(QStringLiteral("X"), QStringLiteral("BtnSzor"), 2, 3, [this] { check(calc_.pressOperator(Op::Multiply)); });
    add(QStringLiteral("-"), QStringLiteral("BtnKivon"), 3, 3, [this] { check(calc_.pressOperator(Op::Subtract)); });
    add(QStringLiteral("+"), QStringLiteral("BtnOsszead"), 4, 3, [this] { check(calc_.pressOperator(Op::Add)); });
    add(QStringLiteral("C"), QStringLiteral("BtnC"), 1, 4, [this] { calc_.clearDisplay(); refresh(); });
    add(QStringLiteral("="), QStringLiteral("BtnEgyenlo"), 2, 4, [this] { check(calc_.equals()); });
    QPushButton* result = add(QStringLiteral("B"), QStringLiteral("BtnEredmeny"), 3, 4, [this] { pressResult(); });
    result->setToolTip(QStringLiteral("\"B\" Eredmény -> inpumezõbe"));
    add(QStringLiteral("Bezár"), QStringLiteral("BtnBezar"), 4, 4, [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tape_, 1);
    layout->addWidget(display_);
    layout->addLayout(grid);
    display_->setFocus();
    refresh();
}

bool TFormSzamologep::compute(QWidget* parent, QString* result) {
    // Each call builds a new window, so each call starts with a fresh calculator. result may be
    // null when the caller wants only the accepted flag.
    TFormSzamologep w(parent);
    if (w.exec() != QDialog::Accepted) return false;
    if (result) *result = w.result();
    return true;
}

QPushButton* TFormSzamologep::button(const QString& caption) const {
    // Searches every child button in turn and returns the first one whose caption matches, or
    // nullptr when none does.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

void TFormSzamologep::refresh() {
    // The display is written only when its text differs, so a display already equal to the
    // calculator's keeps its cursor and selection.
    if (display_->text() != calc_.display()) display_->setText(calc_.display());
    const QStringList& lines = calc_.tape();
    if (tape_->count() > lines.size()) tape_->clear();
    for (int i = tape_->count(); i < lines.size(); ++i) tape_->addItem(lines.at(i));
    tape_->scrollToBottom();
}

void TFormSzamologep::beep() {
    ++beeps_;
    QApplication::beep();
}

void TFormSzamologep::check(bool ok) {
    if (!ok) beep();
    refresh();
}

void TFormSzamologep::pressResult() {
    // An empty display neither beeps nor closes the window.
    if (calc_.display().isEmpty()) return;
    result_ = calc_.display();
    accept();
}

void TFormSzamologep::typed(const QString& text) {
    using Op = Calculator::Operator;
    for (QChar c : text) {
        // A typed "C" clears everything, unlike the "C" button, which only clears the display.
        switch (c.unicode()) {
        case '=': check(calc_.equals()); break;
        case 'X': case 'x': case '*': check(calc_.pressOperator(Op::Multiply)); break;
        case '/': check(calc_.pressOperator(Op::Divide)); break;
        case '+': check(calc_.pressOperator(Op::Add)); break;
        case '-': check(calc_.pressOperator(Op::Subtract)); break;
        // This returns instead of breaking: once the window is accepted, the rest of the typed
        // text is dropped.
        case 'B': case 'b': pressResult(); return;
        case 'C': case 'c': calc_.allClear(); refresh(); break;
        case ',': calc_.digit(QLatin1Char('.')); refresh(); break;
        default:
            // Digits and the point; anything else never reaches the display.
            calc_.digit(c);
            refresh();
            break;
        }
    }
}

bool TFormSzamologep::handleDialogKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        check(calc_.equals());
        return true;
    case Qt::Key_F9:
        pressResult();
        return true;
    default: break;
    }
    const QString text = event->text();
    // Only the first character decides. Keys pressed with Ctrl, Alt or Meta, and keys that print
    // nothing, stay with the base dialog's handling.
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable) {
        typed(text);
        return true;
    }
    return BaseDialog::handleDialogKey(event);
}
