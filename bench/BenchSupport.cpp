/*
 * Shared helpers for the database benchmarks. Options come from the command line, and server
 * settings from a KEY=VALUE file named by an environment variable. Connections go through the
 * program's own database layer, Qt's MySQL driver or the raw client API. BenchDatabase creates a
 * fresh database per process and drops it on destruction, and invoice lines are generated
 * deterministically from their index and inserted in batches. Each read path can then read the
 * same table, giving a cheap Touch sum for timing or a Digest for checking that all paths see
 * equal data.
 */
#include "BenchSupport.h"

#include "DatabaseError.h"
#include "MysqlBinding.h"
#include "TUniSQLQuery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace bench {

// ---- Settings and connections ----------------------------------------------------------------

bool Settings::parse(int& argc, char** argv) {
    // argv[0] stays in place; kept arguments are moved down to start at index 1.
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Reads "prefix=N" into target, or returns false when the prefix does not match. Trailing
        // characters and values below 1 or above 10,000,000 throw: "--rows=" with nothing after
        // parses as 0 and is refused, as is "--rows=12k".
        auto number = [&](const char* prefix, int& target) {
            const std::size_t n = std::strlen(prefix);
            if (a.compare(0, n, prefix) != 0) return false;
            char* end = nullptr;
            const long v = std::strtol(a.c_str() + n, &end, 10);
            if (*end != '\0' || v < 1 || v > 10'000'000) throw std::invalid_argument(a);
            target = int(v);
            return true;
        };
        // Known options are consumed; every other argument is kept in its original order, and argc
        // shrinks to the kept count at the end.
        try {
            if (a == "--smoke")
                smoke = true;
            else if (a == "--warm-heap")
                warmHeap = true;
            else if (number("--rows=", rows) || number("--posts=", posts) ||
                     number("--autoinc-posts=", autoIncPosts) || number("--reps=", repetitions)) {
            } else
                argv[out++] = argv[i];
        } catch (const std::invalid_argument&) {
            // One bad value stops parsing, and argc is left as it was.
            std::fprintf(stderr, "bad value: %s\n", a.c_str());
            return false;
        }
    }
    argc = out;
    return true;
}

Server server() {
    // An unset variable or an unreadable file throws before any setting is read.
    const QString path = qEnvironmentVariable("BILVORA_TEST_ENV");
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            "no server settings: set BILVORA_TEST_ENV to the file written by scripts/testserver.sh");
    Server s;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // Lines without '=' are skipped. The value is everything after the first '=', so it may
        // itself hold '='; keys are compared exactly, so "KEY = v" is not recognised after
        // trimming.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == QLatin1String("BILVORA_TEST_HOST"))
            s.host = value;
        else if (key == QLatin1String("BILVORA_TEST_PORT"))
            s.port = value;
        else if (key == QLatin1String("BILVORA_TEST_USER"))
            s.user = value;
        else if (key == QLatin1String("BILVORA_TEST_PASSWORD"))
            s.password = value;
    }
    // Only the port is required; host, user and password may stay empty.
    if (s.port.isEmpty()) throw std::runtime_error("the server settings file names no port");
    return s;
}

const MysqlApi& api() {
    QString error;
    // The API is bound anew on each call; a failed bind throws with the binder's error text.
    const MysqlApi* a = mysqlbinding::bind(&error);
    if (!a) throw std::runtime_error(error.toStdString());
    return *a;
}

std::unique_ptr<TUniSQLDatabase> connect(const QString& database) {
    const Server s = server();
    auto db = std::make_unique<TUniSQLDatabase>();
    db->Host = s.host;
    db->Port = s.port;
    db->User = s.user;
    db->password = s.password;
    db->Databasename = database;
    db->ConnectTimeout = 10;
    db->ReadTimeout = 600;
    db->setConnected(true);
    return db;
}

QSqlDatabase connectQt(const QString& connectionName, const QString& database) {
    const Server s = server();
    // Registered under connectionName with Qt's MySQL driver; a failed open throws with the
    // driver's error text.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    db.setHostName(s.host);
    db.setPort(s.port.toInt());
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setDatabaseName(database);
    if (!db.open()) throw std::runtime_error("Qt MySQL driver: " + db.lastError().text().toStdString());
    return db;
}

