#pragma once
// Dbkarban's connection to the server: the connection modes of its list (only "MySQL" has a
// driver here), the database and table lists, and the statement log of "LogDir:" that every
// command the tool runs is written to.
#include "DbkarbanSettings.h"
#include "StatementLog.h"
#include "TUniSQLDatabase.h"

#include <QStringList>

#include <functional>

class DbkarbanConnection {
public:
    /// The entries of the connection-mode list; the index is SQLMOD.
    static QStringList modeNames();
    /// True for the modes this system has a database driver for (only 0, "MySQL").
    static bool hasDriver(int mode) { return mode == DbkarbanSettings::kModeMySql; }
    /// "A(z) „1” kapcsolati módhoz ezen a rendszeren nincs adatbázis-meghajtó."
    static QString noDriverMessage(int mode);

    /// The connection of mode 0, on which tables and queries open.
    TUniSQLDatabase& database() { return db_; }
    bool connected() const { return db_.Connected(); }
    StatementLog& log() { return log_; }

    /// "&DB Connect": sets up the statement log of `logDir` for the database, then, unless
    /// connected, connects with the settings' mode, host, port, login and database. False, with a
    /// Hungarian `error`, when the mode has no driver, no database is named, the log folder cannot
    /// be used or the server refuses; nothing is connected then.
    bool connect(const DbkarbanSettings& settings, const QString& logDir, QString* error);
    void disconnect();

    /// The server's databases: through the connection while connected, else through a short
    /// connection to the server's system database, closed again at once. False with `error`.
    bool databases(const DbkarbanSettings& settings, QStringList* names, QString* error);
    /// The tables of the connected database. False with `error`.
    bool tables(QStringList* names, QString* error);

    /// Writes a statement that ran to the log (true while the log is off). Never throws.
    bool logStatement(const QString& statement, QString* error = nullptr);
    /// A hook for components that report the commands they ran (the table's OnCommand, the CSV
    /// component's): logs the statement and hands a log failure to `onError`.
    std::function<void(const QString&)> commandLogger(std::function<void(const QString&)> onError);

private:
    void applySettings(TUniSQLDatabase& db, const DbkarbanSettings& settings) const;
    TUniSQLDatabase db_;
    StatementLog log_;
};
