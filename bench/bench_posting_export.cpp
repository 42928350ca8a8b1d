// Speed of the posting export: 10,000 invoices of 10 lines each (cash and transfer, HUF and EUR,
// credit notes with their credited invoice, cancelled invoices, negative and zero-price lines,
// every VAT key kind) written by postingexport::runExport into a posting file and marked as
// posted, against a bare loop that sends the same statements through the bound client API,
// formats the same bytes with snprintf and writes them with fwrite. The bare file must be byte
// for byte the export's file, so both do the same work. The posted marks are cleared before every
// pass; passes are interleaved and the best of each side counts. The last line is for scripts:
//   posting: invoices=N seconds=S ratio=R
// (S = the export's best time, R = export time / bare time).
//
//   bench_posting_export [--invoices=N (10000)] [--reps=N (5)] [--smoke]
#include "BenchSupport.h"

#include "CompanyDatabases.h"
#include "PostingExport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace bench;

namespace {

using Clock = std::chrono::steady_clock;

// Each invoice gets exactly this many lines.
constexpr int kLines = 10;
// KONTSZAB gets rules for C0000 to C0119. Each line's article is (i * 7 + t * 13) % 120, so every
// non-text line has a rule.
constexpr int kArticles = 120;
// The partner code depends on p % 3, see the PARTNER insert.
constexpr int kPartners = 400;
// Every kind of VAT key the file knows; most lines carry the common rate.
constexpr int kKeys[] = {27, 27, 27, 5, 18, 0, -1, -2, -3, -4, -5, -6, -7, -8, 27, 5};

// The prefix and the width feed both docNumber and the export's options, so both sides number
// documents alike.
const char* const kPrefix = "SZ";
constexpr int kWidth = 7;

// ---- the data -----------------------------------------------------------------------------------

std::string sqlText(std::string s) {
    // Escapes quotes and backslashes with a backslash for a MySQL string literal: O'K becomes
    // O\'K.
    std::string out;
    for (char c : s) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

double priceOf(int invoice, int line, bool euro) {
    // The special lines are checked in order, so a line number matching none of them gets the
    // regular price.
    if (line == 1 && invoice % 7 == 0) return 0; // a text line without an article
    if (line == 6 && invoice % 3 == 0) return euro ? -12.5 : -250; // a discount
    if (line == 9 && invoice % 11 == 0) return euro ? 0.01 : 0.25; // rounds to nothing
    const double p = 100 + (invoice * 31 + line * 17) % 4900;
    return euro ? p / 100 + 0.005 * (line % 3) : p + 0.5 * (line % 2);
}
double quantityOf(int invoice, int line) { return (invoice + line) % 4 == 0 ? 0.5 : 1 + (invoice + line) % 5; }
int keyOf(int invoice, int line) { return kKeys[(invoice * 3 + line) % (sizeof kKeys / sizeof kKeys[0])]; }

void fill(MYSQL* h, int invoices) {
    std::string sql = "insert into KONTSZAB values ";
    for (int a = 0; a < kArticles; ++a) {
        char row[256];
        // Every fourth and every fifth article gets the 'Pénztár biz.szám/x' text in one of its
        // two fields. The last filled field alternates between VE and V2.
        std::snprintf(row, sizeof row, "%s('C%04d','%s','3811','91%02d','KP','%s','311','92%02d','%s','','','')",
                      a ? "," : "", a, a % 4 == 0 ? "Pénztár biz.szám/x" : "Szla.sorszám", a % 100,
                      a % 5 == 0 ? "Pénztár biz.szám/x" : "Szla.sorszám", a % 100, a % 2 ? "VE" : "V2");
        sql += row;
    }
    exec(h, sql);
    // Only these three keys have an account, and the VAT account query looks only at keys above 0.
    exec(h, "insert into AFAKONT values (27, '27%', '467'), (18, '18%', '4671'), (5, '5%', '4672')");

    // The names carry quotes, an ampersand and accented letters to exercise escaping in both SQL
    // and the file's text forms.
    const char* names[] = {"Árvíztűrő", "Tükörfúró", "Őszibarack", "Üvegező", "Kovács \"és\" Társa", "Szép & Jó"};
    sql = "insert into PARTNER (PKOD, PNEV1, RELACIO) values ";
    for (int p = 0; p < kPartners; ++p)
        sql += (p ? ",('" : "('") + std::to_string(p % 3 ? 100 + p * 37 : 1000000 + p) + "','" +
               sqlText(names[p % 6]) + " Kft.'," + std::to_string(p % 3) + ")";
    exec(h, sql);

    std::string head, items;
    for (int i = 1; i <= invoices; ++i) {
        // Payment method 1 is cash (every third invoice), 0 goes to i % 3 == 1, and 2 to the rest.
        // Every 25th invoice is a credit note.
        const bool euro = i % 10 == 9, cash = i % 3 == 0, credit = i % 25 == 0;
        const int method = cash ? 1 : (i % 3 == 1 ? 0 : 2);
        const int p = i % kPartners;
        double net = 0, vat = 0;
        for (int t = 1; t <= kLines; ++t) {
            const double price = priceOf(i, t, euro), quantity = quantityOf(i, t);
            const int key = keyOf(i, t);
            const double amount = price * quantity;
            net += euro ? std::nearbyint(amount * 100) / 100 : std::nearbyint(amount);
            if (key > 0) vat += euro ? std::nearbyint(amount * key) / 100 : std::nearbyint(amount * key / 100);
            // A text line has an empty article code, not NULL.
            const bool text = t == 1 && i % 7 == 0;
            char article[16];
            std::snprintf(article, sizeof article, "C%04d", (i * 7 + t * 13) % kArticles);
            char row[400];
            // The columns are SZLAJEL 1, number, line, article, price, quantity, key, text and
            // MSZ. MSZ is M-12 on every fourth line.
            std::snprintf(row, sizeof row, "%s(1,%d,%d,'%s',%.17g,%.17g,%d,'%s','%s')", items.empty() ? "" : ",", i,
                          t, text ? "" : article,
                          price, quantity, key,
                          text ? "Szállítás: \"gyors\" <futár>" : t % 3 ? "Csavarhúzó készlet" : "Fúrószár 5 mm & tok",
                          t % 4 ? "" : "M-12");
            if (items.empty())
                items = "insert into SZLATET (SZLAJEL, SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA, MEGN, MSZ) values ";
            items += row;
        }
        // Every fifth HUF invoice carries a rounding difference of one forint on its net.
        if (!euro && i % 5 == 0) net += 1;
        // The same formula as the PARTNER rows, so the export's join finds the partner.
        const std::string partner = std::to_string(p % 3 ? 100 + p * 37 : 1000000 + p);
        char row[1200];
        // The performance date's year is 2023 for every 13th invoice and 2025 for every 17th, so
        // against the export year 2024 the month attribute becomes 01 or 12. MEGJ1 is B on every
        // eighth invoice. A credit note's KAPCSBIZ is the previous invoice; others get NULL. FLAGS
        // is xK on every ninth.
        std::snprintf(
            row, sizeof row,
            "%s(1,%d,'%s','%s Kft.','Telephely %d','%04d','Győr','Fő utca %d.','12345678-2-%02d','%s','OTP',%d,'%s',"
            "'2024-%02d-%02d','2024-%02d-%02d','%d-%02d-%02d',%.2f,%.2f,'%s','Köszönjük \"%d\"','%s','','%s',0,'%s',1,"
            "'%s','%s','%s',%s,'%s')",
            head.empty() ? "" : ",", i, partner.c_str(), sqlText(names[p % 6]).c_str(), p, 1000 + p, i % 90 + 1, p % 20,
            p % 5 == 0 ? "HU12345678" : "", method, credit ? "T" : "F", 1 + i % 12, 1 + i % 28, 1 + (i + 1) % 12,
            1 + i % 28, i % 13 == 0 ? 2023 : (i % 17 == 0 ? 2025 : 2024), 1 + i % 12, 1 + i % 27, net, net + vat,
            i % 40 == 0 ? "T" : "F", i, i % 6 ? "" : "Átutalás 8 napon belül", i % 8 == 0 ? "B" : "A",
            euro ? "EUR" : "HUF", cash ? ("P" + std::to_string(10000 + i)).c_str() : "", cash ? "/24" : "",
            credit ? "1" : "0", credit ? std::to_string(i - 1).c_str() : "null", i % 9 == 0 ? "xK" : "");
        if (head.empty())
            head = "insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, PNEV1, PNEV2, IRSZ, VAROS, CIM, ADOSZ, EUADOSZ, "
                   "BANK, FIZMOD, JOVAIRAS, SZLAKELT, SZLAHATI, SZLATELJ, SZNETTO, SZBRUTTO, STORNO, KOZL1, KOZL2, "
                   "KOZL3, MEGJ1, SZKAT, PENZNEM, GEPSZAM, PNZBSZ, PNZBSZPER, STORNOKOD, KAPCSBIZ, FLAGS) values ";
        head += row;
        if (i % 500 == 0 || i == invoices) {
            exec(h, head);
            exec(h, items);
            head.clear();
            items.clear();
        }
    }
}

// ---- the bare loop ------------------------------------------------------------------------------

/// One stored result through the bound API.
class Result {
public:
    // Runs the statement and stores its whole result on the client. A refusal or a missing result
    // set throws before the object exists, so the destructor only ever frees a real result.
    Result(MYSQL* h, const std::string& sql) : a_(api()) {
        if (a_.mysql_query(h, sql.c_str()) != 0) throw std::runtime_error(std::string("refused: ") + a_.mysql_error(h));
        r_ = a_.mysql_store_result(h);
        if (!r_) throw std::runtime_error("no result: " + sql);
    }
    ~Result() { a_.mysql_free_result(r_); }
    // Copying is deleted so each result is freed once.
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    MYSQL_ROW next() { return a_.mysql_fetch_row(r_); }
    bool empty() const { return a_.mysql_num_rows(r_) == 0; }

private:
    const MysqlApi& a_;
    MYSQL_RES* r_ = nullptr;
};

// NULL and an empty value both come back as an empty view.
std::string_view col(MYSQL_ROW row, int i) { return row[i] ? std::string_view(row[i]) : std::string_view(); }
// NULL counts as 0.
double num(MYSQL_ROW row, int i) { return row[i] ? std::strtod(row[i], nullptr) : 0.0; }

/// The first `n` characters of UTF-8 text.
std::string_view leftChars(std::string_view s, std::size_t n) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == n) return s.substr(0, i);
    return s;
}