void exec(MYSQL* h, const std::string& sql) {
    // Any result set is stored and freed, since the client library takes no new statement while a
    // result is unread.
    const MysqlApi& a = api();
    if (a.mysql_query(h, sql.c_str()) != 0)
        throw std::runtime_error(std::string("statement refused: ") + a.mysql_error(h) + "\n" +
                                 sql.substr(0, 200));
    if (a.mysql_field_count(h) > 0)
        if (MYSQL_RES* r = a.mysql_store_result(h)) a.mysql_free_result(r);
}

// No row, a NULL value or a column outside the result gives an empty string; a negative column
// becomes a huge unsigned value and lands in the last case.
std::string scalar(MYSQL* h, const std::string& sql, int column) {
    const MysqlApi& a = api();
    if (a.mysql_query(h, sql.c_str()) != 0)
        throw std::runtime_error(std::string("query refused: ") + a.mysql_error(h));
    MYSQL_RES* r = a.mysql_store_result(h);
    if (!r) throw std::runtime_error("query gave no result: " + sql);
    std::string out;
    if (MYSQL_ROW row = a.mysql_fetch_row(r))
        if (unsigned(column) < a.mysql_num_fields(r) && row[column]) out = row[column];
    a.mysql_free_result(r);
    return out;
}

BenchDatabase::BenchDatabase() {
    // The process id in the name keeps concurrent runs apart; a leftover database of the same name
    // is dropped first.
    name_ = QStringLiteral("bilvora_bench_%1").arg(getpid());
    // The admin connection uses the "mysql" system database and is closed when the constructor
    // ends.
    auto admin = connect(QStringLiteral("mysql"));
    const std::string n = name_.toStdString();
    exec(admin->handle(), "DROP DATABASE IF EXISTS " + n);
    exec(admin->handle(), "CREATE DATABASE " + n + " DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci");
    db_ = connect(name_);
}

BenchDatabase::~BenchDatabase() {
    try {
        // The benchmark's own connection is closed before its database is dropped.
        db_.reset();
        auto admin = connect(QStringLiteral("mysql"));
        exec(admin->handle(), "DROP DATABASE IF EXISTS " + name_.toStdString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "could not drop %s: %s\n", qPrintable(name_), e.what());
    }
}

// ---- Data ------------------------------------------------------------------------------------

const std::array<const char*, kColumns> kColumnNames = {"SZLASZAM", "SORSZAM", "PKOD",  "PNEV",
                                                        "CIKKSZAM", "MEGNEV",  "MENNY", "EGYSAR",
                                                        "AFAKULCS", "NETTO",   "KELT",  "TELJDAT"};
// Kinds in the order of kColumnNames and of createTableSql's columns; the readers index both by
// the position SELECT * returns.
const std::array<Kind, kColumns> kColumnKinds = {Kind::Text,    Kind::Integer, Kind::Text,    Kind::Text,
                                                 Kind::Text,    Kind::Text,    Kind::Decimal, Kind::Decimal,
                                                 Kind::Integer, Kind::Decimal, Kind::Date,    Kind::Date};

std::string createTableSql(const std::string& table, const char* keyColumn) {
    std::string sql =
        "CREATE TABLE " + table +
        " (SZLASZAM varchar(20) NOT NULL, SORSZAM int NOT NULL, PKOD varchar(10) NOT NULL,"
        " PNEV varchar(80) NOT NULL, CIKKSZAM varchar(20) NOT NULL, MEGNEV varchar(100) NOT NULL,"
        " MENNY decimal(12,3) NOT NULL, EGYSAR decimal(14,2) NOT NULL, AFAKULCS int NOT NULL,"
        " NETTO decimal(14,2) NOT NULL, KELT date NOT NULL, TELJDAT date NOT NULL";
    // A null keyColumn gives a table without a primary key.
    if (keyColumn) sql += std::string(", PRIMARY KEY (") + keyColumn + ")";
    sql += ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci";
    return sql;
}

