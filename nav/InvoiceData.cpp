/*
 * Turns one stored invoice into the tax authority's invoiceData 3.0 XML document.
 * InvoiceDataBuilder::build reads the header and lines from the database. It refuses the invoice
 * with a Hungarian InvoiceDataError when anything cannot be reported. It recomputes the totals
 * through totals::computeTotals, with the shared TAfak register activated for the supply date, and
 * requires them to match the stored ones before it writes the document with the local Writer. The
 * supplier part depends only on the company settings and the payment method's bank line, so it is
 * built once per method as a fragment and spliced in. Free functions map tax numbers, units,
 * payment methods and bank accounts to the schema's values.
 */
#include "InvoiceData.h"

#include "Currencies.h"
#include "DatabaseError.h"
#include "Format.h"
#include "PrintInvoice.h"
#include "SqlSteps.h"
#include "TAfak.h"
#include "TUniSQLQuery.h"
#include "Tini.h"
#include "Totals.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <string>
#include <vector>

namespace nav {

namespace {

// Written on the root element through toLatin1, so these texts must stay ASCII.
const QString kDataNs = QStringLiteral("http://schemas.nav.gov.hu/OSA/3.0/data");
const QString kBaseNs = QStringLiteral("http://schemas.nav.gov.hu/OSA/3.0/base");
const QString kCommonNs = QStringLiteral("http://schemas.nav.gov.hu/NTCA/1.0/common");

// The schema's texts are one line, not blank, and limited in length.
QString oneLine(const QString& text, int maxLength) {
    QString t = text;
    // Every whitespace character, tabs and line breaks included, becomes a space first;
    // simplified() then collapses the runs and trims, so a name split over two lines with a tab
    // comes out as one line with single spaces. The final trimmed() drops a blank that the cut to
    // maxLength may leave at the end.
    for (QChar& c : t)
        if (c.isSpace()) c = QLatin1Char(' ');
    return t.simplified().left(maxLength).trimmed();
}

// A decimal without trailing zeros, at most `decimals` places ("0.27", "1500", "0.0300" -> "0.03").
QString decimalText(double value, int decimals) {
    // Adding 0.0 turns a negative zero into a positive one before formatting. Example: 1500 with 4
    // places prints as "1500.0000"; the zeros are chopped to "1500." and then the dot, giving
    // "1500". With 0 places there is no dot, so the zeros of an integer are kept.
    QString t = QString::number(value + 0.0, 'f', decimals);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    // A tiny negative such as -0.00001 at 4 places prints as "-0.0000" and chops to "-0", which is
    // written as "0".
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}

// An amount with two decimals, as the schema's MonetaryType.
QString amountText(double value) {
    // Rounded to cents first with nearbyint, which rounds ties to even in the default rounding
    // mode, then formatted with exactly two places: 12.5 gives "12.50".
    const double v = std::nearbyint(value * 100.0) / 100.0;
    QString t = QString::number(v + 0.0, 'f', 2);
    if (t == QLatin1String("-0.00")) t = QStringLiteral("0.00");
    return t;
}

QString dateText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// One SZLAFEJ row as build needs it. The fields follow the select's column order, and number is
// the key asked for. rate and linked are 0 when their columns are null.
struct Header {
    int number = 0;
    int state = 0;
    QString name1, name2, postalCode, city, address, taxNumber, euVatNumber;
    int method = 0;
    QDate issued, due, delivered;
    double net = 0, gross = 0;
    QString currency;
    double rate = 0;
    QString stornoCode;
    int linked = 0;
};

// An invoice line kept twice: once in the fields the document writes, and once in forTotals, which
// carries the article, price, quantity, VAT key and the article's rounding for
// totals::computeTotals.
struct Line {
    QString description, unit;
    double quantity = 0, unitPrice = 0;
    int vatKey = 0;
    totals::Line forTotals;
};

// Amounts of one line or one VAT rate in the invoice's currency and in forints.
struct Amounts {
    // build rounds per-line amounts to cents before it takes vat as gross minus net, so the
    // written net and vat add up to the written gross; the HUF gross is likewise the sum of the
    // converted parts.
    double net = 0, vat = 0, gross = 0;
    double netHuf = 0, vatHuf = 0, grossHuf = 0;
};

// An absent or unreadable date becomes an invalid QDate instead of an exception. build refuses an
// invalid issue or supply date but only omits an invalid due date.
QDate dateOf(const Field* f) {
    if (!f || f->isNull()) return {};
    try {
        return f->asDate();
    } catch (const EDatabaseError&) {
        return {};
    }
}

// Reads the header of invoice number. An unknown number throws InvoiceDataError; a database
// failure passes through as EDatabaseError. The tax numbers, currency and storno code are trimmed
// so that padding does not disturb the emptiness tests and the comparison with "3".
Header readHeader(TUniSQLDatabase& db, int number) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral(
        "select F.SZLAJEL, F.PNEV1, F.PNEV2, F.IRSZ, F.VAROS, F.CIM, F.ADOSZ, F.EUADOSZ, F.FIZMOD, F.SZLAKELT, "
        "F.SZLAHATI, F.SZLATELJ, F.SZNETTO, F.SZBRUTTO, F.PENZNEM, F.ARFOLYAM, F.STORNOKOD, F.KAPCSBIZ "
        "from SZLAFEJ F where F.SZLASZAM = :PSZLASZAM limit 1"));
    q.SetParam(QStringLiteral("PSZLASZAM"), number);
    q.open();
    if (q.isEmpty()) throw InvoiceDataError(QStringLiteral("Nincs %1 számú számla.").arg(number));
    Header h;
    h.number = number;
    h.state = q.field(0)->asInteger();
    h.name1 = q.field(1)->asString();
    h.name2 = q.field(2)->asString();
    h.postalCode = q.field(3)->asString();
    h.city = q.field(4)->asString();
    h.address = q.field(5)->asString();
    h.taxNumber = q.field(6)->asString().trimmed();
    h.euVatNumber = q.field(7)->asString().trimmed();
    h.method = q.field(8)->asInteger();
    h.issued = dateOf(q.field(9));
    h.due = dateOf(q.field(10));
    h.delivered = dateOf(q.field(11));
    h.net = q.field(12)->asFloat();
    h.gross = q.field(13)->asFloat();
    h.currency = q.field(14)->asString().trimmed();
    // A missing exchange rate reads as 0, which build refuses for a foreign currency.
    h.rate = q.field(15)->isNull() ? 0.0 : q.field(15)->asFloat();
    h.stornoCode = q.field(16)->asString().trimmed();
    h.linked = q.field(17)->isNull() ? 0 : q.field(17)->asInteger();
    q.close();
    return h;
}