// Counts characters as lead bytes; continuation bytes add nothing.
std::size_t charCount(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

/// The file's text forms: '"' as '`' and the Hungarian letters in CP852 (converted), or '"' as
/// an entity and ASCII only (plain). The generated data holds no other letters.
void appendText(std::string& out, std::string_view s, bool convert) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += convert ? "`" : "&quot;"; continue;
        default: break;
        }
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        if (!convert || i + 1 >= s.size()) throw std::runtime_error("unexpected letter in the data");
        const unsigned code = (unsigned(c) << 8) | static_cast<unsigned char>(s[++i]);
        // Static, so the table is built once.
        static const std::map<unsigned, char> k852 = {
            {0xC381, '\xB5'}, {0xC3A1, '\xA0'}, {0xC389, '\x90'}, {0xC3A9, '\x82'}, {0xC38D, '\xD6'},
            {0xC3AD, '\xA1'}, {0xC393, '\xE0'}, {0xC3B3, '\xA2'}, {0xC396, '\x99'}, {0xC3B6, '\x94'},
            {0xC394, '\x8A'}, {0xC590, '\x8A'}, {0xC3B4, '\x8B'}, {0xC591, '\x8B'}, {0xC39A, '\xE9'},
            {0xC3BA, '\xA3'}, {0xC39C, '\x9A'}, {0xC3BC, '\x81'}, {0xC5B0, '\xEB'}, {0xC5B1, '\xFB'}};
        const auto it = k852.find(code);
        if (it == k852.end()) throw std::runtime_error("unexpected letter in the data");
        out += it->second;
    }
}

