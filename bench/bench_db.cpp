// Speed of the database access layer against baselines measured in the same run:
//  - reading a whole invoice-line table through TUniSQLQuery and Field, against a bare loop over
//    the client API (the floor) and against Qt's MySQL driver;
//  - posting new rows through TUniSQLTable, against the same INSERT statements sent bare.
// Before timing, every reader and writer is checked to produce the same data.
#include "BenchSupport.h"

#include "DatabaseError.h"
#include "TUniSQLTable.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <map>

using namespace bench;

namespace {

const std::string kReadTable = "SZLATETEL";
const std::string kPostTable = "SZLAPOST";
const std::string kAutoIncTable = "SZLAPOSTK";

struct Context {
    Settings settings;
    std::unique_ptr<BenchDatabase> database;
    std::unique_ptr<TUniSQLDatabase> ours;  // our components' connection
    std::unique_ptr<TUniSQLDatabase> floor; // its handle is used bare, through the bound API
    QSqlDatabase qt;
    std::vector<InvoiceLine> postLines;
};
Context* ctx = nullptr;

// ---- Posting ---------------------------------------------------------------------------------

struct PostStats {
    double rereadSeconds = 0; // time spent re-reading the table (opens after the first)
    int rereads = 0;
};

/// Posts the lines through TUniSQLTable (append, set every field, post). With `autoInc` the
/// table numbers SORSZAM itself. `statements` (may be null) receives every INSERT sent.
PostStats postOurs(const std::string& table, bool autoInc, int count, std::vector<std::string>* statements) {
    using clock = std::chrono::steady_clock;
    PostStats stats;
    TUniSQLTable t;
    t.setDatabase(ctx->ours.get());
    t.Tablename = QString::fromStdString(table);
    if (autoInc) t.AutoIncField = QStringLiteral("SORSZAM");
    clock::time_point openStart;
    int opens = 0;
    t.BeforeOpen = [&](Dataset&) { openStart = clock::now(); };
    t.AfterOpen = [&](Dataset&) {
        if (opens++ > 0) {
            stats.rereadSeconds += std::chrono::duration<double>(clock::now() - openStart).count();
            ++stats.rereads;
        }
    };
    t.open();
    for (int i = 0; i < count; ++i) {
        const InvoiceLine& l = ctx->postLines[std::size_t(i)];
        t.append();
        t.fieldByName(QStringLiteral("SZLASZAM"))->setAsString(l.qSzlaszam);
        if (!autoInc) t.fieldByName(QStringLiteral("SORSZAM"))->setAsInteger(l.sorszam);
        t.fieldByName(QStringLiteral("PKOD"))->setAsString(l.qPkod);
        t.fieldByName(QStringLiteral("PNEV"))->setAsString(l.qPnev);
        t.fieldByName(QStringLiteral("CIKKSZAM"))->setAsString(l.qCikkszam);
        t.fieldByName(QStringLiteral("MEGNEV"))->setAsString(l.qMegnev);
        t.fieldByName(QStringLiteral("MENNY"))->setAsFloat(l.menny);
        t.fieldByName(QStringLiteral("EGYSAR"))->setAsFloat(l.egysar);
        t.fieldByName(QStringLiteral("AFAKULCS"))->setAsInteger(l.afakulcs);
        t.fieldByName(QStringLiteral("NETTO"))->setAsFloat(l.netto);
        t.fieldByName(QStringLiteral("KELT"))->setAsDate(l.kelt);
        t.fieldByName(QStringLiteral("TELJDAT"))->setAsDate(l.teljdat);
        t.post();
        if (statements) statements->push_back(t.lastChange().toStdString());
    }
    t.close();
    return stats;
}

/// The same rows as bare statements through the bound client API. With `autoInc` each row is
/// numbered MAX + 1 under a table lock, as the component does.
void postBare(const std::string& table, bool autoInc, int count, std::vector<std::string>* statements) {
    const MysqlApi& a = api();
    MYSQL* h = ctx->floor->handle();
    const std::string lock = "LOCK TABLES " + table + " WRITE";
    const std::string max = "SELECT MAX(SORSZAM) UTOLSO FROM " + table;
    std::string sql;
    sql.reserve(512);
    for (int i = 0; i < count; ++i) {
        int number = -1;
        if (autoInc) {
            if (a.mysql_query(h, lock.c_str()) != 0) throw std::runtime_error(a.mysql_error(h));
            if (a.mysql_query(h, max.c_str()) != 0) throw std::runtime_error(a.mysql_error(h));
            MYSQL_RES* r = a.mysql_store_result(h);
            if (!r) throw std::runtime_error(a.mysql_error(h));
            MYSQL_ROW row = a.mysql_fetch_row(r);
            number = (row && row[0] ? std::atoi(row[0]) : 0) + 1;
            a.mysql_free_result(r);
        }
        sql.clear();
        appendInsertStatement(sql, table, ctx->postLines[std::size_t(i)], number);
        if (a.mysql_query(h, sql.c_str()) != 0) throw std::runtime_error(a.mysql_error(h));
        if (autoInc && a.mysql_query(h, "UNLOCK TABLES") != 0) throw std::runtime_error(a.mysql_error(h));
        if (statements) statements->push_back(sql);
    }
}

void truncate(const std::string& table) {
    exec(ctx->floor->handle(), "TRUNCATE TABLE " + table);
}

// ---- Checks before timing -----------------------------------------------------------------------

bool checkReaders() {
    const int rows = ctx->settings.rows;
    const Digest ours = digestOurs(*ctx->ours, kReadTable);
    const Digest bare = digestFloor(ctx->floor->handle(), kReadTable);
    const Digest qt = digestQt(ctx->qt, kReadTable);
    char buf[160];
    std::snprintf(buf, sizeof buf, "ours %016llx/%lld, C API %016llx/%lld, Qt %016llx/%lld",
                  (unsigned long long)ours.h, (long long)ours.rows, (unsigned long long)bare.h,
                  (long long)bare.rows, (unsigned long long)qt.h, (long long)qt.rows);
    const bool ok = ours == bare && bare == qt && ours.rows == rows;
    printLine("read digests (every value, all readers):", std::string(buf) + (ok ? "  agree" : "  DIFFER"));
    return ok;
}

bool checkPosts(const std::string& table, bool autoInc, int count) {
    std::vector<std::string> ourStatements, bareStatements;
    truncate(table);
    postOurs(table, autoInc, count, &ourStatements);
    const std::string ourSum = scalar(ctx->floor->handle(), "CHECKSUM TABLE " + table, 1);
    const std::string ourCount = scalar(ctx->floor->handle(), "SELECT COUNT(*) FROM " + table);
    truncate(table);
    postBare(table, autoInc, count, &bareStatements);
    const std::string bareSum = scalar(ctx->floor->handle(), "CHECKSUM TABLE " + table, 1);
    truncate(table);
    int differ = -1;
    for (std::size_t i = 0; i < std::max(ourStatements.size(), bareStatements.size()); ++i)
        if (i >= ourStatements.size() || i >= bareStatements.size() ||
            ourStatements[i] != bareStatements[i]) {
            differ = int(i);
            break;
        }
    const bool ok = differ < 0 && ourSum == bareSum && ourCount == std::to_string(count);
    std::string what = "rows " + ourCount + ", checksum ours " + ourSum + " / C API " + bareSum;
    if (differ >= 0) {
        what += ", statement " + std::to_string(differ) + " differs:\n    ours: " +
                (std::size_t(differ) < ourStatements.size() ? ourStatements[std::size_t(differ)]
                                                            : std::string("-")) +
                "\n    bare: " +
                (std::size_t(differ) < bareStatements.size() ? bareStatements[std::size_t(differ)]
                                                             : std::string("-"));
    } else {
        what += ", statements identical";
    }
    printLine(std::string(autoInc ? "post with AutoIncField" : "post") + " (" + std::to_string(count) +
                  " rows):",
              what + (ok ? "  agree" : "  DIFFER"));
    return ok;
}

// ---- Timed parts -------------------------------------------------------------------------------

/// Every pass starts from a trimmed heap: what one pass left free would otherwise spare the next
/// one its page faults, depending on which benchmark ran before it (--warm-heap: no trim).
void coldHeap(benchmark::State& state) {
    if (ctx->settings.warmHeap) return;
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

/// One pass reads the whole table; the row count is checked, the touched values kept.
template <typename Read> void readBenchmark(benchmark::State& state, Read read) {
    for (auto _ : state) {
        coldHeap(state);
        const Touch t = read();
        benchmark::DoNotOptimize(t.sum);
        if (t.rows != ctx->settings.rows) state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * ctx->settings.rows);
}

void BM_ReadOurs(benchmark::State& s) {
    readBenchmark(s, [] { return readOurs(*ctx->ours, kReadTable); });
}
void BM_ReadFloor(benchmark::State& s) {
    readBenchmark(s, [] { return readFloor(ctx->floor->handle(), kReadTable); });
}
void BM_ReadQt(benchmark::State& s) {
    readBenchmark(s, [] { return readQt(ctx->qt, kReadTable); });
}
// For the report only: how much of ours is the open, and what streaming does to the bare loop.
void BM_OpenOurs(benchmark::State& s) {
    readBenchmark(s, [] { return openOurs(*ctx->ours, kReadTable); });
}
void BM_ReadFloorStreamed(benchmark::State& s) {
    readBenchmark(s, [] { return readFloorStreamed(ctx->floor->handle(), kReadTable); });
}

void postBenchmark(benchmark::State& state, const std::string& table, bool autoInc, bool ours, int count) {
    PostStats stats;
    for (auto _ : state) {
        state.PauseTiming();
        truncate(table);
        state.ResumeTiming();
        if (ours) {
            const PostStats s = postOurs(table, autoInc, count, nullptr);
            stats.rereadSeconds += s.rereadSeconds;
            stats.rereads += s.rereads;
        } else {
            postBare(table, autoInc, count, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    if (ours) {
        state.counters["reread_ms"] =
            benchmark::Counter(stats.rereadSeconds * 1000.0 / double(state.iterations()));
        state.counters["rereads"] = benchmark::Counter(double(stats.rereads) / double(state.iterations()));
    }
}

void BM_PostOurs(benchmark::State& s) {
    postBenchmark(s, kPostTable, false, true, ctx->settings.posts);
}
void BM_PostBare(benchmark::State& s) {
    postBenchmark(s, kPostTable, false, false, ctx->settings.posts);
}
void BM_PostAutoIncOurs(benchmark::State& s) {
    postBenchmark(s, kAutoIncTable, true, true, ctx->settings.autoIncPosts);
}
void BM_PostAutoIncBare(benchmark::State& s) {
    postBenchmark(s, kAutoIncTable, true, false, ctx->settings.autoIncPosts);
}

// ---- Results -----------------------------------------------------------------------------------

struct Times {
    std::vector<double> real, cpu, reread; // milliseconds per iteration, one entry a repetition
};

/// Prints as the console reporter does and keeps every repetition's times.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, Times> times;
    bool failed = false;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) failed = true;
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const double toMs = 1000.0 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            Times& t = times[r.run_name.function_name];
            t.real.push_back(r.GetAdjustedRealTime() * toMs);
            t.cpu.push_back(r.GetAdjustedCPUTime() * toMs);
            if (auto it = r.counters.find("reread_ms"); it != r.counters.end())
                t.reread.push_back(it->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double minimum(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

void printRatio(const CollectingReporter& rep, const std::string& label, const char* ours, const char* base,
                const char* target, double limit, bool strictlyBelow) {
    const auto a = rep.times.find(ours), b = rep.times.find(base);
    if (a == rep.times.end() || b == rep.times.end()) {
        printLine(label, "not measured");
        return;
    }
    const double med = median(a->second.real) / median(b->second.real);
    const double best = minimum(a->second.real) / minimum(b->second.real);
    const double cpu = median(a->second.cpu) / std::max(1e-9, median(b->second.cpu));
    std::string verdict;
    if (limit > 0) verdict = (strictlyBelow ? med < limit : med <= limit) ? "  met" : "  MISSED";
    printLine(label, fixed(med, 3) + " (best-of " + fixed(best, 3) + "; client CPU " + fixed(cpu, 2) +
                         "x)  target " + target + verdict);
    printLine("    ms per pass, median: ours / baseline",
              fixed(median(a->second.real), 1) + " / " + fixed(median(b->second.real), 1) + "  (client CPU " +
                  fixed(median(a->second.cpu), 1) + " / " + fixed(median(b->second.cpu), 1) + ")");
    if (!a->second.reread.empty())
        printLine("    of which re-reading the table after each 100 posts",
                  fixed(median(a->second.reread), 1) + " ms");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Context context;
    ctx = &context;
    Settings& s = context.settings;
    if (!s.parse(argc, argv)) return 2;
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (s.smoke) {
        s.rows = std::min(s.rows, 3000);
        s.posts = std::min(s.posts, 250); // crosses the overlay bound twice
        s.autoIncPosts = std::min(s.autoIncPosts, 120);
        s.repetitions = 1;
    }

    try {
        std::printf("Setting up: %d rows to read, %d rows to post (%d with AutoIncField)\n", s.rows, s.posts,
                    s.autoIncPosts);
        context.database = std::make_unique<BenchDatabase>();
        MYSQL* setup = context.database->handle();
        exec(setup, createTableSql(kReadTable));
        fillTable(setup, kReadTable, s.rows);
        exec(setup, createTableSql(kPostTable));
        exec(setup, createTableSql(kAutoIncTable, "SORSZAM"));
        context.ours = connect(context.database->name());
        context.floor = connect(context.database->name());
        context.qt = connectQt(QStringLiteral("bench"), context.database->name());
        context.postLines = makeLines(1'000'000, std::max(s.posts, s.autoIncPosts));

        std::printf("Checking that every reader and writer gives the same data:\n");
        bool ok = checkReaders();
        ok = checkPosts(kPostTable, false, s.posts) && ok;
        ok = checkPosts(kAutoIncTable, true, s.autoIncPosts) && ok;
        if (!ok) {
            std::printf("FAILED: the results differ\n");
            return 1;
        }

        auto setUp = [&](benchmark::internal::Benchmark* b, bool onePass) {
            b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(s.repetitions);
            if (s.smoke || onePass)
                b->Iterations(1);
            else
                b->MinTime(0.5);
        };
        setUp(benchmark::RegisterBenchmark("read/ours_TUniSQLQuery", BM_ReadOurs), false);
        setUp(benchmark::RegisterBenchmark("read/floor_C_API", BM_ReadFloor), false);
        setUp(benchmark::RegisterBenchmark("read/Qt_QMYSQL", BM_ReadQt), false);
        setUp(benchmark::RegisterBenchmark("read/ours_open_only", BM_OpenOurs), false);
        setUp(benchmark::RegisterBenchmark("read/C_API_use_result", BM_ReadFloorStreamed), false);
        setUp(benchmark::RegisterBenchmark("post/ours_TUniSQLTable", BM_PostOurs), true);
        setUp(benchmark::RegisterBenchmark("post/bare_C_API", BM_PostBare), true);
        setUp(benchmark::RegisterBenchmark("post_autoinc/ours_TUniSQLTable", BM_PostAutoIncOurs), true);
        setUp(benchmark::RegisterBenchmark("post_autoinc/bare_C_API", BM_PostAutoIncBare), true);

        CollectingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();

        std::printf("\nRatios (wall time, median of %d repetitions, %s heap; lower is better for ours):\n",
                    s.repetitions, s.warmHeap ? "warm" : "trimmed");
        printRatio(reporter, "read " + std::to_string(s.rows) + " rows: ours / C API floor",
                   "read/ours_TUniSQLQuery", "read/floor_C_API", "<= 1.3", 1.3, false);
        printRatio(reporter, "read " + std::to_string(s.rows) + " rows: ours / Qt QMYSQL",
                   "read/ours_TUniSQLQuery", "read/Qt_QMYSQL", "< 1", 1.0, true);
        printRatio(reporter, "  informative: ours open() alone / C API floor", "read/ours_open_only",
                   "read/floor_C_API", "none", 0, false);
        printRatio(reporter, "  informative: C API use_result / C API floor", "read/C_API_use_result",
                   "read/floor_C_API", "none", 0, false);
        printRatio(reporter, "post " + std::to_string(s.posts) + " rows: ours / bare C API",
                   "post/ours_TUniSQLTable", "post/bare_C_API", "<= 1.2", 1.2, false);
        printRatio(
            reporter, "post " + std::to_string(s.autoIncPosts) + " rows, AutoIncField: ours / bare C API",
            "post_autoinc/ours_TUniSQLTable", "post_autoinc/bare_C_API", "none (informative)", 0, false);
        if (reporter.failed) {
            std::printf("FAILED: a benchmark reported an error\n");
            return 1;
        }
        if (s.smoke) std::printf("smoke run: times are not judged\n");
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    context.qt = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return 0;
}
