/*
 * Turns invoice rows of SZLAFEJ and SZLATET into the FELADAS posting file, with free helper rules
 * that format amounts, partner codes, document numbers, book months, VAT keys and relations.
 * PostingFileWriter prepares its parameterised queries once in the constructor and reuses them for
 * every invoice by setting the parameter, opening and closing. Output is collected in a byte
 * buffer and reaches the device only at flush, which writeHead, each writeInvoice and writeTail
 * call. writeHead opens the FELADAS root and writeTail closes it, so invoices belong between the
 * two. Article rules are cached per article and the fallback rule is looked up once.
 */
#include "PostingFile.h"

#include "CodePage.h"
#include "Currencies.h"
#include "Dataset.h"
#include "Field.h"
#include "Prompt.h"
#include "TUniSQLQuery.h"
#include "Totals.h"

#include <QIODevice>

#include <cmath>
#include <vector>

namespace posting {

namespace {

// Account numbers from rules and AFAKONT are cut to 12 characters, and item texts and work numbers
// to 40.
constexpr int kAccountWidth = 12;
constexpr int kTextWidth = 40;

QString str(const Dataset& ds, const char* name) { return ds.fieldByName(QString::fromLatin1(name))->asString(); }

// A posting mode beginning with "P" selects voucher numbering, where the voucher number and the
// invoice number trade places.
bool startsWithP(const QString& mode) { return mode.startsWith(QLatin1Char('P')); }

// '&' must be replaced first; otherwise the '&' of the "&lt;" and "&gt;" just inserted would
// become "&amp;lt;" and "&amp;gt;".
QString xmlEscaped(QString text) {
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

// An invalid or null date yields an empty string, so the attribute is written as "".
QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd")) : QString(); }

// Left-pads with zeros to two digits: 3 gives "03" and 12 stays "12"; longer numbers are not cut.
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

// ---- rules --------------------------------------------------------------------------------------

double roundFor(const QString& currency, double amount) { return totals::roundAmount(amount, currency); }

// Rounds to cents with nearbyint and right-justifies in 12 columns with two decimals. For example,
// 1234.567 becomes 123456.7, then 123457, then "     1234.57"; -0.004 rounds to -0.0, which the
// zero test writes as "        0.00".
QString amountText(double amount) {
    const double cents = std::nearbyint(amount * 100) / 100 + 0.0; // -0.00 never stands in the file
    return QString::asprintf("%12.2f", cents == 0 ? 0.0 : cents);
}

// Takes at most 8 characters, appends "00" when fewer than 7 remain, then left-pads with zeros to
// 8. "123" becomes "12300" and then "00012300"; a 7-character code gets no "00" and only one
// leading zero; "ABCDEFGHIJ" becomes "ABCDEFGH".
QString partnerId(const QString& code) {
    QString id = code.left(8);
    if (id.size() < 7) id += QLatin1String("00");
    return id.rightJustified(8, QLatin1Char('0'));
}

// Zeros are inserted between the prefix and the number until the total reaches width, and nothing
// is cut. Prefix "A", number "42" and width 6 give "A00042"; when the total already meets or
// exceeds width, the text is returned unchanged.
QString documentNumber(const QString& prefix, const QString& number, int width) {
    QString digits = number;
    while (prefix.size() + digits.size() < width) digits.prepend(QLatin1Char('0'));
    return prefix + digits;
}

// The settings year and the date's year are compared as text. When they are equal, the date's own
// month is used. A date from an earlier year gives "01" and one from a later year gives "12". An
// invalid date has an empty year, which sorts below any year, so it gives "01".
QString bookMonth(const QDate& date, const QString& year) {
    const QString dateYear = date.isValid() ? date.toString(QStringLiteral("yyyy")) : QString();
    const int order = year.compare(dateYear);
    if (order == 0) return twoDigits(date.month());
    return order > 0 ? QStringLiteral("01") : QStringLiteral("12");
}

// Positive keys are space-padded to two columns (5 gives " 5", 27 gives "27"). Zero keeps a
// trailing space, the listed negative codes map to named kinds, and any other negative is written
// as its number.
QString vatKeyAttribute(int key) {
    if (key > 0) return QStringLiteral("AFAKULCS=\"%1\"").arg(key, 2);
    switch (key) {
    case 0: return QStringLiteral("AFAKULCS=\"0\" ");
    case -1: return QStringLiteral("AFAKULCS=\"TM\"");
    case -2:
    case -5:
    case -6: return QStringLiteral("AFAKULCS=\"NEMAFAS\"");
    case -3: return QStringLiteral("AFAKULCS=\"EUMENTES\"");
    case -4: return QStringLiteral("AFAKULCS=\"0\" JELLEG=\"IMPSZOLG\"");
    case -7: return QStringLiteral("AFAKULCS=\"0\" JELLEG=\"KLNB\"");
    case -8: return QStringLiteral("AFAKULCS=\"0\" JELLEG=\"EUEXPSZOLG\"");
    default: return QStringLiteral("AFAKULCS=\"%1\"").arg(key);
    }
}

// The EU test runs before the EKLF test. So relation 1 with key -3 and euFlag set gives "EU",
// while relation 1 or key 0 otherwise gives "EKLF". A missing relation always gives "BELF".
QString relationText(std::optional<int> relation, int key, bool euFlag) {
    if (!relation) return QStringLiteral("BELF");
    if (*relation == 2 || (key < -1 && euFlag)) return QStringLiteral("EU");
    if (*relation == 1 || key == 0) return QStringLiteral("EKLF");
    return QStringLiteral("BELF");
}

// Reads the dataset's current row. JOVAIRAS and STORNO count as true only when they are exactly
// "T". relation stays unset when RELACIO does not parse as an integer, for example when it is
// empty, and relationText then answers "BELF".
InvoiceHeader headerFromDataset(const Dataset& ds) {
    InvoiceHeader h;
    h.number = ds.fieldByName(QStringLiteral("SZLASZAM"))->asInteger();
    h.partnerCode = str(ds, "PKOD");
    h.name1 = str(ds, "PNEV1");
    h.name2 = str(ds, "PNEV2");
    h.zip = str(ds, "IRSZ");
    h.city = str(ds, "VAROS");
    h.address = str(ds, "CIM");
    h.taxNumber = str(ds, "ADOSZ");
    h.euTaxNumber = str(ds, "EUADOSZ");
    h.bank = str(ds, "BANK");
    h.paymentMethod = ds.fieldByName(QStringLiteral("FIZMOD"))->asInteger();
    h.creditNote = str(ds, "JOVAIRAS") == QLatin1String("T");
    h.cancelled = str(ds, "STORNO") == QLatin1String("T");
    h.issued = ds.fieldByName(QStringLiteral("SZLAKELT"))->asDate();
    h.due = ds.fieldByName(QStringLiteral("SZLAHATI"))->asDate();
    h.performed = ds.fieldByName(QStringLiteral("SZLATELJ"))->asDate();
    h.net = ds.fieldByName(QStringLiteral("SZNETTO"))->asFloat();
    h.gross = ds.fieldByName(QStringLiteral("SZBRUTTO"))->asFloat();
    h.notice1 = str(ds, "KOZL1");
    h.notice2 = str(ds, "KOZL2");
    h.notice3 = str(ds, "KOZL3");
    h.currency = str(ds, "PENZNEM");
    h.voucher = str(ds, "PNZBSZ");
    h.voucherPeriod = str(ds, "PNZBSZPER");
    h.stornoCode = str(ds, "STORNOKOD");
    h.linkedInvoice = str(ds, "KAPCSBIZ");
    bool ok = false;
    const int relation = str(ds, "RELACIO").toInt(&ok);
    if (ok) h.relation = relation;
    return h;
}

// ---- writer -------------------------------------------------------------------------------------

struct PostingFileWriter::Item {
    double unitPrice = 0, quantity = 0;
    QString text, workNumber;
    postingrules::Rule rule;
};

// found stays false when KONTSZAB has no row with both journals non-empty.
struct PostingFileWriter::FallbackRule {
    bool found = false;
    postingrules::Rule rule;
};

// The items query leaves out rows that have both a zero unit price and an empty text. The
// summaries query sorts by VAT key so that equal keys come as consecutive runs.
PostingFileWriter::PostingFileWriter(TUniSQLDatabase& db, QIODevice& out, WriterOptions options)
    : db_(db), out_(out), options_(std::move(options)) {
    auto query = [this](const QString& sql) {
        auto q = std::make_unique<TUniSQLQuery>();
        q->setDatabase(&db_);
        q->setSQL(sql);
        return q;
    };
    items_ = query(QStringLiteral(
        "select T.EGYSAR, T.MENNYIS, T.MEGN, T.MSZ, T.CIKKSZ, T.CIKKSZ is null NINCSCIKK from SZLATET T "
        "where T.SZLASZAM = :PSZLASZAM and (T.EGYSAR <> 0 or T.MEGN <> '') order by T.TETEL"));
    // An article's rule is looked up on its own, not joined to the items: KONTSZAB has no key, and
    // a second row of one article (or one differing in case or trailing blanks, which the
    // collation takes as equal) would repeat the item's revenue line. Of several rows a complete
    // one is taken, then the first by its values, so the choice does not depend on row order.
    rule_ = query(QStringLiteral(
        "select KP_BSZMOD, KP_T, KP_K, KP_NAPLO, B_BSZMOD, B_T, B_K, B_NAPLO from KONTSZAB where CIKKSZ = ':PCIKKSZ' "
        "order by (KP_NAPLO >= '0' and KP_T >= '0' and KP_K >= '0' and B_NAPLO >= '0' and B_T >= '0' and "
        "B_K >= '0') desc, KP_T, KP_K, KP_NAPLO, KP_BSZMOD, B_T, B_K, B_NAPLO, B_BSZMOD limit 1"));
    // Header net minus the sum of the rounded item amounts. writeInvoice adds this to the first
    // item of a forint invoice.
    difference_ = query(QStringLiteral(
        "select F.SZNETTO - SUM(round((T.EGYSAR * T.MENNYIS)+0.01)) from SZLAFEJ F, SZLATET T "
        "where F.SZLASZAM = :PSZLASZAM and T.SZLASZAM = F.SZLASZAM and T.EGYSAR is not null and "
        "T.MENNYIS is not null and F.SZBRUTTO is not null and F.SZNETTO is not null"));
    // Orders by KONTIR, so the result is the alphabetically smallest account among the invoice's
    // positive VAT keys.
    vatAccount_ = query(QStringLiteral(
        "select A.KONTIR from SZLATET T, AFAKONT A where T.SZLASZAM = :PSZLASZAM and T.AFA > 0 and "
        "T.AFA = A.AFAKULCS order by A.KONTIR limit 1"));
    // HIANY is nonzero when the key, the price or the quantity of a row is null.
    summaries_ = query(QStringLiteral(
        "select T.AFA, T.EGYSAR, T.MENNYIS, (T.AFA is null or T.EGYSAR is null or T.MENNYIS is null) HIANY "
        "from SZLATET T where T.SZLASZAM = :PSZLASZAM order by T.AFA, T.TETEL"));
    // Reads the header of the invoice that a credit note refers to.
    credited_ = query(QStringLiteral(
        "select FIZMOD, SZLATELJ, PNZBSZ, PNZBSZPER from SZLAFEJ where SZLASZAM = :PSZLASZAM"));
}

// Defined here, where Item and FallbackRule are complete types, because fallback_ holds a
// FallbackRule through a unique_ptr.
PostingFileWriter::~PostingFileWriter() = default;

// Converts free text: double quotes become backticks, then the text is escaped and encoded in 852
// or 1250 according to charCode.
QByteArray PostingFileWriter::converted(const QString& text) const {
    QString t = text;
    t.replace(QLatin1Char('"'), QLatin1Char('`'));
    t = xmlEscaped(t);
    return options_.charCode == CharCode::Cp852 ? codepage::toHungarian852(t) : codepage::toCp1250(t);
}

// Converts codes, numbers and dates: quotes become "&quot;" after the escaping, so that entity is
// not escaped again. The result is always 1250 whatever charCode is.
QByteArray PostingFileWriter::plain(const QString& text) const {
    QString t = xmlEscaped(text);
    t.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return codepage::toCp1250(t);
}

// Appends the indent, the text and CRLF to the buffer only; nothing is written until flush.
void PostingFileWriter::line(int indent, const QByteArray& text) {
    buffer_.append(indent, ' ');
    buffer_.append(text);
    buffer_.append("\r\n");
}

// With close set, the line also ends the element's start tag with ">".
void PostingFileWriter::attribute(int indent, const char* name, const QByteArray& value, bool close) {
    buffer_.append(indent, ' ');
    buffer_.append(name);
    buffer_.append("=\"");
    buffer_.append(value);
    buffer_.append(close ? "\">\r\n" : "\"\r\n");
}

// The whole buffer goes out in one write. A short write throws WriteError with the device's
// message and leaves the buffer uncleared.
void PostingFileWriter::flush() {
    const qint64 written = out_.write(buffer_);
    if (written != buffer_.size())
        throw WriteError(QStringLiteral("Hiba a feladás fájl írása közben: %1").arg(out_.errorString()).toStdString());
    buffer_.clear();
}

void PostingFileWriter::writeHead() {
    line(0, options_.charCode == CharCode::Cp852 ? QByteArray("<?xml version=\"1.0\" encoding=\"852\" ?>")
                                                 : QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>"));
    line(0, "<!DOCTYPE FELADAS SYSTEM \"FELADAS.DTD\">");
    line(0, "<FELADAS>");
    line(2, "<CEG NEV=\"\"></CEG>");
    flush();
}

void PostingFileWriter::writeTail() {
    line(0, "</FELADAS>");
    flush();
}

// The query runs only on the first call, and its result is kept for the writer's lifetime even
// when nothing is found. It takes modes and journals only, with no accounts, from the first row
// whose two journals are both set.
const PostingFileWriter::FallbackRule& PostingFileWriter::fallbackRule() {
    if (!fallback_) {
        fallback_ = std::make_unique<FallbackRule>();
        TUniSQLQuery q;
        q.setDatabase(&db_);
        q.setSQL(QStringLiteral("select KP_BSZMOD, KP_NAPLO, B_BSZMOD, B_NAPLO from KONTSZAB "
                                "where KP_NAPLO <> '' and B_NAPLO <> '' limit 1"));
        q.open();
        if (!q.isEmpty()) {
            fallback_->found = true;
            fallback_->rule.kpMode = q.field(0)->asString();
            fallback_->rule.kpJournal = q.field(1)->asString();
            fallback_->rule.bMode = q.field(2)->asString();
            fallback_->rule.bJournal = q.field(3)->asString();
        }
        q.close();
    }
    return *fallback_;
}

// Results, including the empty Rule for an article without a rule row, are cached per article
// text, so each article is queried once per writer. Every account field is cut to kAccountWidth.
const postingrules::Rule& PostingFileWriter::ruleOf(const QString& article) {
    auto found = rules_.constFind(article);
    if (found != rules_.constEnd()) return *found;
    postingrules::Rule r;
    rule_->SetParam(QStringLiteral("PCIKKSZ"), article);
    rule_->open();
    if (!rule_->isEmpty()) {
        r.kpMode = rule_->field(0)->asString();
        r.kpDebit = rule_->field(1)->asString().left(kAccountWidth);
        r.kpCredit = rule_->field(2)->asString().left(kAccountWidth);
        r.kpJournal = rule_->field(3)->asString();
        r.bMode = rule_->field(4)->asString();
        r.bDebit = rule_->field(5)->asString().left(kAccountWidth);
        r.bCredit = rule_->field(6)->asString().left(kAccountWidth);
        r.bJournal = rule_->field(7)->asString();
    }
    rule_->close();
    return *rules_.insert(article, r);
}

// Writes a JOVAIRTSZLA element for the linked invoice. When the link is not numeric or names no
// header, or when no fallback rule exists, an error is shown, the element is left out and the
// invoice goes on. A cash credited invoice whose fallback rule has a "P" mode is numbered by its
// voucher (PNZBSZ followed by PNZBSZPER). KEV takes the first four characters of the credited
// invoice's performance date text.
void PostingFileWriter::writeCreditedInvoice(const InvoiceHeader& h) {
    // A storno code without a linked number names no invoice: it counts as missing.
    bool numeric = false;
    h.linkedInvoice.toLongLong(&numeric);
    bool missing = true;
    int method = 0;
    QString performed, voucher;
    if (numeric) {
        credited_->SetParam(QStringLiteral("PSZLASZAM"), h.linkedInvoice);
        credited_->open();
        missing = credited_->isEmpty();
    }
    if (!missing) {
        method = credited_->field(0)->asInteger();
        performed = credited_->field(1)->asString();
        voucher = credited_->field(2)->asString() + credited_->field(3)->asString();
    }
    if (numeric) credited_->close();
    if (missing) {
        prompt::error(QStringLiteral("HIBA!"),
                      QStringLiteral("Hiányzik a következő kapcs.biz.: \"%1\"").arg(h.linkedInvoice));
        return;
    }
    const FallbackRule& rule = fallbackRule();
    if (!rule.found) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Kontirozási szabály nincs megadva!"));
        return;
    }
    const bool voucherNumbering = method == 1 && (startsWithP(rule.rule.kpMode) || startsWithP(rule.rule.bMode));
    const QString number = voucherNumbering
                               ? voucher
                               : documentNumber(options_.letterPrefix, h.linkedInvoice, options_.numberWidth);
    line(4, "<JOVAIRTSZLA SZLASZAM=\"" + plain(number) + '"');
    attribute(6, "KEV", plain(performed.left(4)));
    attribute(6, "KNAPLO", plain(method == 1 ? rule.rule.kpJournal : rule.rule.bJournal), true);
    line(4, "</JOVAIRTSZLA>");
}

// Writes one SZAMLA element: the header attributes, the partner, the credited invoice if any, the
// revenue lines, the VAT line and the VAT summaries, then flushes it.
void PostingFileWriter::writeInvoice(const InvoiceHeader& h) {
    const bool cash = h.paymentMethod == 1;
    const QString number = QString::number(h.number);

    std::vector<Item> items;
    // Each entry pairs an item's index with its article. The rule lookups run after the item query
    // is closed.
    std::vector<std::pair<std::size_t, QString>> articles; // looked up once the items are read
    items_->SetParam(QStringLiteral("PSZLASZAM"), number);
    items_->open();
    for (items_->first(); !items_->eof(); items_->next()) {
        Item it;
        it.unitPrice = items_->field(0)->asFloat();
        it.quantity = items_->field(1)->asFloat();
        it.text = items_->field(2)->asString().left(kTextWidth);
        it.workNumber = items_->field(3)->asString().left(kTextWidth);
        // An empty article number has a rule as well (the join matched it); only NULL has none.
        if (items_->field(5)->asInteger() == 0) articles.push_back({items.size(), items_->field(4)->asString()});
        items.push_back(std::move(it));
    }
    items_->close();
    for (const auto& [index, article] : articles) items[index].rule = ruleOf(article);
    // The first item's rule decides the numbering, the journal and the partner account for the
    // whole invoice. An invoice without items uses an empty rule.
    const postingrules::Rule firstRule = items.empty() ? postingrules::Rule{} : items.front().rule;

    const QString formatted = documentNumber(options_.letterPrefix, number, options_.numberWidth);
    // When voucher numbering applies, for example a cash invoice whose rule has kpMode "P...",
    // SZMSZAM is the voucher plus its period and EBIZSZAM is the formatted invoice number.
    // Otherwise the two values are swapped.
    const bool voucherNumbering = cash && (startsWithP(firstRule.kpMode) || startsWithP(firstRule.bMode));
    QString journal = cash ? firstRule.kpJournal : firstRule.bJournal;
    // An empty journal from the first item's rule is replaced by the fallback rule's journal, when
    // a fallback rule exists.
    if (journal.isEmpty()) {
        const FallbackRule& f = fallbackRule();
        if (f.found) journal = cash ? f.rule.kpJournal : f.rule.bJournal;
    }
    // Month rule 1 books by the issue date and any other value by the performance date. Cash
    // invoices use their own rule setting.
    const QDate governing = (cash ? options_.cashMonthRule : options_.monthRule) == 1 ? h.issued : h.performed;

    line(2, "<SZAMLA SZMSZAM=\"" + plain(voucherNumbering ? h.voucher + h.voucherPeriod : formatted) + '"');
    attribute(4, "EBIZSZAM", plain(voucherNumbering ? formatted : h.voucher));
    attribute(4, "IRANY", "KI");
    attribute(4, "JELLEG", h.creditNote ? "JOVAIRO" : "NORMAL");
    attribute(4, "STORNO", h.cancelled ? "IGEN" : "NEM");
    attribute(4, "KELTE", plain(dateText(h.issued)));
    attribute(4, "TELJESITES", plain(dateText(h.performed)));
    attribute(4, "FIZMOD", plain(twoDigits(h.paymentMethod)));
    attribute(4, "FIZHAT", plain(dateText(h.due)));
    attribute(4, "PENZNEM", plain(h.currency));
    attribute(4, "KEV", plain(options_.year));
    attribute(4, "KHO", plain(bookMonth(governing, options_.year)));
    attribute(4, "KOZL1", converted(h.notice1));
    attribute(4, "KOZL2", converted(h.notice2));
    attribute(4, "KOZL3", converted(h.notice3));
    attribute(4, "KNAPLO", plain(journal), true);

    line(4, "<PARTNER");
    attribute(6, "AZON", plain(partnerId(h.partnerCode)));
    attribute(6, "PNEV1", converted(h.name1));
    attribute(6, "PNEV2", converted(h.name2));
    attribute(6, "BANK", converted(h.bank));
    attribute(6, "ADOSZAM", plain(h.taxNumber));
    attribute(6, "EUADOSZAM", plain(h.euTaxNumber));
    attribute(6, "IRSZ", plain(h.zip));
    attribute(6, "VAROS", converted(h.city));
    attribute(6, "CIM", converted(h.address));
    attribute(6, "FIZMOD", plain(QString::number(h.paymentMethod)));
    attribute(6, "PENZNEM", plain(h.currency), true);
    line(4, "</PARTNER>");

    // The linked number is compared with "0" as text, so "123" qualifies but "-5" and an empty
    // link do not. A storno code of "1" qualifies on its own.
    if (h.creditNote && (h.stornoCode == QLatin1String("1") ||
                         (!h.linkedInvoice.isEmpty() && h.linkedInvoice.compare(QLatin1String("0")) >= 0)))
        writeCreditedInvoice(h);

    // Revenue lines; the first item of a whole-unit invoice takes the rounding difference.
    double difference = 0;
    // The rounding difference is fetched only for forint invoices that have items.
    if (!items.empty() && currencies::isForint(h.currency)) {
        difference_->SetParam(QStringLiteral("PSZLASZAM"), number);
        difference_->open();
        if (!difference_->isEmpty()) difference = difference_->field(0)->asFloat();
        difference_->close();
    }
    // DEV is written as an absolute value, so the sign is carried by swapping the sides. A
    // negative amount or a credit note swaps debit and credit once, and a negative amount on a
    // credit note is swapped only once too.
    auto sides = [&](double amount, const QString& debit, const QString& credit) {
        const bool swapped = amount < 0 || h.creditNote;
        attribute(6, "T", plain(swapped ? credit : debit));
        attribute(6, "K", plain(swapped ? debit : credit), true);
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        double amount = roundFor(h.currency, it.unitPrice * it.quantity);
        if (i == 0) amount += difference;
        // An item whose amount, with the difference added for the first item, is 0.01 or less in
        // size writes no line.
        if (std::fabs(amount) <= 0.01) continue;
        line(4, "<SZTETEL");
        attribute(6, "DEV", plain(amountText(std::fabs(amount))));
        attribute(6, "SZOVEG", converted(it.text));
        attribute(6, "MSZ", converted(it.workNumber));
        sides(amount, cash ? it.rule.kpDebit : it.rule.bDebit, cash ? it.rule.kpCredit : it.rule.bCredit);
        line(4, "</SZTETEL>");
    }

    // The VAT line: partner account against the VAT account of the invoice's first positive key.
    if (!items.empty()) {
        // VAT is the header's gross minus net, not a sum over the items. When no item has a
        // positive key, the VAT account is empty.
        const double vat = roundFor(h.currency, h.gross - h.net);
        if (std::fabs(vat) > 0.001) {
            vatAccount_->SetParam(QStringLiteral("PSZLASZAM"), number);
            vatAccount_->open();
            const QString vatAccount =
                vatAccount_->isEmpty() ? QString() : vatAccount_->field(0)->asString().left(kAccountWidth);
            vatAccount_->close();
            // The partner side is the first item's debit account, chosen by payment method.
            const QString partner = cash ? firstRule.kpDebit : firstRule.bDebit;
            line(4, "<SZTETEL");
            attribute(6, "DEV", plain(amountText(std::fabs(vat))));
            attribute(6, "SZOVEG", converted(QStringLiteral("ÁFA érték")));
            sides(vat, partner, vatAccount);
            line(4, "</SZTETEL>");
        }
    }

    // VAT summaries per run of equal keys.
    std::optional<int> key;
    // key holds the key of the run in progress, and base and vatSum hold its totals.
    double base = 0, vatSum = 0;
    auto writeGroup = [&] {
        // A run is not written when no key is set or when its base is 0.01 or less in size.
        if (!key || std::fabs(base) <= 0.01) return;
        line(4, "<AFA");
        attribute(6, "AFAALAP", plain(amountText(base)));
        line(6, vatKeyAttribute(*key).toLatin1());
        // Keys below 1, meaning zero and the special negative codes, always report zero VAT.
        attribute(6, "AFAERTEK", plain(amountText(*key < 1 ? 0.0 : vatSum)));
        line(6, "IRANY=\"FIZ\" TARGYIE=\"NEM\" APPORT=\"NEM\"");
        attribute(6, "RELACIO", plain(relationText(h.relation, *key, options_.euFlag)), true);
        line(4, "</AFA>");
    };
    summaries_->SetParam(QStringLiteral("PSZLASZAM"), number);
    summaries_->open();
    for (summaries_->first(); !summaries_->eof(); summaries_->next()) {
        if (summaries_->field(3)->asInteger() != 0) {
            key.reset();
            base = vatSum = 0;
            continue;
        }
        const int itemKey = summaries_->field(0)->asInteger();
        const double price = summaries_->field(1)->asFloat();
        const double quantity = summaries_->field(2)->asFloat();
        // A change of key writes the finished run before the new one starts.
        if (key != itemKey) {
            writeGroup();
            key = itemKey;
            base = vatSum = 0;
        }
        base += roundFor(h.currency, price * quantity);
        // VAT is rounded row by row and then summed. For example, key 27 with price 100 and
        // quantity 3 adds 81.
        vatSum += roundFor(h.currency, itemKey * price * quantity * 0.01);
    }
    summaries_->close();
    // The last run has no following key change, so it is written here.
    writeGroup();

    line(2, "</SZAMLA>");
    // Each invoice reaches the device in a single write or raises WriteError.
    flush();
}

} // namespace posting
