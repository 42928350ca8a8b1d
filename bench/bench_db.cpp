// Speed of the database access layer against baselines measured in the same run:
//  - reading a whole invoice-line table through TUniSQLQuery and Field, against a bare loop over
//    the client API (the floor) and against Qt's MySQL driver;
//  - posting new rows through TUniSQLTable, against the same INSERT statements sent bare, into
//    an empty table and into one that holds as many rows as the read table.
// Reading is measured both from a trimmed heap and from the heap the previous pass left.
// Before timing, every reader and writer is checked to produce the same data. The last two lines
// give the ratios for scripts:
//   read: trimmed_ratio=R warm_ratio=R qt_ratio=R
//   posting: empty_ratio=R full_ratio=R
#include "BenchSupport.h"

#include "DatabaseError.h"
#include "TUniSQLTable.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <map>

using namespace bench;

namespace {

// Builds four tables and three connections into the one Context reached through ctx. It then
// checks that every reader and writer agrees, registers and runs the timed benchmarks, and prints
// ratios from their times. Every read benchmark goes through readBenchmark, which trims the heap
// before a pass unless that pass is warm. Every post benchmark goes through postBenchmark, which
// empties or refills its table outside the timed part of each pass. CollectingReporter files each
// repetition's times under the registered name, and printRatio and ratioOf look those names up, so
// a renamed registration must be renamed in both places.
const std::string kReadTable = "SZLATETEL";
const std::string kPostTable = "SZLAPOST";
const std::string kAutoIncTable = "SZLAPOSTK";
const std::string kFullPostTable = "SZLAPOSTF"; // posted into while it holds the read table's rows

// Lives on main's stack and is reached by every helper through ctx. truncate, refill and the
// checks' COUNT and CHECKSUM queries go through floor's handle, while ours serves the components:
// digestOurs, postOurs and the read lambdas.
struct Context {
    Settings settings;
    std::unique_ptr<BenchDatabase> database;
    std::unique_ptr<TUniSQLDatabase> ours;  // our components' connection
    std::unique_ptr<TUniSQLDatabase> floor; // its handle is used bare, through the bound API
    QSqlDatabase qt;
    // Made once in main with as many lines as the larger of the two post counts. postOurs and
    // postBare index it by row number, so neither may be asked for more rows than it holds.
    std::vector<InvoiceLine> postLines;
};
// Null until main points it at its local Context; every helper dereferences it without a check, so
// no check or benchmark may run before that.
Context* ctx = nullptr;

// ---- Posting ---------------------------------------------------------------------------------

struct PostStats {
    // postBenchmark sums these over its passes and reports the average per pass as a counter.
    int rereads = 0; // re-reads of the table (the overlay reached its bound and rows were read)
};

/// Posts the lines through TUniSQLTable (append, set every field, post). With `autoInc` the
/// table numbers SORSZAM itself. `statements` (may be null) receives every INSERT sent. With
/// `timing` the opening and closing of the table are left out of the time: posting is measured.
PostStats postOurs(const std::string& table, bool autoInc, int count, std::vector<std::string>* statements,
                   benchmark::State* timing = nullptr) {
    PostStats stats;
    // Opening the table is paused out of the time; with no timing state nothing is paused and the
    // whole call runs untimed.
    if (timing) timing->PauseTiming();
    TUniSQLTable t;
    t.setDatabase(ctx->ours.get());
    t.Tablename = QString::fromStdString(table);
    if (autoInc) t.AutoIncField = QStringLiteral("SORSZAM");
    t.open();
    if (timing) timing->ResumeTiming();
    // Each row is appended, filled field by field and posted on its own. Without autoInc SORSZAM
    // comes from the line; with it the field is left unset.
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
        // The text of the change just posted. checkPosts compares it character for character with
        // postBare's statement for the same row, so the two must build identical SQL.
        if (statements) statements->push_back(t.lastChange().toStdString());
    }
    if (timing) timing->PauseTiming();
    // Read while the table is still open, before close().
    stats.rereads = t.overlayRereads();
    t.close();
    if (timing) timing->ResumeTiming();
    return stats;
}

