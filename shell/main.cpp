/*
 * Starts the program. With --local-server as the first argument, it only makes sure the local
 * database server runs and reports the result through the exit code. Otherwise it opens the main
 * window and tries to connect to the company.
 */
#include "ConnectionFile.h"
#include "LocalServer.h"
#include "ProgramFolder.h"
#include "SqlWaitCursor.h"
#include "TFoKepernyo.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--local-server") == 0) {
        // Used by run.sh before the program starts: no window.
        QCoreApplication core(argc, argv);
        const QString folder = programFolder();
        QDir::setCurrent(folder);
        const localserver::Result r = localserver::ensureRunning(folder);
        std::fprintf(r.ok ? stdout : stderr, "%s\n", r.message.toLocal8Bit().constData());
        return r.ok ? 0 : 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bilvora"));
    const QString folder = programFolder();
    QDir::setCurrent(folder);

    // setOverrideCursor() stacks, so each busy call must be matched by one idle call, or the wait
    // cursor stays.
    sqlwait::setHook([](bool busy) {
        if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    });

    QString error;
    const ConnectionSettings settings = connectionfile::read(folder, &error);
    TFoKepernyo w(settings);
    w.show();
    const QString refused = w.connectCompany();
    // A refusal is shown, but the window and the event loop still run.
    if (!refused.isEmpty()) QMessageBox::critical(&w, QStringLiteral("HIBA!"), refused);
    return app.exec();
}
