#pragma once
// The date field of the invoicing, cash and list screens: a masked field for yyyy.mm.dd with a
// button at its right end (and the Down key) that drops down the month calendar.
#include <QDate>
#include <QLineEdit>
#include <QToolButton>

/// The calendar button inside the date field: square, as wide as the field is high, never
/// a tab stop.
class TdateButton : public QToolButton {
    Q_OBJECT
public:
    explicit TdateButton(QWidget* parent = nullptr);
};

class TdateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TdateEdit(QWidget* parent = nullptr);

    /// The date held by the field. While the text converts to a date (or is blank) that is the
    /// date read from it, so a dialog confirmed with F9 before the focus left the field gets what
    /// the user typed; otherwise the last date set or accepted. A blank field holds 1900.01.01.
    QDate value() const;
    /// Sets the date and shows it as yyyy.mm.dd; an invalid QDate (a database "no date") stands
    /// for the empty date: the value becomes 1900.01.01 and the text is blank.
    void setValue(const QDate& date);
    /// True when the field holds the empty date 1900.01.01.
    bool isEmptyDate() const;

    /// Applies the rules of leaving the field now: blank text makes the value 1900.01.01, a date
    /// becomes the value and is shown as yyyy.mm.dd; text that is no date beeps, keeps (or takes)
    /// the focus, leaves value and text as they are and returns false.
    bool commitText();

    /// Drops down the calendar below the field (above it near the bottom of the screen) on the
    /// field's value; accepting it sets the value.
    void openCalendar();

    TdateButton* button() const { return button_; }

signals:
    /// The screen's own leave handling: the focus left the field and its text was accepted
    /// (the value is already updated). Not emitted when the text was no date.
    void exited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TdateButton* button_;
    QDate value_;
};
