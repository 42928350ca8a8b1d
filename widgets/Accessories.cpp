/*
 * Runs the F10 and F11 accessories: each function first tries the outside program and returns as
 * soon as it has started, otherwise it opens the program's own window modally.
 */
#include "Accessories.h"

#include "Clock.h"
#include "OutsidePrograms.h"
#include "TFormNaptTop.h"
#include "TFormSzamologep.h"

#include <QGuiApplication>
#include <QScreen>

namespace accessories {

void calculator(QWidget* parent) {
    if (outsideprograms::startCalculator()) return;
    QString ignored;
    TFormSzamologep::compute(parent, &ignored);
}

void calendar(QWidget* parent) {
    if (outsideprograms::startCalendar()) return;
    TFormNaptTop calendar(parent);
    // Standing alone it is a small window of its own with a title, not a drop-down.
    calendar.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    calendar.setWindowTitle(QStringLiteral("Naptár"));
    calendar.setCurrentDate(clock_::today());
    // The centre is taken from the parent's whole window frame, or without a parent from the
    // primary screen's free area; with neither, the calendar stays where Qt places it.
    const QRect area = parent ? parent->window()->frameGeometry()
                              : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect());
    if (area.isValid()) calendar.move(area.center() - QPoint(calendar.width() / 2, calendar.height() / 2));
    calendar.exec();
}

} // namespace accessories