// Collects the file text. Every line ends in CRLF. attr writes name="value" escaped; with close
// set, '>' ends the element's opening tag.
struct Writer {
    std::string b;
    void line(int indent, std::string_view text) {
        b.append(std::size_t(indent), ' ');
        b += text;
        b += "\r\n";
    }
    void attr(int indent, const char* name, std::string_view value, bool convert, bool close = false) {
        b.append(std::size_t(indent), ' ');
        b += name;
        b += "=\"";
        appendText(b, value, convert);
        b += close ? "\">\r\n" : "\"\r\n";
    }
};

// The currency counts in whole units when its first three characters are HUF, "Ft " or "FT ". A
// shorter code is compared whole.
bool whole(std::string_view currency) {
    const std::string_view c = currency.substr(0, 3);
    return c == "HUF" || c == "Ft " || c == "FT ";
}
double roundFor(bool wholeUnits, double v) { return wholeUnits ? std::nearbyint(v) : std::nearbyint(v * 100.0) / 100.0; }
// Rounds to cents. Adding 0.0 and testing for zero turn -0.0 into 0.0, so a zero prints as "0.00",
// never as "-0.00". The width of 12 pads on the left: 1234.5 gives "     1234.50".
std::string amount(double v) {
    const double cents = std::nearbyint(v * 100) / 100 + 0.0;
    char s[64];
    std::snprintf(s, sizeof s, "%12.2f", cents == 0 ? 0.0 : cents);
    return s;
}
std::string dotted(std::string_view date) { // "yyyy-mm-dd" as "yyyy.mm.dd"
    std::string d(date);
    for (char& c : d)
        if (c == '-') c = '.';
    return d;
}
// Pads with zeros until the prefix and the digits reach kWidth. "137" becomes "SZ00137"; longer
// numbers stay as they are.
std::string docNumber(std::string_view number) {
    std::string digits(number);
    while (std::strlen(kPrefix) + digits.size() < std::size_t(kWidth)) digits.insert(0, 1, '0');
    return kPrefix + digits;
}
// Same year as the export gives the date's month. An earlier date year (or an empty date) gives
// "01", a later one "12". With year 2024: "2023-05-06" gives 01, "2025-05-06" gives 12.
std::string month(std::string_view date, const std::string& year) {
    const std::string_view dateYear = date.substr(0, date.empty() ? 0 : 4);
    const int order = std::string_view(year).compare(dateYear);
    if (order == 0) return std::string(date.substr(5, 2));
    return order > 0 ? "01" : "12";
}
std::string keyAttribute(int key) {
    char s[48];
    // Positive keys are padded to two places, " 5" for 5. Key 0 keeps a trailing space, and
    // unlisted negative keys print as plain numbers.
    if (key > 0) std::snprintf(s, sizeof s, "AFAKULCS=\"%2d\"", key);
    else if (key == 0) return "AFAKULCS=\"0\" ";
    else if (key == -1) return "AFAKULCS=\"TM\"";
    else if (key == -2 || key == -5 || key == -6) return "AFAKULCS=\"NEMAFAS\"";
    else if (key == -3) return "AFAKULCS=\"EUMENTES\"";
    else if (key == -4) return "AFAKULCS=\"0\" JELLEG=\"IMPSZOLG\"";
    else if (key == -7) return "AFAKULCS=\"0\" JELLEG=\"KLNB\"";
    else if (key == -8) return "AFAKULCS=\"0\" JELLEG=\"EUEXPSZOLG\"";
    else std::snprintf(s, sizeof s, "AFAKULCS=\"%d\"", key);
    return s;
}
const char* relation(std::string_view rel, int key) {
    // An empty RELACIO is domestic. Otherwise RELACIO 2 or any key below -1 gives EU, then RELACIO
    // 1 or key 0 gives EKLF. RELACIO 0 with key -1 stays BELF.
    if (rel.empty()) return "BELF";
    const int r = std::atoi(std::string(rel).c_str());
    if (r == 2 || key < -1) return "EU"; // the EU flag is ticked
    if (r == 1 || key == 0) return "EKLF";
    return "BELF";
}