// Reads the lines in item order (TETEL). A line whose article has no KEREKITES gets rounding -1;
// build treats it like any value other than 2, so that line is rounded per line.
std::vector<Line> readLines(TUniSQLDatabase& db, int number) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    // The article's KEREKITES as the totals take it: the first row of the article that has one.
    q.setSQL(QStringLiteral(
        "select T.CIKKSZ, T.EGYSAR, T.MENNYIS, T.MEEGYS, T.AFA, T.MEGN, "
        "(select C.KEREKITES from CIKK C where C.CIKKSZ = T.CIKKSZ and C.KEREKITES is not null limit 1) "
        "from SZLATET T where T.SZLASZAM = :PSZLASZAM order by T.SZLASZAM, T.TETEL"));
    q.SetParam(QStringLiteral("PSZLASZAM"), number);
    q.open();
    std::vector<Line> lines;
    for (q.first(); !q.eof(); q.next()) {
        Line l;
        l.forTotals.article = q.field(0)->asString();
        // Price, quantity and VAT key go into both the line and forTotals, so the recomputed
        // totals use exactly the values the document writes.
        l.unitPrice = l.forTotals.unitPrice = q.field(1)->asFloat();
        l.quantity = l.forTotals.quantity = q.field(2)->asFloat();
        l.unit = q.field(3)->asString().trimmed();
        l.vatKey = l.forTotals.vatKey = q.field(4)->asInteger();
        l.description = q.field(5)->asString();
        l.forTotals.rounding = q.field(6)->isNull() ? -1 : q.field(6)->asInteger();
        lines.push_back(l);
    }
    q.close();
    return lines;
}

// The schema's country code of an EU VAT number's prefix (Greece writes "EL").
QString countryOfVatNumber(const QString& vatNumber) {
    // Only the first two characters are taken: for "EL123456789" the country is written as GR, and
    // any other prefix as it stands.
    const QString prefix = vatNumber.left(2);
    return prefix == QLatin1String("EL") ? QStringLiteral("GR") : prefix;
}

// The document's own writer: fixed namespaces (the data namespace as the default one, "base:"
// and "common:" prefixes), elements indented by depth, texts escaped. Several times faster than
// QXmlStreamWriter, which resolves namespaces and writes through a device piece by piece.
// supplierInfo stands in InvoiceData/invoiceMain/invoice/invoiceHead.
constexpr int kSupplierDepth = 4;

// Builds the XML in one byte array. open_ is a stack of the qualified names of the open elements,
// so end() closes the innermost one, and indentation is two spaces per open element. The depth
// constructor fills the stack with that many empty names, so a fragment written alone gets the
// indentation it will have once raw() puts it in the document. Such a writer must close only what
// it opened, and its text is taken with fragment(), not finish().
class Writer {
public:
    /// A writer of a part that stands `depth` elements deep, written into a document with raw().
    explicit Writer(int depth) : open_(std::size_t(depth)) {}
    QByteArray fragment() const { return out_; }
    void raw(const QByteArray& part) { out_ += part; }

    // Writes the XML declaration and the InvoiceData root with its namespaces; the root stays on
    // the stack until finish(). Reserving the buffer up front keeps appends from reallocating
    // early.
    Writer() {
        out_.reserve(16384);
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<InvoiceData xmlns=\"";
        out_ += kDataNs.toLatin1();
        out_ += "\" xmlns:common=\"";
        out_ += kCommonNs.toLatin1();
        out_ += "\" xmlns:base=\"";
        out_ += kBaseNs.toLatin1();
        out_ += "\">";
        open_.push_back("InvoiceData");
    }
    /// The document, with every element still open closed.
    QByteArray finish() {
        while (!open_.empty()) end();
        out_ += '\n';
        return out_;
    }
    void start(const char* name) { open(name, false); }
    void startBase(const char* name) { open(name, true); }
    void end() {
        // The name is copied before pop_back, and the indent is taken after it, so the closing tag
        // lines up with its opening tag one level out. An element must be open: back() needs a
        // non-empty stack.
        const std::string name = open_.back();
        open_.pop_back();
        indent();
        out_ += "</";
        out_ += name.c_str();
        out_ += '>';
    }
    void text(const char* name, const QString& value) { element(name, value, false); }
    void baseText(const char* name, const QString& value) { element(name, value, true); }
    // Flattened to one line and cut to maxLength (50 unless given); an empty result writes no
    // element at all, as the optional address parts need.
    void optionalBaseText(const char* name, const QString& value, int maxLength = 50) {
        const QString v = oneLine(value, maxLength);
        if (!v.isEmpty()) baseText(name, v);
    }

