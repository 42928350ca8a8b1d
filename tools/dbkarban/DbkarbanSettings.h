#pragma once
// The settings files of Dbkarban: "Dbkarban.ini" (connection), "Stilus.ini" (style) in the
// program folder, and "ALAPFORM.WXY" (the SQL window's position) in the current folder.
#include "PlatformColor.h"

#include <QString>

struct DbkarbanSettings {
    static constexpr int kModeMySql = 0;

    QString dbName;                                   // DBNAME
    QString tableName;                                // TABLENAME
    QString host = QStringLiteral("Localhost");       // HOST
    QString dbDir;                                    // DBDIR
    int sqlMode = kModeMySql;                         // SQLMOD
    QString notepad;                                  // NOTEPAD: the text editor of "Struktura" (empty: the desktop's)
    QString port = QStringLiteral("3306");            // PORT
    QString user = QStringLiteral("root");            // USER
    QString password;                                 // PSW, protected on disk, in clear in memory only
    /// True when PSW held a protected value this user's key cannot read; it is then kept as stored.
    bool passwordUnreadable = false;
};

struct DbkarbanStyle {
    int crTab = 2;                                    // CR_TAB: 1 Enter moves on, 2 Enter confirms
    QString datDir;                                   // DATDIR, the program folder by default
    TColor normalSzin = platformcolor::clInactiveBorder;
    TColor ablakSzin = platformcolor::clInactiveBorder;
    TColor hibaSzin = platformcolor::clInactiveBorder;
    TColor nBetuSzin = platformcolor::clWindowText;
    TColor aBetuSzin = platformcolor::clWindowText;
    TColor hBetuSzin = platformcolor::clWindowText;
    int grSzorzo = 100;                               // percent
    int fontSzorzo = 100;                             // percent
};

struct WindowPlace {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
};

namespace dbkarbansettings {

inline constexpr const char* kFileName = "Dbkarban.ini";
inline constexpr const char* kStyleFileName = "Stilus.ini";
inline constexpr const char* kPlaceFileName = "ALAPFORM.WXY";

/// Reads "Dbkarban.ini" of the program folder. Keys it lacks take the defaults; port, user and
/// password default to those of "ABNEV.INI" of the same folder when that file exists (it is only
/// read, never written here).
DbkarbanSettings read(const QString& programFolder);
/// Writes every key into "Dbkarban.ini"; the password only protected, never in clear (an
/// unreadable stored password is left as it is). False, with a Hungarian `error`.
bool write(const QString& programFolder, const DbkarbanSettings& settings, QString* error = nullptr);

/// Reads "Stilus.ini" of the program folder; a missing key or a value that is not a number keeps
/// its default.
DbkarbanStyle readStyle(const QString& programFolder);

/// Reads "ALAPFORM.WXY" of `folder`: four lines, top, left, width and height. False when the file
/// is missing or does not hold four numbers.
bool readPlace(const QString& folder, WindowPlace* place);
/// Writes the four lines, replacing the file in one step. False, with a Hungarian `error`.
bool writePlace(const QString& folder, const WindowPlace& place, QString* error = nullptr);

} // namespace dbkarbansettings