// The kp fields apply to cash invoices, the b fields to the others: mode, debit account, credit
// account and journal each.
struct Rule {
    std::string kpMode, kpDebit, kpCredit, kpJournal, bMode, bDebit, bCredit, bJournal;
};

// Holds the connection, the export year and the target path. The two caches are reset at the start
// of every run.
struct BareExport {
    MYSQL* h;
    std::string year;
    std::string path;
    // The outer optional records that the lookup was done, the inner one whether it found a row. A
    // missing rule is cached too, so the query runs at most once per run.
    std::optional<std::optional<Rule>> fallback;

    // Takes the first rule with both journals filled. Only its modes and journals are kept; its
    // accounts stay empty.
    const std::optional<Rule>& fallbackRule() {
        if (!fallback) {
            Result r(h, "select KP_BSZMOD, KP_NAPLO, B_BSZMOD, B_NAPLO from KONTSZAB where KP_NAPLO <> '' and "
                        "B_NAPLO <> '' limit 1");
            fallback.emplace();
            if (MYSQL_ROW row = r.next()) {
                Rule rule;
                rule.kpMode = col(row, 0), rule.kpJournal = col(row, 1), rule.bMode = col(row, 2),
                rule.bJournal = col(row, 3);
                fallback->emplace(rule);
            }
        }
        return *fallback;
    }

    std::map<std::string, Rule> rules;
    // Caches one rule per article code, including an empty rule when the article has no row. The
    // ordering prefers rows whose six fields all compare >= '0' as text, then the lowest values.
    // Accounts are cut to 12 characters.
    const Rule& ruleOf(const std::string& article) {
        auto found = rules.find(article);
        if (found != rules.end()) return found->second;
        Rule rule;
        Result r(h, "select KP_BSZMOD, KP_T, KP_K, KP_NAPLO, B_BSZMOD, B_T, B_K, B_NAPLO from KONTSZAB where CIKKSZ = '" +
                        sqlText(article) +
                        "' order by (KP_NAPLO >= '0' and KP_T >= '0' and KP_K >= '0' and B_NAPLO >= '0' and B_T >= "
                        "'0' and B_K >= '0') desc, KP_T, KP_K, KP_NAPLO, KP_BSZMOD, B_T, B_K, B_NAPLO, B_BSZMOD limit 1");
        if (MYSQL_ROW row = r.next())
            rule = {std::string(col(row, 0)), std::string(leftChars(col(row, 1), 12)),
                    std::string(leftChars(col(row, 2), 12)), std::string(col(row, 3)), std::string(col(row, 4)),
                    std::string(leftChars(col(row, 5), 12)), std::string(leftChars(col(row, 6), 12)),
                    std::string(col(row, 7))};
        return rules.emplace(article, rule).first->second;
    }