namespace {

// A fixed hash, so each index gives the same line on every run.
std::uint64_t mix(std::uint64_t x) {
    // splitmix64
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

const char* const kFirmStems[] = {"Árvíztűrő",       "Kovács és Társa", "Duna-Menti",    "Tiszavirág",
                                  "Bükki Erdész",    "Mátra Kő",        "Pannon Gépész", "Balatoni Halász",
                                  "Hegyalja Bor",    "Szőlőskert",      "Kőrösparti",    "Zempléni Fa",
                                  "D'Artagnan",      "Öreg Malom",      "Nyírségi Alma", "Győri Ütő",
                                  "Szegedi Paprika", "Pécsi Csempe",    "Egri Csillag",  "Sóstói Fürdő"};
const char* const kFirmTrades[] = {"Kereskedelmi",
                                   "Építőipari",
                                   "Szolgáltató",
                                   "Gépjavító",
                                   "Élelmiszer-nagykereskedő",
                                   "Fuvarozó",
                                   "Informatikai",
                                   ""};
const char* const kFirmForms[] = {"Kft.", "Bt.", "Zrt.", "Kkt.", "Szövetkezet", "e.v."};
const char* const kGoods[] = {"Csavar M6x40 horganyzott",   "Festék beltéri fehér 10 l",
                              "Nyomtatópapír A4 80 g/m²",   "Ásványvíz 1,5 l szénsavas",
                              "Szerszámkészlet 24 részes",  "Kábel NYM-J 3x1,5 mm²",
                              "Fűrészáru gyalult lucfenyő", "Tetőcserép hódfarkú natúr",
                              "Irodaszék forgó, karfás",    "Tisztítószer általános 5 l",
                              "Izzó LED E27 9 W meleg",     "Munkavédelmi kesztyű",
                              "Cement CEM II 25 kg",        "Szállítási díj",
                              "Karbantartás (óradíj)"};
const char* const kGoodsExtra[] = {"", " – akciós", " (raktári)", " minőségi", " 2. osztályú", " csomag"};
const int kVatRates[] = {27, 27, 27, 18, 5, 0};

// N comes from the array type, and r % N maps any hash onto a valid index.
template <typename T, std::size_t N> const T& pick(const T (&a)[N], std::uint64_t r) {
    return a[r % N];
}

void appendNumber(std::string& out, double v) {
    // The shortest form with up to 15 significant digits, as the components write floats.
    char buf[40];
    // Zero is written as "0" so that -0.0 does not come out as "-0".
    if (v == 0) {
        out += '0';
        return;
    }
    // 15 significant digits drop binary noise: 0.30000000000000004 prints as "0.3".
    const int n = std::snprintf(buf, sizeof buf, "%.15g", v);
    out.append(buf, std::size_t(n));
}

// Writes a quoted MySQL literal with backslash, single quote and NUL escaped by backslashes, which
// needs a server that accepts backslash escapes; "D'Artagnan" becomes 'D\'Artagnan'. Other bytes,
// UTF-8 included, pass unchanged.
void appendText(std::string& out, const std::string& s) {
    out += '\'';
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\'')
            out += "\\'";
        else if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    out += '\'';
}

void appendDate(std::string& out, const QDate& d) {
    char buf[16];
    // A quoted YYYY-MM-DD is 12 characters for a four-digit year, within the 16-byte buffer.
    const int n = std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d'", d.year(), d.month(), d.day());
    out.append(buf, std::size_t(n));
}

void appendInt(std::string& out, long long v) {
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "%lld", v);
    out.append(buf, std::size_t(n));
}

// Values follow kColumnNames order; a non-negative sorszam replaces the line's own number, and -1
// keeps it.
void appendValues(std::string& out, const InvoiceLine& l, int sorszam) {
    out += '(';
    appendText(out, l.szlaszam);
    out += ',';
    appendInt(out, sorszam >= 0 ? sorszam : l.sorszam);
    out += ',';
    appendText(out, l.pkod);
    out += ',';
    appendText(out, l.pnev);
    out += ',';
    appendText(out, l.cikkszam);
    out += ',';
    appendText(out, l.megnev);
    out += ',';
    appendNumber(out, l.menny);
    out += ',';
    appendNumber(out, l.egysar);
    out += ',';
    appendInt(out, l.afakulcs);
    out += ',';
    appendNumber(out, l.netto);
    out += ',';
    appendDate(out, l.kelt);
    out += ',';
    appendDate(out, l.teljdat);
    out += ')';
}

