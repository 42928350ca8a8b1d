#pragma once
// Cash vouchers: one voucher number (PNZBSZ) given to a set of finalised cash invoices of one day
// and one workstation, each invoice with its suffix within the voucher (PNZBSZPER: empty for the
// first, then "/01", "/02" ...). Vouchers have no table of their own; a voucher is the triple
// (SZLAKELT, GEPSZAM, PNZBSZ) of the invoices carrying it. An invoice without voucher has an
// empty or NULL PNZBSZ (invoices written before the columns were filled read as NULL).
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TUniSQLDatabase;

namespace cashvouchers {

/// One invoice of a voucher's check list.
struct Line {
    qint64 number = 0;
    int workstation = 0;
    double amount = 0;   ///< signed: positive credit notes (JOVAIRAS 'T', STORNOKOD '1') count negative
    bool ticked = false;
};

/// The voucher identification.
struct Voucher {
    QDate date;
    int workstation = 0;
    QString number;
};

/// The column upgrade of an older company database: when SZLAFEJ has no PNZBSZ, adds PNZBSZ and
/// PNZBSZPER, copies MEGJ1 into PNZBSZ and numbers the suffixes. The copy and the numbering run in
/// one transaction, and a marker column added with the two is dropped only after it, so an
/// upgrade cut short is completed at the next call. True when anything was done.
bool upgradeColumns(TUniSQLDatabase& db);

/// The suffix of the k-th invoice of a voucher (k from 0): "" for the first, "/01" for the second.
QString suffix(int k);

/// The check-list heading and one line: number, two blanks, the workstation right-aligned in 3,
/// "   | ", the amount right-aligned in 14 with 2 decimals.
QString heading();
QString listLine(const Line& line);
/// The invoice number of a list line (the text before the first blank); 0 when there is none.
qint64 numberOfLine(const QString& text);
/// The amount of a list line (the text after "|").
double amountOfLine(const QString& text);

/// The invoices of voucher `v`, ordered by number, ticked.
QList<Line> voucherInvoices(TUniSQLDatabase& db, const Voucher& v);
/// The cash invoices of `date` and `workstation` without voucher, ordered by number, ticked.
QList<Line> freeInvoices(TUniSQLDatabase& db, const QDate& date, int workstation);
/// For changing voucher `v`: its invoices ticked and the free ones of its day and workstation
/// unticked, together ordered by number.
QList<Line> changeList(TUniSQLDatabase& db, const Voucher& v);

/// True when an invoice of voucher `v` is already posted (FLAGS beginning with "F").
bool posted(TUniSQLDatabase& db, const Voucher& v);
/// True when some invoice carries voucher number `number`.
bool numberUsed(TUniSQLDatabase& db, const QString& number);

enum class Outcome {
    Saved,
    Empty,      ///< blank number: "Pénztár biz. számot adjon meg!"
    Duplicate,  ///< another voucher has the number: "Már van ilyen!"
    Changed,    ///< an invoice of the list got another voucher meanwhile (message in `detail`)
    Vanished,   ///< deleting: no invoice carries the voucher any more
};

struct Result {
    Outcome outcome = Outcome::Saved;
    QString detail;
};

/// Stores a voucher from its check list (in list order). `oldNumber` is empty for a new voucher,
/// else the number of the voucher being changed (`date` and `workstation` are its own). Under the
/// write lock of SZLAFEJ, in one transaction: the duplicate check (for a new voucher, or a changed
/// number), the check that every listed invoice still is free or of the old voucher, the removal of
/// the old number from its day and workstation, then each ticked invoice gets the number with its
/// suffix and each unticked one empty columns. Nothing is written unless the outcome is Saved.
/// Throws EDatabaseError (rolled back, unlocked).
Result save(TUniSQLDatabase& db, const QDate& date, int workstation, const QString& number, const QString& oldNumber,
            const QList<Line>& lines);

/// Clears PNZBSZ and PNZBSZPER of every invoice of voucher `v`. Vanished when none carried it.
Result remove(TUniSQLDatabase& db, const Voucher& v);

/// Numbers above this many invoices do not fit PNZBSZPER ("/99" is the last suffix).
inline constexpr int kMaxInvoices = 100;

/// For tests: called by save() while it holds the lock, after its checks and before it writes.
void setLockHeldHook(std::function<void()> hook);

} // namespace cashvouchers
