#pragma once
// The posting export: the settings file "Feladas.ini", the invoice-number range rows of the export
// dialog, the checks before the export, writing the posting file (under a temporary name, renamed
// when complete), the posted mark in FLAGS (committed with the export's record only once the file
// is complete, see PostingJournal.h), the ranges stored only after a successful export, and the
// user's RUN and ELLENOR command lines.
#include "IniFile.h"
#include "Launcher.h"
#include "PostingFile.h"
#include "Tini.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <vector>

class TUniSQLDatabase;

namespace postingexport {

inline constexpr const char* kSettingsFile = "Feladas.ini";

/// "Feladas.ini" of the company folder with the program folder's "Feladas_add.ini" and
/// "Feladas_upd.ini" merged into it.
IniFile openSettings(const QString& companyFolder, const QString& programFolder, QString* error = nullptr);

/// One row of the export dialog: one distinct invoice-number range.
struct RangeRow {
    int method = 0;          ///< the payment method index that opened the row
    qint64 start = 1;        ///< first number of the range
    qint64 end = 999999999;  ///< the number just above the range
    bool common = false;     ///< the row whose range starts at SZLASZAM0
    QString label;
    QString lower, upper;    ///< the texts of the two boxes
    bool enabled = true;     ///< false when the range holds no invoice (upper "-1")
};

/// The range-row list: one row per distinct range, built from the payment methods in ascending
/// order, with a cursor over the rows.
class TfizmodFeladas {
public:
    /// Builds the rows from the settings record's ranges.
    explicit TfizmodFeladas(const Tini& ini);
    std::vector<RangeRow>& rows() { return rows_; }
    const std::vector<RangeRow>& rows() const { return rows_; }
    int count() const { return int(rows_.size()); }
    /// Position of the common row, -1 when none.
    int commonRow() const { return common_; }
    void first() { cursor_ = 0; }
    void next() { ++cursor_; }
    bool eof() const { return cursor_ >= count(); }
    RangeRow& current() { return rows_[std::size_t(cursor_)]; }

    /// Fills the boxes when the dialog opens: the lower bound from the settings (last exported
    /// upper + 1, else the range start), the upper bound from the database (the highest number in
    /// the range; "-1" with the row disabled when it holds none), the labels from FIZMOD.
    void fill(TUniSQLDatabase& db, const IniFile& settings);

private:
    std::vector<RangeRow> rows_;
    int common_ = -1;
    int cursor_ = 0;
};

/// Where the row check stopped: the row and which box to focus.
struct RowFocus {
    int row = -1;
    bool upper = false;
};

/// The row check of "&Rendben" (messages and the question through the prompt service). False when
/// the export stops; `focus` then names the box to focus (row -1 when the user said No).
bool checkRows(const std::vector<RangeRow>& rows, RowFocus* focus);

/// The consistency checks over every row (articles without a complete rule, unfinished invoices,
/// one-off articles, related invoices of cancelling invoices, already posted invoices). Every hit
/// is shown; false when the export stops.
bool checkConsistency(TUniSQLDatabase& db, const std::vector<RangeRow>& rows, bool voucherRequired);

struct ExportOptions {
    posting::WriterOptions writer;
    bool storno = false;   ///< "STORNO számlákat átadni"
    QString path;          ///< the posting file
    int workstation = 0;   ///< the export's record belongs to this workstation
    /// "Feladas.ini": open records of a killed run are finished first; the rows' ranges are
    /// written into it and saved once the file stands under its name. None: no ranges stored.
    IniFile* settings = nullptr;
};

struct ExportResult {
    QList<int> exported;    ///< the invoice numbers written, in file order
    QList<int> unmarked;    ///< those whose posted mark could not be set (reported already)
};

/// Writes the posting file of the rows' invoices and marks them as posted. The file is written
/// under a temporary name in the target's folder and synced; then the marks and the export's
/// record are committed in one transaction, the file is renamed over the target, the ranges are
/// stored and the record is closed. A failure before the commit (WriteError, EDatabaseError)
/// leaves the old target as it was, removes the temporary file and marks nothing; a failed rename
/// takes the marks back. A mark that matches no invoice is reported with the invoice number and
/// the export goes on.
ExportResult runExport(TUniSQLDatabase& db, const std::vector<RangeRow>& rows, const ExportOptions& options);

/// For tests: called after each invoice is written, with the file being written.
void setAfterInvoiceHook(std::function<void(QIODevice&)> hook);
/// For tests: called at each step of runExport ("invoice" after each invoice, "written",
/// "marked", "recorded", "committed", "renamed", "stored", "done").
void setStepHook(std::function<void(const char* step)> hook);

/// The command of a user's command line: run as given (program and arguments split as a shell
/// would split words), through "/bin/sh -c" only when the line uses shell syntax (pipes,
/// redirection, variables, several commands).
launcher::Command commandOfLine(const QString& line);
/// Runs a command line and waits for it (the application minimised meanwhile); nothing for an
/// empty line. False when it could not be started.
bool runCommandLine(const QString& line);

/// The settings keys of the rows' ranges (SZLASZAMTOL/SZLASZAMIG, with the payment method for a
/// row other than the common one) and their values.
QList<QPair<QString, QString>> rangeSettings(const std::vector<RangeRow>& rows);
/// Stores the rows' ranges into the settings (not saved).
void storeRows(IniFile& settings, const std::vector<RangeRow>& rows);

} // namespace postingexport
