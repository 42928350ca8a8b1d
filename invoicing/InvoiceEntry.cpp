/*
 * InvoiceEntry runs one workstation's invoice entry: an invoice is built under the workstation's
 * temporary number from numbering::temporaryNumber and gets its final number from
 * numbering::allocateNumber when saved, or directly when pasted. number_ follows the invoice being
 * worked on; start, save, prepareStorno, finishStorno and paste move it. Rows left under the
 * temporary number without a header are cleared by start and leave. Amounts are checked against a
 * limit read once from the SZNETTO and SZBRUTTO column types and cached in limit_. Storno,
 * remember, paste and the line archive go to invoicecopy, after numbers held by another
 * workstation's entry are refused.
 */
#include "InvoiceEntry.h"

#include "InvoiceCopy.h"
#include "Numbering.h"
#include "ReportQueue.h"
#include "ReopenCode.h"
#include "SqlSteps.h"
#include "SqlTransaction.h"
#include "TAfak.h"
#include "TUniSQLQuery.h"
#include "Tini.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QString kHeader = QStringLiteral("SZLAFEJ");
const QString kLines = QStringLiteral("SZLATET");
const QString kDeduction = QStringLiteral("Levonas");
const QString kSettlements = QStringLiteral("KIEGY");

// "999 999 999 999.99": the amount as the screens write it.
QString spaced(double value) {
    // Groups the whole part in threes from the decimal point leftwards; 1234567.5 gives
    // "1234567.50", spaces at 4 then 1, so "1 234 567.50". The sign is added after grouping, and i
    // > 0 keeps a space from leading the digits.
    QString digits = QString::number(std::fabs(value), 'f', 2);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    for (qsizetype i = point - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(' '));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

InvoiceEntry::InvoiceEntry(TUniSQLDatabase& db, const Tini& ini, int workstation, QStringList following)
    : db_(db), ini_(ini), workstation_(workstation), following_(std::move(following)),
      number_(numbering::temporaryNumber(workstation)) {}

int InvoiceEntry::temporary() const { return numbering::temporaryNumber(workstation_); }

void InvoiceEntry::refuseForeignEntry(int number, const QString& action) const {
    // Numbers above -1000 and this workstation's own temporary number pass; any other number at or
    // below -1000 is refused, naming workstation -1000 - number, so -1005 names workstation 5.
    if (number > -1000 || number == temporary()) return;
    throw EEntryRefused(QStringLiteral("Ezt a számlát a(z) %1. gépszámú munkahely rögzíti, innen nem %2.")
                            .arg(-1000 - number)
                            .arg(action));
}

qint64 InvoiceEntry::countUnder(const QString& table, int number) {
    return invsql::scalar(db_, QStringLiteral("select count(*) from %1 where SZLASZAM = %2").arg(table).arg(number))
        .toLongLong();
}

void InvoiceEntry::deleteUnder(const QStringList& tables, int number) {
    for (const QString& table : tables)
        invsql::exec(db_, QStringLiteral("delete from %1 where SZLASZAM = %2").arg(table).arg(number));
}

QStringList InvoiceEntry::existingFollowing() {
    // Settlement rows typed while settlements were switched on stay in KIEGY when they are off.
    QStringList tables = following_;
    // KIEGY is added only when the configured following tables lack it and the database has a
    // table matching 'kiegy', so its leftover rows are counted and deleted too.
    if (!tables.contains(kSettlements, Qt::CaseInsensitive) &&
        !invsql::column(db_, QStringLiteral("show tables like 'kiegy'")).isEmpty())
        tables << kSettlements;
    return tables;
}

// ---- Start --------------------------------------------------------------------------------------

InvoiceEntry::Leftovers InvoiceEntry::start() {
    const int t = temporary();
    number_ = t;
    // A header under the temporary number is an unfinished invoice; no new entry starts until it
    // is saved, and its rows are not touched.
    if (countUnder(kHeader, t) != 0) throw EEntryRefused(unfinishedMessage());
    // Rows without a header belong to no invoice: an entry killed before its header was saved.
    // They are deleted rather than kept aside: the header with the partner and dates is lost
    // anyway, and the only place the program keeps lines aside (the draft-lines archive) is
    // replaced at the next change of a draft and has no room for the deduction or settlements.
    Leftovers found;
    found.lines = countUnder(kLines, t);
    found.deductions = countUnder(kDeduction, t);
    const QStringList following = existingFollowing();
    for (const QString& table : following) found.settlements += countUnder(table, t);
    // The counts are returned even after deletion so the caller can show leftoverMessage; nothing
    // is deleted when all counts are zero.
    if (found.any()) deleteUnder(QStringList{kLines, kDeduction} + following, t);
    return found;
}

QString InvoiceEntry::unfinishedMessage() const {
    return QStringLiteral("Ezen a gépen egy számla ideiglenes számon (%1) maradt, mert a rögzítése nem fejeződött be. "
                          "Előbb azt fejezze be: álljon rá, és mentse el az \"F4 Módosítás\" gombbal!")
        .arg(temporary());
}

QString InvoiceEntry::leftoverMessage(const Leftovers& removed) const {
    if (!removed.any()) return {};
    QStringList parts;
    if (removed.lines) parts << QStringLiteral("%1 tételsor").arg(removed.lines);
    if (removed.deductions) parts << QStringLiteral("%1 levonás").arg(removed.deductions);
    if (removed.settlements) parts << QStringLiteral("%1 kiegyenlítés").arg(removed.settlements);
    return QStringLiteral("Egy korábbi, be nem fejezett számlarögzítésből fejléc nélküli sorok maradtak az ideiglenes "
                          "számon (%1): %2. Ezek egyetlen számlához sem tartoznak, ezért a program törölte őket, hogy az "
                          "új számlába ne kerüljenek bele.")
        .arg(temporary())
        .arg(parts.join(QStringLiteral(", ")));
}

// ---- Lines --------------------------------------------------------------------------------------

int InvoiceEntry::lastLine() {
    // coalesce makes an invoice without lines report 0, so the first appended line gets TETEL 1.
    return invsql::scalar(db_, QStringLiteral("select coalesce(max(TETEL), 0) from SZLATET where SZLASZAM = %1").arg(number_))
        .toInt();
}

void InvoiceEntry::openLineGap(int tetel) {
    invsql::exec(db_, QStringLiteral("update SZLATET set TETEL = TETEL + 1 where SZLASZAM = %1 and TETEL >= %2 "
                                     "order by TETEL desc")
                          .arg(number_)
                          .arg(tetel));
}

void InvoiceEntry::closeLineGap(int tetel) {
    // Ascending order is the mirror of openLineGap: each line moves down into the number just
    // freed.
    invsql::exec(db_, QStringLiteral("update SZLATET set TETEL = TETEL - 1 where SZLASZAM = %1 and TETEL > %2 "
                                     "order by TETEL")
                          .arg(number_)
                          .arg(tetel));
}

int InvoiceEntry::appendNumberedLines(int count) {
    const int first = lastLine() + 1;
    QStringList values;
    // Each placeholder row has empty CIKKSZ, MENNYIS 0 and EGYSAR equal to its TETEL. With count 0
    // nothing is inserted, yet the next free TETEL is still returned.
    for (int t = first; t < first + count; ++t) values << QStringLiteral("(%1, %2, '', %2, 0)").arg(number_).arg(t);
    if (!values.isEmpty())
        invsql::exec(db_, QStringLiteral("insert into SZLATET (SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS) values ") +
                              values.join(QStringLiteral(", ")));
    return first;
}

// ---- Magnitudes ---------------------------------------------------------------------------------

double InvoiceEntry::limitOfColumnType(const QString& type) {
    // Only DECIMAL or NUMERIC types match; any other type, or an impossible precision/scale, gives
    // 0, which amountLimit skips as unreadable.
    static const QRegularExpression re(QStringLiteral("^\\s*(?:decimal|numeric)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(type);
    if (!m.hasMatch()) return 0;
    const int precision = m.captured(1).toInt();
    const int scale = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    if (precision <= 0 || scale < 0 || scale > precision) return 0;
    // DECIMAL(p,s) holds p - s whole digits and s decimals: 10^(p-s) - 10^-s at most.
    return std::pow(10.0, precision - scale) - std::pow(10.0, -scale);
}

double InvoiceEntry::amountLimit() {
    // Only a non-negative limit_ counts as already read; the column types are queried once per
    // entry object.
    if (limit_ >= 0) return limit_;
    TUniSQLQuery q;
    q.setDatabase(&db_);
    q.setSQL(QStringLiteral("show columns from SZLAFEJ where Field in ('SZNETTO', 'SZBRUTTO')"));
    q.open();
    double limit = 0;
    for (q.first(); !q.eof(); q.next()) {
        const double l = limitOfColumnType(q.field(1)->asString());
        // The smaller of the two readable limits wins; when neither column type is readable, the
        // throw below refuses rather than allowing any amount.
        if (l > 0 && (limit == 0 || l < limit)) limit = l;
    }
    q.close();
    if (limit == 0) throw EDatabaseError(QStringLiteral("A számla összegoszlopainak típusa nem olvasható."));
    limit_ = limit;
    return limit_;
}

QString InvoiceEntry::magnitudeRefusal(const QString& field, double value, double limit) {
    // A value exactly at the limit is accepted; only a larger magnitude is refused.
    if (!(std::fabs(value) > limit)) return {};
    return QStringLiteral("%1: túl nagy érték! A legnagyobb megadható érték: %2").arg(field, spaced(limit));
}

QString InvoiceEntry::lineRefusal(double quantity, double unitPrice, int vatKey) {
    const double limit = amountLimit();
    const double net = quantity * unitPrice;
    // VAT is added only for keys of 1 or more; quantity 2, price 1000, key 27 gives net 2000 and
    // gross 2540, both checked against the limit.
    const double gross = net + (vatKey >= 1 ? net * vatKey / 100.0 : 0);
    if (!(std::fabs(net) > limit) && !(std::fabs(gross) > limit)) return {};
    return QStringLiteral("A tétel értéke (mennyiség × egységár, ÁFÁ-val) túl nagy! A legnagyobb megengedett érték: %1")
        .arg(spaced(limit));
}

QString InvoiceEntry::totalsRefusal(double net, double gross, const TAfak& afak) {
    const double limit = amountLimit();
    bool over = std::fabs(net) > limit || std::fabs(gross) > limit;
    // The net of every active VAT key is checked as well, since one key's net can exceed the limit
    // even when the totals do not.
    for (const TAfa* a : afak.Active()) over = over || std::fabs(a->net) > limit;
    if (!over) return {};
    return QStringLiteral("A számla összege túl nagy, így nem rögzíthető! A legnagyobb megengedett összeg: %1")
        .arg(spaced(limit));
}

// ---- Save, finalise -----------------------------------------------------------------------------

bool InvoiceEntry::firstInvoice() {
    return invsql::scalar(db_, QStringLiteral("select count(*) from SZLAFEJ where SZLASZAM <> %1").arg(number_)).toLongLong() == 0;
}

int InvoiceEntry::save(int method, const QString& methodName) {
    // A storno copy left under the temporary number (the program stopped between its header
    // screen and its numbering, and F4 saves it now) is still a storno: numbered, finalised and
    // linked with its original together, never an unlinked negated invoice.
    if (number_ == temporary()) {
        // Only a header under the temporary number with STORNOKOD '3' and a positive KAPCSBIZ is
        // taken as a storno copy.
        const QStringList storno = invsql::column(
            db_, QStringLiteral("select KAPCSBIZ from SZLAFEJ where SZLASZAM = %1 and trim(STORNOKOD) = '3'").arg(number_));
        if (storno.size() == 1 && storno.first().toInt() > 0) return finishStorno(storno.first().toInt(), method, methodName);
    }
    // A new invoice saved finalised gets its number and its place in the report queue together.
    bool queued = false;
    // The callback runs inside the allocation with the final number; only a header already marked
    // SZLAJEL 1 is queued, so a draft saved unfinalised is not reported.
    const int n = numbering::allocateNumber(db_, ini_, method, number_, methodName, {QStringLiteral("NAVSOR")}, following_,
                                            [this, &queued](int number) {
                                                if (invsql::scalar(db_, QStringLiteral("select SZLAJEL from SZLAFEJ where "
                                                                                       "SZLASZAM = %1")
                                                                            .arg(number))
                                                        .toInt() != 1)
                                                    return;
                                                reportqueue::enqueue(db_, number, QStringLiteral("CREATE"));
                                                queued = true;
                                            });
    number_ = n;
    // The notification comes only after allocateNumber has returned, so it is never sent for a
    // number whose allocation failed.
    if (queued) reportqueue::notifyQueued(n);
    return n;
}

void InvoiceEntry::finalise(int number) {
    // Numbers at or below -1000 are temporary; only an invoice with its final number can be
    // finalised.
    if (number <= -1000)
        throw EEntryRefused(QStringLiteral("Ez a számla még nem kapott végleges számot (ideiglenes szám: %1), így nem "
                                           "véglegesíthető. Mentse el az \"F4 Módosítás\" gombbal!")
                                .arg(number));
    // Finalised and queued for the tax authority together: a finalised invoice is never missing
    // from the report queue, whatever stops the program.
    invsql::Transaction transaction(db_);
    // The SZLAJEL = 0 condition makes a missing or already finalised invoice update no row, and
    // the throw leaves before the commit.
    if (invsql::exec(db_, QStringLiteral("update SZLAFEJ set SZLAJEL = 1 where SZLASZAM = %1 and SZLAJEL = 0").arg(number)) == 0)
        throw EDatabaseError(QStringLiteral("A(z) %1 számú tervezet nem található, vagy már véglegesítették.").arg(number));
    reportqueue::enqueue(db_, number, QStringLiteral("CREATE"));
    transaction.commit();
    reportqueue::notifyQueued(number);
}

void InvoiceEntry::reopen(int number) {
    refuseForeignEntry(number, QStringLiteral("nyitható vissza"));
    reopencode::reopen(db_, number);
}

// ---- Leave --------------------------------------------------------------------------------------

bool InvoiceEntry::leave() {
    const int t = temporary();
    // A header saved under the number keeps its rows.
    if (countUnder(kHeader, t) != 0) return false;
    deleteUnder(QStringList{kLines, kDeduction} + existingFollowing(), t);
    return true;
}

void InvoiceEntry::discard() {
    const int t = temporary();
    // Lines, deduction and settlements first: an interrupted discard leaves the header to be
    // found again.
    deleteUnder(QStringList{kLines, kDeduction} + existingFollowing(), t);
    // The header goes last, after its dependent rows.
    deleteUnder({kHeader}, t);
}

void InvoiceEntry::archiveLines(int number) { invoicecopy::archiveLines(db_, workstation_, number); }

void InvoiceEntry::restoreLines(int number) { invoicecopy::restoreLines(db_, workstation_, number); }

// ---- Storno, remember, paste --------------------------------------------------------------------

int InvoiceEntry::prepareStorno(TAfak& afak, int original, const QString& remark) {
    refuseForeignEntry(original, QStringLiteral("stornózható"));
    // refuseForeignEntry lets this workstation's own temporary number through; this refuses it
    // too, since a storno needs a numbered original.
    if (original <= -1000) throw EEntryRefused(QStringLiteral("Ideiglenes számon álló számla nem stornózható."));
    // number_ points to the temporary number before the copy is made, so a failing prepare still
    // leaves the entry on it.
    number_ = temporary();
    return invoicecopy::prepareStorno(db_, afak, workstation_, original, remark);
}

int InvoiceEntry::finishStorno(int original, int method, const QString& methodName) {
    // The entry's following tables are passed so they move to the final number together with the
    // storno.
    const int n = invoicecopy::finishStorno(db_, ini_, temporary(), original, method, methodName, following_);
    number_ = n;
    return n;
}

void InvoiceEntry::remember(int number) {
    refuseForeignEntry(number, QStringLiteral("jegyezhető meg"));
    invoicecopy::remember(db_, workstation_, number);
}

int InvoiceEntry::paste(const std::function<QString(int)>& methodName) {
    // A pasted copy gets its final number at once, so number_ leaves the temporary number here.
    number_ = invoicecopy::paste(db_, ini_, workstation_, methodName);
    return number_;
}