/// The same rows as bare statements through the bound client API. With `autoInc` each row is
/// numbered MAX + 1 under a table lock, as the component does.
void postBare(const std::string& table, bool autoInc, int count, std::vector<std::string>* statements) {
    const MysqlApi& a = api();
    MYSQL* h = ctx->floor->handle();
    // Both statements are built once, outside the loop; only the INSERT text changes per row.
    const std::string lock = "LOCK TABLES " + table + " WRITE";
    const std::string max = "SELECT MAX(SORSZAM) UTOLSO FROM " + table;
    std::string sql;
    // One buffer is reused: clear() keeps its capacity, so rows after the first seldom allocate.
    sql.reserve(512);
    for (int i = 0; i < count; ++i) {
        int number = -1;
        if (autoInc) {
            // The lock is taken before MAX is read and released only after the INSERT, so the
            // number read and the row written belong to the same locked step.
            if (a.mysql_query(h, lock.c_str()) != 0) throw std::runtime_error(a.mysql_error(h));
            if (a.mysql_query(h, max.c_str()) != 0) throw std::runtime_error(a.mysql_error(h));
            MYSQL_RES* r = a.mysql_store_result(h);
            if (!r) throw std::runtime_error(a.mysql_error(h));
            MYSQL_ROW row = a.mysql_fetch_row(r);
            // An empty table gives MAX = NULL, a null row[0] and so number 1; a table whose
            // highest SORSZAM is 41 gives 42.
            number = (row && row[0] ? std::atoi(row[0]) : 0) + 1;
            a.mysql_free_result(r);
        }
        sql.clear();
        appendInsertStatement(sql, table, ctx->postLines[std::size_t(i)], number);
        if (a.mysql_query(h, sql.c_str()) != 0) throw std::runtime_error(a.mysql_error(h));
        if (autoInc && a.mysql_query(h, "UNLOCK TABLES") != 0) throw std::runtime_error(a.mysql_error(h));
        // Recorded only after the statement succeeded; a failure throws before this.
        if (statements) statements->push_back(sql);
    }
}

void truncate(const std::string& table) {
    exec(ctx->floor->handle(), "TRUNCATE TABLE " + table);
}

/// The table holding exactly the rows of the read table.
void refill(const std::string& table) {
    truncate(table);
    // INSERT ... SELECT * copies columns by position, so the target needs the read table's column
    // layout. Afterwards it holds exactly the read table's rows.
    exec(ctx->floor->handle(), "INSERT INTO " + table + " SELECT * FROM " + kReadTable);
}

// ---- Checks before timing -----------------------------------------------------------------------

