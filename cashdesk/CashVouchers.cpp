/*
 * Reads and writes the cash vouchers kept in the voucher columns of SZLAFEJ. Every list goes
 * through readLines, whose shared filter keeps only finalised cash invoices and counts positive
 * credit notes as negative. A check list read by voucherInvoices, freeInvoices or changeList comes
 * back to save. Under the table's lock, save checks the list against the database again and then
 * writes a number and suffix to each listed invoice. upgradeColumns has to run on an older
 * database before any of these queries, since they all name PNZBSZ. The lock-held hook lets tests
 * act between save's checks and its writes.
 */
#include "CashVouchers.h"

#include "DatabaseError.h"
#include "SqlSteps.h"
#include "SqlTransaction.h"
#include "TUniSQLQuery.h"

#include <memory>

namespace cashvouchers {

namespace {

// Kept as a function-local static so that setLockHeldHook and save share one hook; it is empty
// until a test sets one.
std::function<void()>& lockHeldHook() {
    static std::function<void()> hook;
    return hook;
}

// Name of the column added together with PNZBSZ and PNZBSZPER; as long as it exists, the copy from
// MEGJ1 counts as unfinished.
const QString kMarker = QStringLiteral("PNZBSZUPG");

// The invoices a voucher can hold: finalised, not cancelled, numbered cash invoices that count
// with their own sign or, as positive credit notes, negated.
const QString kCashInvoice = QStringLiteral(
    "FIZMOD = 1 and SZLAJEL = 1 and STORNO = 'F' and SZLASZAM >= 0 and "
    "(JOVAIRAS = 'F' or STORNOKOD in ('2', '3') or (JOVAIRAS = 'T' and STORNOKOD = '1'))");
// Positive credit notes are negated, so a voucher's total nets them out: an invoice of 1000 and a
// credit note of 200 add up to 800.
const QString kSignedAmount =
    QStringLiteral("case when JOVAIRAS = 'T' and STORNOKOD = '1' then 0 - SZBRUTTO else SZBRUTTO end");

QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The parameter names match the :P placeholders of the queries below, and the date goes in as
// yyyy-MM-dd text.
invsql::Params voucherParams(const Voucher& v) {
    return {{QStringLiteral("PSZLAKELT"), dateText(v.date)},
            {QStringLiteral("PGEPSZAM"), QString::number(v.workstation)},
            {QStringLiteral("PPNZBSZ"), v.number}};
}

// Each list is the fixed cash-invoice filter plus the caller's `where`, ordered by invoice number.
// With tickVoucher false every line comes back ticked. With it true, only invoices that already
// carry `voucher` are ticked, so changeList shows the free ones unticked. PNZBSZ is read through
// coalesce so that a NULL compares equal to an empty voucher.
QList<Line> readLines(TUniSQLDatabase& db, const QString& where, const invsql::Params& params, bool tickVoucher,
                      const QString& voucher) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select SZLASZAM, GEPSZAM, %1 as OSSZEG, coalesce(PNZBSZ, '') as PNZ from SZLAFEJ "
                            "where %2 and %3 order by SZLASZAM")
                 .arg(kSignedAmount, kCashInvoice, where));
    for (const sqltext::Param& p : params) q.SetParam(p.name, p.value);
    q.open();
    QList<Line> out;
    for (q.first(); !q.eof(); q.next()) {
        Line l;
        l.number = q.field(0)->asInteger();
        l.workstation = q.field(1)->asInteger();
        l.amount = q.field(2)->asFloat();
        l.ticked = !tickVoucher || q.field(3)->asString() == voucher;
        out << l;
    }
    q.close();
    return out;
}

// Writes the number and suffix into one invoice; empty strings free it. An update that matches no
// row throws, which ends save's transaction without a commit.
void setVoucher(TUniSQLDatabase& db, qint64 invoice, const QString& number, const QString& suffixText) {
    const qint64 n = invsql::exec(db,
                                  QStringLiteral("update SZLAFEJ set PNZBSZ = ':PPNZBSZ', PNZBSZPER = ':PSUFFIX' "
                                                 "where SZLASZAM = :PSZLASZAM"),
                                  {{QStringLiteral("PPNZBSZ"), number},
                                   {QStringLiteral("PSUFFIX"), suffixText},
                                   {QStringLiteral("PSZLASZAM"), QString::number(invoice)}});
    if (n == 0) throw EDatabaseError(QStringLiteral("Nincs %1 számú számla.").arg(invoice));
}

} // namespace

void setLockHeldHook(std::function<void()> hook) { lockHeldHook() = std::move(hook); }

