#pragma once
// The month calendar that drops down from a date field: a borderless silver window with the
// month's title and arrows, the week-day headings and six rows of seven day cells.
#include "DateRules.h"

#include <QDialog>
#include <QSet>

class TFormNaptTop : public QDialog {
    Q_OBJECT
public:
    explicit TFormNaptTop(QWidget* parent = nullptr);

    /// The selected day; the calendar starts on the field's date.
    QDate currentDate() const { return date_; }
    void setCurrentDate(const QDate& date);

    /// The page shown: first column, selected cell, cell texts (1..42 as cells[0..41]), title.
    const daterules::MonthGrid& grid() const { return grid_; }
    /// Pixel area of day cell 1..42 in the window.
    QRect cellRect(int cell) const;
    /// The column unit w and row height h the window is laid out with.
    int columnUnit() const { return w_; }
    int rowHeight() const { return h_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// Moves the selection to `to`: the whole page is redrawn when the month changes, otherwise
    /// only the previous and the new cell.
    void select(const QDate& to);
    /// The day cell of the shown month under a point, or 0.
    int dayCellAt(const QPoint& pos) const;

    QDate date_;
    daterules::MonthGrid grid_;
    int previousCell_ = 0;
    bool tracking_ = false;
    QSet<int> pressedKeys_;
    int w_ = 0;
    int h_ = 0;
};