    void taxNumber(const char* element, const TaxNumber& t) {
        start(element);
        baseText("taxpayerId", t.taxpayerId);
        // A parsed tax number may hold only its 8-digit taxpayer id; the VAT and county codes are
        // then left out.
        if (!t.vatCode.isEmpty()) baseText("vatCode", t.vatCode);
        if (!t.countyCode.isEmpty()) baseText("countyCode", t.countyCode);
        end();
    }

    void simpleAddress(const char* element, const QString& country, const QString& postalCode, const QString& city,
                       const QString& detail) {
        // Wraps base:simpleAddress in the named element. City and detail are flattened and cut to
        // 255, while the country and postal code are written as given, so callers check them
        // first.
        start(element);
        startBase("simpleAddress");
        baseText("countryCode", country);
        baseText("postalCode", postalCode);
        baseText("city", oneLine(city, 255));
        baseText("additionalAddressDetail", oneLine(detail, 255));
        end();
        end();
    }

    void vatRate(const char* element, const VatRule& r) {
        // Writes exactly one variant, chosen by the rule's kind. A percentage is a fraction
        // written with up to four places (0.27, not 27). Exemption and out-of-scope carry case and
        // reason, which validCaseText requires to be non-empty after the same flattening.
        start(element);
        switch (r.kind) {
        case VatKind::Percentage:
            text("vatPercentage", decimalText(r.percentage, 4));
            break;
        case VatKind::Exemption:
        case VatKind::OutOfScope:
            start(r.kind == VatKind::Exemption ? "vatExemption" : "vatOutOfScope");
            text("case", oneLine(r.exemptionCase, 50));
            text("reason", oneLine(r.reason, 200));
            end();
            break;
        case VatKind::ReverseCharge:
            text("vatDomesticReverseCharge", QStringLiteral("true"));
            break;
        case VatKind::Margin:
            text("marginSchemeIndicator", oneLine(r.exemptionCase, 50));
            break;
        }
        end();
    }

private:
    void indent() {
        out_ += '\n';
        // A line break and two spaces per open element: with InvoiceData, invoiceMain, invoice and
        // invoiceHead open, supplierInfo starts 8 spaces in.
        out_.append(qsizetype(open_.size()) * 2, ' ');
    }
    void open(const char* name, bool base) {
        indent();
        out_ += '<';
        // The base: prefix is kept in the stacked name, so end() writes the same qualified tag.
        std::string qualified = base ? std::string("base:") + name : std::string(name);
        out_ += qualified.c_str();
        out_ += '>';
        open_.push_back(std::move(qualified));
    }
    void element(const char* name, const QString& value, bool base) {
        indent();
        out_ += base ? "<base:" : "<";
        out_ += name;
        out_ += '>';
        // Escaped, and without the control characters XML 1.0 cannot hold.
        const QByteArray utf8 = value.toUtf8();
        // Only &, < and > are escaped; the writer writes element text, never attributes, so quotes
        // need no escaping. The bytes of multi-byte UTF-8 characters are all 0x80 or above and
        // pass unchanged. Any other byte below 0x20, except tab, line feed and carriage return, is
        // dropped.
        for (char c : utf8) {
            switch (c) {
            case '&': out_ += "&amp;"; break;
            case '<': out_ += "&lt;"; break;
            case '>': out_ += "&gt;"; break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out_ += c;
            }
        }
        out_ += base ? "</base:" : "</";
        out_ += name;
        out_ += '>';
    }

    // The document so far, as UTF-8 bytes.
    QByteArray out_;
    // Open element names with their prefixes; in a fragment writer the empty placeholder names sit
    // at the bottom.
    std::vector<std::string> open_;
};

// Exactly `count` letters A-Z (country and currency codes).
bool capitals(const QString& text, int count) {
    // Only ASCII capitals count, so "huf" or an accented letter fails; callers uppercase first
    // where lowercase input should pass.
    if (text.size() != count) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return false;
    return true;
}

const QRegularExpression& postalCodePattern() {
    // Three to ten characters that start and end with a capital or digit, with blanks or hyphens
    // allowed only inside: "1051" and "H-1051" match, lowercase letters do not. This is why postal
    // codes are uppercased and trimmed before matching.
    static const QRegularExpression re(QStringLiteral("^[A-Z0-9][A-Z0-9\\s\\-]{1,8}[A-Z0-9]$"));
    return re;
}