// The probe select throws when PNZBSZ is missing, and only then are the columns added. The marker
// column, whether added now or left by an earlier interrupted call, decides whether the copy still
// has to run. A call after a completed upgrade therefore returns false at the marker check.
bool upgradeColumns(TUniSQLDatabase& db) {
    bool altered = false;
    try {
        invsql::scalar(db, QStringLiteral("select count(PNZBSZ) from SZLAFEJ"));
    } catch (const EDatabaseError&) {
        // One statement adds the columns with the marker: the marker says the copy is not done.
        invsql::exec(db, QStringLiteral("alter table SZLAFEJ add (PNZBSZ char(10), PNZBSZPER char(3), %1 char(1))")
                             .arg(kMarker));
        altered = true;
    }
    if (!invsql::columnsOf(db, QStringLiteral("SZLAFEJ")).contains(kMarker, Qt::CaseInsensitive)) return altered;
    {
        invsql::Transaction t(db);
        // Older versions kept the voucher number in MEGJ1.
        invsql::exec(db, QStringLiteral("update SZLAFEJ set PNZBSZ = left(coalesce(MEGJ1, ''), 10), PNZBSZPER = ''"));
        TUniSQLQuery q;
        q.setDatabase(&db);
        // Sorted by number and then by invoice, so the invoices of one voucher sit next to each
        // other. For example, invoices 5, 7 and 9 carrying 12 get positions 0, 1 and 2, and
        // suffixes '', '/01' and '/02'.
        q.setSQL(QStringLiteral("select SZLASZAM, PNZBSZ from SZLAFEJ where PNZBSZ > '0' order by PNZBSZ, SZLASZAM"));
        q.open();
        QString current;
        int position = 0;
        // The suffixes are collected first and written only after the query is closed, instead of
        // updating rows while they are being read.
        QList<QPair<qint64, QString>> suffixes;
        for (q.first(); !q.eof(); q.next()) {
            const QString number = q.field(1)->asString();
            position = number == current ? position + 1 : 0;
            current = number;
            if (position > 0) suffixes << qMakePair(qint64(q.field(0)->asInteger()), suffix(position));
        }
        q.close();
        for (const auto& s : suffixes)
            invsql::exec(db, QStringLiteral("update SZLAFEJ set PNZBSZPER = ':PPER' where SZLASZAM = :PSZLASZAM"),
                         {{QStringLiteral("PPER"), s.second}, {QStringLiteral("PSZLASZAM"), QString::number(s.first)}});
        t.commit();
    }
    // The marker is dropped only after the commit. If the program stops before this line, the next
    // call finds the marker and repeats the copy.
    invsql::exec(db, QStringLiteral("alter table SZLAFEJ drop column %1").arg(kMarker));
    return true;
}

// Zero-padded to two digits after a slash: 1 gives '/01' and 12 gives '/12', while 0 and below
// give ''. save keeps k below 100 through kMaxInvoices.
QString suffix(int k) {
    if (k <= 0) return {};
    return QStringLiteral("/") + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
}

QString heading() { return QStringLiteral("Szla. Gép  Összeg"); }

// For example, number 1234, workstation 2 and amount 15000.5 give '1234    2   |       15000.50'.
// numberOfLine and amountOfLine read the same line back.
QString listLine(const Line& line) {
    return QStringLiteral("%1  %2   | %3")
        .arg(line.number)
        .arg(line.workstation, 3)
        .arg(QString::number(line.amount, 'f', 2), 14);
}

// The heading line begins with 'Szla.', which does not parse, so it yields 0 like any other line
// without a leading number.
qint64 numberOfLine(const QString& text) {
    const QString first = text.section(QLatin1Char(' '), 0, 0);
    bool ok = false;
    const qint64 n = first.toLongLong(&ok);
    return ok ? n : 0;
}

double amountOfLine(const QString& text) {
    const int bar = int(text.indexOf(QLatin1Char('|')));
    return bar < 0 ? 0 : text.mid(bar + 1).trimmed().toDouble();
}

QList<Line> voucherInvoices(TUniSQLDatabase& db, const Voucher& v) {
    return readLines(db, QStringLiteral("SZLAKELT = ':PSZLAKELT' and GEPSZAM = :PGEPSZAM and PNZBSZ = ':PPNZBSZ'"),
                     voucherParams(v), false, {});
}

// Free means PNZBSZ is empty or NULL; this query does not use the empty number in the parameters.
QList<Line> freeInvoices(TUniSQLDatabase& db, const QDate& date, int workstation) {
    return readLines(db, QStringLiteral("SZLAKELT = ':PSZLAKELT' and GEPSZAM = :PGEPSZAM and coalesce(PNZBSZ, '') = ''"),
                     voucherParams({date, workstation, {}}), false, {});
}

// Returns both the voucher's own invoices and the free ones of its day and workstation, so
// invoices can be added or dropped in one list.
QList<Line> changeList(TUniSQLDatabase& db, const Voucher& v) {
    return readLines(db,
                     QStringLiteral("SZLAKELT = ':PSZLAKELT' and GEPSZAM = :PGEPSZAM and "
                                    "(PNZBSZ = ':PPNZBSZ' or coalesce(PNZBSZ, '') = '')"),
                     voucherParams(v), true, v.number);
}

