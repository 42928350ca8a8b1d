#include "InvoiceCopy.h"

#include "Clock.h"
#include "CompanyDatabases.h"
#include "DatabaseError.h"
#include "Numbering.h"
#include "ReportQueue.h"
#include "SqlSteps.h"
#include "TAfak.h"
#include "TUniSQLQuery.h"
#include "Tini.h"

#include <QSet>

namespace invoicecopy {

namespace {

// Work table names are built from the workstation number only; a negative number would not give
// a plain table name.
QString workTable(const char* base, int workstation) {
    if (workstation < 0) throw EDatabaseError(QStringLiteral("Érvénytelen gépszám: %1").arg(workstation));
    return QLatin1String(base) + QString::number(workstation);
}

void copyInto(TUniSQLDatabase& db, const QString& table, const QString& source, int number) {
    invsql::exec(db, QStringLiteral("drop table if exists ") + table);
    invsql::exec(db, QStringLiteral("create table %1 select * from %2 where SZLASZAM = %3").arg(table, source).arg(number));
}

int headerCount(TUniSQLDatabase& db, int number) {
    return invsql::scalar(db, QStringLiteral("select count(*) from SZLAFEJ where SZLASZAM = %1").arg(number)).toInt();
}

// Paste steps under the lock already held: the copy gets `number`, SZLAJEL 0, the workstation
// and empty FLAGS, and goes into SZLAFEJ and SZLATET (the header first: an interrupted paste
// leaves an invoice to be seen, never lines under a number no header has). `clears` are further
// assignments of the header copy (what belonged to the original only).
void insertCopy(TUniSQLDatabase& db, int workstation, int number, const QStringList& clears = {}) {
    const QString head = headerCopyTable(workstation);
    const QString lines = lineCopyTable(workstation);
    QStringList sets = {QStringLiteral("SZLASZAM = %1").arg(number), QStringLiteral("SZLAJEL = 0"),
                        QStringLiteral("GEPSZAM = %1").arg(workstation), QStringLiteral("FLAGS = ''")};
    sets << clears;
    invsql::exec(db, QStringLiteral("update %1 set %2").arg(head, sets.join(QStringLiteral(", "))));
    invsql::exec(db, QStringLiteral("update %1 set SZLASZAM = %2").arg(lines).arg(number));
    invsql::exec(db, QStringLiteral("insert into SZLAFEJ select * from ") + head);
    invsql::exec(db, QStringLiteral("insert into SZLATET select * from ") + lines);
}

// The columns of a pasted copy that belong to the original invoice only: its cash voucher, its
// storno state and link. A copy of a cancelled (or cancelling) invoice is an ordinary draft.
QStringList originalOnlyClears(TUniSQLDatabase& db, int workstation) {
    QSet<QString> have;
    for (const QString& c : invsql::columnsOf(db, headerCopyTable(workstation))) have.insert(c.toUpper());
    QStringList clears;
    if (have.contains(QStringLiteral("PNZBSZ"))) clears << QStringLiteral("PNZBSZ = ''");
    if (have.contains(QStringLiteral("PNZBSZPER"))) clears << QStringLiteral("PNZBSZPER = ''");
    clears << QStringLiteral("STORNO = 'F'") << QStringLiteral("STORNOKOD = '0'") << QStringLiteral("KAPCSBIZ = 0");
    return clears;
}

QStringList pasteLockTables(int workstation) {
    return numbering::renumberedTables() + QStringList{headerCopyTable(workstation), lineCopyTable(workstation)};
}

// The remembered header's FIZMOD (0 when the column is empty); throws when nothing is remembered.
int rememberedMethod(TUniSQLDatabase& db, int workstation) {
    const QStringList methods =
        invsql::column(db, QStringLiteral("select FIZMOD from ") + headerCopyTable(workstation));
    if (methods.size() != 1) throw EDatabaseError(QStringLiteral("Nincs megjegyzett számla."));
    return methods.first().toInt();
}

} // namespace

QString headerCopyTable(int workstation) { return workTable("WSZLAFEJ", workstation); }
QString lineCopyTable(int workstation) { return workTable("WSZLATET", workstation); }
QString lineArchiveTable(int workstation) { return workTable("WSZLATETARC", workstation); }

void remember(TUniSQLDatabase& db, int workstation, int number) {
    if (headerCount(db, number) != 1)
        throw EDatabaseError(QStringLiteral("Nincs %1 számú számla, nem jegyezhető meg.").arg(number));
    copyInto(db, headerCopyTable(workstation), QStringLiteral("SZLAFEJ"), number);
    copyInto(db, lineCopyTable(workstation), QStringLiteral("SZLATET"), number);
}

int paste(TUniSQLDatabase& db, const Tini& ini, int workstation, const std::function<QString(int)>& methodName) {
    // Read before the lock: a locked session reads no table it has not locked.
    const QStringList clears = originalOnlyClears(db, workstation);
    invsql::WriteLock lock(db, pasteLockTables(workstation));
    const int method = rememberedMethod(db, workstation);
    const int number = numbering::nextNumber(db, ini, method, methodName ? methodName(method) : QString::number(method));
    insertCopy(db, workstation, number, clears);
    lock.release();
    return number;
}

QString stornoRemark(const Tini& ini, int original, const std::function<QString(const QString&)>& numberFormat) {
    const qsizetype width = qMax<qsizetype>(0, ini.BIZSZAMW - ini.BETUJEL.size());
    QString printed = ini.BETUJEL + QString::number(original).rightJustified(width, QLatin1Char('0'));
    if (numberFormat) printed = numberFormat(printed);
    QString text = ini.STORNOZO_STR;
    text.replace(QStringLiteral("[SZLASZAM]"), printed, Qt::CaseInsensitive);
    return text;
}

int prepareStorno(TUniSQLDatabase& db, TAfak& afak, int workstation, int original, const QString& remark) {
    const QStringList state =
        invsql::column(db, QStringLiteral("select STORNOKOD from SZLAFEJ where SZLASZAM = %1").arg(original));
    if (state.size() != 1) throw EDatabaseError(QStringLiteral("Nincs %1 számú számla.").arg(original));
    if (state.first().trimmed() == QLatin1String("2"))
        throw EDatabaseError(QStringLiteral("Stornózott számlát nem lehet stornózni!"));
    const int temporary = numbering::temporaryNumber(workstation);
    // An invoice left under the temporary number (an entry that was interrupted) is kept for
    // its user, never mixed with the storno copy.
    if (headerCount(db, temporary) != 0)
        throw EDatabaseError(QStringLiteral("A(z) %1 ideiglenes számon már van egy befejezetlen számla; előbb azt "
                                            "kell rögzíteni vagy törölni.")
                                 .arg(temporary));

    // Every VAT column the header table has: those of the key register and the standard list.
    const QStringList present = invsql::columnsOf(db, QStringLiteral("SZLAFEJ"));
    QSet<QString> have;
    for (const QString& c : present) have.insert(c.toUpper());
    afak.BuildUnion();
    QStringList vatColumns;
    QStringList candidates;
    for (const TAfa* a : afak.Active()) candidates << a->column;
    candidates << companydb::standardVatColumns();
    for (const QString& c : candidates)
        if (have.contains(c.toUpper()) && !vatColumns.contains(c, Qt::CaseInsensitive)) vatColumns << c;

    remember(db, workstation, original);
    QStringList kozl;
    {
        TUniSQLQuery q;
        q.setDatabase(&db);
        q.setSQL(QStringLiteral("select KOZL1, KOZL2, KOZL3 from ") + headerCopyTable(workstation));
        q.open();
        for (int i = 0; i < 3; ++i) kozl << q.field(i)->asString();
    }
    const QString first = remark.left(60);
    if (kozl[0].trimmed().isEmpty()) {
        kozl[0] = first;
    } else if (kozl[1].trimmed().isEmpty()) {
        kozl[1] = kozl[0];
        kozl[0] = first;
    } else if (kozl[2].trimmed().isEmpty()) {
        kozl[2] = kozl[1];
        kozl[1] = kozl[0];
        kozl[0] = first;
    } else {
        kozl[0] = first;
    }

    QStringList sets = {QStringLiteral("SZNETTO = 0 - SZNETTO"), QStringLiteral("SZBRUTTO = 0 - SZBRUTTO")};
    for (const QString& c : vatColumns) sets << QStringLiteral("%1 = 0 - %1").arg(c);
    sets << QStringLiteral("JOVAIRAS = 'T'") << QStringLiteral("STORNO = 'F'") << QStringLiteral("STORNOKOD = '3'")
         << QStringLiteral("KAPCSBIZ = %1").arg(original);
    if (have.contains(QStringLiteral("PNZBSZ"))) sets << QStringLiteral("PNZBSZ = ''");
    if (have.contains(QStringLiteral("PNZBSZPER"))) sets << QStringLiteral("PNZBSZPER = ''");
    sets << QStringLiteral("KOZL1 = ':PKOZL1'") << QStringLiteral("KOZL2 = ':PKOZL2'")
         << QStringLiteral("KOZL3 = ':PKOZL3'") << QStringLiteral("SZLAKELT = ':PMA'")
         << QStringLiteral("SZLAHATI = ':PMA'");
    const invsql::Params params = {{QStringLiteral("PKOZL1"), kozl[0]},
                                   {QStringLiteral("PKOZL2"), kozl[1]},
                                   {QStringLiteral("PKOZL3"), kozl[2]},
                                   {QStringLiteral("PMA"), clock_::today().toString(QStringLiteral("yyyy-MM-dd"))}};

    // The deduction is cancelled with the invoice: the storno carries it negated. Read before the
    // lock, written under it.
    struct Deduction {
        QString row, text, amount;
    };
    QList<Deduction> deductions;
    {
        TUniSQLQuery q;
        q.setDatabase(&db);
        q.setSQL(QStringLiteral("select SORSZAM, SZOVEG, OSSZEG from Levonas where SZLASZAM = %1 order by SORSZAM")
                     .arg(original));
        q.open();
        for (q.first(); !q.eof(); q.next())
            deductions.append({QString::number(q.field(0)->asInteger()), q.field(1)->asString(),
                               QString::number(q.field(2)->asFloat(), 'f', 2)});
        q.close();
    }

    invsql::WriteLock lock(db, pasteLockTables(workstation));
    insertCopy(db, workstation, temporary);
    invsql::exec(db, QStringLiteral("update SZLAFEJ set ") + sets.join(QStringLiteral(", ")) +
                         QStringLiteral(" where SZLASZAM = %1").arg(temporary),
                 params);
    invsql::exec(db, QStringLiteral("update SZLATET set EGYSAR = 0 - EGYSAR where SZLASZAM = %1").arg(temporary));
    for (const Deduction& d : deductions)
        invsql::exec(db,
                     QStringLiteral("insert into Levonas (SZLASZAM, SORSZAM, SZOVEG, OSSZEG) values (%1, %2, ':PSZOVEG', 0 - %3)")
                         .arg(temporary)
                         .arg(d.row, d.amount),
                     {{QStringLiteral("PSZOVEG"), d.text}});
    lock.release();
    return temporary;
}

int finishStorno(TUniSQLDatabase& db, const Tini& ini, int temporary, int original, int method,
                 const QString& methodName, const QStringList& followingTables) {
    // The storno's number, its finalisation and the mark of the cancelled invoice are one
    // transaction: either both invoices say they belong together or nothing changed.
    // The storno invoice is queued for the tax authority in the same transaction.
    const int n = numbering::allocateNumber(
        db, ini, method, temporary, methodName, {QStringLiteral("NAVSOR")}, followingTables, [&db, original](int number) {
            invsql::exec(db, QStringLiteral("update SZLAFEJ set SZLAJEL = 1 where SZLASZAM = %1").arg(number));
            reportqueue::enqueue(db, number, QStringLiteral("STORNO"), reportqueue::nextModificationIndex(db, original));
            if (invsql::exec(db, QStringLiteral("update SZLAFEJ set STORNOKOD = '2', KAPCSBIZ = %1 where SZLASZAM = %2 "
                                                "and trim(STORNOKOD) <> '2'")
                                     .arg(number)
                                     .arg(original)) == 0)
                throw EDatabaseError(QStringLiteral("A(z) %1 számú számla nem található, vagy közben már stornózták; a "
                                                    "stornó számla nem készült el.")
                                         .arg(original));
        });
    reportqueue::notifyQueued(n);
    return n;
}

void discardInvoice(TUniSQLDatabase& db, int number) {
    // Only an invoice that never got its final number may go: a deleted numbered invoice would
    // leave a gap in the numbering.
    if (number >= 0)
        throw EDatabaseError(QStringLiteral("A(z) %1 számú számla már számot kapott, nem törölhető.").arg(number));
    // Lines and deduction first: an interrupted discard leaves the header to be found again.
    invsql::exec(db, QStringLiteral("delete from SZLATET where SZLASZAM = %1").arg(number));
    invsql::exec(db, QStringLiteral("delete from Levonas where SZLASZAM = %1").arg(number));
    if (invsql::exec(db, QStringLiteral("delete from SZLAFEJ where SZLASZAM = %1").arg(number)) == 0)
        throw EDatabaseError(QStringLiteral("Nincs %1 számú számla.").arg(number));
}

void archiveLines(TUniSQLDatabase& db, int workstation, int number) {
    const QString archive = lineArchiveTable(workstation);
    try {
        copyInto(db, archive, QStringLiteral("SZLATET"), number);
    } catch (const EDatabaseError&) {
        try {
            invsql::exec(db, QStringLiteral("drop table if exists ") + archive);
        } catch (const EDatabaseError&) {
            // The archiving error is the one to report.
        }
        throw;
    }
}

void restoreLines(TUniSQLDatabase& db, int workstation, int number) {
    const QString archive = lineArchiveTable(workstation);
    // The lines are deleted only when the archive is there and holds this invoice's lines.
    const QString foreign =
        invsql::scalar(db, QStringLiteral("select count(*) from %1 where SZLASZAM <> %2").arg(archive).arg(number));
    if (foreign.toInt() != 0)
        throw EDatabaseError(QStringLiteral("Az archivált tételek nem a(z) %1 számú számlához tartoznak.").arg(number));
    invsql::WriteLock lock(db, {QStringLiteral("SZLATET"), archive});
    invsql::exec(db, QStringLiteral("delete from SZLATET where SZLASZAM = %1").arg(number));
    invsql::exec(db, QStringLiteral("insert into SZLATET select * from ") + archive);
    lock.release();
}

} // namespace invoicecopy