    // Writes one SZAMLA element from a header row whose columns come in posting::kHeaderColumns
    // order: 0 is the number, 10 the payment method, 11 the credit-note flag, 21 the currency.
    void invoice(Writer& w, MYSQL_ROW f) {
        const std::string number(col(f, 0));
        const int method = std::atoi(f[10] ? f[10] : "0");
        const bool cash = method == 1, credit = col(f, 11) == "T", wholeUnits = whole(col(f, 21));
        struct Item {
            double price, quantity;
            std::string text, work;
            Rule rule;
        };
        std::vector<Item> items;
        std::vector<std::pair<std::size_t, std::string>> articles;
        {
            Result r(h, "select T.EGYSAR, T.MENNYIS, T.MEGN, T.MSZ, T.CIKKSZ, T.CIKKSZ is null NINCSCIKK from SZLATET "
                        "T where T.SZLASZAM = " +
                            number + " and (T.EGYSAR <> 0 or T.MEGN <> '') order by T.TETEL");
            while (MYSQL_ROW row = r.next()) {
                // Only non-NULL article codes are collected, with their line's position. The empty
                // code of a text line is collected too and finds the empty rule.
                if (row[4]) articles.emplace_back(items.size(), row[4]);
                items.push_back({num(row, 0), num(row, 1), std::string(leftChars(col(row, 2), 40)),
                                 std::string(leftChars(col(row, 3), 40)), {}});
            }
        }
        for (const auto& [index, article] : articles) items[index].rule = ruleOf(article);
        // The first line's rule decides voucher numbering, the journal and the VAT debit account.
        // An invoice without lines gets an empty rule.
        const Rule first = items.empty() ? Rule{} : items.front().rule;
        const std::string formatted = docNumber(number);
        // rfind('P', 0) == 0 tests whether the mode starts with P. Only cash invoices are numbered
        // by voucher.
        const bool voucherNumbering = cash && (first.kpMode.rfind('P', 0) == 0 || first.bMode.rfind('P', 0) == 0);
        std::string journal = cash ? first.kpJournal : first.bJournal;
        // An empty journal falls back to the first rule with both journals.
        if (journal.empty())
            if (const auto& fb = fallbackRule()) journal = cash ? fb->kpJournal : fb->bJournal;
        // The voucher is the number and its period joined: "P10003" and "/24" give "P10003/24".
        const std::string voucher = std::string(col(f, 22)) + std::string(col(f, 23));

        w.b += "  <SZAMLA SZMSZAM=\"";
        // Voucher numbering swaps the two numbers: the voucher becomes SZMSZAM and the formatted
        // number EBIZSZAM.
        appendText(w.b, voucherNumbering ? voucher : formatted, false);
        w.b += "\"\r\n";
        w.attr(4, "EBIZSZAM", voucherNumbering ? formatted : std::string(col(f, 22)), false);
        w.attr(4, "IRANY", "KI", false);
        w.attr(4, "JELLEG", credit ? "JOVAIRO" : "NORMAL", false);
        w.attr(4, "STORNO", col(f, 12) == "T" ? "IGEN" : "NEM", false);
        w.attr(4, "KELTE", dotted(col(f, 13)), false);
        w.attr(4, "TELJESITES", dotted(col(f, 15)), false);
        char two[16];
        std::snprintf(two, sizeof two, "%02d", method);
        w.attr(4, "FIZMOD", two, false);
        w.attr(4, "FIZHAT", dotted(col(f, 14)), false);
        w.attr(4, "PENZNEM", col(f, 21), false);
        w.attr(4, "KEV", year, false);
        // Cash invoices take the month from the issue date, the others from the performance date.
        w.attr(4, "KHO", month(cash ? col(f, 13) : col(f, 15), year), false); // KHOKP 1, KHO 0
        w.attr(4, "KOZL1", col(f, 18), true);
        w.attr(4, "KOZL2", col(f, 19), true);
        w.attr(4, "KOZL3", col(f, 20), true);
        w.attr(4, "KNAPLO", journal, false, true);

        w.line(4, "<PARTNER");
        // Takes the first 8 characters of the partner code, appends "00" when fewer than 7, then
        // pads with zeros on the left to 8. "137" becomes "13700", then "00013700"; "1000003"
        // becomes "01000003".
        std::string id(leftChars(col(f, 1), 8));
        if (charCount(id) < 7) id += "00";
        while (charCount(id) < 8) id.insert(0, 1, '0');
        w.attr(6, "AZON", id, false);
        w.attr(6, "PNEV1", col(f, 2), true);
        w.attr(6, "PNEV2", col(f, 3), true);
        w.attr(6, "BANK", col(f, 9), true);
        w.attr(6, "ADOSZAM", col(f, 7), false);
        w.attr(6, "EUADOSZAM", col(f, 8), false);
        w.attr(6, "IRSZ", col(f, 4), false);
        w.attr(6, "VAROS", col(f, 5), true);
        w.attr(6, "CIM", col(f, 6), true);
        w.attr(6, "FIZMOD", std::to_string(method), false);
        w.attr(6, "PENZNEM", col(f, 21), false, true);
        w.line(4, "</PARTNER>");

        const std::string_view linked = col(f, 25);
        // The credited invoice is written for credit notes whose STORNOKOD is "1" or whose
        // KAPCSBIZ is non-empty and sorts at or after "0".
        if (credit && (col(f, 24) == "1" || (!linked.empty() && linked.compare("0") >= 0))) {
            Result r(h, "select FIZMOD, SZLATELJ, PNZBSZ, PNZBSZPER from SZLAFEJ where SZLASZAM = " + std::string(linked));
            MYSQL_ROW c = r.next();
            const auto& rule = fallbackRule();
            if (!c || !rule) throw std::runtime_error("the data lacks a credited invoice or a rule");
            const int m = std::atoi(c[0] ? c[0] : "0");
            // Voucher numbering of the credited invoice is judged by the fallback rule's modes,
            // not by the credited invoice's own lines.
            const bool byVoucher = m == 1 && (rule->kpMode.rfind('P', 0) == 0 || rule->bMode.rfind('P', 0) == 0);
            w.b += "    <JOVAIRTSZLA SZLASZAM=\"";
            appendText(w.b, byVoucher ? std::string(col(c, 2)) + std::string(col(c, 3)) : docNumber(linked), false);
            w.b += "\"\r\n";
            // The year is the first four characters of the credited invoice's performance date.
            w.attr(6, "KEV", col(c, 1).substr(0, 4), false);
            w.attr(6, "KNAPLO", m == 1 ? rule->kpJournal : rule->bJournal, false, true);
            w.line(4, "</JOVAIRTSZLA>");
        }

        // For whole-unit currencies this is the header's net minus the sum of the lines rounded by
        // SQL after adding 0.01. The first written line absorbs it, so the lines add up to the
        // stored net.
        double difference = 0;
        if (!items.empty() && wholeUnits) {
            Result r(h, "select F.SZNETTO - SUM(round((T.EGYSAR * T.MENNYIS)+0.01)) from SZLAFEJ F, SZLATET T where "
                        "F.SZLASZAM = " +
                            number +
                            " and T.SZLASZAM = F.SZLASZAM and T.EGYSAR is not null and T.MENNYIS is not null and "
                            "F.SZBRUTTO is not null and F.SZNETTO is not null");
            if (MYSQL_ROW row = r.next()) difference = num(row, 0);
        }
        auto sides = [&](double v, const std::string& debit, const std::string& creditSide) {
            // A negative amount or a credit note swaps the accounts; when both hold, they are
            // swapped once, not twice.
            const bool swapped = v < 0 || credit;
            w.attr(6, "T", swapped ? creditSide : debit, false);
            w.attr(6, "K", swapped ? debit : creditSide, false, true);
        };
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& it = items[i];
            // The first line gets the difference before the test, and amounts within 0.01 of zero
            // are skipped, so a line of 0.01 EUR is not written. DEV is always the absolute value.
            double v = roundFor(wholeUnits, it.price * it.quantity);
            if (i == 0) v += difference;
            if (std::fabs(v) <= 0.01) continue;
            w.line(4, "<SZTETEL");
            w.attr(6, "DEV", amount(std::fabs(v)), false);
            w.attr(6, "SZOVEG", it.text, true);
            w.attr(6, "MSZ", it.work, true);
            sides(v, cash ? it.rule.kpDebit : it.rule.bDebit, cash ? it.rule.kpCredit : it.rule.bCredit);
            w.line(4, "</SZTETEL>");
        }
        if (!items.empty()) {
            // The VAT line is gross minus net, rounded, and written only when it is not zero. Its
            // credit account is the lowest AFAKONT account among the invoice's keys above 0; with
            // none it stays empty.
            const double vat = roundFor(wholeUnits, num(f, 17) - num(f, 16));
            if (std::fabs(vat) > 0.001) {
                std::string account;
                {
                    Result r(h, "select A.KONTIR from SZLATET T, AFAKONT A where T.SZLASZAM = " + number +
                                    " and T.AFA > 0 and T.AFA = A.AFAKULCS order by A.KONTIR limit 1");
                    if (MYSQL_ROW row = r.next()) account = leftChars(col(row, 0), 12);
                }
                w.line(4, "<SZTETEL");
                w.attr(6, "DEV", amount(std::fabs(vat)), false);
                w.attr(6, "SZOVEG", "ÁFA érték", true);
                sides(vat, cash ? first.kpDebit : first.bDebit, account);
                w.line(4, "</SZTETEL>");
            }
        }