// One invoice of the voucher whose FLAGS start with 'F' is enough.
bool posted(TUniSQLDatabase& db, const Voucher& v) {
    return invsql::scalar(db,
                          QStringLiteral("select count(*) from SZLAFEJ where SZLAKELT = ':PSZLAKELT' and "
                                         "GEPSZAM = :PGEPSZAM and PNZBSZ = ':PPNZBSZ' and FLAGS like 'F%'"),
                          voucherParams(v))
               .toLongLong() > 0;
}

// Checked across all days and workstations: a number is taken as soon as any invoice carries it.
bool numberUsed(TUniSQLDatabase& db, const QString& number) {
    return invsql::scalar(db, QStringLiteral("select count(*) from SZLAFEJ where PNZBSZ = ':PPNZBSZ'"),
                          {{QStringLiteral("PPNZBSZ"), number}})
               .toLongLong() > 0;
}

Result save(TUniSQLDatabase& db, const QDate& date, int workstation, const QString& enteredNumber,
            const QString& oldNumber, const QList<Line>& lines) {
    // The number is trimmed before any check, so ' 12 ' is stored as '12'.
    const QString number = enteredNumber.trimmed();
    if (number.isEmpty()) return {Outcome::Empty, {}};
    int tickedCount = 0;
    for (const Line& l : lines) tickedCount += l.ticked ? 1 : 0;
    // 101 ticked invoices would need the suffix '/100'. This limit is checked before the lock is
    // taken.
    if (tickedCount > kMaxInvoices)
        return {Outcome::Changed,
                QStringLiteral("Egy pénztár bizonylathoz legfeljebb %1 számla tartozhat.").arg(kMaxInvoices)};

    // Locks SZLAFEJ for the checks and the writes; each early return below leaves before anything
    // is written.
    invsql::Transaction t(db, QStringLiteral("SZLAFEJ"));
    // Keeping the old number is not a duplicate, since the voucher's own invoices already carry
    // it.
    if ((oldNumber.isEmpty() || number != oldNumber) && numberUsed(db, number)) return {Outcome::Duplicate, {}};
    // Every listed invoice must still be free (or of the voucher being changed): another
    // workstation may have given it a voucher since the list was read.
    for (const Line& l : lines) {
        const QStringList have = invsql::column(
            db, QStringLiteral("select coalesce(PNZBSZ, '') from SZLAFEJ where SZLASZAM = :PSZLASZAM"),
            {{QStringLiteral("PSZLASZAM"), QString::number(l.number)}});
        // No row means the invoice is gone; a non-empty voucher other than oldNumber means another
        // voucher took it. For a new voucher oldNumber is empty, so any voucher at all fails the
        // check.
        if (have.isEmpty() || (!have.first().isEmpty() && have.first() != oldNumber))
            return {Outcome::Changed,
                    QStringLiteral("A(z) %1 számú számla pénztár bizonylata időközben megváltozott (%2). "
                                   "Semmi sem módosult, kezdje újra!")
                        .arg(l.number)
                        .arg(have.isEmpty() ? QStringLiteral("a számla már nincs meg") : have.first())};
    }
    // A copy: the hook may remove itself while it runs.
    if (const std::function<void()> hook = lockHeldHook()) hook();
    // When a voucher is renamed, the old number is first cleared from its day and workstation.
    // This way, invoices of the old voucher that are no longer in the list do not keep the old
    // number.
    if (!oldNumber.isEmpty() && number != oldNumber)
        invsql::exec(db,
                     QStringLiteral("update SZLAFEJ set PNZBSZ = '', PNZBSZPER = '' where PNZBSZ = ':PPNZBSZ' and "
                                    "SZLAKELT = ':PSZLAKELT' and GEPSZAM = :PGEPSZAM"),
                     voucherParams({date, workstation, oldNumber}));
    // k counts only ticked lines, so suffixes follow the list order without gaps: ticked,
    // unticked, ticked gives '' and '/01'.
    int k = 0;
    for (const Line& l : lines) {
        if (l.ticked) setVoucher(db, l.number, number, suffix(k++));
        else setVoucher(db, l.number, {}, {});
    }
    t.commit();
    return {};
}

Result remove(TUniSQLDatabase& db, const Voucher& v) {
    const qint64 n = invsql::exec(db,
                                  QStringLiteral("update SZLAFEJ set PNZBSZ = '', PNZBSZPER = '' where PNZBSZ = ':PPNZBSZ' "
                                                 "and SZLAKELT = ':PSZLAKELT' and GEPSZAM = :PGEPSZAM"),
                                  voucherParams(v));
    // No row matched, so the voucher was removed or renamed after the grid was read.
    if (n == 0) return {Outcome::Vanished, QStringLiteral("Ez a pénztár bizonylat már nem létezik.")};
    return {};
}

} // namespace cashvouchers
