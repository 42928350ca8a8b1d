#pragma once
// The invoice print engine: fills the layout holder's value table for one copy of one invoice
// (header and partner fields, lines, VAT per key and the numbered VAT rows, forint VAT of foreign
// currency invoices, cash rounding, title, number text, copy caption, issuer lines) and draws it;
// also the test page and the envelope. Logic only: the caller installs the holder's document sink
// (the printer) and shows questions and warnings through the callbacks.
#include "Layout.h"
#include "RenderHolder.h"

#include <QString>

#include <functional>
#include <optional>

class TAfak;
class TUniSQLDatabase;
struct Tini;

namespace printing {

/// What the engine works with: the company connection, the settings record (the language texts
/// are read into it), the VAT key register, the folders and the one layout holder.
struct PrintContext {
    TUniSQLDatabase& db;
    Tini& ini;
    TAfak& afak;
    QString programFolder;
    QString companyFolder;
    render::LayoutHolder& holder;
    layout::FontScale fontScale;
    /// Warnings that do not stop the print (caption, text); none shown when empty.
    std::function<void(const QString&, const QString&)> warn;
    /// The custom title box: gets the trimmed title, returns the text to print.
    std::function<QString(const QString&)> editTitle;
};

/// How the copy number of a final invoice is taken.
enum class CopyMode {
    Count,   ///< printing on paper: the copy gets the next number, and the counter grows by one
             ///< once the copy was drawn whole and reached the printer (a draft resets it to 0)
    Current, ///< PDF or e-mail only: the count as it stands
    Next,    ///< archiving: the number the next printed copy would get, nothing counted
};

/// One copy of one invoice.
struct InvoiceJob {
    qint64 number = 0;
    int copyIndex = 1;   ///< 1-based within the print run
    int totalCopies = 1; ///< written as OSSZPLD
    QString language = QStringLiteral("MAGYAR");
    CopyMode copyMode = CopyMode::Current;
    QString pdfPath;     ///< empty: no PDF
    bool customTitle = false;
    /// Records the invoice in the address label table (non-cash invoices) as printing does.
    bool addLabel = true;
    /// Refuses to print when the chosen layout file does not exist (instead of empty pages).
    bool requireLayout = false;
    /// CopyMode::Count: asked once the copy was drawn whole; the copy is counted only when it
    /// says that every document of the copy was handed to the printer. Unset: counted then.
    std::function<bool()> reachedPrinter;
};

struct PrintOutcome {
    QString layoutPath;       ///< the layout file chosen
    bool layoutFound = false; ///< false: it does not exist (pages without content)
    int printerSetting = 2;   ///< saved printer setting of the first page: 1 cheque form, 2 plain
    int pages = 0;
    int copyNumber = 0;       ///< the copy number printed on it (0: a draft, or none yet)
    bool counted = false;     ///< the copy counter grew by this copy
};

// ---- Pieces with a rule of their own -------------------------------------------------------------

/// The invoice number as printed: with the prefix BETUJEL (p characters) the number zero-padded
/// to `width` digits with its first p digits replaced by the prefix ("A", 7, 123 → "A000123");
/// without one the last `width` digits of the number zero-padded to 10.
QString invoiceNumberText(qint64 number, const QString& prefix, int width);
/// The invoice title: category 1 advance, 2 final invoice, else invoice; credit and draft marks.
QString invoiceTitle(const Tini& ini, int category, bool credit, bool draft);
/// The caption of copy `n`: the original, numbered copies up to PRNPLD, then numbered duplicates;
/// none for 0 (a final invoice not printed yet).
QString copyCaption(const Tini& ini, int n);

/// The cash rounding of a payable amount: the adjustment to the next multiple of 5 (0, -1, -2,
/// +2, +1) and its printed text ("+1", "+2", else the signed number).
struct CashRounding {
    int adjustment = 0;
    QString text;
};
CashRounding cashRounding(double payable);

// ---- Copy counter (table SZLAPLD) -----------------------------------------------------------------

/// The counter key: the invoice number zero-padded to 10 digits.
QString copyKey(qint64 number);
/// The copies printed so far plus one (1 when the invoice was never printed as final).
int nextCopyNumber(TUniSQLDatabase& db, qint64 number);
/// Counts one printed copy; returns the new count right-aligned in 3. Call it only once the copy
/// reached the printer.
QString countCopy(TUniSQLDatabase& db, qint64 number);
/// Sets the count of a draft to 0; returns "  0".
QString resetCopies(TUniSQLDatabase& db, qint64 number);

// ---- Layout files -------------------------------------------------------------------------------

/// The invoice layout for payment method `method` and `language`, first existing of
/// D\SZLA<F>_<L>.FRM, D\SZLA_<L>.FRM, D\SZLA<F>.FRM, D\SZLA.FRM, the same in the program
/// folder; else the program folder's SZLA.FRM (existing or not).
QString invoiceLayoutPath(const QString& programFolder, const QString& companyFolder, int method,
                          const QString& language);
/// The PDF name proposed in `folder`: SZLA<number>.pdf, or SZLA<number>_<k>.pdf for the smallest
/// k >= 1 that does not exist when that one does.
QString defaultPdfName(const QString& folder, qint64 number);

// ---- Printing -------------------------------------------------------------------------------------

/// Prints one copy of invoice `job.number` through `ctx.holder`. Throws EDatabaseError on
/// database failures. False, with a Hungarian message, when the invoice does not exist, the
/// layout cannot be read or the PDF cannot be written.
bool printInvoice(PrintContext& ctx, const InvoiceJob& job, PrintOutcome* outcome, QString* error);

/// The test page of the main menu, with sample values, into `pdfPath` when not empty.
bool printTestPage(PrintContext& ctx, const QString& pdfPath, QString* error);

/// One envelope of invoice `number` in `language`.
bool printEnvelope(PrintContext& ctx, qint64 number, const QString& language, QString* error);

} // namespace printing
