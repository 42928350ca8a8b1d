#pragma once
// What the database benchmarks share: the server they run against, a benchmark database of
// their own, the invoice-line data (generated the same way on every run), and the readers of one
// table through our components, the bare client API (through the run-time bound table) and
// Qt's MySQL driver.
#include "TUniSQLDatabase.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bench {

/// Command-line settings shared by the benchmark programs (--name=value).
struct Settings {
    int rows = 100000; // rows of the table that is read
    int posts = 10000; // rows posted a run
    int autoIncPosts = 2000;
    int repetitions = 5;
    bool smoke = false;    // few rows, one pass: shows that everything runs and agrees
    bool warmHeap = false; // read passes start from the heap the previous pass left
    /// Takes the options it knows out of argv; false (with a message) on a bad value.
    bool parse(int& argc, char** argv);
};

struct Server {
    QString host, port, user, password;
};
/// The server named by the settings file in BILVORA_TEST_ENV; throws std::runtime_error.
Server server();

/// The bound client API; throws std::runtime_error when the library cannot be bound.
const MysqlApi& api();

/// A connection of our component to `database` (connected).
std::unique_ptr<TUniSQLDatabase> connect(const QString& database);
/// A Qt MySQL connection (opened) under the given connection name.
QSqlDatabase connectQt(const QString& connectionName, const QString& database);

/// Runs one statement on the handle through the bound API (results are discarded).
void exec(MYSQL* h, const std::string& sql);
/// The first column of the first row of a query, through the bound API.
std::string scalar(MYSQL* h, const std::string& sql, int column = 0);

/// A database created for one benchmark run and dropped with the object.
class BenchDatabase {
public:
    BenchDatabase();
    ~BenchDatabase();
    const QString& name() const { return name_; }
    /// The set-up connection.
    TUniSQLDatabase& db() { return *db_; }
    MYSQL* handle() { return db_->handle(); }

private:
    QString name_;
    std::unique_ptr<TUniSQLDatabase> db_;
};

// ---- The invoice-line table ----------------------------------------------------------------

enum class Kind { Text, Integer, Decimal, Date };
constexpr int kColumns = 12;
extern const std::array<const char*, kColumns> kColumnNames;
extern const std::array<Kind, kColumns> kColumnKinds;

/// CREATE TABLE for the invoice-line columns; `keyColumn` (may be null) becomes the primary key.
std::string createTableSql(const std::string& table, const char* keyColumn = nullptr);

/// One invoice line. Texts are UTF-8; the Q* copies are what an application holds.
struct InvoiceLine {
    std::string szlaszam, pkod, pnev, cikkszam, megnev;
    QString qSzlaszam, qPkod, qPnev, qCikkszam, qMegnev;
    int sorszam = 0;
    int afakulcs = 0;
    double menny = 0, egysar = 0, netto = 0;
    QDate kelt, teljdat;
};

/// Line number `i` of the generated data: the same line for the same number on every run.
InvoiceLine makeLine(int i);
std::vector<InvoiceLine> makeLines(int first, int count);

/// Fills the table with lines 0 .. rows-1 in multi-row INSERTs.
void fillTable(MYSQL* h, const std::string& table, int rows);

/// The INSERT statement the table component sends for the line, built the way a bare client
/// program would (UTF-8). `sorszam` replaces the line's own number when given (>= 0).
void appendInsertStatement(std::string& out, const std::string& table, const InvoiceLine& line,
                           int sorszam = -1);

// ---- Reading the whole table ----------------------------------------------------------------

/// FNV-1a over canonical values: text bytes, integers, decimals in thousandths, Julian days.
struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    std::int64_t rows = 0;
    void bytes(const char* p, std::size_t n);
    void number(std::int64_t v);
    bool operator==(const Digest& o) const { return h == o.h && rows == o.rows; }
};

/// Cheap touches of every value (what the timed loops keep, so the work cannot be dropped).
struct Touch {
    std::uint64_t sum = 0;
    std::int64_t rows = 0;
};

/// Opens "SELECT * FROM table" through TUniSQLQuery and reads every field through Field.
Touch readOurs(TUniSQLDatabase& db, const std::string& table);
Digest digestOurs(TUniSQLDatabase& db, const std::string& table);
/// mysql_query + mysql_store_result + mysql_fetch_row, touching every column's text and length.
Touch readFloor(MYSQL* h, const std::string& table);
/// The same loop over mysql_use_result (rows streamed instead of stored first), for comparison.
Touch readFloorStreamed(MYSQL* h, const std::string& table);
/// Only opens and closes the query (no field read), for comparison.
Touch openOurs(TUniSQLDatabase& db, const std::string& table);
Digest digestFloor(MYSQL* h, const std::string& table);
/// QSqlQuery, forward only, value(i) converted by the column's kind.
Touch readQt(QSqlDatabase& db, const std::string& table);
Digest digestQt(QSqlDatabase& db, const std::string& table);

/// The seconds `f` takes to run.
double seconds(const std::function<void()>& f);

/// Prints "name: value" lines in one aligned block.
void printLine(const std::string& label, const std::string& value);
std::string fixed(double v, int decimals);

// ---- The invoice list (invoice headers of the company database) -----------------------------

/// The list date the invoice list benchmarks print in their reports.
extern const char* const kListDate;
/// The invoice list's query for invoices 1 .. rows (final invoices, payment method named).
std::string invoiceListQuery(int rows);
/// Fills FIZMOD and SZLAFEJ of a company database with invoices 1 .. rows (cash, transfer and
/// cash-on-delivery, credit notes, cancelled ones, names with accents and markup characters).
void fillInvoiceHeaders(MYSQL* h, int rows);

} // namespace bench
