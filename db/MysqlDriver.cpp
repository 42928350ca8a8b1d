/*
 * Implements the "mysql" driver operations on top of the bound client library: each operation is a
 * free function taking the connection handle, the stored result or a record buffer, and all are
 * gathered into one DriverOps table. ensureInstalled() must run first, since lib() dereferences
 * the bound table without a check. Results are copied whole into a StoredResult, so record buffers
 * point into that copy and never into library memory. The registry maps driver names to tables and
 * holds only "mysql".
 */
#include "MysqlDriver.h"

#include "DatabaseError.h"

#include <QHash>

namespace {

// Valid only after a successful bind; disconnectOp and errorTextOp check api() themselves before
// calling it.
const MysqlApi& lib() { return *mysqlbinding::api(); }

bool connectOp(const ConnectParams& p, MYSQL** handle) {
    *handle = nullptr;
    const MysqlApi& a = lib();
    // A null from init leaves *handle null, so the caller has no handle to close.
    MYSQL* h = a.mysql_init(nullptr);
    if (!h) return false;
    // The options read an unsigned int through the pointer, so the int settings are converted
    // first.
    const unsigned int connectTimeout = unsigned(p.connectTimeout);
    const unsigned int readTimeout = unsigned(p.readTimeout);
    // TCP even for "localhost": the configured port is what the user means.
    const unsigned int protocol = 1;  // MYSQL_PROTOCOL_TCP
    a.mysql_options(h, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    a.mysql_options(h, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    a.mysql_options(h, MYSQL_OPT_WRITE_TIMEOUT, &readTimeout);
    a.mysql_options(h, MYSQL_OPT_PROTOCOL, &protocol);
    a.mysql_options(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // The byte arrays must live until the connect call returns, which reads their data.
    const QByteArray host = p.host.toUtf8(), user = p.user.toUtf8(), pw = p.password.toUtf8();
    // Found rows: an UPDATE that sets the values a row already has still counts that row, so
    // a count of 0 means that the row condition found nothing.
    if (!a.mysql_real_connect(h, host.constData(), user.constData(), pw.constData(), "",
                              unsigned(p.port), nullptr, CLIENT_FOUND_ROWS)) {
        // The caller still needs the handle for the error text.
        *handle = h;
        return false;
    }
    *handle = h;
    // From here on the handle is already in *handle, so on a false return the caller can read the
    // error and must still disconnect.
    if (a.mysql_query(h, mysqldriver::kSessionSqlMode) != 0) return false;
    if (!p.database.isEmpty()) {
        const QByteArray db = p.database.toUtf8();
        if (a.mysql_select_db(h, db.constData()) != 0) return false;
    }
    return true;
}

// The api() check keeps this usable after the binding is dropped; nulling the handle makes a
// second call do nothing.
void disconnectOp(std::unique_ptr<StoredResult>& result, MYSQL*& handle) {
    result.reset();
    if (handle && mysqlbinding::api()) lib().mysql_close(handle);
    handle = nullptr;
}

// Every pending result set is read to its end and freed, because the connection takes no new
// command while one is pending; the loop stops when mysql_next_result reports no further result or
// an error.
void discardResultsOp(MYSQL* h) {
    const MysqlApi& a = lib();
    for (;;) {
        if (a.mysql_field_count(h) > 0) {
            if (MYSQL_RES* r = a.mysql_use_result(h)) {
                while (a.mysql_fetch_row(r)) {
                }
                a.mysql_free_result(r);
            }
        }
        if (a.mysql_next_result(h) != 0) break;
    }
}

bool executeOp(MYSQL* h, const QString& statement) {
    const QByteArray text = statement.toUtf8();
    return lib().mysql_query(h, text.constData()) == 0;
}

// read() returns null only for a statement with no result set and no error, which is turned into
// an exception here.
std::unique_ptr<StoredResult> storeResultOp(MYSQL* h) {
    auto r = StoredResult::read(lib(), h);
    if (!r) throw EDatabaseError(QString::fromUtf8(lib().mysql_error(h)));
    return r;
}

qint64 rowCountOp(const StoredResult& r) { return r.rowCount(); }
int recordSizeOp(const StoredResult& r) { return r.recordSize(); }

// Unknown columns get no definition, so a definition's list index can differ from its column;
// fieldNo keeps the 1-based column number.
void buildFieldDefsOp(const StoredResult& r, QList<FieldDef>& defs) {
    defs.clear();
    for (const ColumnInfo& c : r.columns()) {
        if (c.fieldType == FieldType::Unknown) continue;
        FieldDef d;
        d.name = c.name;
        d.type = c.fieldType;
        if (c.fieldType == FieldType::String) {
            // Declared lengths come in bytes; utf8mb4 columns hold four bytes a character.
            const unsigned long bytes = c.length ? c.length : c.maxLength;
            // Worked example: a declared length of 400 bytes gives size 100 for charsetNr 45, 133
            // for 33, and 400 for a number in neither list; a zero declared length falls back to
            // the longest value read.
            const unsigned int perChar = (c.charsetNr == 45 || c.charsetNr == 46 || (c.charsetNr >= 224 && c.charsetNr <= 247) ||
                                          c.charsetNr >= 255)
                                             ? 4
                                             : (c.charsetNr == 33 || c.charsetNr == 83 || (c.charsetNr >= 192 && c.charsetNr <= 215))
                                                   ? 3
                                                   : 1;
            d.size = int(std::min<unsigned long>(bytes / perChar, 0x7fffffff));
        }
        d.required = false;
        d.fieldNo = c.fieldNo;
        defs.append(d);
    }
}

// No copy: the buffer points into the stored result, so it stays readable only while that result
// lives.
bool fetchRowOp(const StoredResult& r, RecordBuffer& buf, qint64 rowIndex) {
    const unsigned char* row = r.row(rowIndex);
    if (!row) return false;
    buf.row = row;
    buf.materialized = false;
    buf.values.clear();
    return true;
}

// The column index must lie within the result's columns; it is not checked.
bool getFieldValueOp(const RecordBuffer& buf, const StoredResult& r, int column, QVariant& out) {
    const ColumnInfo& c = r.columns()[std::size_t(column)];
    if (buf.materialized) {
        out = buf.values[std::size_t(column)];
    } else if (buf.row) {
        out = StoredResult::decode(c, buf.row);
    } else {
        out = QVariant();
    }
    if (c.fieldType == FieldType::String) {
        // Looked at in place: no copy of the text on every field read.
        if (out.metaType().id() == QMetaType::QString)
            return !static_cast<const QString*>(out.constData())->isEmpty();
        return !out.toString().isEmpty();
    }
    return true;
}

// The first change copies every decoded value and drops the row pointer, so all later reads come
// from values.
void setFieldValueOp(RecordBuffer& buf, const StoredResult& r, int column, const QVariant* value) {
    if (!buf.materialized) {
        // Take the row's values into the buffer before changing one of them.
        const auto& cols = r.columns();
        buf.values.assign(cols.size(), QVariant());
        if (buf.row)
            for (std::size_t i = 0; i < cols.size(); ++i)
                if (cols[i].fieldType != FieldType::Unknown) buf.values[i] = StoredResult::decode(cols[i], buf.row);
        buf.materialized = true;
        buf.row = nullptr;
    }
    buf.values[std::size_t(column)] = value ? *value : QVariant();
}

// With no handle or no binding the text is just the prefix.
QString errorTextOp(MYSQL* h) {
    const char* msg = (h && mysqlbinding::api()) ? lib().mysql_error(h) : "";
    return QStringLiteral("MySQL Error ") + QString::fromUtf8(msg);
}

QString dateLiteralOp(const QDate& d) { return valueconv::dateLiteral(d); }

qint64 affectedRowsOp(MYSQL* h) {
    const unsigned long long n = lib().mysql_affected_rows(h);
    // An all-ones count from the library becomes -1, the unknown value.
    return n == ~0ULL ? -1 : qint64(n);
}

// Positional initialization: the order must match the members of DriverOps.
const DriverOps kMysqlOps = {connectOp,     disconnectOp,     executeOp,      storeResultOp, discardResultsOp,
                             rowCountOp,    recordSizeOp,     buildFieldDefsOp, fetchRowOp,  getFieldValueOp,
                             setFieldValueOp, errorTextOp,    dateLiteralOp, affectedRowsOp};

QHash<QString, const DriverOps*>& registry() {
    static QHash<QString, const DriverOps*> r;
    return r;
}

} // namespace

namespace mysqldriver {

const DriverOps& ensureInstalled() {
    if (!mysqlbinding::api()) {
        QString error;
        if (!mysqlbinding::bind(&error)) throw EDatabaseError(QStringLiteral("MySQL Error ") + error);
    }
    // Registered once: this runs on every field read (through TUniSQLDatabase::driver()).
    static const bool registered = (registry().insert(QStringLiteral("mysql"), &kMysqlOps), true);
    Q_UNUSED(registered)
    return kMysqlOps;
}

// Null until ensureInstalled() has registered the table.
const DriverOps* find(const QString& name) { return registry().value(name, nullptr); }

} // namespace mysqldriver
