#include "AppContext.h"
#include "CashDeskScreens.h"
#include "DatabaseError.h"
#include "EventPump.h"
#include "ImportCommand.h"
#include "Launcher.h"
#include "LocalServer.h"
#include "NavXmlCommand.h"
#include "PdfExport.h"
#include "PrintCommands.h"
#include "ReportQueue.h"
#include "ReportSender.h"
#include "ProgramFolder.h"
#include "Prompt.h"
#include "SecretStore.h"
#include "QtPrompts.h"
#include "ReportCommand.h"
#include "SqlWaitCursor.h"
#include "StartUp.h"
#include "TNetTbl.h"
#include "TFoKepernyo.h"
#include "TFormCikkImport.h"
#include "TFormServerProblem.h"
#include "Translation.h"
#include "TFormServerSettings.h"
#include "ToolkitTranslation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDir>
#include <QPointer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--local-server") == 0) {
        // Used by run.sh before the program starts: no window.
        QCoreApplication core(argc, argv);
        const QString folder = programFolder();
        QDir::setCurrent(folder);
        const QString keyWarning = secretstore::secureKeyFile();
        if (!keyWarning.isEmpty()) std::fprintf(stderr, "%s\n", keyWarning.toLocal8Bit().constData());
        // A new root password is shown once, on the terminal only, never into a redirected output
        // (a log). Without a terminal the set-up is left to the program's own window.
        FILE* tty = std::fopen("/dev/tty", "w");
        QString chosen;
        bool refused = false;
        localserver::Options options;
        options.choosePassword = [tty, &chosen, &refused](QString& password) {
            chosen = password;
            refused = tty == nullptr;
            return !refused;
        };
        const localserver::Result r = localserver::ensureRunning(folder, options);
        std::fprintf(r.ok ? stdout : stderr, "%s\n", r.message.toLocal8Bit().constData());
        if (refused)
            std::fprintf(stderr, "%s\n",
                         QStringLiteral("Nincs terminál, ahol az új jelszó megjelenhetne: a helyi szervert a program "
                                        "\"Mysql Szerver Telepítése\" gombjával állítsa be.")
                             .toLocal8Bit()
                             .constData());
        if (r.ok && r.passwordSet && tty) {
            std::fprintf(tty, "%s\n%s\n",
                         (QStringLiteral("A helyi adatbázis szerver root jelszava: ") + chosen).toLocal8Bit().constData(),
                         localserver::passwordNotice(folder).toLocal8Bit().constData());
            std::fflush(tty);
        }
        chosen.fill(QLatin1Char(' '));
        if (tty) std::fclose(tty);
        return r.ok ? 0 : 1;
    }

    // "--report NAME ...": a list's report files into the program folder without any window (scripts).
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        if (reports::isReportCommand(arguments)) {
            QCoreApplication core(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("Bilvora"));
            const reports::CommandResult r = reports::runReportCommand(arguments, programFolder());
            if (!r.message.isEmpty()) std::fprintf(stderr, "%s\n", r.message.toLocal8Bit().constData());
            return r.status;
        }
    }

    // "--import-articles FILE [--overwrite]": the article import without any window (price lists by script).
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        if (articleimport::isImportCommand(arguments)) {
            QCoreApplication core(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("Bilvora"));
            const articleimport::CommandResult r = articleimport::runImportCommand(arguments, programFolder());
            if (!r.message.isEmpty()) std::fprintf(stderr, "%s\n", r.message.toLocal8Bit().constData());
            return r.status;
        }
    }

    // "--nav-xml NUMBER --out FILE": the invoice's data for the tax authority, not sent (checks, scripts).
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        nav::NavXmlArguments navArgs;
        QString usage;
        if (nav::parseNavXmlArguments(arguments, &navArgs, &usage)) {
            if (!usage.isEmpty()) {
                std::fprintf(stderr, "%s\n", usage.toLocal8Bit().constData());
                return 2;
            }
            QCoreApplication core(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("Bilvora"));
            const nav::NavXmlResult r = nav::exportInvoiceData(programFolder(), navArgs);
            if (r.status != 0) std::fprintf(stderr, "HIBA! %s\n", r.message.toLocal8Bit().constData());
            return r.status;
        }
    }

    // "--pdf NUMBER --out FILE.pdf": the invoice into a PDF without any window (archiving, scripts).
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        qint64 number = 0;
        QString out;
        QString usage;
        if (printing::parsePdfArguments(arguments, &number, &out, &usage)) {
            if (!usage.isEmpty()) {
                std::fprintf(stderr, "%s\n", usage.toLocal8Bit().constData());
                return 2;
            }
            // Fonts and the PDF writer need a GUI application, but no screen.
            if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication gui(argc, argv);
            QGuiApplication::setApplicationName(QStringLiteral("Bilvora"));
            const printing::PdfExportResult r = printing::exportInvoicePdf(
                programFolder(), number, out,
                [](const QString& w) { std::fprintf(stderr, "%s\n", w.toLocal8Bit().constData()); });
            if (r.status != 0) std::fprintf(stderr, "HIBA! %s\n", r.message.toLocal8Bit().constData());
            return r.status;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bilvora"));
    QString toolkitWarning;
    if (!toolkit::installHungarian(&toolkitWarning)) std::fprintf(stderr, "%s\n", toolkitWarning.toLocal8Bit().constData());
    QtPrompts prompts;
    prompt::install(&prompts);
    translation::routePrompts();
    // "/net" in the first parameter: writes of the shared-file data sources take the lock file.
    TNetTbl::setNetworkMode(argc > 1 && TNetTbl::networkParameter(QString::fromLocal8Bit(argv[1])));
    eventpump::setHook([] { QApplication::processEvents(); });
    sqlwait::setHook([](bool busy) {
        if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    });
    QPointer<QWidget> mainWindow;
    // While an outside program runs and is waited for, the application is minimised.
    launcher::setWaitHook([&mainWindow](bool waiting) {
        if (!mainWindow) return;
        if (waiting) mainWindow->showMinimized();
        else mainWindow->showNormal();
    });

    const QString folder = programFolder();
    try {
        StartUpResult r = startup::run(folder);
        if (r.outcome == StartUpResult::Outcome::ServerProblem) {
            TFormServerProblem problem(folder, r.connection);
            problem.exec();
            return 1;
        }
        if (r.outcome == StartUpResult::Outcome::PasswordUnreadable) {
            TFormServerSettings::reenterUnreadablePassword(folder, r.connection);
            return 1;
        }
        BaseDialog::setEnterStyle(r.style.enterStyle);
        setAppContext(&r);
        printcommands::installInvoiceHooks();
        cashdeskscreens::installExportHook();
        TFormCikkImport::installBrowserHook();
        TFoKepernyo w(r);
        mainWindow = &w;
        // The tax authority reports go out in the background on a connection of their own, after
        // every start and whenever an invoice was queued.
        nav::SenderConnection sending{r.formDB->DB1.Host, r.formDB->DB1.Port, r.formDB->DB1.User,
                                      r.formDB->DB1.password, r.formDB->DB1.Databasename, r.programFolder,
                                      r.companyFolder, r.ini.workstationNumber, r.ini, QString()};
        nav::ReportSenderThread sender(sending);
        reportqueue::setQueuedHook([&sender](qint64) { sender.wake(); });
        sender.start();
        w.show();
        const int status = app.exec();
        reportqueue::setQueuedHook({});
        return status;
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    } catch (const StartUpError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    return 1;
}
