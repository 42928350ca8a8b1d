#pragma once
// The rules of an invoice being entered on this workstation, in one place for the three invoice
// windows (browser, header screen, line screen): starting under the workstation's temporary
// number (and what is done with rows an interrupted entry left there), the lines and their
// numbers, the magnitudes the amount columns hold, saving under the final number, finalising,
// leaving, storno, remember and paste. The windows ask the questions and show the messages; the
// rows are counted, written, moved and deleted here.
#include "DatabaseError.h"

#include <QString>
#include <QStringList>

#include <functional>

class TAfak;
class TUniSQLDatabase;
struct Tini;

/// A refusal of an invoice action that is no database fault (another workstation's entry, an
/// unfinished invoice waiting): the window shows it as a warning ("FIGYELEM!").
class EEntryRefused : public EDatabaseError {
public:
    explicit EEntryRefused(const QString& message) : EDatabaseError(message) {}
};

class InvoiceEntry {
public:
    /// Rows found under the temporary number without a header: left by an entry that was killed
    /// or lost its connection before the header was saved.
    struct Leftovers {
        qint64 lines = 0;       ///< SZLATET
        qint64 deductions = 0;  ///< Levonas
        qint64 settlements = 0; ///< KIEGY (when it is among the following tables)
        bool any() const { return lines + deductions + settlements > 0; }
    };

    /// `following`: tables besides the lines and the deduction whose rows carry the invoice's
    /// number (KIEGY when the settlements are switched on).
    InvoiceEntry(TUniSQLDatabase& db, const Tini& ini, int workstation, QStringList following = {});

    int workstation() const { return workstation_; }
    /// -1000 minus the workstation number.
    int temporary() const;
    /// The invoice the entry works on: the temporary number from start() until save() gives the
    /// final one; an existing invoice after open().
    int number() const { return number_; }
    /// Works on the existing invoice `number` (its lines, for changing or viewing).
    void open(int number) { number_ = number; }

    /// Refuses (EEntryRefused, naming the workstation) an action on `number` when it is another
    /// workstation's invoice under its temporary number: that invoice is still being entered.
    /// `action` completes the sentence ("módosítható", "stornózható" ...).
    void refuseForeignEntry(int number, const QString& action) const;

    // ---- Start ----------------------------------------------------------------------------------
    /// Before a new invoice or a storno takes the temporary number. When a header stands under it
    /// (an invoice left unfinished, or one whose number could not be taken), throws
    /// EEntryRefused with unfinishedMessage(): that invoice is the user's and is never mixed with
    /// a new one. Otherwise the rows under the temporary number without a header are deleted
    /// (they would be taken over by the new invoice) and returned, for leftoverMessage().
    /// number() becomes the temporary number.
    Leftovers start();
    /// What the user is told when start() found a header under the temporary number.
    QString unfinishedMessage() const;
    /// What the user is told once about the rows start() deleted; empty when there were none.
    QString leftoverMessage(const Leftovers& removed) const;

    // ---- Lines (of number()) --------------------------------------------------------------------
    /// The largest TETEL of the invoice, 0 without lines.
    int lastLine();
    /// Moves the lines from `tetel` on up by one, making room for a line inserted before line
    /// `tetel`.
    void openLineGap(int tetel);
    /// Moves the lines after `tetel` down by one (after line `tetel` was deleted, or a gap opened
    /// for an insert that failed).
    void closeLineGap(int tetel);
    /// F5: `count` lines numbered after the last, each with its line number as unit price and no
    /// article or quantity. Returns the first new line number.
    int appendNumberedLines(int count);

    // ---- Magnitudes -------------------------------------------------------------------------------
    /// The largest amount the invoice's amount columns hold (SZNETTO, SZBRUTTO and the VAT columns
    /// of SZLAFEJ, read from the column type: DECIMAL(14,2) holds 999 999 999 999.99). A typed
    /// quantity or unit price, a line's net and gross, and the invoice's totals must stay within it.
    double amountLimit();
    /// The same from a column type text such as "decimal(14,2)"; 0 when it is no decimal type.
    static double limitOfColumnType(const QString& type);
    /// The Hungarian refusal of a typed `field` ("Mennyiség", "Egységár") above `limit`; empty when
    /// |value| is within it.
    static QString magnitudeRefusal(const QString& field, double value, double limit);
    /// The refusal of a line of `quantity` x `unitPrice` at VAT key `vatKey` whose net or gross
    /// would not fit the amount columns; empty when it fits.
    QString lineRefusal(double quantity, double unitPrice, int vatKey);
    /// The refusal of totals (ComputeTotals' net and gross, and the per-key nets of the active
    /// entries of `afak`) that would not fit the header's amount columns; empty when they fit.
    QString totalsRefusal(double net, double gross, const TAfak& afak);

    // ---- Save, finalise -------------------------------------------------------------------------
    /// True when SZLAFEJ holds no invoice besides number() (the first invoice of the database).
    bool firstInvoice();
    /// Takes the final number of payment method `method` for the saved header under number() and
    /// renumbers header, lines, deduction and the following tables in one lock and transaction
    /// (numbering::allocateNumber). number() becomes the final number. Throws as allocateNumber.
    /// A storno copy under the temporary number (STORNOKOD "3" with its KAPCSBIZ) is finished as
    /// finishStorno does.
    int save(int method, const QString& methodName);
    /// Finalise: SZLAJEL 1 on draft `number`. Refused (EEntryRefused) under a temporary number;
    /// throws EDatabaseError when no draft has that number (finalised meanwhile, or gone).
    void finalise(int number);
    /// Ctrl+F8 after the code was checked: reopens finalised `number` (reopencode::reopen);
    /// refused for another workstation's entry.
    void reopen(int number);

    // ---- Leave ----------------------------------------------------------------------------------
    /// Leaving an invoice that was never saved: deletes its lines, deduction and following rows
    /// under the temporary number, unless a header was saved under it meanwhile (then they are
    /// that invoice's). Returns true when it deleted.
    bool leave();
    /// A storno or pasted copy abandoned under the temporary number: header, lines, deduction and
    /// following rows go.
    void discard();
    /// Copies the lines of draft `number` aside before its header is changed; restoreLines puts
    /// them back when the change is left after lines were changed.
    void archiveLines(int number);
    void restoreLines(int number);

    // ---- Storno, remember, paste -----------------------------------------------------------------
    /// Storno of invoice `original` up to the header screen, after start(): the copy negated under
    /// the temporary number (invoicecopy::prepareStorno, deduction included). Refused
    /// (EEntryRefused) for another workstation's entry or an invoice under a temporary number.
    /// Returns the temporary number.
    int prepareStorno(TAfak& afak, int original, const QString& remark);
    /// After the header screen's OK (header posted): number, finalise and mark the original in one
    /// transaction (invoicecopy::finishStorno). number() becomes the storno's number.
    int finishStorno(int original, int method, const QString& methodName);
    /// "Megjegyez": refused for another workstation's entry.
    void remember(int number);
    /// "Beilleszt": the remembered invoice as a new draft under the next number of its method.
    int paste(const std::function<QString(int)>& methodName);

private:
    qint64 countUnder(const QString& table, int number);
    void deleteUnder(const QStringList& tables, int number);
    QStringList existingFollowing();

    TUniSQLDatabase& db_;
    const Tini& ini_;
    int workstation_;
    QStringList following_;
    int number_;
    double limit_ = -1;
};
