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

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (mentvis::isHeadless(args)) {
        QCoreApplication app(argc, argv);
        const QString folder = programFolder();
        QDir::setCurrent(folder);
        return mentvis::runHeadless(args, folder);
    }
    QApplication app(argc, argv);
    toolkit::installHungarian(); // the standard dialogs (file choice, overwrite question) in Hungarian
    const QString folder = programFolder();
    QDir::setCurrent(folder);
    MentvisPrompts prompts;
    prompt::install(&prompts);
    eventpump::setHook([] { QApplication::processEvents(); });
    QString iniError;
    const ConnectionSettings settings = connectionfile::read(folder, &iniError);
    if (!iniError.isEmpty()) prompt::error(QStringLiteral("HIBA!"), iniError);
    mentvis::Session session(folder, settings);
    const QString argument = args.value(0);
    TFormMentvis window(session, argument == QLatin1String("BACKUP") || argument == QLatin1String("RESTORE") ? argument : QString());
    window.show();
    const int rc = app.exec();
    prompt::install(nullptr);
    return rc;
}
