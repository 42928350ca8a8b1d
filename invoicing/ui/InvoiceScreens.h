#pragma once
// Entry points of the invoice screens, as the browser and the other screens call them. Each screen
// lives in its own file (TFormSzlafej, TFormSzlafejSp, TFormSzlatet, TFormArfolyam, TKiegyGrid,
// TFormKiegy, TFormSzlabr).
#include <QDate>
#include <QString>

#include <functional>

class Dataset;
class QWidget;
class TUniSQLDatabase;
class TUniSQLTable;

namespace invoicescreens {

struct HeaderOptions {
    bool view = false;           ///< read-only with the "&Tételsorok" / "&Kilépés" bar
    bool newInvoice = false;     ///< the browser started a new invoice: the line screen appends at once
    bool cancelDisabled = false; ///< pasting with TERVEZET "N": leaving without OK is refused
    bool finaliseOnOk = false;   ///< pasting with TERVEZET "N": confirming sets SZLAJEL 1
    /// Writes the header row when it is confirmed, after the line screen and the totals, before
    /// the screen closes; false (the reason shown) keeps the screen open with what was typed.
    /// Empty: the caller writes the row after the screen closed.
    std::function<bool()> save;
};

/// Opens the header screen (standard, or extended when SPEDITOR is "I") on the current row of
/// `header` (SZLAFEJ, in insert or edit state; browse state for viewing) with the deduction table
/// `deductions` (Levonas). The screen runs its confirmation and closing checks, the exchange-rate
/// step, the line screen and the total step; it does not post the header. True when it closed
/// with OK. `linesChanged` (may be null) tells whether the line screen posted or deleted lines.
bool editHeader(QWidget* parent, TUniSQLDatabase& db, TUniSQLTable& header, TUniSQLTable& deductions,
                const HeaderOptions& options, bool* linesChanged = nullptr);

/// Opens the line screen on the lines of the current row of `header`. `viewOnly`: no change
/// possible. `startAppend`: start appending at once (a new invoice). True when closed with
/// "&Rögzítés" (OK). `linesChanged` as above.
bool editLines(QWidget* parent, TUniSQLDatabase& db, Dataset& header, bool viewOnly, bool startAppend,
               bool* linesChanged = nullptr);

/// The exchange-rate step on the current row of `header` (in insert or edit state): decides,
/// and opens the dialog "ÁRFOLYAM" titled `title` when asked; writes ARFOLYAM and ARFDATUM.
void exchangeRateStep(QWidget* parent, TUniSQLDatabase& db, const QString& title, Dataset& header,
                      const QString& currency, const QDate& supplyDate, const QDate& issueDate);

/// What the invoice screens ask of the subsystems built on top of invoicing (printing, the
/// cash-desk export). The program installs them at start; a hook left empty leaves its button
/// disabled and its step out (nothing is pretended).
struct InvoiceHooks {
    /// "N&yomtat" (and the finalise step's "Kinyomtatja a számlát?"): the print dialog and run.
    std::function<void(QWidget* parent, qint64 number)> print;
    /// "&Boriték": the print dialog with printing forced on, then one envelope.
    std::function<void(QWidget* parent, qint64 number)> envelope;
    /// The printed invoice number (prefix and padding already applied) in the format the invoice
    /// layout of payment method `method` gives its SZLASZAM field (for the storno remark).
    std::function<QString(int method, const QString& printed)> numberFormat;
    /// The automatic cash-desk export of a just finalised invoice.
    std::function<void(QWidget* parent, qint64 number)> cashDeskExport;
};

/// The hooks in force (all empty until the program installs them).
const InvoiceHooks& hooks();
/// Installs `h` (the program does it once before the first invoice screen opens).
void setHooks(InvoiceHooks h);

} // namespace invoicescreens