void appendColumnList(std::string& out) {
    out += '(';
    for (int c = 0; c < kColumns; ++c) {
        if (c) out += ',';
        out += kColumnNames[std::size_t(c)];
    }
    out += ')';
}

} // namespace

InvoiceLine makeLine(int i) {
    InvoiceLine l;
    // Eight consecutive indexes share an invoice: i = 10 gives invoice 1, line number 3 and
    // invoice number "SZ<year>/000002".
    const int invoice = i / 8; // about eight lines an invoice
    // The invoice hash drives date and partner, so all lines of one invoice agree on them; the
    // line hash drives article, amounts and VAT rate.
    const std::uint64_t ri = mix(std::uint64_t(invoice) * 7919u + 17u);
    const std::uint64_t rl = mix(std::uint64_t(i) * 104729u + 3u);
    const QDate base(2021, 1, 1);
    l.kelt = base.addDays(qint64(invoice % 1400));
    // The fulfilment date falls 0 to 8 days before the issue date.
    l.teljdat = l.kelt.addDays(-qint64(ri % 9));
    char buf[64];
    std::snprintf(buf, sizeof buf, "SZ%04d/%06d", l.kelt.year(), invoice + 1);
    l.szlaszam = buf;
    l.sorszam = i % 8 + 1;
    // partner is below 997; the name takes stem partner % 20, trade (partner / 20) % 8 and form
    // (partner / 7) % 6.
    const unsigned partner = unsigned(ri % 997);
    std::snprintf(buf, sizeof buf, "P%05u", partner);
    l.pkod = buf;
    l.pnev = std::string(pick(kFirmStems, partner)) + " " + pick(kFirmTrades, partner / 20) + " " +
             pick(kFirmForms, partner / 7);
    const unsigned article = unsigned(rl % 4000);
    std::snprintf(buf, sizeof buf, "C-%05u", article);
    l.cikkszam = buf;
    l.megnev = std::string(pick(kGoods, article)) + pick(kGoodsExtra, article / 15);
    // menny ranges from 0.001 to 50.000 and egysar from 0.50 to 20000.49, each taken from a
    // different shift of rl.
    l.menny = double((rl >> 16) % 50000 + 1) / 1000.0;    // up to 50 units, three decimals
    l.egysar = double((rl >> 32) % 2000000 + 50) / 100.0; // up to 20,000 Ft
    // Three of the six rates are 27, so about half of the lines get 27.
    l.afakulcs = pick(kVatRates, rl >> 48);
    // Rounded to two decimals like the decimal(14,2) column: 2.000 × 3.25 gives 650 hundredths,
    // 6.50.
    l.netto = std::round(l.menny * l.egysar * 100.0) / 100.0;
    // QString copies of the text fields are made once per line.
    l.qSzlaszam = QString::fromStdString(l.szlaszam);
    l.qPkod = QString::fromStdString(l.pkod);
    l.qPnev = QString::fromStdString(l.pnev);
    l.qCikkszam = QString::fromStdString(l.cikkszam);
    l.qMegnev = QString::fromStdString(l.megnev);
    return l;
}

std::vector<InvoiceLine> makeLines(int first, int count) {
    std::vector<InvoiceLine> out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        out.push_back(makeLine(first + i));
    return out;
}

void fillTable(MYSQL* h, const std::string& table, int rows) {
    constexpr int kBatch = 1000;
    std::string sql;
    // One INSERT per 1000 rows: 2500 rows make statements of 1000, 1000 and 500 rows, built in one
    // reused string.
    for (int start = 0; start < rows; start += kBatch) {
        sql.clear();
        sql += "INSERT INTO " + table + " ";
        appendColumnList(sql);
        sql += " VALUES ";
        const int end = std::min(rows, start + kBatch);
        for (int i = start; i < end; ++i) {
            if (i > start) sql += ',';
            // -1 keeps each line's own line number.
            appendValues(sql, makeLine(i), -1);
        }
        exec(h, sql);
    }
}

