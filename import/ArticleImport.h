#pragma once
// The article import: loads or refreshes CIKK (and, when asked, each article's posting rule in
// KONTSZAB) from the first sheet of a spreadsheet. Row 1 is a heading; data rows start in row 2
// and end at the first row whose columns A, C, D and E are all empty. Columns: A article code,
// B statistical code, C description, D net unit price, E VAT key, F unit.
//
// Every row is checked before anything is written, and everything is written in one
// transaction: a faulty file, a refused statement or a lost connection changes nothing.
#include <QString>
#include <QStringList>

class TUniSQLDatabase;

namespace articleimport {

/// Section [CIKKIMPORT] of the main settings file.
inline constexpr const char* kSection = "CIKKIMPORT";

/// The list texts of the numbering modes ("Biz.szám a könyvelésben:"), in list order.
QStringList numberingModes();

/// The screen's fields, as stored in [CIKKIMPORT].
struct Settings {
    QString file;            ///< IMPFILE
    bool overwrite = false;  ///< FELULIR "I"/"N"
    int rounding = 0;        ///< KEREKITES 0, 1 or 2 (as CIKK.KEREKITES)
    bool posting = false;    ///< FELADAS "I"/"N"
    QString kpJournal, kpDebit, kpCredit;  ///< KP_NAPLO, KP_T, KP_K
    int kpMode = 0;                        ///< KP_BSZMOD: position in numberingModes()
    QString bJournal, bDebit, bCredit;     ///< B_NAPLO, B_T, B_K
    int bMode = 0;                         ///< B_BSZMOD
};

/// The settings file: the company folder's "BLV.INI" when it exists, else the program folder's.
QString settingsPath(const QString& programFolder, const QString& companyFolder);
/// Reads [CIKKIMPORT]; missing keys take their defaults (empty, "N", 0, position 0).
Settings readSettings(const QString& path);
/// Writes [CIKKIMPORT] (the other sections stay). False, with `error`, when it cannot be written.
bool writeSettings(const QString& path, const Settings& settings, QString* error = nullptr);

/// A text as it is stored: trimmed, ";" -> ",", "\" -> "/", "'" -> '"'.
QString cleanText(const QString& text);

/// The check of the fields before anything is read (empty file name, missing posting fields):
/// the message of the first failure, empty when the fields are complete.
QString checkSettings(const Settings& settings);

struct Outcome {
    enum class Status {
        Done,     ///< written (also a file with no data rows): `message` is the final message
        Refused,  ///< the file or a row was refused before anything was written
        Failed,   ///< the server refused or the connection failed: rolled back, nothing written
    };
    Status status = Status::Refused;
    QString caption;    ///< "ÜZENET" when done, "HIBA!" otherwise
    QString message;    ///< the text of the message box, lines separated by "\r\n"
    int rows = 0;       ///< data rows processed
    int added = 0;      ///< new articles
    int changed = 0;    ///< articles replaced
};

/// Reads the file of `settings`, checks every data row, then writes in one transaction on `db`
/// (the company database). `checkSettings` is called first; its message refuses too.
Outcome importFile(TUniSQLDatabase& db, const Settings& settings);

} // namespace articleimport
