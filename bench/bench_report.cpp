// Speed of the report writer: the data file of the invoice list ("Szamla": a header with the list's
// options, a detail of six fields per invoice) for N invoices (100,000), written by
// reports::ReportWriter from a TUniSQLQuery, against a bare loop that sends the same query through
// the bound client API, formats the same bytes by hand (dates, currency amounts, UTF-8 to
// Windows-1250) and writes them with fwrite into a temporary file renamed at the end. Both files
// must be byte for byte the same. Passes are interleaved and the best of each side counts. The
// last line is for scripts:
//   report: rows=N ratio=R   (R = writer time / bare time)
//
//   bench_report [--rows=N (100000)] [--reps=N (5)] [--smoke]
#include "BenchSupport.h"
#include "InvoiceListReport.h"

#include "CodePage.h"
#include "CompanyDatabases.h"
#include "InvoiceLists.h"
#include "ReportWriter.h"
#include "TUniSQLQuery.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace bench;

namespace {

using Clock = std::chrono::steady_clock;

/// The bare loop: the same query and bytes by hand.
class BareList {
public:
    // Fills a 65,536-entry table once, so text() turns each character into its Windows-1250 byte
    // by lookup; main builds it before any timed run, so this cost is never measured. Surrogate
    // code points 0xD800–0xDFFF are skipped and keep the zero of the brace initializer.
    BareList() {
        // Windows-1250 byte of every code point of the basic plane ('?' for those it lacks).
        for (char32_t u = 0; u < 0x10000; ++u)
            if (u < 0xD800 || u > 0xDFFF) cp_[u] = static_cast<unsigned char>(codepage::toCp1250(QString(QChar(char16_t(u))))[0]);
    }

    void run(MYSQL* h, int rows, const std::string& path) {
        const MysqlApi& a = api();
        // The bytes go to a ".part" file that is renamed only after a successful close, so the
        // path compared in main appears only when complete.
        const std::string temporary = path + ".part";
        std::FILE* out = std::fopen(temporary.c_str(), "wb");
        if (!out) throw std::runtime_error("cannot create " + temporary);
        b_.clear();
        // These lines must match the writer's output byte for byte, or the comparison in main
        // throws on the first pass.
        line("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>");
        line("<REPORT>");
        line("<info Title=\"\" Email=\"\" Fax=\"\">");
        line("</info>");
        line("<GROUP ID=\"WGroup1\">");
        line("<HEADER ID=\"WHeader1\">");
        value("WFSzlatol", "1");
        value("WFSzlaig", std::to_string(rows));
        value("WFTipus", "Véglegesített számla");
        value("WFsorrend", "Számla szám sorrendben");
        value("WFkelte", kListDate);
        line("</HEADER>");
        const std::string q = invoiceListQuery(rows);
        // mysql_store_result buffers the whole result on the client before the row loop, so that
        // transfer counts in this side's time.
        if (a.mysql_query(h, q.c_str()) != 0) throw std::runtime_error("query failed");
        MYSQL_RES* res = a.mysql_store_result(h);
        if (!res) throw std::runtime_error("no result");
        while (MYSQL_ROW row = a.mysql_fetch_row(res)) {
            const unsigned long* len = a.mysql_fetch_lengths(res);
            // A NULL column gives an empty view, and the lengths from mysql_fetch_lengths bound
            // each value without relying on a terminating zero.
            auto col = [&](int i) { return row[i] ? std::string_view(row[i], len[i]) : std::string_view(); };
            line("<DETAIL ID=\"WDetail1\" height=\"017\">");
            b_ += "WField2=";
            // Each dash becomes a dot, so a text of the form YYYY-MM-DD is written as YYYY.MM.DD.
            for (char c : col(3)) b_ += c == '-' ? '.' : c;
            b_ += "\r\n";
            value("WField3", col(0));
            value("WField4", col(8));
            b_ += "WField5=";
            money(col(4));
            b_ += "\r\n";
            value("WField6", col(5));
            value("WField7", col(1));
            line("</DETAIL>");
            // Flushes once the buffer reaches 64 KiB (1 << 16), so memory stays bounded however
            // many rows there are.
            if (b_.size() >= (1u << 16)) put(out);
        }
        a.mysql_free_result(res);
        line("</GROUP>");
        line("</REPORT>");
        // Writes whatever is left after the closing tags, even if it is under 64 KiB.
        put(out);
        if (std::fclose(out) != 0) throw std::runtime_error("close failed");
        if (std::rename(temporary.c_str(), path.c_str()) != 0) throw std::runtime_error("rename failed");
    }

private:
    // Throws on a short write; clearing afterwards lets the same buffer be reused for the next
    // chunk.
    void put(std::FILE* out) {
        if (std::fwrite(b_.data(), 1, b_.size(), out) != b_.size()) throw std::runtime_error("write failed");
        b_.clear();
    }
    void line(std::string_view s) {
        text(s);
        b_ += "\r\n";
    }
    // Only the value goes through text(); the name is appended as raw bytes, so names must be
    // plain ASCII.
    void value(std::string_view name, std::string_view v) {
        b_ += name;
        b_ += '=';
        line(v);
    }
    /// UTF-8 to Windows-1250; line breaks as blanks.
    void text(std::string_view s) {
        // Decodes one UTF-8 sequence per step, using the lead byte's range to pick its length; for
        // example, 0xC3 0xA9 gives (0x03 << 6) | 0x29 = U+00E9.
        for (std::size_t i = 0; i < s.size();) {
            const auto c = static_cast<unsigned char>(s[i]);
            char32_t u;
            if (c < 0x80) u = c, i += 1;
            else if (c < 0xE0) u = (c & 0x1F) << 6 | (s[i + 1] & 0x3F), i += 2;
            else if (c < 0xF0) u = (c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F), i += 3;
            else u = 0xFFFF, i += 4;
            // Turning line breaks into blanks keeps every value on its own name=value line.
            if (u == '\r' || u == '\n') b_ += ' ';
            else b_ += static_cast<char>(u < 0x80 ? u : u < 0x10000 ? cp_[u] : '?');
        }
    }
    /// A decimal text with two decimals as a currency amount: "-1234.50" -> "-1 234.50".
    void money(std::string_view d) {
        // Emits the sign first so the grouping below sees only digits: "-1234.50" strips to
        // "1234.50".
        if (!d.empty() && d[0] == '-') b_ += '-', d.remove_prefix(1);
        const std::size_t point = d.find('.');
        const std::string_view whole = d.substr(0, point);
        for (std::size_t i = 0; i < whole.size(); ++i) {
            // Puts a blank wherever the digits still to come are a multiple of three: for "1234",
            // a blank goes before index 1, giving "1 234"; "1234567" gives "1 234 567".
            if (i && (whole.size() - i) % 3 == 0) b_ += ' ';
            b_ += whole[i];
        }
        b_ += d.substr(point);
    }

