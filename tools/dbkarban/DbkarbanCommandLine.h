#pragma once
// Dbkarban's command line: BACKUP, RESTORE or SQLLOAD, then [host/]database, then the folder the
// file dialogs offer first; and the SQLLOAD check of the server.
#include "DbkarbanSettings.h"

#include <QStringList>

struct DbkarbanArguments {
    enum class Word { None, Backup, Restore, SqlLoad };
    Word word = Word::None;
    QString host;     // empty: the host of the settings
    QString database; // empty: the database of the settings
    QString folder;   // empty: the current folder
    /// Empty when the command line is usable, else the Hungarian reason.
    QString error;
};

namespace dbkarbanargs {

DbkarbanArguments parse(const QStringList& args);
/// The host and database of the command line put into the settings.
void apply(const DbkarbanArguments& args, DbkarbanSettings& settings);
/// The usage text shown with a refused command line.
QString usage();

/// SQLLOAD: true when the server of the settings takes a connection (a short one, to the server's
/// system database, closed at once). Where the platform has the server's start script (Windows),
/// it is run once from `programFolder` and the connection tried again. `error` gets the server's
/// own reason.
bool reachServer(const DbkarbanSettings& settings, const QString& programFolder, QString* error);
/// SQLLOAD whole: 0 when the server can be reached; otherwise "nem sikerült az SQL servert
/// elérni" (caption "SQL server elérési hiba") through the prompt service and on stderr, and 1.
int runSqlLoad(const DbkarbanSettings& settings, const QString& programFolder);

} // namespace dbkarbanargs
