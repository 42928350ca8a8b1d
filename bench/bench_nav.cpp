// Speed of the invoiceData documents: 10,000 invoices of 5 lines each (HUF and EUR, domestic,
// community and private customers, rates and an exempt key), each turned into its document by
// nav::InvoiceDataBuilder (no schema validation), against reading the same invoices with their
// lines through the bound client API: the header and the lines with their
// article's rounding, every value of every row taken out. Passes are interleaved and the best of
// each side counts. The last line is for scripts:
//   nav: invoices=N ratio=R   (R = documents time / reading time)
//
//   bench_nav [--invoices=N (10000)] [--reps=N (3)] [--smoke]
#include "BenchSupport.h"

#include "CompanyDatabases.h"
#include "InvoiceData.h"
#include "TAfak.h"
#include "Tini.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

using namespace bench;

namespace {

using Clock = std::chrono::steady_clock;

// Every invoice gets exactly this many lines. The final check in main expects 18 header values
// plus 7 per line, so changing this value also changes the expected count.
constexpr int kLines = 5;
constexpr int kKeys[] = {27, 27, 18, 5, -6, 27, 5};
// The partner code is i % 300, so invoices 300 apart share a partner. Invoice 300 gets partner 0.
constexpr int kPartners = 300;

// Rounds to cents with nearbyint, which in the default rounding mode sends exact halves to even.
// For example, 0.125 becomes 12.5, then 12, then 0.12.
double round2(double v) { return std::nearbyint(v * 100.0) / 100.0; }

// The invoices, with their totals as the invoicing logic computes them (rounded per line).
void fill(MYSQL* h, int invoices) {
    // These two strings build multi-row inserts. An empty string means the next row is the first,
    // so it gets the statement prefix and no leading comma.
    std::string head, items;
    for (int i = 1; i <= invoices; ++i) {
        // Every tenth invoice is in EUR and every seventh is a private person's, so invoice 70 is
        // both.
        const bool euro = i % 10 == 0;
        const bool privatePerson = i % 7 == 0;
        const int p = i % kPartners;
        // The totals are sums of amounts already rounded per line, so the header's net and gross
        // agree with line-by-line rounding rather than with a rounded sum.
        double net = 0, gross = 0;
        for (int t = 1; t <= kLines; ++t) {
            const int key = kKeys[(i + t) % (sizeof kKeys / sizeof kKeys[0])];
            const double price = euro ? 1 + ((i * 13 + t * 7) % 900) / 10.0 : 100 + (i * 31 + t * 17) % 9000;
            const double quantity = 1 + (i + t) % 4;
            double lineNet = quantity * price;
            lineNet = euro ? round2(lineNet) : std::nearbyint(lineNet);
            const double rate = key >= 1 ? key / 100.0 : 0.0;
            double lineGross = lineNet + lineNet * rate;
            lineGross = euro ? round2(lineGross) : std::nearbyint(lineGross);
            net += lineNet;
            gross += lineGross;
            char row[300];
            // %.17g writes each double with enough digits to read back unchanged. The article code
            // C1 to C5 comes from the line number alone, so every invoice uses the same five
            // articles, and the third line's unit is 'doboz'.
            std::snprintf(row, sizeof row, "%s(1,%d,%d,'C%d',%.17g,%.17g,'%s',%d,'Csavarhúzó készlet %d')",
                          items.empty() ? "" : ",", i, t, t, price, quantity, t % 3 ? "db" : "doboz", key, t);
            // The prefix is added only after the row was formatted with items still empty, which
            // is how the first row ends up without a comma.
            if (items.empty())
                items = "insert into SZLATET (SZLAJEL, SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, MEEGYS, AFA, MEGN) values ";
            items += row;
        }
        char row[700];
        // Private persons and partners with p % 9 == 0 get no domestic tax number; the latter,
        // unless private, get the EU number instead. Days stop at 28 so every month's date is
        // valid. Invoice 90 is EUR with partner 90, a community customer, which main's sample
        // check relies on.
        std::snprintf(row, sizeof row,
                      "%s(1,%d,'P%d','Partner %d Kft.','','6720','Szeged','Kárász u. %d.','%s','%s',%d,'F','2024-%02d-%02d',"
                      "'2024-%02d-%02d','2024-%02d-%02d',%.2f,%.2f,'F',0,'%s',%s,1,'0',0)",
                      head.empty() ? "" : ",", i, p, p, i % 90 + 1,
                      privatePerson || p % 9 == 0 ? "" : "87654321-2-13", !privatePerson && p % 9 == 0 ? "DE123456789" : "",
                      i % 3 == 1 ? 1 : 0, 1 + i % 12, 1 + i % 28, 1 + i % 12, 1 + i % 28, 1 + i % 12, 1 + i % 28, net, gross,
                      euro ? "EUR" : "HUF", euro ? "390.5" : "0");
        if (head.empty())
            head = "insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, PNEV1, PNEV2, IRSZ, VAROS, CIM, ADOSZ, EUADOSZ, FIZMOD, "
                   "JOVAIRAS, SZLAKELT, SZLAHATI, SZLATELJ, SZNETTO, SZBRUTTO, STORNO, SZKAT, PENZNEM, ARFOLYAM, GEPSZAM, "
                   "STORNOKOD, KAPCSBIZ) values ";
        head += row;
        // Both statements go out every 500 invoices and after the last one, headers first. With
        // 1200 invoices they are sent at 500, 1000 and 1200.
        if (i % 500 == 0 || i == invoices) {
            exec(h, head);
            exec(h, items);
            head.clear();
            items.clear();
        }
    }
}

/// Reads every invoice's header and lines with the statements the document builder sends, each
/// value taken out of its row; returns the count of values read.
long long readBare(MYSQL* h, int invoices) {
    const MysqlApi& a = api();
    long long values = 0;
    // Each non-null value is copied into sink so the reading does the same copying a consumer
    // would.
    std::string sink;
    auto query = [&](const std::string& sql) {
        // A refused statement or a statement without a result set throws, which ends the pass
        // rather than undercounting.
        if (a.mysql_query(h, sql.c_str()) != 0) throw std::runtime_error(std::string("refused: ") + a.mysql_error(h));
        MYSQL_RES* r = a.mysql_store_result(h);
        if (!r) throw std::runtime_error("no result: " + sql);
        const unsigned n = a.mysql_num_fields(r);
        while (MYSQL_ROW row = a.mysql_fetch_row(r)) {
            // With the lengths, values are copied whole even if they contain zero bytes.
            unsigned long* lengths = a.mysql_fetch_lengths(r);
            for (unsigned c = 0; c < n; ++c) {
                if (row[c]) sink.assign(row[c], lengths[c]);
                // Null values are counted too, so the total in main stays exact whatever the
                // column holds.
                ++values;
            }
        }
        a.mysql_free_result(r);
    };
    for (int i = 1; i <= invoices; ++i) {
        const std::string n = std::to_string(i);
        // 18 columns, one row by the limit.
        query("select F.SZLAJEL, F.PNEV1, F.PNEV2, F.IRSZ, F.VAROS, F.CIM, F.ADOSZ, F.EUADOSZ, F.FIZMOD, F.SZLAKELT, "
              "F.SZLAHATI, F.SZLATELJ, F.SZNETTO, F.SZBRUTTO, F.PENZNEM, F.ARFOLYAM, F.STORNOKOD, F.KAPCSBIZ "
              "from SZLAFEJ F where F.SZLASZAM = " + n + " limit 1");
        // Seven values per line; the seventh is the rounding of the line's article, looked up by a
        // subquery for each line.
        query("select T.CIKKSZ, T.EGYSAR, T.MENNYIS, T.MEEGYS, T.AFA, T.MEGN, "
              "(select C.KEREKITES from CIKK C where C.CIKKSZ = T.CIKKSZ and C.KEREKITES is not null limit 1) "
              "from SZLATET T where T.SZLASZAM = " + n + " order by T.SZLASZAM, T.TETEL");
    }
    // With all rows present this is 53 per invoice at 5 lines: 18 + 7 × 5.
    return values;
}

} // namespace

