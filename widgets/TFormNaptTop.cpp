#include "TFormNaptTop.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

#include <cmath>

namespace {
const char* const weekDays[7] = {"Va", "Hé", "Ke", "Sz", "Cs", "Pé", "Sz"};
constexpr int leftMargin = 4; // the 8 extra pixels of the width, half on each side
constexpr int topMargin = 1;  // the 2 extra pixels of the height
constexpr int arrowBox = 16;
// Mouse areas of the month arrows, fixed in pixels from the top left corner.
constexpr int arrowAreaHeight = 25;
constexpr int backAreaWidth = 25;
constexpr int forwardAreaLeft = 150;
} // namespace

TFormNaptTop::TFormNaptTop(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    // The calendar is laid out for "MS Sans Serif" at 6 points, a bitmap font that never draws
    // below its 8-point size; a substituted outline font at 6 points would be unreadable and leave
    // the window narrower than the fixed forward-month area, so a substitute gets 8 points.
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(6);
    if (!QFontInfo(f).exactMatch()) f.setPointSize(8);
    setFont(f);
    const QFontMetrics fm(f);
    w_ = int(std::lround(fm.averageCharWidth() * 1.6));
    h_ = int(std::lround(fm.height() * 4.0 / 3.0));
    setFixedSize(21 * w_ + 8, 8 * h_ + 2);
    setCurrentDate(QDate(1900, 1, 1));
}

void TFormNaptTop::setCurrentDate(const QDate& date) {
    date_ = date.isValid() ? date : daterules::emptyDate();
    grid_ = daterules::monthGrid(date_);
    previousCell_ = grid_.selectedCell;
    update();
}

QRect TFormNaptTop::cellRect(int cell) const {
    const int row = (cell + 6) / 7;          // 1..6
    const int column = (cell - 1) % 7 + 1;   // 1..7
    return QRect(leftMargin + (column - 1) * 3 * w_, topMargin + (row + 1) * h_, 3 * w_, h_);
}

int TFormNaptTop::dayCellAt(const QPoint& pos) const {
    const int x = pos.x() - leftMargin, y = pos.y() - topMargin - 2 * h_;
    if (x < 0 || y < 0 || x >= 21 * w_ || y >= 6 * h_) return 0;
    const int cell = y / h_ * 7 + x / (3 * w_) + 1;
    return grid_.cells[cell - 1].isEmpty() ? 0 : cell;
}

void TFormNaptTop::select(const QDate& to) {
    if (to == date_) return;
    const bool samePage = to.year() == date_.year() && to.month() == date_.month();
    previousCell_ = grid_.selectedCell;
    date_ = to;
    grid_ = daterules::monthGrid(date_);
    if (samePage) {
        update(cellRect(previousCell_));
        update(cellRect(grid_.selectedCell));
    } else {
        update();
    }
}

void TFormNaptTop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    qDrawWinPanel(&p, rect(), pal, false);

    // Title with the month arrows.
    const QRect title(leftMargin, topMargin, 21 * w_, h_);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(title, Qt::AlignCenter, grid_.title);
    const int boxTop = topMargin + (h_ - arrowBox) / 2;
    const QRect back(leftMargin, boxTop, arrowBox, arrowBox);
    const QRect forward(width() - leftMargin - arrowBox, boxTop, arrowBox, arrowBox);
    for (const QRect& box : {back, forward}) {
        qDrawWinPanel(&p, box, pal, false);
        const QPointF c = QRectF(box).center();
        const double dir = (box == back) ? -1 : 1;
        const QPointF tri[3] = {{c.x() + 3 * dir, c.y()}, {c.x() - 2 * dir, c.y() - 4}, {c.x() - 2 * dir, c.y() + 4}};
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(tri, 3);
    }

    // Week-day headings with an etched line below.
    p.setFont(font());
    p.setPen(pal.color(QPalette::WindowText));
    for (int i = 0; i < 7; ++i)
        p.drawText(QRect(leftMargin + i * 3 * w_, topMargin + h_, 3 * w_, h_), Qt::AlignCenter,
                   QString::fromUtf8(weekDays[i]));
    const int line = topMargin + 2 * h_ - 2;
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(leftMargin, line, leftMargin + 21 * w_ - 1, line);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(leftMargin, line + 1, leftMargin + 21 * w_ - 1, line + 1);

    // Day cells; the selected day bold in a sunken frame.
    p.setPen(pal.color(QPalette::WindowText));
    for (int cell = 1; cell <= 42; ++cell) {
        const QString& text = grid_.cells[cell - 1];
        if (text.isEmpty()) continue;
        const QRect r = cellRect(cell);
        const bool selected = cell == grid_.selectedCell;
        if (selected) qDrawShadePanel(&p, r, pal, true, 1);
        p.setFont(selected ? bold : font());
        p.drawText(r, Qt::AlignCenter, text);
    }
}

void TFormNaptTop::keyPressEvent(QKeyEvent* event) {
    // Keys act when released; only releases of keys pressed here count, so the release of the
    // key that opened the calendar does not move the selection.
    pressedKeys_.insert(event->key());
    event->accept();
}

void TFormNaptTop::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    if (!pressedKeys_.remove(event->key())) return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); break;
    case Qt::Key_Escape: reject(); break;
    case Qt::Key_Left: select(daterules::stepDays(date_, -1)); break;
    case Qt::Key_Right: select(daterules::stepDays(date_, 1)); break;
    case Qt::Key_Up: select(daterules::stepDays(date_, -7)); break;
    case Qt::Key_Down: select(daterules::stepDays(date_, 7)); break;
    case Qt::Key_PageUp: select(daterules::monthBack(date_)); break;
    case Qt::Key_PageDown: select(daterules::monthForward(date_)); break;
    case Qt::Key_End: select(daterules::yearStep(date_, -1)); break;
    case Qt::Key_Home: select(daterules::yearStep(date_, 1)); break;
    default: break;
    }
}

void TFormNaptTop::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int cell = dayCellAt(event->position().toPoint());
    if (cell == 0) return;
    tracking_ = true;
    select(date_.addDays(cell - grid_.selectedCell));
}

void TFormNaptTop::mouseMoveEvent(QMouseEvent* event) {
    if (!tracking_) return;
    if (const int cell = dayCellAt(event->position().toPoint())) select(date_.addDays(cell - grid_.selectedCell));
}

void TFormNaptTop::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (tracking_) {
        tracking_ = false;
        accept();
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (pos.y() < 0 || pos.y() >= arrowAreaHeight || pos.x() >= width()) return;
    if (pos.x() >= 0 && pos.x() < backAreaWidth) select(daterules::monthBack(date_));
    else if (pos.x() >= forwardAreaLeft) select(daterules::monthForward(date_));
}