    // Lookup from a basic-plane code point to its Windows-1250 byte.
    std::array<unsigned char, 0x10000> cp_{};
    // Output buffer kept across runs and cleared at the start of each run.
    std::string b_;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

} // namespace

int main(int argc, char** argv) {
    Settings s;
    // Any argument still counted after parse is reported as unknown. Exit code 2 marks a usage
    // error, and 1 marks a failed run.
    if (!s.parse(argc, argv) || argc > 1) {
        if (argc > 1) std::fprintf(stderr, "unknown option %s (use --rows=N, --reps=N, --smoke)\n", argv[1]);
        return 2;
    }
    int rows = s.rows;
    // A smoke run caps rows at 500 and does one pass.
    if (s.smoke) {
        rows = std::min(rows, 500);
        s.repetitions = 1;
    }
    QCoreApplication app(argc, argv);
    try {
        // Both output files live in this folder, and QTemporaryDir removes it on destruction.
        QTemporaryDir dir;
        BenchDatabase database;
        companydb::runScript(database.db(), QStringLiteral(BILVORA_SOURCE_DIR "/data"), companydb::kCreateScript);
        companydb::runScript(database.db(), QStringLiteral(BILVORA_SOURCE_DIR "/data"), companydb::kIndexScript);
        MYSQL* h = database.handle();
        fillInvoiceHeaders(h, rows);
        BareList bare;
        const std::string barePath = dir.filePath(QStringLiteral("bare.xml")).toStdString();

        // The timed span covers opening the query as well as writing, just as the bare side times
        // its own query; the writer's file lands in dir as Szamla.xml.
        auto runOurs = [&] {
            const auto start = Clock::now();
            TUniSQLQuery query;
            query.setDatabase(&database.db());
            query.setSQL(QString::fromStdString(invoiceListQuery(rows)));
            query.open();
            InvoiceList list(&query, rows);
            QString error;
            if (!reports::ReportWriter(list.report).writeData(dir.path(), &error)) throw std::runtime_error(error.toStdString());
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        auto runBare = [&] {
            const auto start = Clock::now();
            bare.run(h, rows, barePath);
            return std::chrono::duration<double>(Clock::now() - start).count();
        };

        std::vector<double> ours, base;
        // Alternates which side runs first in each pass: r=0 runs writer then bare, r=1 bare then
        // writer, r=2 writer then bare.
        for (int r = 0; r < s.repetitions; ++r) {
            if (r % 2) base.push_back(runBare());
            ours.push_back(runOurs());
            if (!(r % 2)) base.push_back(runBare());
            // Each pass rereads both files, so every repetition is checked, not just the first.
            const QByteArray a = readAll(dir.filePath(QStringLiteral("Szamla.xml"))), b = readAll(QString::fromStdString(barePath));
            if (a != b) {
                // Finds the first differing byte and prints 300 bytes of each file starting 200
                // bytes before it, or from the start if that is nearer.
                qsizetype at = 0;
                while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
                std::fprintf(stderr, "the files differ at byte %lld:\n--- writer\n%s\n--- bare\n%s\n", (long long)at,
                             a.mid(std::max<qsizetype>(0, at - 200), 300).constData(),
                             b.mid(std::max<qsizetype>(0, at - 200), 300).constData());
                throw std::runtime_error("the bare loop's file is not the writer's file");
            }
            if (r == 0) {
                // The first pass also checks the row count and a few fixed byte patterns, such as
                // a negative amount field.
                if (a.count("<DETAIL ") != rows) throw std::runtime_error("not every invoice was written");
                for (const char* part : {"WField5=-", "WField6=P", "\xC1rv\xEDzt\xFBr\xF5", "WField4=K\xE9szp\xE9nz"})
                    if (!a.contains(part)) throw std::runtime_error(std::string("the file lacks ") + part);
                printLine("file size", std::to_string(a.size()) + " bytes");
            }
        }
        // Only the fastest pass of each side counts.
        const double o = *std::min_element(ours.begin(), ours.end());
        const double b = *std::min_element(base.begin(), base.end());
        printLine("report writer with its query (best s)", fixed(o, 3));
        printLine("bare C API and fwrite (best s)", fixed(b, 3));
        printLine(s.smoke ? "ratio writer / bare (smoke run: too few rows to judge)" : "ratio writer / bare (target <= 1.3)",
                  fixed(o / b, 2));
        // The ratio is writer over bare: 1.30 s against 1.00 s prints ratio=1.30.
        std::printf("report: rows=%d ratio=%s\n", rows, fixed(o / b, 2).c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        return 1;
    }
}