int main(int argc, char** argv) {
    int invoices = 10000;
    // --invoices= is taken out of argv by shifting the rest down. argc and i are decreased so the
    // argument moved into place is not skipped. A non-numeric value gives 0, which is rejected
    // below.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--invoices=", 11) == 0) {
            invoices = std::atoi(argv[i] + 11);
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc, --i;
        }
    Settings s;
    s.repetitions = 3;
    // Any argument left after parsing is reported as unknown. Exit code 2 marks usage errors, 1
    // marks failed runs.
    if (!s.parse(argc, argv) || argc > 1 || invoices < 1) {
        if (argc > 1) std::fprintf(stderr, "unknown option %s (use --invoices=N, --reps=N, --smoke)\n", argv[1]);
        return 2;
    }
    // A smoke run caps the data at 200 invoices and makes one pass.
    if (s.smoke) {
        invoices = std::min(invoices, 200);
        s.repetitions = 1;
    }
    QCoreApplication app(argc, argv);
    try {
        // The temporary folder serves as the VAT table's program folder and is removed when the
        // try block ends.
        QTemporaryDir dir;
        BenchDatabase database;
        // The tables, their indexes and the default rows must exist before fill inserts into them.
        companydb::runScript(database.db(), QStringLiteral(BILVORA_SOURCE_DIR "/data"), companydb::kCreateScript);
        companydb::runScript(database.db(), QStringLiteral(BILVORA_SOURCE_DIR "/data"), companydb::kIndexScript);
        companydb::insertDefaultRows(database.db());
        MYSQL* h = database.handle();
        fill(h, invoices);

        VatSettings vs;
        vs.languages = {};
        vs.programFolder = dir.path();
        TAfak afak(vs);
        afak.Build();
        Tini ini;
        ini.SZNEV1 = QStringLiteral("Próba Kereskedő Kft.");
        ini.ADOSZ = QStringLiteral("12345678-2-41");
        ini.BANK = QStringLiteral("OTP 11773016-11111111");
        nav::NavSettings company;
        company.postalCode = QStringLiteral("1011");
        company.city = QStringLiteral("Budapest");
        company.streetName = QStringLiteral("Fő");
        company.streetType = QStringLiteral("utca");
        company.number = QStringLiteral("1");
        // This is done once, before and outside the timed passes.
        nav::ensureVatRuleTable(database.db(), afak);

        qint64 bytes = 0;
        // The builder is constructed inside the timing, so its setup counts. bytes keeps the total
        // size of the last pass's documents.
        auto runOurs = [&] {
            const auto start = Clock::now();
            nav::InvoiceDataBuilder builder(database.db(), ini, afak, company);
            qint64 total = 0;
            // Invoice numbers 1 to N are the SZLASZAM values fill used.
            for (int i = 1; i <= invoices; ++i) total += builder.build(i).size();
            const double took = std::chrono::duration<double>(Clock::now() - start).count();
            bytes = total;
            return took;
        };
        long long values = 0;
        auto runBare = [&] {
            const auto start = Clock::now();
            values = readBare(h, invoices);
            return std::chrono::duration<double>(Clock::now() - start).count();
        };

        std::vector<double> ours, base;
        for (int r = 0; r < s.repetitions; ++r) {
            // Alternating which goes first spreads the machine's other load over both.
            if (r % 2) base.push_back(runBare());
            // In pass 0 the documents run first, in pass 1 the reading, and so on.
            ours.push_back(runOurs());
            if (!(r % 2)) base.push_back(runBare());
        }
        // Every invoice was read whole: 18 header values and 7 per line.
        if (values != static_cast<long long>(invoices) * (18 + 7 * kLines))
            throw std::runtime_error("the reading loop did not read every invoice");
        {
            // A sample of the documents: a EUR invoice of a community customer, and a private person's.
            nav::InvoiceDataBuilder builder(database.db(), ini, afak, company);
            // Invoice 90 is EUR (90 % 10 == 0) with partner 90, which is divisible by 9 and not a
            // private person. Invoice 7 is a private person's. With fewer invoices a smaller
            // number is built and the check is skipped.
            const QByteArray euro = builder.build(std::min(invoices, 90));
            const QByteArray person = builder.build(std::min(invoices, 7));
            if (invoices >= 90 && (!euro.contains("<currencyCode>EUR</currencyCode>") ||
                                   !euro.contains("<customerVatStatus>OTHER</customerVatStatus>")))
                throw std::runtime_error("the EUR invoice's document is not as generated");
            if (invoices >= 7 && !person.contains("<customerVatStatus>PRIVATE_PERSON</customerVatStatus>"))
                throw std::runtime_error("the private person's document is not as generated");
        }
        // The fastest pass of each side is compared.
        const double o = *std::min_element(ours.begin(), ours.end());
        const double b = *std::min_element(base.begin(), base.end());
        printLine("documents", std::to_string(invoices) + " (" + std::to_string(bytes) + " bytes)");
        printLine("invoiceData documents (best s)", fixed(o, 3));
        printLine("bare C API reading (best s)", fixed(b, 3));
        // The ratio divides the documents' time by the reading time, so values above 1 mean the
        // builder is slower.
        printLine(s.smoke ? "ratio documents / reading (smoke run: too few invoices to judge)"
                          : "ratio documents / reading (target <= 2)",
                  fixed(o / b, 2));
        std::printf("nav: invoices=%d ratio=%s\n", invoices, fixed(o / b, 2).c_str());
        return 0;
    } catch (const nav::InvoiceDataError& e) {
        std::fprintf(stderr, "bench_nav: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_nav: %s\n", e.what());
        return 1;
    }
}