bool validCaseText(const VatRule& r) {
    // True when the rule holds what vatRate writes for its kind: case and reason for exemption and
    // out-of-scope, one of four scheme names for margin, and a fraction from 0 to 1 for a
    // percentage. Reverse charge needs nothing.
    if (r.kind == VatKind::Exemption || r.kind == VatKind::OutOfScope)
        return !oneLine(r.exemptionCase, 50).isEmpty() && !oneLine(r.reason, 200).isEmpty();
    if (r.kind == VatKind::Margin) {
        static const QStringList schemes = {QStringLiteral("TRAVEL_AGENCY"), QStringLiteral("SECOND_HAND"),
                                            QStringLiteral("ARTWORK"), QStringLiteral("ANTIQUES")};
        return schemes.contains(r.exemptionCase.trimmed());
    }
    if (r.kind == VatKind::Percentage) return r.percentage >= 0 && r.percentage <= 1;
    return true;
}

} // namespace

// ---- Pieces -------------------------------------------------------------------------------------

bool parseTaxNumber(const QString& text, TaxNumber* out) {
    // Blanks are removed before matching, and the hyphens are optional. The optional tail needs
    // both the VAT digit and the two-digit county. "12345678-1-12" and "12345678112" give
    // 12345678, 1 and 12; "12345678" gives empty VAT and county codes; "12345678-1" fails.
    static const QRegularExpression re(QStringLiteral("^(\\d{8})(?:-?(\\d)-?(\\d{2}))?$"));
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch()) return false;
    // The schema allows only VAT codes 1-5 and a county code from 02 to 51 (with the special ones).
    if (!m.captured(2).isEmpty() && (m.captured(2) < QLatin1String("1") || m.captured(2) > QLatin1String("5")))
        return false;
    // out is left untouched whenever false is returned.
    out->taxpayerId = m.captured(1);
    out->vatCode = m.captured(2);
    out->countyCode = m.captured(3);
    return true;
}

QString communityVatNumber(const QString& text) {
    // Blanks, hyphens and dots are dropped and letters uppercased before matching, so "hu
    // 1234.5678" becomes "HU12345678". Only the shape is checked: any two letters pass as the
    // prefix.
    static const QRegularExpression re(QStringLiteral("^[A-Z]{2}[0-9A-Z]{2,13}$"));
    QString t;
    t.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace() && c != QLatin1Char('-') && c != QLatin1Char('.')) t += c.toUpper();
    return re.match(t).hasMatch() ? t : QString();
}

QString unitOfMeasure(const QString& unit) {
    // Compared after trimming, lowercasing and dropping one closing dot, so "Db." gives PIECE;
    // only exact matches count.
    QString u = unit.trimmed().toLower();
    if (u.endsWith(QLatin1Char('.'))) u.chop(1);
    static const struct {
        const char* unit;
        const char* code;
    } kUnits[] = {
        {"db", "PIECE"},        {"darab", "PIECE"},     {"kg", "KILOGRAM"},  {"t", "TON"},         {"tonna", "TON"},
        {"kwh", "KWH"},         {"nap", "DAY"},         {"óra", "HOUR"},     {"ó", "HOUR"},        {"perc", "MINUTE"},
        {"hó", "MONTH"},        {"hónap", "MONTH"},     {"l", "LITER"},      {"liter", "LITER"},   {"km", "KILOMETER"},
        {"m3", "CUBIC_METER"},  {"m³", "CUBIC_METER"},  {"m", "METER"},      {"méter", "METER"},   {"fm", "LINEAR_METER"},
        {"folyóméter", "LINEAR_METER"}, {"karton", "CARTON"}, {"csomag", "PACK"}, {"cs", "PACK"},
    };
    // The entries are decoded with fromUtf8 because some, such as óra and m³, are not ASCII. Any
    // unit not listed gives OWN, and build then also writes the typed unit as unitOfMeasureOwn.
    for (const auto& k : kUnits)
        if (u == QString::fromUtf8(k.unit)) return QLatin1String(k.code);
    return QStringLiteral("OWN");
}

QString paymentMethod(int method, const QString& name) {
    // Position 1 is cash whatever its name. Other names are tested in a fixed order, and the first
    // match wins: "bankkártya" contains "kártya", so it is CARD before the bank prefix could make
    // it TRANSFER. An empty name gives OTHER.
    if (method == 1) return QStringLiteral("CASH");
    const QString n = name.toLower();
    if (n.contains(QStringLiteral("utalvány")) || n.contains(QStringLiteral("voucher"))) return QStringLiteral("VOUCHER");
    if (n.contains(QStringLiteral("kártya")) || n.contains(QStringLiteral("card"))) return QStringLiteral("CARD");
    if (n.contains(QStringLiteral("átutal")) || n.contains(QStringLiteral("transfer")) || n.startsWith(QStringLiteral("bank")))
        return QStringLiteral("TRANSFER");
    if (n.contains(QStringLiteral("kézpénz")) || n.contains(QStringLiteral("készpénz")) || n.contains(QStringLiteral("cash")))
        return QStringLiteral("CASH");
    return QStringLiteral("OTHER");
}

