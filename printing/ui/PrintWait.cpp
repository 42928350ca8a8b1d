/*
 * Blocks the caller for the given time while a local event loop keeps processing window events.
 */
#include "PrintWait.h"

#include <QEventLoop>
#include <QTimer>

namespace printcommands {

void waitProcessingEvents(int milliseconds) {
    if (milliseconds <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace printcommands
