#pragma once
// Copies of invoices through the workstation's work tables: remember and paste, the storno
// invoice, and the archive of a draft's lines kept while its header is changed.
#include <QString>
#include <QStringList>

#include <functional>

class TAfak;
class TUniSQLDatabase;
struct Tini;

namespace invoicecopy {

/// Names of the workstation's work tables: "WSZLAFEJ<n>", "WSZLATET<n>", "WSZLATETARC<n>".
QString headerCopyTable(int workstation);
QString lineCopyTable(int workstation);
QString lineArchiveTable(int workstation);

/// "Megjegyez": drops and re-creates the copy tables from invoice `number`'s header row and lines.
void remember(TUniSQLDatabase& db, int workstation, int number);

/// "Beilleszt" steps 2-4: under the write lock of SZLAFEJ, SZLATET, Levonas and the copy tables,
/// takes the next number of the remembered header's FIZMOD (0 when missing), gives the copy that
/// number, SZLAJEL 0, the workstation number and empty FLAGS, clears what belonged to the original
/// only (PNZBSZ, PNZBSZPER when present, STORNO "F", STORNOKOD "0", KAPCSBIZ 0: a copy of a
/// cancelled invoice is an ordinary draft), inserts it into SZLAFEJ and SZLATET,
/// unlocks on every path. Returns the new number. Throws numbering::ERangeFull / EDatabaseError.
/// `methodName` gives the FIZMOD text of a method for the range message.
int paste(TUniSQLDatabase& db, const Tini& ini, int workstation, const std::function<QString(int)>& methodName);

/// The storno remark for cancelled invoice `original`: STORNOZO_STR with every "[SZLASZAM]"
/// (any case) replaced by the printed number: `original` padded with "0" on the left to BIZSZAMW
/// minus the length of BETUJEL, prefixed with BETUJEL, then passed through `numberFormat` (the
/// layout's SZLASZAM format; identity until layouts are read).
QString stornoRemark(const Tini& ini, int original,
                     const std::function<QString(const QString&)>& numberFormat = {});

/// Storno steps 3, 4, 5 (without the screen), 6 and 7: remembers `original`, pastes the copy under
/// the workstation's temporary number, negates SZNETTO, SZBRUTTO, every column of the VAT union
/// present in SZLAFEJ and the lines' EGYSAR, copies the deduction record(s) with OSSZEG negated, sets JOVAIRAS "T", STORNO "F", STORNOKOD "3",
/// KAPCSBIZ = original, empty PNZBSZ/PNZBSZPER (when the columns exist), puts `remark` into the
/// first remark line moving the others down, SZLAKELT and SZLAHATI today. Returns the temporary
/// number. The locks are released on every path.
int prepareStorno(TUniSQLDatabase& db, TAfak& afak, int workstation, int original, const QString& remark);

/// Storno step 8 after OK (the header posted): in one lock and one transaction, the final number
/// with numbering::allocateNumber for `method`, SZLAJEL 1 on the storno, and the cancelled
/// invoice's STORNOKOD "2" and KAPCSBIZ = the new number. When any of it fails nothing is written
/// (the storno stays a draft under `temporary`, the original unmarked): also when the original
/// is gone or was cancelled meanwhile. Returns the new number. `followingTables` as for
/// allocateNumber.
int finishStorno(TUniSQLDatabase& db, const Tini& ini, int temporary, int original, int method,
                 const QString& methodName, const QStringList& followingTables = {});

/// Deletes the lines, the deduction record and the header with `number` (a cancelled storno or
/// an abandoned new invoice).
void discardInvoice(TUniSQLDatabase& db, int number);

/// Copies the lines of `number` into the archive table (dropped and re-created). On failure the
/// archive table is dropped and the error rethrown.
void archiveLines(TUniSQLDatabase& db, int workstation, int number);
/// Deletes the lines of `number` and inserts the archived ones back.
void restoreLines(TUniSQLDatabase& db, int workstation, int number);

} // namespace invoicecopy