QString bankAccountNumber(const QString& text) {
    // A giro number is two or three blocks of 8 digits, with at most one hyphen or blank between
    // blocks. The look-arounds keep it from being cut out of a longer run of digits. It is tried
    // before the IBAN and written with hyphens: "12345678 87654321" gives "12345678-87654321".
    static const QRegularExpression giro(QStringLiteral("(?<!\\d)(\\d{8})[- ]?(\\d{8})(?:[- ]?(\\d{8}))?(?!\\d)"));
    static const QRegularExpression iban(QStringLiteral("\\b([A-Z]{2}\\d{2}(?: ?[0-9A-Za-z]{4}){2,7}(?: ?[0-9A-Za-z]{1,4})?)\\b"));
    const QRegularExpressionMatch g = giro.match(text);
    if (g.hasMatch()) {
        QString a = g.captured(1) + QLatin1Char('-') + g.captured(2);
        if (!g.captured(3).isEmpty()) a += QLatin1Char('-') + g.captured(3);
        return a;
    }
    const QRegularExpressionMatch i = iban.match(text);
    if (i.hasMatch()) {
        QString a = i.captured(1);
        // The IBAN's grouping blanks are removed, and the result is accepted only with 15 to 34
        // characters; otherwise the result is empty.
        a.remove(QLatin1Char(' '));
        if (a.size() >= 15 && a.size() <= 34) return a;
    }
    return {};
}

// ---- The document -------------------------------------------------------------------------------

InvoiceDataBuilder::InvoiceDataBuilder(TUniSQLDatabase& db, const Tini& ini, TAfak& afak, NavSettings company)
    : db_(db), ini_(ini), afak_(afak), company_(std::move(company)) {
    // The rule table is ensured before it is read. rules_ and the payment method names are read
    // once here and used by every build, so later changes to them show only in a new builder.
    ensureVatRuleTable(db_, afak_);
    rules_ = readVatRules(db_);
    // build indexes these names by an invoice's FIZMOD position when it picks the payment method.
    methodNames_ = invsql::column(db_, QStringLiteral("select MEGN from FIZMOD"));
}

QString InvoiceDataBuilder::supplierBlock(int method, QByteArray* out) {
    // On a cache hit the stored fragment is copied out and the reason is empty. A failed check
    // returns its reason and caches nothing, so the same company error is found again on the next
    // call; only a complete fragment is stored, under its payment method.
    const auto cached = supplierBlocks_.find(method);
    if (cached != supplierBlocks_.end()) {
        *out = cached->second;
        return {};
    }
    TaxNumber supplierTax;
    // The company's tax number must carry its VAT code; a bare 8-digit number is refused.
    if (!parseTaxNumber(ini_.ADOSZ, &supplierTax) || supplierTax.vatCode.isEmpty())
        return QStringLiteral("a cég adószáma (\"%1\") nem 12345678-1-12 alakú.").arg(ini_.ADOSZ.trimmed());
    const QString supplierName = oneLine(ini_.SZNEV1, 512);
    if (supplierName.isEmpty()) return QStringLiteral("hiányzik a cég neve.");
    // The country defaults to HU when unset. The detailed address is used only when both street
    // name and street type are given. Otherwise the simple address takes the CIM line, or the
    // street parts joined by blanks when that line is empty.
    const QString country = company_.countryCode.trimmed().isEmpty() ? QStringLiteral("HU") : company_.countryCode.trimmed().toUpper();
    const QString supplierPostal = company_.postalCode.trimmed().toUpper();
    const bool detailed = !company_.streetName.trimmed().isEmpty() && !company_.streetType.trimmed().isEmpty();
    QString addressLine = oneLine(company_.addressLine, 255);
    if (addressLine.isEmpty())
        addressLine = oneLine(QStringList{company_.streetName, company_.streetType, company_.number}.join(QLatin1Char(' ')), 255);
    if (!postalCodePattern().match(supplierPostal).hasMatch() || company_.city.trimmed().isEmpty() ||
        (!detailed && addressLine.isEmpty()) || !capitals(country, 2))
        return QStringLiteral("hiányzik vagy hibás a cég címe (BLV.INI [NAV]: ORSZAG, IRSZ, TELEPULES, KOZTERULET, "
                              "KOZTERULETJELLEG, HAZSZAM vagy CIM).");

    // Written at the depth supplierInfo has in the document, so the fragment's indentation fits
    // when build splices it in with raw().
    Writer w(kSupplierDepth);
    w.start("supplierInfo");
    w.taxNumber("supplierTaxNumber", supplierTax);
    const QString supplierEu = communityVatNumber(ini_.EUADOSZ);
    if (!supplierEu.isEmpty()) w.text("communityVatNumber", supplierEu);
    w.text("supplierName", supplierName);
    if (detailed) {
        w.start("supplierAddress");
        w.startBase("detailedAddress");
        w.baseText("countryCode", country);
        w.baseText("postalCode", supplierPostal);
        w.baseText("city", oneLine(company_.city, 255));
        w.baseText("streetName", oneLine(company_.streetName, 255));
        w.baseText("publicPlaceCategory", oneLine(company_.streetType, 50));
        w.optionalBaseText("number", company_.number);
        w.optionalBaseText("building", company_.building);
        w.optionalBaseText("staircase", company_.staircase);
        w.optionalBaseText("floor", company_.floor);
        w.optionalBaseText("door", company_.door);
        w.end();
        w.end();
    } else {
        w.simpleAddress("supplierAddress", country, supplierPostal, company_.city, addressLine);
    }
    // The bank line depends on the payment method, which is why the cache is keyed by method; no
    // recognisable account means no element.
    const QString account = bankAccountNumber(ini_.bankLine(method));
    if (!account.isEmpty()) w.text("supplierBankAccountNumber", account);
    w.end(); // supplierInfo
    *out = supplierBlocks_[method] = w.fragment();
    return {};
}

