#pragma once
// The state and the rules of the calculator window ("Számológép"): accumulator, memory, pending
// operator, the display text and the tape. The window only forwards its buttons and keys here.
#include <QString>
#include <QStringList>

class Calculator {
public:
    /// The operators; None: the last "=" finished the chain, the next operand starts a new one.
    enum class Operator { None, Add, Subtract, Multiply, Divide };

    /// The state of a freshly opened window: accumulator and memory 0, pending "+", empty
    /// display, empty tape.
    Calculator() = default;
    void reset() { *this = Calculator(); }

    /// Digits "0"-"9" and ".": appended to the display; a display of "0" (or one that shows no
    /// number, such as "Error") is replaced. False (nothing changes) for any other character.
    bool digit(QChar c);
    /// "+/-": adds or removes a leading "-".
    void toggleSign();
    /// "AC": accumulator 0, empty display, pending "+".
    void allClear();
    /// "C": the display becomes "0".
    void clearDisplay();

    /// "MC", "MR", "M+", "M-", each written on the tape. M+ and M- return false (the window beeps)
    /// and change nothing when the display is not a number.
    void memoryClear();
    void memoryRecall();
    bool memoryAdd();
    bool memorySubtract();

    /// An operator button: performs "=", then writes the display and the operator on the tape,
    /// makes the operator pending, takes the display's value as the accumulator and clears the
    /// display. False when the display is not a number (the window beeps; nothing changes).
    bool pressOperator(Operator op);
    /// "=": writes the display with " =" on the tape, applies the pending operator, shows the
    /// accumulator and writes it with " *** " on the tape. The chain ends there: no operator stays
    /// pending, so a following operator takes the result as it is ("12 + 3 =" then "X 2 =" gives
    /// 30, not (15 + 15) X 2). Division by zero sets the accumulator to
    /// 0, shows "Error" and returns false (the window beeps). A display that is not a number
    /// returns false and changes nothing.
    bool equals();

    /// The display as typed into the display field: only digits and points are kept (a comma
    /// counts as a point), a leading "-" only when the display had one before.
    void setDisplayText(const QString& text);

    double accumulator() const { return accumulator_; }
    double memory() const { return memory_; }
    Operator pending() const { return pending_; }
    const QString& display() const { return display_; }
    const QStringList& tape() const { return tape_; }

    /// The sign of an operator on the tape and on its button: "+", "-", "X", "/".
    static QString symbol(Operator op);
    /// A number as the display shows it: up to 15 significant digits, "." as decimal separator.
    static QString format(double value);
    /// The value of a display text; false when it is not a number.
    static bool parse(const QString& text, double* value);

private:
    double accumulator_ = 0;
    double memory_ = 0;
    Operator pending_ = Operator::Add;
    QString display_;
    QStringList tape_;
};
