#pragma once
// The amount field: a numeric edit for money amounts with the program's own keys. "c" puts a
// selected "0" into it, "." and "," enter the decimal separator, "k" opens the calculator and
// takes its result; other letters and signs are ignored.
#include <QLineEdit>

class TAmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TAmountEdit(QWidget* parent = nullptr);

    /// The amount typed: the text without blanks as a number ("." is the decimal separator);
    /// 0 for an empty text or one that is not a number.
    double value() const;
    /// Shows `value` with decimals() fractional digits.
    void setValue(double value);
    /// Fractional digits shown by setValue (2 by default; 0 for whole forints).
    int decimals() const { return decimals_; }
    void setDecimals(int decimals);

    /// What "k" does: the field turns green and the calculator opens modally; a result that is a
    /// number becomes the value of an editable field (and editingFinished is emitted). The
    /// field's colours are restored afterwards. True when a value was taken.
    bool openCalculator();

    /// The background of the field while the calculator is open.
    static QColor calculatorColor();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool editable() const { return !isReadOnly() && isEnabled(); }
    void typeSeparator();
    bool acceptsText(const QString& text) const;

    int decimals_ = 2;
};