// Appends without clearing out: a one-row INSERT with CRLF line breaks ending in ';', so several
// can be gathered into one script.
void appendInsertStatement(std::string& out, const std::string& table, const InvoiceLine& line, int sorszam) {
    out += "INSERT INTO ";
    out += table;
    out += "\r\n";
    appendColumnList(out);
    out += " VALUES\r\n";
    appendValues(out, line, sorszam);
    out += ';';
}

// ---- Readers ---------------------------------------------------------------------------------

void Digest::bytes(const char* p, std::size_t n) {
    // The length goes in first, so "ab" then "c" and "a" then "bc" give different digests.
    number(std::int64_t(n));
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 1099511628211ull;
    }
}

void Digest::number(std::int64_t v) {
    // Eight bytes, lowest first, are each xored into h and then multiplied by a fixed constant;
    // the mask keeps a negative value's shifted sign bits out of each byte.
    for (int i = 0; i < 8; ++i) {
        h ^= std::uint64_t(v >> (8 * i)) & 0xffu;
        h *= 1099511628211ull;
    }
}

namespace {

// A cheap fold over every field: text adds its length and first code unit, numbers their integer
// part, dates their Julian day. readFloor adds raw byte lengths instead, so Touch sums are
// comparable only between readers that use the same fold.
struct TouchSink {
    Touch t;
    void row() { ++t.rows; }
    void text(const QString& s) {
        t.sum += std::uint64_t(s.size()) + (s.isEmpty() ? 0u : s.front().unicode());
    }
    void integer(qint64 v) { t.sum += std::uint64_t(v); }
    void decimal(double v) { t.sum += std::uint64_t(std::int64_t(v)); }
    void date(const QDate& d) { t.sum += std::uint64_t(d.toJulianDay()); }
};

// Values are hashed as digestFloor hashes the raw text: decimals scaled by 1000 and rounded, so
// three-decimal values match exactly, and invalid dates as 0.
struct DigestSink {
    Digest d;
    void row() { ++d.rows; }
    void text(const QString& s) {
        const QByteArray b = s.toUtf8();
        d.bytes(b.constData(), std::size_t(b.size()));
    }
    void integer(qint64 v) { d.number(v); }
    void decimal(double v) { d.number(std::llround(v * 1000.0)); }
    void date(const QDate& v) { d.number(v.isValid() ? v.toJulianDay() : 0); }
};

QString selectAll(const std::string& table) {
    return QStringLiteral("SELECT * FROM ") + QString::fromStdString(table);
}

template <class Sink> void readOursInto(TUniSQLDatabase& db, const std::string& table, Sink& sink) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(selectAll(table));
    q.open();
    // The switch below indexes kColumnKinds by position, so any other column count is refused.
    if (q.fieldCount() != kColumns) throw std::runtime_error("unexpected field count of " + table);
    // Field pointers are looked up once, and the loop only reads through them.
    std::array<const Field*, kColumns> f{};
    for (int c = 0; c < kColumns; ++c)
        f[std::size_t(c)] = q.field(c);
    for (q.first(); !q.eof(); q.next()) {
        sink.row();
        for (int c = 0; c < kColumns; ++c) {
            const Field& field = *f[std::size_t(c)];
            switch (kColumnKinds[std::size_t(c)]) {
            case Kind::Text:
                sink.text(field.asString());
                break;
            case Kind::Integer:
                sink.integer(field.asInteger());
                break;
            case Kind::Decimal:
                sink.decimal(field.asFloat());
                break;
            case Kind::Date:
                sink.date(field.asDate());
                break;
            }
        }
    }
    q.close();
}

template <class Sink> void readQtInto(QSqlDatabase& db, const std::string& table, Sink& sink) {
    QSqlQuery q(db);
    // Forward-only, so Qt need not keep earlier rows for scrolling back.
    q.setForwardOnly(true);
    if (!q.exec(selectAll(table)))
        throw std::runtime_error("Qt query failed: " + q.lastError().text().toStdString());
    while (q.next()) {
        sink.row();
        for (int c = 0; c < kColumns; ++c) {
            const QVariant v = q.value(c);
            switch (kColumnKinds[std::size_t(c)]) {
            case Kind::Text:
                sink.text(v.toString());
                break;
            case Kind::Integer:
                sink.integer(v.toInt());
                break;
            case Kind::Decimal:
                sink.decimal(v.toDouble());
                break;
            case Kind::Date:
                sink.date(v.toDate());
                break;
            }
        }
    }
}

