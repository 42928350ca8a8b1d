// Dbkarban: the administrator's tool for the databases of the server.
//   Dbkarban                                         the main window
//   Dbkarban BACKUP|RESTORE [[host/]database [folder]]  the main window, which starts "DB mentés"
//                                                    or "DB töltés" by itself
//   Dbkarban SQLLOAD [[host/]database [folder]]      checks that the server can be reached
// The folder is the one the file dialogs offer first.
#include "DbkarbanCommandLine.h"
#include "DbkarbanSettings.h"
#include "EventPump.h"
#include "ProgramFolder.h"
#include "Prompt.h"
#include "QtPrompts.h"
#include "TFoKepernyo.h"
#include "ToolkitTranslation.h"

#include <QApplication>
#include <QTextStream>

#include <algorithm>

namespace {

// ---- The forms of the command line ----

/// A command line that cannot be used: the reason and the usage on stderr, status 2.
int refuse(const QString& why) {
    QTextStream(stderr) << "Dbkarban: " << why << '\n' << dbkarbanargs::usage() << '\n';
    return 2;
}

/// The settings of "Dbkarban.ini" with the command line's host and database.
DbkarbanSettings settingsFor(const DbkarbanArguments& args, const QString& folder) {
    DbkarbanSettings settings = dbkarbansettings::read(folder);
    dbkarbanargs::apply(args, settings);
    return settings;
}

/// SQLLOAD: whether the server can be reached (status 0), nothing else.
int runSqlLoad(const DbkarbanArguments& args, const QString& folder) {
    return dbkarbanargs::runSqlLoad(settingsFor(args, folder), folder);
}

/// The main window; with BACKUP or RESTORE its "DB mentés" or "DB töltés" runs once it is up.
int runWindow(const DbkarbanArguments& args, const QString& folder) {
    dbkarban::TFoKepernyo window(folder);
    window.setTarget(args.host, args.database);
    window.setFileFolder(args.folder);
    window.show();
    if (args.word == DbkarbanArguments::Word::Backup) window.runAtStart(QStringLiteral("BACKUP"));
    if (args.word == DbkarbanArguments::Word::Restore) window.runAtStart(QStringLiteral("RESTORE"));
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    // A wrong command line opens nothing. The toolkit's own options ("-style fusion") are taken
    // out by QApplication first.
    const bool toolkitOptions =
        std::any_of(raw.begin(), raw.end(), [](const QString& a) { return a.startsWith('-'); });
    if (!toolkitOptions) {
        const DbkarbanArguments early = dbkarbanargs::parse(raw);
        if (!early.error.isEmpty()) return refuse(early.error);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Dbkarban"));
    toolkit::installHungarian();
    const DbkarbanArguments args = dbkarbanargs::parse(QCoreApplication::arguments().mid(1));
    if (!args.error.isEmpty()) return refuse(args.error);
    QtPrompts prompts;
    prompt::install(&prompts);
    eventpump::setHook([] { QApplication::processEvents(); });
    const QString folder = programFolder();
    const int rc =
        args.word == DbkarbanArguments::Word::SqlLoad ? runSqlLoad(args, folder) : runWindow(args, folder);
    prompt::install(nullptr);
    return rc;
}
