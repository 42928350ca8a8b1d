// Peak memory of opening and reading a whole table through TUniSQLQuery, against the bytes the
// server sent for the result (its session status, on the same connection). The heap is counted
// by replacing the malloc family (AllocCounter); the resident-set high-water mark (VmHWM, reset
// through /proc/self/clear_refs) is shown beside it. The bare client API and Qt's MySQL driver
// are measured the same way for comparison.
#include "AllocCounter.h"
#include "BenchSupport.h"

#include "DatabaseError.h"
#include "TUniSQLQuery.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>

using namespace bench;

namespace {

const std::string kTable = "SZLATETEL";

long long statusKb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(f, line))
        if (line.compare(0, n, key) == 0) return std::atoll(line.c_str() + n);
    return -1;
}

/// Resets VmHWM to the current resident set; false where the kernel does not allow it.
bool resetHighWater() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    f.flush();
    return bool(f);
}

/// Bytes the server has sent on the connection so far, as its session status reports it.
using StatusFn = std::function<long long()>;

long long statusOf(MYSQL* h) {
    return std::atoll(scalar(h, "SHOW SESSION STATUS LIKE 'Bytes_sent'", 1).c_str());
}

long long statusOfQt(QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Bytes_sent'")) || !q.next())
        throw std::runtime_error("status query failed: " + q.lastError().text().toStdString());
    return q.value(1).toLongLong();
}

struct Measure {
    long long sent = 0;     // bytes of the result as the server sent it
    long long heapPeak = 0; // heap high-water mark above the start
    long long heapOpen = 0; // the same, after the open only (ours)
    long long hwmKb = -1;   // VmHWM growth
    long long held = 0;     // bytes the stored result holds (ours)
    long long rows = 0;
};

/// Runs `work` between two status queries; `share` is what one status query itself adds.
Measure measure(const StatusFn& status, long long share, const std::function<void(Measure&)>& work) {
    Measure m;
    const long long before = status();
    malloc_trim(0);
    const bool hwm = resetHighWater();
    const long long rss0 = statusKb("VmRSS:");
    const long long heap0 = alloccounter::current();
    alloccounter::resetPeak();
    work(m);
    m.heapPeak = alloccounter::peak() - heap0;
    if (m.heapOpen) m.heapOpen -= heap0;
    if (hwm) m.hwmKb = statusKb("VmHWM:") - rss0;
    m.sent = status() - before - share;
    return m;
}

/// What one status query adds to the counter: the difference of two status queries in a row.
long long statusShare(const StatusFn& status) {
    status();
    const long long a = status();
    const long long b = status();
    return b - a;
}

std::string mb(long long bytes) {
    return fixed(double(bytes) / (1024.0 * 1024.0), 2) + " MiB";
}

void report(const std::string& what, const Measure& m, bool target) {
    const double ratio = m.sent > 0 ? double(m.heapPeak) / double(m.sent) : 0;
    printLine(
        what + ": heap peak / bytes sent",
        fixed(ratio, 3) + "  (" + mb(m.heapPeak) + " / " + mb(m.sent) + ")" +
            (target ? std::string("  target <= 2") + (ratio <= 2.0 ? "  met" : "  MISSED") : std::string()));
    if (m.hwmKb >= 0)
        printLine("    resident high-water growth (VmHWM) / bytes sent",
                  fixed(double(m.hwmKb) * 1024.0 / double(m.sent), 3) + "  (" + mb(m.hwmKb * 1024) + ")");
    if (m.heapOpen) printLine("    heap peak by the end of open()", mb(m.heapOpen));
    if (m.held) printLine("    stored result holds (rows + texts)", mb(m.held));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Settings s;
    if (!s.parse(argc, argv)) return 2;
    if (argc > 1) {
        std::fprintf(stderr, "unknown option %s (use --rows=N, --smoke)\n", argv[1]);
        return 2;
    }
    if (s.smoke) s.rows = std::min(s.rows, 3000);
    int rc = 0;
    try {
        std::printf("Setting up: %d rows\n", s.rows);
        BenchDatabase database;
        exec(database.handle(), createTableSql(kTable));
        fillTable(database.handle(), kTable, s.rows);

        // Ours: open and read every field, on a connection of its own.
        auto ours = connect(database.name());
        const StatusFn oursStatus = [&] { return statusOf(ours->handle()); };
        const long long oursShare = statusShare(oursStatus);
        const Measure mo = measure(oursStatus, oursShare, [&](Measure& m) {
            TUniSQLQuery q;
            q.setDatabase(ours.get());
            q.setSQL(QStringLiteral("SELECT * FROM ") + QString::fromStdString(kTable));
            q.open();
            m.heapOpen = alloccounter::peak();
            m.held = q.resultBytes();
            std::uint64_t sum = 0;
            for (q.first(); !q.eof(); q.next()) {
                ++m.rows;
                for (int c = 0; c < kColumns; ++c) {
                    const Field& f = *q.field(c);
                    switch (kColumnKinds[std::size_t(c)]) {
                    case Kind::Text:
                        sum += std::uint64_t(f.asString().size());
                        break;
                    case Kind::Integer:
                        sum += std::uint64_t(f.asInteger());
                        break;
                    case Kind::Decimal:
                        sum += std::uint64_t(f.asFloat());
                        break;
                    case Kind::Date:
                        sum += std::uint64_t(f.asDate().toJulianDay());
                        break;
                    }
                }
            }
            if (sum == 0) m.rows = -1;
            q.close();
        });
        ours.reset();

        // The bare client API: mysql_store_result and a loop over the rows.
        auto bare = connect(database.name());
        const StatusFn bareStatus = [&] { return statusOf(bare->handle()); };
        const long long bareShare = statusShare(bareStatus);
        const Measure mb_ = measure(bareStatus, bareShare,
                                    [&](Measure& m) { m.rows = readFloor(bare->handle(), kTable).rows; });
        bare.reset();

        // Qt's MySQL driver, forward only.
        Measure mq;
        {
            QSqlDatabase qt = connectQt(QStringLiteral("memory"), database.name());
            const StatusFn qtStatus = [&] { return statusOfQt(qt); };
            const long long qtShare = statusShare(qtStatus);
            mq = measure(qtStatus, qtShare, [&](Measure& m) { m.rows = readQt(qt, kTable).rows; });
            qt.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("memory"));

        std::printf("\nMemory of reading %d rows (lower is better):\n", s.rows);
        report("ours (TUniSQLQuery, every field read)", mo, true);
        report("bare C API (mysql_store_result)", mb_, false);
        report("Qt QMYSQL (forward only)", mq, false);

        const bool ok = mo.rows == s.rows && mb_.rows == s.rows && mq.rows == s.rows && mo.sent > 0 &&
                        mo.heapPeak > 0 && std::llabs(mo.sent - mb_.sent) <= 64;
        printLine("rows read by every reader; bytes sent for ours and the C API equal",
                  ok ? "yes"
                     : "NO (" + std::to_string(mo.rows) + "/" + std::to_string(mb_.rows) + "/" +
                           std::to_string(mq.rows) + " rows, " + std::to_string(mo.sent) + " vs " +
                           std::to_string(mb_.sent) + " bytes)");
        if (!ok) rc = 1;
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return rc;
}