        // Groups lines by key in key order. A group is written when the key changes and once at
        // the end, and only if its base exceeds 0.01 in absolute value. Keys below 1 write 0 as
        // the VAT.
        std::optional<int> key;
        double base = 0, vatSum = 0;
        const std::string_view rel = col(f, 28);
        auto group = [&] {
            if (!key || std::fabs(base) <= 0.01) return;
            w.line(4, "<AFA");
            w.attr(6, "AFAALAP", amount(base), false);
            w.line(6, keyAttribute(*key));
            w.attr(6, "AFAERTEK", amount(*key < 1 ? 0.0 : vatSum), false);
            w.line(6, "IRANY=\"FIZ\" TARGYIE=\"NEM\" APPORT=\"NEM\"");
            w.attr(6, "RELACIO", relation(rel, *key), false, true);
            w.line(4, "</AFA>");
        };
        {
            Result r(h, "select T.AFA, T.EGYSAR, T.MENNYIS, (T.AFA is null or T.EGYSAR is null or T.MENNYIS is null) "
                        "HIANY from SZLATET T where T.SZLASZAM = " +
                            number + " order by T.AFA, T.TETEL");
            while (MYSQL_ROW row = r.next()) {
                // A line with a NULL key, price or quantity discards the group in progress, so the
                // lines before it with the same key are not written.
                if (std::atoi(row[3]) != 0) {
                    key.reset();
                    base = vatSum = 0;
                    continue;
                }
                const int k = std::atoi(row[0]);
                const double price = num(row, 1), quantity = num(row, 2);
                if (key != k) {
                    group();
                    key = k;
                    base = vatSum = 0;
                }
                base += roundFor(wholeUnits, price * quantity);
                // The VAT is rounded per line: key 18, price 148.5 and quantity 3 give 80.19,
                // which rounds to 80 in HUF.
                vatSum += roundFor(wholeUnits, k * price * quantity * 0.01);
            }
        }
        group();
        w.line(2, "</SZAMLA>");
    }

    // Resets the caches, writes to path.part and renames it onto path only after a full close, so
    // path never holds a half-written file. ranges[0] and ranges[1] bound the invoice numbers.
    void run(const std::vector<int>& ranges) {
        fallback.reset();
        rules.clear();
        const std::string temporary = path + ".part";
        std::FILE* out = std::fopen(temporary.c_str(), "wb");
        if (!out) throw std::runtime_error("cannot create " + temporary);
        Writer w;
        auto put = [&] {
            if (std::fwrite(w.b.data(), 1, w.b.size(), out) != w.b.size()) throw std::runtime_error("write failed");
            w.b.clear();
        };
        w.line(0, "<?xml version=\"1.0\" encoding=\"852\" ?>");
        w.line(0, "<!DOCTYPE FELADAS SYSTEM \"FELADAS.DTD\">");
        w.line(0, "<FELADAS>");
        w.line(2, "<CEG NEV=\"\"></CEG>");
        put();
        std::vector<std::pair<std::string, std::string>> marks;
        // The left outer join keeps invoices whose partner is missing. Invoices come sorted by
        // MEGJ1 first, so A invoices precede B ones.
        Result headers(h, "select " + posting::kHeaderColumns.toStdString() +
                              " from SZLAFEJ F left outer join PARTNER P on F.PKOD = P.PKOD where F.SZLASZAM between " +
                              std::to_string(ranges[0]) + " and " + std::to_string(ranges[1]) +
                              " and F.SZLAJEL <> 0 order by F.MEGJ1, F.SZLASZAM");
        while (MYSQL_ROW f = headers.next()) {
            invoice(w, f);
            // The buffer is written to the file after each invoice, so only one invoice is held in
            // memory.
            put();
            // The first flag character becomes F, and an empty value becomes "F": "xK" becomes
            // "FK".
            std::string flags(col(f, 26));
            if (flags.empty()) flags = "F";
            else flags[0] = 'F';
            marks.emplace_back(std::string(col(f, 0)), flags);
        }
        w.line(0, "</FELADAS>");
        put();
        if (std::fclose(out) != 0) throw std::runtime_error("close failed");
        if (std::rename(temporary.c_str(), path.c_str()) != 0) throw std::runtime_error("rename failed");
        const MysqlApi& a = api();
        for (const auto& [number, flags] : marks) {
            // The marks are set only after the file is complete. An update that fails or changes
            // no row throws.
            const std::string sql = "update SZLAFEJ set FLAGS = '" + flags + "' where SZLASZAM = " + number;
            if (a.mysql_query(h, sql.c_str()) != 0 || a.mysql_affected_rows(h) == 0)
                throw std::runtime_error("mark failed: " + number);
        }
    }
};