MYSQL_RES* storeAll(MYSQL* h, const std::string& table) {
    const MysqlApi& a = api();
    const std::string sql = "SELECT * FROM " + table;
    if (a.mysql_query(h, sql.c_str()) != 0)
        throw std::runtime_error(std::string("query refused: ") + a.mysql_error(h));
    MYSQL_RES* r = a.mysql_store_result(h);
    if (!r) throw std::runtime_error(std::string("store_result failed: ") + a.mysql_error(h));
    // The result is freed before the wrong column count is thrown.
    if (a.mysql_num_fields(r) != kColumns) {
        a.mysql_free_result(r);
        throw std::runtime_error("unexpected column count of " + table);
    }
    return r;
}

} // namespace

Touch readOurs(TUniSQLDatabase& db, const std::string& table) {
    TouchSink s;
    readOursInto(db, table, s);
    return s.t;
}

Digest digestOurs(TUniSQLDatabase& db, const std::string& table) {
    DigestSink s;
    readOursInto(db, table, s);
    return s.d;
}

Touch readQt(QSqlDatabase& db, const std::string& table) {
    TouchSink s;
    readQtInto(db, table, s);
    return s.t;
}

Digest digestQt(QSqlDatabase& db, const std::string& table) {
    DigestSink s;
    readQtInto(db, table, s);
    return s.d;
}

Touch readFloor(MYSQL* h, const std::string& table) {
    const MysqlApi& a = api();
    MYSQL_RES* r = storeAll(h, table);
    Touch t;
    while (MYSQL_ROW row = a.mysql_fetch_row(r)) {
        const unsigned long* len = a.mysql_fetch_lengths(r);
        ++t.rows;
        for (int c = 0; c < kColumns; ++c)
            t.sum += len[c] + (row[c] && len[c] ? static_cast<unsigned char>(row[c][0]) : 0u);
    }
    a.mysql_free_result(r);
    return t;
}

Touch readFloorStreamed(MYSQL* h, const std::string& table) {
    const MysqlApi& a = api();
    const std::string sql = "SELECT * FROM " + table;
    if (a.mysql_query(h, sql.c_str()) != 0)
        throw std::runtime_error(std::string("query refused: ") + a.mysql_error(h));
    // Rows are streamed from the server one at a time instead of all stored first; the loop reads
    // to the end, which the connection needs before its next statement.
    MYSQL_RES* r = a.mysql_use_result(h);
    if (!r) throw std::runtime_error(std::string("use_result failed: ") + a.mysql_error(h));
    Touch t;
    while (MYSQL_ROW row = a.mysql_fetch_row(r)) {
        const unsigned long* len = a.mysql_fetch_lengths(r);
        ++t.rows;
        for (int c = 0; c < kColumns; ++c)
            t.sum += len[c] + (row[c] && len[c] ? static_cast<unsigned char>(row[c][0]) : 0u);
    }
    a.mysql_free_result(r);
    return t;
}

// Only opens the query and takes its row count and result byte size, so the timing covers the open
// without reading fields.
Touch openOurs(TUniSQLDatabase& db, const std::string& table) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(selectAll(table));
    q.open();
    Touch t;
    t.rows = q.recordCount();
    t.sum = std::uint64_t(q.resultBytes());
    q.close();
    return t;
}

Digest digestFloor(MYSQL* h, const std::string& table) {
    const MysqlApi& a = api();
    MYSQL_RES* r = storeAll(h, table);
    Digest d;
    while (MYSQL_ROW row = a.mysql_fetch_row(r)) {
        const unsigned long* len = a.mysql_fetch_lengths(r);
        ++d.rows;
        for (int c = 0; c < kColumns; ++c) {
            // NULL becomes an empty text, hashed as length zero, number 0 or date 0 below.
            const std::string text = row[c] ? std::string(row[c], len[c]) : std::string();
            switch (kColumnKinds[std::size_t(c)]) {
            case Kind::Text:
                d.bytes(text.data(), text.size());
                break;
            case Kind::Integer:
                d.number(std::strtoll(text.c_str(), nullptr, 10));
                break;
            case Kind::Decimal:
                d.number(std::llround(std::strtod(text.c_str(), nullptr) * 1000.0));
                break;
            case Kind::Date: {
                int y = 0, m = 0, day = 0;
                const QDate date =
                    std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &day) == 3 ? QDate(y, m, day) : QDate();
                d.number(date.isValid() ? date.toJulianDay() : 0);
                break;
            }
            }
        }
    }
    a.mysql_free_result(r);
    return d;
}