QByteArray InvoiceDataBuilder::build(int number, const InvoiceDataOptions& options) {
    // All checks run before anything is written, so a refused invoice yields no partial document.
    // They come in this order: state, dates, company, customer, currency, VAT keys, matching
    // totals and storno data.
    const Header h = readHeader(db_, number);
    const QString numberText = printing::invoiceNumberText(number, ini_.BETUJEL, ini_.BIZSZAMW);
    // refuse builds the error rather than throwing it, so each check reads as throw refuse(...),
    // and every message starts with the formatted invoice number.
    auto refuse = [&](const QString& why) {
        return InvoiceDataError(QStringLiteral("A(z) %1 számú számláról nem készülhet adatszolgáltatás: ").arg(numberText) +
                                why);
    };
    // A negative number, or any state other than 1, counts as not finalised.
    if (number < 0 || h.state != 1) throw refuse(QStringLiteral("a számla még nincs véglegesítve."));
    if (!h.issued.isValid() || !h.delivered.isValid()) throw refuse(QStringLiteral("hiányzik a kelte vagy a teljesítés dátuma."));
    // The authority takes no invoice dated before 2010.
    if (h.issued.year() < 2010 || h.delivered.year() < 2010)
        throw refuse(QStringLiteral("a kelte vagy a teljesítés dátuma 2010 előtti."));

    // The company: the same for every invoice of a payment method, written once.
    QByteArray supplier;
    const QString supplierProblem = supplierBlock(h.method, &supplier);
    if (!supplierProblem.isEmpty()) throw refuse(supplierProblem);

    // The customer as the invoice names it: the header screen copies the partner's tax numbers
    // into the header, where the user may change them, and the print shows the header's.
    TaxNumber customerTax;
    const QString& taxText = h.taxNumber;
    const QString& euText = h.euVatNumber;
    QString customerStatus;
    QString customerVat;     // the community VAT number of an OTHER customer
    QString customerCountry = QStringLiteral("HU");
    // A parsable domestic tax number wins. Otherwise the EU number, or the tax number when the EU
    // number is empty, is tried as a community number. "HU12345678" is DOMESTIC with a taxpayer id
    // only, "DE123456789" is OTHER with country DE, two empty fields make a private person, and
    // anything else is refused.
    if (!taxText.isEmpty() && parseTaxNumber(taxText, &customerTax)) {
        customerStatus = QStringLiteral("DOMESTIC");
    } else {
        const QString eu = communityVatNumber(!euText.isEmpty() ? euText : taxText);
        if (!eu.isEmpty() && eu.startsWith(QLatin1String("HU")) && parseTaxNumber(eu.mid(2), &customerTax)) {
            customerStatus = QStringLiteral("DOMESTIC");
        } else if (!eu.isEmpty()) {
            customerStatus = QStringLiteral("OTHER");
            customerVat = eu;
            customerCountry = countryOfVatNumber(eu);
        } else if (taxText.isEmpty() && euText.isEmpty()) {
            customerStatus = QStringLiteral("PRIVATE_PERSON");
        } else {
            throw refuse(QStringLiteral("a vevő adószáma (\"%1\") sem magyar, sem közösségi adószámként nem értelmezhető.")
                             .arg(!taxText.isEmpty() ? taxText : euText));
        }
    }
    // The name parts are joined with a blank and flattened. A private person's name and address
    // are neither checked nor written.
    const QString customerName = oneLine(h.name1 + QLatin1Char(' ') + h.name2, 512);
    const QString customerPostal = h.postalCode.trimmed().toUpper();
    if (customerStatus != QLatin1String("PRIVATE_PERSON")) {
        if (customerName.isEmpty()) throw refuse(QStringLiteral("hiányzik a vevő neve."));
        if (!postalCodePattern().match(customerPostal).hasMatch() || oneLine(h.city, 255).isEmpty() ||
            oneLine(h.address, 255).isEmpty())
            throw refuse(QStringLiteral("hiányos a vevő címe (irányítószám, város, cím)."));
    }

    // Currency and exchange rate.
    const bool forint = currencies::isForint(h.currency);
    // A forint invoice is written as HUF at rate 1 whatever its stored currency text; a foreign
    // code must be three ASCII capitals after uppercasing.
    const QString currency = forint ? QStringLiteral("HUF") : h.currency.toUpper();
    if (!capitals(currency, 3))
        throw refuse(QStringLiteral("a pénznem (\"%1\") nem háromjegyű devizakód.").arg(h.currency));
    const double rate = forint ? 1.0 : h.rate;
    // The negated comparison refuses a NaN rate as well as a zero or negative one.
    if (!(rate > 0)) throw refuse(QStringLiteral("a devizás számlán nincs árfolyam."));
    // Converts an amount to forints through printing::RoundHalfEven; forint amounts pass
    // unchanged.
    auto huf = [&](double amount) { return forint ? amount : printing::RoundHalfEven(amount * rate); };

    // Lines and totals: computed as the invoice was, then held against its stored totals.
    std::vector<Line> lines = readLines(db_, number);
    if (lines.empty()) throw refuse(QStringLiteral("a számlának nincs tétele."));
    // The register is activated for the supply date before any FindActive or computeTotals, so
    // keys are judged and summed as valid on that day.
    afak_.Activate(h.delivered);
    std::vector<totals::Line> forTotals;
    forTotals.reserve(lines.size());
    for (const Line& l : lines) {
        // Each key must be active on the supply date and have a rule whose texts fit its kind; the
        // line and summary code below look both up again without checking.
        if (!afak_.FindActive(l.vatKey))
            throw refuse(QStringLiteral("a(z) %1 ÁFA kulcs a teljesítés napján nem érvényes.").arg(l.vatKey));
        const auto rule = rules_.find(l.vatKey);
        if (rule == rules_.end() || !validCaseText(rule->second))
            throw refuse(QStringLiteral("a(z) %1 ÁFA kulcs bejelentési módja hiányzik vagy hibás (NAVAFA tábla).").arg(l.vatKey));
        forTotals.push_back(l.forTotals);
    }
    const totals::Result sum = totals::computeTotals(afak_, h.currency, forTotals);
    // A difference above half a cent in net or gross refuses the invoice: a stored net of 1000.00
    // against a computed 999.99 is refused, while rounding noise below 0.005 passes.
    if (std::fabs(sum.net - h.net) > 0.005 || std::fabs(sum.gross - h.gross) > 0.005)
        throw refuse(QStringLiteral("a tárolt végösszeg (nettó %1, bruttó %2) eltér a tételek összegétől (nettó %3, bruttó %4).")
                         .arg(amountText(h.net), amountText(h.gross), amountText(sum.net), amountText(sum.gross)));

    // Only storno code 3 with a positive linked invoice is a storno; anything else is written as a
    // plain invoice without invoiceReference. The original's line count offsets the storno's line
    // references, and modificationIndex is checked only for a storno.
    const bool storno = h.stornoCode == QLatin1String("3") && h.linked > 0;
    QString originalNumber;
    int originalLines = 0;
    if (storno) {
        originalNumber = printing::invoiceNumberText(h.linked, ini_.BETUJEL, ini_.BIZSZAMW);
        originalLines = invsql::scalar(db_, QStringLiteral("select count(*) from SZLATET where SZLASZAM = %1").arg(h.linked)).toInt();
        if (options.modificationIndex < 1) throw refuse(QStringLiteral("a módosítás sorszáma legalább 1."));
    }

    Writer w;
    w.text("invoiceNumber", numberText);
    w.text("invoiceIssueDate", dateText(h.issued));
    w.text("completenessIndicator", QStringLiteral("false"));
    w.start("invoiceMain");
    w.start("invoice");
    if (storno) {
        w.start("invoiceReference");
        w.text("originalInvoiceNumber", originalNumber);
        w.text("modifyWithoutMaster", QStringLiteral("false"));
        w.text("modificationIndex", QString::number(options.modificationIndex));
        w.end();
    }
    w.start("invoiceHead");

    // The cached supplierInfo bytes go in unchanged, inside invoiceHead.
    w.raw(supplier);

    w.start("customerInfo");
    w.text("customerVatStatus", customerStatus);
    // A domestic customer gets a structured tax number, an OTHER customer its community VAT
    // number, and a private person no VAT data.
    if (customerStatus == QLatin1String("DOMESTIC")) {
        w.start("customerVatData");
        w.taxNumber("customerTaxNumber", customerTax);
        w.end();
    } else if (customerStatus == QLatin1String("OTHER")) {
        w.start("customerVatData");
        w.text("communityVatNumber", customerVat);
        w.end();
    }
    if (customerStatus != QLatin1String("PRIVATE_PERSON")) {
        w.text("customerName", customerName);
        w.simpleAddress("customerAddress", customerCountry, customerPostal, h.city, h.address);
    }
    w.end(); // customerInfo

    w.start("invoiceDetail");
    w.text("invoiceCategory", QStringLiteral("NORMAL"));
    w.text("invoiceDeliveryDate", dateText(h.delivered));
    w.text("currencyCode", currency);
    w.text("exchangeRate", decimalText(rate, 6));
    w.text("paymentMethod",
           paymentMethod(h.method, h.method >= 0 && h.method < methodNames_.size() ? methodNames_[h.method] : QString()));
    // A missing due date, or one before 2010, is left out instead of refusing the invoice.
    if (h.due.isValid() && h.due.year() >= 2010) w.text("paymentDate", dateText(h.due));
    w.text("invoiceAppearance",
           options.appearance == Appearance::Paper ? QStringLiteral("PAPER") : QStringLiteral("ELECTRONIC"));
    w.end(); // invoiceDetail
    w.end(); // invoiceHead

    w.start("invoiceLines");
    w.text("mergedItemIndicator", QStringLiteral("false"));
    int index = 0;
    for (const Line& l : lines) {
        ++index;
        // Not null: the check loop refused any line whose key is not active.
        const TAfa* key = afak_.FindActive(l.vatKey);
        // A key of 1 or more is taken as a percentage (27 gives 0.27); keys below 1 add no VAT.
        const double factor = key->key >= 1 ? key->key / 100.0 : 0.0;
        // Rounded per line as the totals round it; a finally rounded invoice keeps its lines exact.
        const bool perLine = l.forTotals.rounding != 2;
        Amounts a;
        a.net = l.quantity * l.unitPrice;
        if (perLine) a.net = totals::roundAmount(a.net, h.currency);
        a.gross = a.net + a.net * factor;
        if (perLine) a.gross = totals::roundAmount(a.gross, h.currency);
        // Whether or not the line was rounded per line, the amounts are brought to cents here so
        // the document's two-place values match what is computed below.
        a.net = std::nearbyint(a.net * 100.0) / 100.0;
        a.gross = std::nearbyint(a.gross * 100.0) / 100.0;
        // With net 30.00 and gross 38.10, vat is 8.10. At rate 400 the HUF parts are 12000 and
        // 3240, and the HUF gross 15240 is their sum rather than a separate conversion, so the HUF
        // parts add up too.
        a.vat = a.gross - a.net;
        a.netHuf = huf(a.net);
        a.vatHuf = huf(a.vat);
        a.grossHuf = a.netHuf + a.vatHuf;

        w.start("line");
        w.text("lineNumber", QString::number(index));
        if (storno) {
            w.start("lineModificationReference");
            w.text("lineNumberReference", QString::number(originalLines + index));
            w.text("lineOperation", QStringLiteral("CREATE"));
            w.end();
        }
        w.text("lineExpressionIndicator", QStringLiteral("true"));
        const QString description = oneLine(l.description, 512);
        // A blank description leaves the element out.
        if (!description.isEmpty()) w.text("lineDescription", description);
        w.text("quantity", decimalText(l.quantity, 10));
        if (!l.unit.isEmpty()) {
            const QString unit = unitOfMeasure(l.unit);
            w.text("unitOfMeasure", unit);
            // A unit the table does not know is written as OWN plus the typed text, cut to 50
            // characters.
            if (unit == QLatin1String("OWN")) w.text("unitOfMeasureOwn", oneLine(l.unit, 50));
        }
        w.text("unitPrice", decimalText(l.unitPrice, 10));
        w.start("lineAmountsNormal");
        w.start("lineNetAmountData");
        w.text("lineNetAmount", amountText(a.net));
        w.text("lineNetAmountHUF", amountText(a.netHuf));
        w.end();
        // at() finds the rule, because the check loop refused any key missing from rules_.
        w.vatRate("lineVatRate", rules_.at(l.vatKey));
        w.start("lineVatData");
        w.text("lineVatAmount", amountText(a.vat));
        w.text("lineVatAmountHUF", amountText(a.vatHuf));
        w.end();
        w.start("lineGrossAmountData");
        w.text("lineGrossAmountNormal", amountText(a.gross));
        w.text("lineGrossAmountNormalHUF", amountText(a.grossHuf));
        w.end();
        w.end(); // lineAmountsNormal
        w.end(); // line
    }
    w.end(); // invoiceLines

    // The summary: one entry per VAT key used, in the register's order, from the totals.
    std::vector<bool> used(afak_.Active().size(), false);
    for (const Line& l : lines)
        for (qsizetype i = 0; i < afak_.Active().size(); ++i)
            if (afak_.Active()[i]->key == l.vatKey) used[i] = true;
    Amounts total;
    w.start("invoiceSummary");
    w.start("summaryNormal");
    for (qsizetype i = 0; i < afak_.Active().size(); ++i) {
        if (!used[i]) continue;
        const TAfa* key = afak_.Active()[i];
        Amounts a;
        // The amounts in the invoice's currency are the key's own net and gross; only their HUF
        // conversions are computed here, and those are added into the invoice's HUF totals.
        a.net = key->net;
        a.gross = key->gross;
        a.vat = a.gross - a.net;
        a.netHuf = huf(a.net);
        a.vatHuf = huf(a.vat);
        a.grossHuf = a.netHuf + a.vatHuf;
        total.netHuf += a.netHuf;
        total.vatHuf += a.vatHuf;
        total.grossHuf += a.grossHuf;
        w.start("summaryByVatRate");
        w.vatRate("vatRate", rules_.at(key->key));
        w.start("vatRateNetData");
        w.text("vatRateNetAmount", amountText(a.net));
        w.text("vatRateNetAmountHUF", amountText(a.netHuf));
        w.end();
        w.start("vatRateVatData");
        w.text("vatRateVatAmount", amountText(a.vat));
        w.text("vatRateVatAmountHUF", amountText(a.vatHuf));
        w.end();
        w.start("vatRateGrossData");
        w.text("vatRateGrossAmount", amountText(a.gross));
        w.text("vatRateGrossAmountHUF", amountText(a.grossHuf));
        w.end();
        w.end();
    }
    // The totals in the invoice currency come from the stored header, which matched the computed
    // totals above. The HUF totals are the sums of the per-rate HUF amounts, so they agree with
    // the entries above instead of being converted anew.
    w.text("invoiceNetAmount", amountText(h.net));
    w.text("invoiceNetAmountHUF", amountText(total.netHuf));
    w.text("invoiceVatAmount", amountText(h.gross - h.net));
    w.text("invoiceVatAmountHUF", amountText(total.vatHuf));
    w.end(); // summaryNormal
    w.start("summaryGrossData");
    w.text("invoiceGrossAmount", amountText(h.gross));
    w.text("invoiceGrossAmountHUF", amountText(total.grossHuf));
    w.end();
    w.end(); // invoiceSummary
    w.end(); // invoice
    w.end(); // invoiceMain
    return w.finish(); // closes InvoiceData
}

} // namespace nav