// Reads a whole file; an unreadable one throws.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

} // namespace

int main(int argc, char** argv) {
    int invoices = 10000;
    // --invoices= is taken out of argv as in bench_nav. A non-numeric value gives 0 and is
    // rejected.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--invoices=", 11) == 0) {
            invoices = std::atoi(argv[i] + 11);
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc, --i;
        }
    Settings s;
    if (!s.parse(argc, argv) || argc > 1 || invoices < 1) {
        if (argc > 1) std::fprintf(stderr, "unknown option %s (use --invoices=N, --reps=N, --smoke)\n", argv[1]);
        return 2;
    }
    if (s.smoke) {
        // A smoke run caps the data at 400 invoices and makes one pass.
        invoices = std::min(invoices, 400);
        s.repetitions = 1;
    }
    QCoreApplication app(argc, argv);
    try {
        // Both files go into this folder, which is removed when the try block ends.
        QTemporaryDir dir;
        BenchDatabase database;
        companydb::runScript(database.db(), QStringLiteral(BILVORA_SOURCE_DIR "/data"), companydb::kCreateScript);
        companydb::runScript(database.db(), QStringLiteral(BILVORA_SOURCE_DIR "/data"), companydb::kIndexScript);
        MYSQL* h = database.handle();
        fill(h, invoices);

        // One common range over every invoice; the cancelled ones are exported too.
        postingexport::RangeRow row;
        row.common = true;
        row.lower = QStringLiteral("1");
        row.upper = QString::number(invoices);
        const std::vector<postingexport::RangeRow> rows{row};
        postingexport::ExportOptions options;
        // Year 2024, the month rules 0 and 1, CP852, the EU flag, the prefix and the width must
        // agree with what BareExport does, or the byte comparison below fails.
        options.writer.year = QStringLiteral("2024");
        options.writer.monthRule = 0;
        options.writer.cashMonthRule = 1;
        options.writer.charCode = posting::CharCode::Cp852;
        options.writer.euFlag = true;
        options.writer.letterPrefix = QString::fromLatin1(kPrefix);
        options.writer.numberWidth = kWidth;
        options.storno = true;
        options.path = dir.filePath(QStringLiteral("Feladas.xml"));
        // Both caches start empty.
        BareExport bare{h, "2024", dir.filePath(QStringLiteral("bare.xml")).toStdString(), {}, {}};

        // Back to the marks the data was made with: '' for most, 'xK' for every ninth invoice.
        auto unmark = [&] { exec(h, "update SZLAFEJ set FLAGS = case when FLAGS = 'F' then '' when FLAGS like 'F%' then "
                                       "concat('x', substr(FLAGS, 2)) else FLAGS end"); };
        auto marks = [&] { return scalar(h, "select count(*) from SZLAFEJ where FLAGS like 'F%'"); };
        auto runOurs = [&] {
            unmark();
            const auto start = Clock::now();
            const postingexport::ExportResult r = postingexport::runExport(database.db(), rows, options);
            const double took = std::chrono::duration<double>(Clock::now() - start).count();
            // After each export every invoice must be listed, none left unmarked, and the count of
            // F marks must equal the invoice count.
            if (r.exported.size() != invoices || !r.unmarked.isEmpty() || marks() != std::to_string(invoices))
                throw std::runtime_error("the export did not write and mark every invoice");
            return took;
        };
        auto runBare = [&] {
            unmark();
            const auto start = Clock::now();
            bare.run({1, invoices});
            const double took = std::chrono::duration<double>(Clock::now() - start).count();
            if (marks() != std::to_string(invoices)) throw std::runtime_error("the bare loop did not mark every invoice");
            return took;
        };

        std::vector<double> ours, base;
        for (int r = 0; r < s.repetitions; ++r) {
            // Alternating which goes first spreads the machine's other load over both.
            if (r % 2) base.push_back(runBare());
            ours.push_back(runOurs());
            if (!(r % 2)) base.push_back(runBare());
            // Both files are read after both sides of the pass have run and must be identical byte
            // for byte.
            const QByteArray a = readAll(options.path), b = readAll(QString::fromStdString(bare.path));
            if (a != b) {
                qsizetype at = 0;
                while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
                std::fprintf(stderr, "the files differ at byte %lld:\n--- export\n%s\n--- bare\n%s\n", (long long)at,
                             a.mid(std::max<qsizetype>(0, at - 300), 400).constData(),
                             b.mid(std::max<qsizetype>(0, at - 300), 400).constData());
                throw std::runtime_error("the bare loop's file is not the export's file");
            }
            // On the first pass the file must hold credit-note references, lines, the VAT line's
            // text, VAT groups, every key form, a cancellation, all three relations, both
            // out-of-year months and voucher numbering.
            if (r == 0) {
                // Every kind of line is in the file.
                for (const char* kind : {"<JOVAIRTSZLA", "<SZTETEL", "SZOVEG=\"\xB5" "FA \x82rt\x82k\"", "<AFA",
                                         "\"TM\"", "NEMAFAS", "EUMENTES", "IMPSZOLG", "KLNB", "EUEXPSZOLG",
                                         "AFAKULCS=\" 5\"", "AFAKULCS=\"0\" \r", "STORNO=\"IGEN\"", "RELACIO=\"EU\"",
                                         "RELACIO=\"EKLF\"", "RELACIO=\"BELF\"", "KHO=\"01\"", "KHO=\"12\"", "SZMSZAM=\"P"})
                    if (!a.contains(kind)) throw std::runtime_error(std::string("the file lacks ") + kind);
                printLine("file size", std::to_string(a.size()) + " bytes");
            }
        }
        // The fastest pass of each side is compared.
        const double o = *std::min_element(ours.begin(), ours.end());
        const double b = *std::min_element(base.begin(), base.end());
        printLine("posting export (best s)", fixed(o, 3));
        printLine("bare C API and fwrite (best s)", fixed(b, 3));
        printLine(s.smoke ? "ratio export / bare (smoke run: too few invoices to judge)" : "ratio export / bare (target <= 1.5)",
                  fixed(o / b, 2));
        // The ratio divides the export's time by the bare time, so values above 1 mean the export
        // is slower.
        std::printf("posting: invoices=%d seconds=%s ratio=%s\n", invoices, fixed(o, 3).c_str(), fixed(o / b, 2).c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_posting_export: %s\n", e.what());
        return 1;
    }
}
