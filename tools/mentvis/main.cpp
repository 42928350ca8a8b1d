// Mentvis: saves the current company database into a ZIP archive, or loads one back.
//   Mentvis [BACKUP|RESTORE]                     the windows (started so by Bilvora)
//   Mentvis BACKUP --to FILE.zip                 without a window
//   Mentvis RESTORE --from FILE.zip --yes        without a window
#include "ConnectionFile.h"
#include "EventPump.h"
#include "Headless.h"
#include "MentvisJob.h"
#include "MentvisPrompts.h"
#include "ProgramFolder.h"
#include "Prompt.h"
#include "TFormMentvis.h"
#include "ToolkitTranslation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <algorithm>

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (mentvis::isHeadless(args)) {
        QCoreApplication app(argc, argv);
        const QString folder = programFolder();
        QDir::setCurrent(folder);
        return mentvis::runHeadless(args, folder);
    }
    // A wrong command line opens nothing and starts nothing. The toolkit's own options ("-style
    // fusion") are taken out by QApplication first.
    const bool toolkitOptions = std::any_of(args.begin(), args.end(), [](const QString& a) { return a.startsWith('-') && !a.startsWith(QLatin1String("--")); });
    if (!toolkitOptions && mentvis::parseArguments(args).mode != mentvis::Arguments::Mode::Window) return mentvis::refuseArguments(args);
    QApplication app(argc, argv);
    toolkit::installHungarian(); // the standard dialogs (file choice, overwrite question) in Hungarian
    const mentvis::Arguments parsed = mentvis::parseArguments(QCoreApplication::arguments().mid(1));
    if (parsed.mode != mentvis::Arguments::Mode::Window) return mentvis::refuseArguments(args);
    const QString folder = programFolder();
    QDir::setCurrent(folder);
    MentvisPrompts prompts;
    prompt::install(&prompts);
    eventpump::setHook([] { QApplication::processEvents(); });
    QString iniError;
    const ConnectionSettings settings = connectionfile::read(folder, &iniError);
    if (!iniError.isEmpty()) prompt::error(QStringLiteral("HIBA!"), iniError);
    mentvis::Session session(folder, settings);
    TFormMentvis window(session, parsed.word);
    window.show();
    const int rc = app.exec();
    prompt::install(nullptr);
    return rc;
}