bool checkReaders() {
    // Fails when the digests differ or when ours did not see exactly settings.rows rows; the line
    // with all three digests is printed either way.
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

// Posts the same rows twice into the emptied table, first through the component and then bare. It
// agrees only if both left the same checksum, the component's pass left count rows, and both sent
// the same statements in the same order.
bool checkPosts(const std::string& table, bool autoInc, int count) {
    std::vector<std::string> ourStatements, bareStatements;
    truncate(table);
    postOurs(table, autoInc, count, &ourStatements);
    const std::string ourSum = scalar(ctx->floor->handle(), "CHECKSUM TABLE " + table, 1);
    const std::string ourCount = scalar(ctx->floor->handle(), "SELECT COUNT(*) FROM " + table);
    truncate(table);
    postBare(table, autoInc, count, &bareStatements);
    const std::string bareSum = scalar(ctx->floor->handle(), "CHECKSUM TABLE " + table, 1);
    // The table is left empty after the check.
    truncate(table);
    int differ = -1;
    // Finds the first position where the lists differ, a missing entry counting as a difference.
    // With 5 statements from ours and 4 bare, differ is 4 and the bare side prints as "-".
    for (std::size_t i = 0; i < std::max(ourStatements.size(), bareStatements.size()); ++i)
        if (i >= ourStatements.size() || i >= bareStatements.size() ||
            ourStatements[i] != bareStatements[i]) {
            differ = int(i);
            break;
        }
    // COUNT(*) comes back as text, so it is compared with count turned into text.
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

/// Posting into the full table: every row arrives, and nothing is re-read while only posting.
bool checkPostsFull(int count) {
    // Posting starts from the read table's rows, and the table is left full afterwards.
    refill(kFullPostTable);
    const PostStats stats = postOurs(kFullPostTable, false, count, nullptr);
    const std::string rows = scalar(ctx->floor->handle(), "SELECT COUNT(*) FROM " + kFullPostTable);
    // With 3000 rows read and 250 posted, the table must hold 3250, and no re-read may have
    // happened.
    const bool ok = rows == std::to_string(ctx->settings.rows + count) && stats.rereads == 0;
    printLine("post into " + std::to_string(ctx->settings.rows) + " rows (" + std::to_string(count) + " rows):",
              "rows " + rows + ", re-reads " + std::to_string(stats.rereads) + (ok ? "  agree" : "  DIFFER"));
    return ok;
}

// ---- Timed parts -------------------------------------------------------------------------------

/// A trimmed heap: what one pass left free would otherwise spare the next one its page faults,
/// depending on which benchmark ran before it. The warm benchmarks start from the heap the
/// previous pass left instead.
void coldHeap(benchmark::State& state, bool warm) {
    if (warm) return;
    // The trim is paused out of the time, so only the read that follows is measured.
    state.PauseTiming();
    // malloc_trim(0) hands free heap memory back to the system, so the next pass has to fault its
    // pages in again.
    malloc_trim(0);
    state.ResumeTiming();
}

/// One pass reads the whole table; the row count is checked, the touched values kept. The main
/// read benchmarks start every pass from a trimmed heap (--warm-heap: from a warm one), the
/// "other heap" ones the other way.
template <typename Read> void readBenchmark(benchmark::State& state, Read read, bool otherHeap = false) {
    // warmHeap and otherHeap combine as an exclusive or. Without --warm-heap the main benchmarks
    // run trimmed and the other-heap ones warm; with it, the reverse.
    const bool warm = ctx->settings.warmHeap != otherHeap;
    for (auto _ : state) {
        coldHeap(state, warm);
        const Touch t = read();
        // Keeps the sum alive so the compiler cannot drop the reading of values.
        benchmark::DoNotOptimize(t.sum);
        // A wrong count marks the run as failed. CollectingReporter then drops its times and sets
        // failed, and main exits with 1.
        if (t.rows != ctx->settings.rows) state.SkipWithError("wrong row count");
    }
    // Lets the console report rows per second.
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
void BM_ReadOursOtherHeap(benchmark::State& s) {
    readBenchmark(s, [] { return readOurs(*ctx->ours, kReadTable); }, true);
}
void BM_ReadFloorOtherHeap(benchmark::State& s) {
    readBenchmark(s, [] { return readFloor(ctx->floor->handle(), kReadTable); }, true);
}

void postBenchmark(benchmark::State& state, const std::string& table, bool autoInc, bool ours, int count,
                   bool full = false) {
    PostStats stats;
    for (auto _ : state) {
        // Preparing the table is paused out of the time on every pass. A full pass first gets back
        // exactly the read table's rows, so every pass posts into a table of the same size; an
        // empty pass posts into a truncated one.
        state.PauseTiming();
        if (full)
            refill(table);
        else
            truncate(table);
        state.ResumeTiming();
        if (ours) {
            // postOurs is given the state so it can also pause around opening and closing the
            // table.
            const PostStats s = postOurs(table, autoInc, count, nullptr, &state);
            stats.rereads += s.rereads;
        } else {
            postBare(table, autoInc, count, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    if (ours) {
        // The average re-reads per pass: two passes with 1 and 3 re-reads give 2.
        state.counters["rereads"] = benchmark::Counter(double(stats.rereads) / double(state.iterations()));
    }
}

void BM_PostOurs(benchmark::State& s) {
    postBenchmark(s, kPostTable, false, true, ctx->settings.posts);
}
void BM_PostBare(benchmark::State& s) {
    postBenchmark(s, kPostTable, false, false, ctx->settings.posts);
}
void BM_PostFullOurs(benchmark::State& s) {
    postBenchmark(s, kFullPostTable, false, true, ctx->settings.posts, true);
}
void BM_PostFullBare(benchmark::State& s) {
    postBenchmark(s, kFullPostTable, false, false, ctx->settings.posts, true);
}
void BM_PostAutoIncOurs(benchmark::State& s) {
    postBenchmark(s, kAutoIncTable, true, true, ctx->settings.autoIncPosts);
}
void BM_PostAutoIncBare(benchmark::State& s) {
    postBenchmark(s, kAutoIncTable, true, false, ctx->settings.autoIncPosts);
}

// ---- Results -----------------------------------------------------------------------------------

struct Times {
    std::vector<double> real, cpu; // milliseconds per iteration, one entry a repetition
    std::vector<double> rereads;   // re-reads of the table per iteration
};

/// Prints as the console reporter does and keeps every repetition's times.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the name given to RegisterBenchmark, so every repetition of one benchmark lands in
    // the same entry.
    std::map<std::string, Times> times;
    // Set by any run that reported an error, including one whose times were not kept.
    bool failed = false;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) failed = true;
            // Aggregate rows over repetitions, such as mean and median, are not kept, and neither
            // are failed runs.
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            // GetTimeUnitMultiplier is the count of the unit per second, so a millisecond time
            // converts with factor 1 and a microsecond time with 0.001.
            const double toMs = 1000.0 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            Times& t = times[r.run_name.function_name];
            // Adjusted times are per iteration, so for a one-pass post benchmark each entry is the
            // time of that single pass.
            t.real.push_back(r.GetAdjustedRealTime() * toMs);
            t.cpu.push_back(r.GetAdjustedCPUTime() * toMs);
            if (auto it = r.counters.find("rereads"); it != r.counters.end())
                t.rereads.push_back(it->second.value);
        }
        // Forwarded afterwards, so the console shows what the stock reporter would.
        ConsoleReporter::ReportRuns(runs);
    }
};

// Takes its copy by value to sort it: {3, 1, 2} gives 2, {4, 1, 3, 2} gives 2.5, and an empty list
// gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double minimum(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

/// The median ratio of two benchmarks' wall times; negative when either was not measured.
double ratioOf(const CollectingReporter& rep, const char* ours, const char* base) {
    // A missing or empty entry gives -1, which ratioText prints as n/a.
    const auto a = rep.times.find(ours), b = rep.times.find(base);
    if (a == rep.times.end() || b == rep.times.end() || a->second.real.empty() || b->second.real.empty())
        return -1;
    return median(a->second.real) / median(b->second.real);
}

std::string ratioText(double r) {
    return r < 0 ? "n/a" : fixed(r, 3);
}

void printRatio(const CollectingReporter& rep, const std::string& label, const char* ours, const char* base,
                const char* target, double limit, bool strictlyBelow) {
    const auto a = rep.times.find(ours), b = rep.times.find(base);
    if (a == rep.times.end() || b == rep.times.end()) {
        printLine(label, "not measured");
        return;
    }
    const double med = median(a->second.real) / median(b->second.real);
    // The ratio of each side's fastest repetition, printed next to the median ratio.
    const double best = minimum(a->second.real) / minimum(b->second.real);
    // The baseline's CPU median is floored at 1e-9, so a zero CPU time does not divide by zero.
    const double cpu = median(a->second.cpu) / std::max(1e-9, median(b->second.cpu));
    std::string verdict;
    // A limit of 0 gives no verdict. strictlyBelow decides whether equality passes, so a median of
    // exactly 1.0 against the Qt limit of 1.0 is MISSED.
    if (limit > 0) verdict = (strictlyBelow ? med < limit : med <= limit) ? "  met" : "  MISSED";
    printLine(label, fixed(med, 3) + " (best-of " + fixed(best, 3) + "; client CPU " + fixed(cpu, 2) +
                         "x)  target " + target + verdict);
    printLine("    ms per pass, median: ours / baseline",
              fixed(median(a->second.real), 1) + " / " + fixed(median(b->second.real), 1) + "  (client CPU " +
                  fixed(median(a->second.cpu), 1) + " / " + fixed(median(b->second.cpu), 1) + ")");
    // Only ours' entries are looked at here, and only postOurs runs record re-reads.
    if (!a->second.rereads.empty())
        printLine("    re-reads of the table per pass (median)", fixed(median(a->second.rereads), 0));
}

} // namespace

int main(int argc, char** argv) {
    // The application object comes first because the Qt SQL connection made later needs one.
    QCoreApplication app(argc, argv);
    // Initialize takes the flags it knows out of argc and argv before Settings parses them.
    benchmark::Initialize(&argc, argv);
    Context context;
    ctx = &context;
    Settings& s = context.settings;
    if (!s.parse(argc, argv)) return 2;
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    // A smoke run caps the sizes and runs each benchmark once, for a quick pass over the whole
    // path.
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
        // The read table is filled once. The three post tables start empty, and every check and
        // pass empties or refills them.
        exec(setup, createTableSql(kReadTable));
        fillTable(setup, kReadTable, s.rows);
        exec(setup, createTableSql(kPostTable));
        exec(setup, createTableSql(kAutoIncTable, "SORSZAM"));
        exec(setup, createTableSql(kFullPostTable));
        // Two connections to the same database, so the bare baseline and the components do not
        // share one handle.
        context.ours = connect(context.database->name());
        context.floor = connect(context.database->name());
        context.qt = connectQt(QStringLiteral("bench"), context.database->name());
        // Enough lines for the larger post count, since both kinds of posting index the same list.
        context.postLines = makeLines(1'000'000, std::max(s.posts, s.autoIncPosts));

        std::printf("Checking that every reader and writer gives the same data:\n");
        // Each check is written before && ok, so it still runs after an earlier one failed and
        // every disagreement gets printed.
        bool ok = checkReaders();
        ok = checkPosts(kPostTable, false, s.posts) && ok;
        ok = checkPosts(kAutoIncTable, true, s.autoIncPosts) && ok;
        ok = checkPostsFull(s.posts) && ok;
        // Nothing is timed unless all checks agree.
        if (!ok) {
            std::printf("FAILED: the results differ\n");
            return 1;
        }

        // Wall time is used, which includes the time the client waits on the server. Post
        // benchmarks and smoke runs do one pass per repetition; the others repeat for at least
        // half a second.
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
        // The prefix names the heap the other-heap benchmarks run on, the opposite of what
        // --warm-heap picks for the main ones.
        const std::string other = s.warmHeap ? "read_trimmed/" : "read_warm/";
        setUp(benchmark::RegisterBenchmark((other + "ours_TUniSQLQuery").c_str(), BM_ReadOursOtherHeap), false);
        setUp(benchmark::RegisterBenchmark((other + "floor_C_API").c_str(), BM_ReadFloorOtherHeap), false);
        setUp(benchmark::RegisterBenchmark("post/ours_TUniSQLTable", BM_PostOurs), true);
        setUp(benchmark::RegisterBenchmark("post/bare_C_API", BM_PostBare), true);
        setUp(benchmark::RegisterBenchmark("post_full/ours_TUniSQLTable", BM_PostFullOurs), true);
        setUp(benchmark::RegisterBenchmark("post_full/bare_C_API", BM_PostFullBare), true);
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
        const std::string otherLabel = s.warmHeap ? "trimmed" : "warm";
        printRatio(reporter,
                   "read " + std::to_string(s.rows) + " rows, " + otherLabel + " heap: ours / C API floor",
                   (other + "ours_TUniSQLQuery").c_str(), (other + "floor_C_API").c_str(), "<= 1.3", 1.3, false);
        printRatio(reporter, "post " + std::to_string(s.posts) + " rows: ours / bare C API",
                   "post/ours_TUniSQLTable", "post/bare_C_API", "<= 1.2", 1.2, false);
        printRatio(reporter,
                   "post " + std::to_string(s.posts) + " rows into " + std::to_string(s.rows) +
                       ": ours / bare C API",
                   "post_full/ours_TUniSQLTable", "post_full/bare_C_API", "<= 1.2", 1.2, false);
        printRatio(
            reporter, "post " + std::to_string(s.autoIncPosts) + " rows, AutoIncField: ours / bare C API",
            "post_autoinc/ours_TUniSQLTable", "post_autoinc/bare_C_API", "none (informative)", 0, false);
        // Checked after the ratios are printed, so a failed run still shows what was measured.
        if (reporter.failed) {
            std::printf("FAILED: a benchmark reported an error\n");
            return 1;
        }
        if (s.smoke) std::printf("smoke run: times are not judged\n");
        const double mainRead = ratioOf(reporter, "read/ours_TUniSQLQuery", "read/floor_C_API");
        const double otherRead =
            ratioOf(reporter, (other + "ours_TUniSQLQuery").c_str(), (other + "floor_C_API").c_str());
        // The main and other-heap ratios swap places with --warm-heap, so trimmed_ratio always
        // holds the trimmed pair and warm_ratio the warm one.
        std::printf("\nread: trimmed_ratio=%s warm_ratio=%s qt_ratio=%s\n",
                    ratioText(s.warmHeap ? otherRead : mainRead).c_str(),
                    ratioText(s.warmHeap ? mainRead : otherRead).c_str(),
                    ratioText(ratioOf(reporter, "read/ours_TUniSQLQuery", "read/Qt_QMYSQL")).c_str());
        std::printf("posting: empty_ratio=%s full_ratio=%s\n",
                    ratioText(ratioOf(reporter, "post/ours_TUniSQLTable", "post/bare_C_API")).c_str(),
                    ratioText(ratioOf(reporter, "post_full/ours_TUniSQLTable", "post_full/bare_C_API")).c_str());
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    // The Qt connection object is released before removeDatabase, which expects no QSqlDatabase
    // for that name to remain in use.
    context.qt = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return 0;
}
