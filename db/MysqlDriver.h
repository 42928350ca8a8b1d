#pragma once
// The driver operations through which the dataset components reach the server. One process-wide
// table is installed under the driver name "mysql"; the operations hold no state of their own
// besides the library binding.
#include "FieldTypes.h"
#include "MysqlBinding.h"
#include "RecordBuffer.h"
#include "StoredResult.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

struct ConnectParams {
    QString host;
    QString user;
    int port = 3306;
    QString database;
    QString password;
    int connectTimeout = 10;  // seconds
    int readTimeout = 60;     // seconds, also used for writes
};

struct DriverOps {
    /// Opens a handle and, when a database name is given, selects it. The handle is handed back
    /// (in *handle) as soon as the server accepted the login, also when selecting then fails.
    bool (*Connect)(const ConnectParams& params, MYSQL** handle);
    /// Frees the result and closes the handle; either may be null; failures are swallowed.
    void (*Disconnect)(std::unique_ptr<StoredResult>& result, MYSQL*& handle);
    /// Sends one statement; true when the server accepted it.
    bool (*Execute)(MYSQL* handle, const QString& statement);
    /// The result of the statement just executed; throws EDatabaseError (bare message) when none.
    std::unique_ptr<StoredResult> (*StoreResult)(MYSQL* handle);
    /// Reads and frees whatever results the last statement left pending.
    void (*DiscardResults)(MYSQL* handle);
    qint64 (*RowCount)(const StoredResult& result);
    int (*RecordSize)(const StoredResult& result);
    /// Clears the list and adds one definition per column of a mapped type.
    void (*BuildFieldDefs)(const StoredResult& result, QList<FieldDef>& defs);
    /// Points the buffer at the row; false when the row does not exist.
    bool (*FetchRow)(const StoredResult& result, RecordBuffer& buffer, qint64 rowIndex);
    /// The value of the column with the given index; false when the field has no value
    /// (strings: empty or NULL; every other type always has a value).
    bool (*GetFieldValue)(const RecordBuffer& buffer, const StoredResult& result, int column, QVariant& out);
    /// Stores the value (or clears it when `value` is null) into the buffer's column.
    void (*SetFieldValue)(RecordBuffer& buffer, const StoredResult& result, int column, const QVariant* value);
    /// "MySQL Error " followed by the connection's last error message.
    QString (*ErrorText)(MYSQL* handle);
    /// The SQL literal of a date, quotes included.
    QString (*DateLiteral)(const QDate& date);
    /// The rows the statement just executed inserted, deleted or found to update (the
    /// connection counts found rows, also those an UPDATE left unchanged); -1 when unknown.
    qint64 (*AffectedRows)(MYSQL* handle);
};

namespace mysqldriver {

/// Binds the client library when not yet bound and installs the "mysql" operations.
/// Throws EDatabaseError when the library or one of its entry points is missing.
const DriverOps& ensureInstalled();

/// The installed driver of the given name, or nullptr.
const DriverOps* find(const QString& name);

/// The session settings sent right after a connection is made: strict mode, and never
/// NO_BACKSLASH_ESCAPES, on which the string escaping of the components depends.
inline constexpr const char* kSessionSqlMode =
    "SET SESSION sql_mode='STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'";

} // namespace mysqldriver