void printLine(const std::string& label, const std::string& value) {
    // The label is left-aligned in 58 columns so that the values line up.
    std::printf("  %-58s %s\n", label.c_str(), value.c_str());
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// ---- The invoice list ----

const char* const kListDate = "2026.12.17";

std::string invoiceListQuery(int rows) {
    // Credit notes (JOVAIRAS 'T' with STORNOKOD '1') show a negated gross. PNZBSZ joins two
    // nullable parts, so 'P100001' and '/26' give 'P100001/26' and two NULLs give ''. rows bounds
    // the invoice numbers selected.
    return "select F.SZLASZAM, F.PNEV1, F.FIZMOD, F.SZLAKELT, "
           "if(F.JOVAIRAS = 'T' and F.STORNOKOD = '1', -F.SZBRUTTO, F.SZBRUTTO) as SZBRUTTO, "
           "concat(ifnull(F.PNZBSZ, ''), ifnull(F.PNZBSZPER, '')) as PNZBSZ, F.SZLAJEL, F.STORNO, M.MEGN "
           "from SZLAFEJ F left outer join FIZMOD M on M.FIZKOD = F.FIZMOD "
           "where F.SZLASZAM between 1 and " + std::to_string(rows) + " and F.SZLAJEL = 1 order by 1";
}

void fillInvoiceHeaders(MYSQL* h, int rows) {
    // Three payment methods, for the FIZMOD values 0 to 2 that the headers below use.
    exec(h, "insert into FIZMOD values ('0', 'Átutalás'), ('1', 'Készpénz'), ('2', 'Utánvét')");
    // None of these names holds a single quote, so they go into the quoted literal unescaped.
    const char* names[] = {"Árvíztűrő Kft.", "Tükörfúró Bt.", "Őszibarack Zrt.", "Üvegező és Társa", "Kovács \"és\" Fia",
                           "Szép & Jó <Kft>"};
    std::string sql;
    for (int i = 1; i <= rows; ++i) {
        if (sql.empty())
            sql = "insert into SZLAFEJ (SZLAJEL, SZLASZAM, PNEV1, FIZMOD, JOVAIRAS, STORNOKOD, SZLAKELT, SZBRUTTO, "
                  "PNZBSZ, PNZBSZPER, STORNO) values ";
        else
            sql += ',';
        // For i = 25: i % 3 = 1 makes it cash with payment code 1 and PNZBSZ 'P100025' plus '/26';
        // 25 % 25 = 0 makes it a credit note. It gets names[1], month 2, day 26 and gross
        // 197975.25, which the invoice list shows negated.
        const bool cash = i % 3 == 1, credit = i % 25 == 0;
        char row[320];
        std::snprintf(row, sizeof row, "(1,%d,'%s',%d,'%s','%s','2026-%02d-%02d',%d.%02d,%s,%s,'%s')", i,
                      names[i % 6], i % 3, credit ? "T" : "F", credit ? "1" : "", 1 + i % 12, 1 + i % 28,
                      (i * 7919) % 2000000, i % 100, cash ? ("'P" + std::to_string(100000 + i) + "'").c_str() : "NULL",
                      cash ? "'/26'" : "NULL", i % 50 == 0 ? "T" : "F");
        sql += row;
        // A statement is sent every 2000 rows and after the last one; the next row then starts a
        // new INSERT header.
        if (i % 2000 == 0 || i == rows) {
            exec(h, sql);
            sql.clear();
        }
    }
}

double seconds(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    // Wall-clock time of f, converted from nanoseconds to seconds.
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace bench
