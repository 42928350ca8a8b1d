// Speed of invoice numbering with four workstations: four connections, each in a thread of its
// own, save 250 invoices each of one payment method (header, two lines and a deduction under the
// workstation's temporary number, then numbering::allocateNumber). The baseline is the bare loop
// through the client API from four connections in the same run: the same inserts, then LOCK
// TABLES, SELECT MAX, two UPDATEs (header and lines) and UNLOCK. Repetitions are interleaved.
// The last line is for scripts:
//   numbering: workstations=4 invoices=1000 distinct=1000 gaps=0 strays=0 ratio=R
// (ratio = bare time / our time; distinct, gaps and strays are of our runs).
//
//   bench_numbering [--reps=N (5)] [--smoke]
#include "BenchSupport.h"

#include "CompanyDatabases.h"
#include "MysqlDriver.h"
#include "Numbering.h"
#include "SqlSteps.h"
#include "Tini.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

using namespace bench;

namespace {

constexpr int kWorkstations = 4;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string insertsFor(int temp, int ws, int i, int part) {
    const std::string t = std::to_string(temp), mark = "'" + std::to_string(ws) + "-" + std::to_string(i) + "'";
    switch (part) {
    case 0:
        return "insert into SZLAFEJ (SZLAJEL, SZLASZAM, PNEV1, FIZMOD, GEPSZAM, PENZNEM) values (0, " + t + ", " + mark +
               ", 0, " + std::to_string(ws) + ", 'HUF')";
    case 1:
        return "insert into SZLATET (SZLASZAM, TETEL, MEGN, EGYSAR, MENNYIS, AFA) values (" + t + ", 1, " + mark +
               ", 10, 1, 27), (" + t + ", 2, " + mark + ", 20, 2, 27)";
    default:
        return "insert into Levonas (SZLASZAM, SORSZAM, SZOVEG, OSSZEG) values (" + t + ", 0, " + mark + ", 5)";
    }
}

// One workstation through our components.
void oursLoop(const QString& database, int ws, int count, const Tini& ini, std::atomic<int>& failures) {
    try {
        auto db = connect(database);
        const int temp = numbering::temporaryNumber(ws);
        for (int i = 0; i < count; ++i) {
            for (int part = 0; part < 3; ++part) invsql::exec(*db, QString::fromStdString(insertsFor(temp, ws, i, part)));
            numbering::allocateNumber(*db, ini, 0, temp, QStringLiteral("Átutalás"));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "workstation %d: %s\n", ws, e.what());
        ++failures;
    }
}

// One workstation through the bare client API: the statements of the numbering without anything
// around them.
void bareLoop(const QString& database, int ws, int count, std::atomic<int>& failures) {
    try {
        auto db = connect(database);
        MYSQL* h = db->handle();
        const std::string temp = std::to_string(numbering::temporaryNumber(ws));
        for (int i = 0; i < count; ++i) {
            for (int part = 0; part < 3; ++part) exec(h, insertsFor(numbering::temporaryNumber(ws), ws, i, part));
            exec(h, "lock tables SZLAFEJ write, SZLATET write");
            const std::string max =
                scalar(h, "select max(SZLASZAM) from SZLAFEJ where SZLASZAM > 0 and SZLASZAM >= 1 and SZLASZAM < 999999999");
            const std::string next = std::to_string((max.empty() ? 0 : std::stol(max)) + 1);
            exec(h, "update SZLAFEJ set SZLASZAM = " + next + " where SZLASZAM = " + temp);
            exec(h, "update SZLATET set SZLASZAM = " + next + " where SZLASZAM = " + temp);
            exec(h, "unlock tables");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bare workstation %d: %s\n", ws, e.what());
        ++failures;
    }
}

template <class F>
double timed(F body) {
    const auto start = Clock::now();
    body();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!s.parse(argc, argv) || argc > 1) {
        if (argc > 1) std::fprintf(stderr, "unknown option %s (use --reps=N, --smoke)\n", argv[1]);
        return 2;
    }
    const int perWs = s.smoke ? 25 : 250;
    if (s.smoke) s.repetitions = 1;
    QCoreApplication app(argc, argv);
    try {
        mysqldriver::ensureInstalled();
        BenchDatabase database;
        companydb::runScript(database.db(), QStringLiteral(BILVORA_SOURCE_DIR "/data"), companydb::kCreateScript);
        companydb::runScript(database.db(), QStringLiteral(BILVORA_SOURCE_DIR "/data"), companydb::kIndexScript);
        Tini ini;
        ini.firstNumbers.fill(ini.SZLASZAM0);
        ini.computeNumberRanges();
        MYSQL* h = database.handle();

        auto clear = [&] { exec(h, "delete from SZLAFEJ"), exec(h, "delete from SZLATET"), exec(h, "delete from Levonas"); };
        std::atomic<int> failures{0};
        auto runOurs = [&] {
            clear();
            return timed([&] {
                std::vector<std::thread> ts;
                for (int ws = 1; ws <= kWorkstations; ++ws)
                    ts.emplace_back(oursLoop, database.name(), ws, perWs, std::cref(ini), std::ref(failures));
                for (auto& t : ts) t.join();
            });
        };
        auto runBare = [&] {
            clear();
            return timed([&] {
                std::vector<std::thread> ts;
                for (int ws = 1; ws <= kWorkstations; ++ws)
                    ts.emplace_back(bareLoop, database.name(), ws, perWs, std::ref(failures));
                for (auto& t : ts) t.join();
            });
        };

        std::vector<double> ours, bare;
        int distinct = -1, gaps = -1, strays = -1;
        for (int r = 0; r < s.repetitions; ++r) {
            // Alternating which goes first spreads the machine's other load over both.
            if (r % 2) bare.push_back(runBare());
            ours.push_back(runOurs());
            const int count = std::stoi(scalar(h, "select count(*) from SZLAFEJ where SZLASZAM > 0"));
            const int d = std::stoi(scalar(h, "select count(distinct SZLASZAM) from SZLAFEJ where SZLASZAM > 0"));
            const int mx = std::stoi(scalar(h, "select ifnull(max(SZLASZAM), 0) from SZLAFEJ"));
            const int st = std::stoi(scalar(h, "select (select count(*) from SZLAFEJ where SZLASZAM < 0) + (select "
                                               "count(*) from SZLATET where SZLASZAM < 0) + (select count(*) from "
                                               "Levonas where SZLASZAM < 0)"));
            // Every run must be right; the worst run is reported.
            distinct = distinct < 0 ? d : std::min(distinct, d);
            gaps = std::max(gaps, mx - count);
            strays = std::max(strays, st);
            if (!(r % 2)) bare.push_back(runBare());
        }
        if (failures) throw std::runtime_error("a workstation failed");
        const double o = median(ours), b = median(bare);
        printLine("ours (median s)", fixed(o, 3));
        printLine("bare C API (median s)", fixed(b, 3));
        std::printf("numbering: workstations=%d invoices=%d distinct=%d gaps=%d strays=%d ratio=%s\n", kWorkstations,
                    kWorkstations * perWs, distinct, gaps, strays, fixed(b / o, 2).c_str());
        return distinct == kWorkstations * perWs && gaps == 0 && strays == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_numbering: %s\n", e.what());
        return 1;
    }
}
