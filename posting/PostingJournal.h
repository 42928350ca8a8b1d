#pragma once
// The record of the posting exports in the company database (FELADNAPLO, created when missing).
// An export commits its posted marks together with its record (posting file, temporary file,
// ranges, checksum, the marked invoices with their FLAGS before the mark) before it renames the
// complete file into place. A run killed between that commit and the end leaves its record open;
// the next export or opening of the posting windows finishes it: the rename (or, when the file
// cannot be had, the marks are taken back) and the ranges in "Feladas.ini".
#include "IniFile.h"

#include <QList>
#include <QPair>
#include <QString>

class TUniSQLDatabase;

namespace postingexport {

inline constexpr const char* kJournalTable = "FELADNAPLO";

/// The states of a record.
inline constexpr char kOpen = 'F';     ///< committed, the rename or the ranges may still be due
inline constexpr char kDone = 'K';     ///< the file stands under its name, the ranges are stored
inline constexpr char kUndone = 'V';   ///< the marks were taken back, no file was made

struct JournalEntry {
    qint64 id = 0;
    int workstation = 0;
    QString target;     ///< the posting file, absolute
    QString temporary;  ///< the complete file before its rename, absolute
    QString checksum;   ///< SHA-256 of the file, hex
    QList<QPair<QString, QString>> ranges; ///< settings keys of "Feladas.ini" [INI] and their values
    QList<QPair<int, QString>> marks;      ///< invoice and its FLAGS before the mark
};

/// Creates FELADNAPLO when the database has none. Throws EDatabaseError.
void ensureJournalTable(TUniSQLDatabase& db);

/// SHA-256 of a file's bytes (hex); empty when it cannot be read.
QString fileChecksum(const QString& path);

/// Inserts an open record (inside the caller's transaction) and returns its id.
qint64 insertEntry(TUniSQLDatabase& db, const JournalEntry& entry);
/// Sets the state of a record. Throws EDatabaseError, also when the record is gone.
void setEntryState(TUniSQLDatabase& db, qint64 id, char state);
/// Takes the marks of a record back (FLAGS as before the export) and closes it as undone, in one
/// transaction. Throws EDatabaseError.
void undoEntry(TUniSQLDatabase& db, const JournalEntry& entry);

/// Writes the record's ranges into the settings and saves them. False (with the reason in
/// `error`) when the file cannot be written.
bool storeRanges(IniFile& settings, const JournalEntry& entry, QString* error = nullptr);

/// Finishes the open records of `workstation` that a killed run left: renames the complete
/// temporary file into place (or finds it there already), stores the ranges into `settings` and
/// closes the record; a record whose file is gone has its marks taken back. Each outcome is told
/// through the prompt service. Settings without a file name store no ranges. Returns the number
/// of records handled. Throws EDatabaseError.
int finishInterrupted(TUniSQLDatabase& db, int workstation, IniFile& settings);
/// The same with the company's "Feladas.ini" (the program folder's patches merged), for the
/// program's start; errors are shown through the prompt service.
void finishInterrupted(TUniSQLDatabase& db, int workstation, const QString& companyFolder, const QString& programFolder);

} // namespace postingexport
