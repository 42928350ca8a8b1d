#pragma once
// Run-time binding of the MySQL/MariaDB client library. The programs never link the library:
// it is loaded by name on the first connection attempt and every entry point the driver uses is
// resolved into one table of typed function pointers.
#include <QString>
#include <QStringList>

#include <mysql.h>

struct MysqlApi {
    // Entry points the driver is built on.
    MYSQL* (*mysql_init)(MYSQL*);
    MYSQL* (*mysql_real_connect)(MYSQL*, const char* host, const char* user, const char* passwd,
                                 const char* db, unsigned int port, const char* unix_socket,
                                 unsigned long clientflag);
    int (*mysql_select_db)(MYSQL*, const char* db);
    void (*mysql_close)(MYSQL*);
    int (*mysql_query)(MYSQL*, const char* q);
    MYSQL_RES* (*mysql_store_result)(MYSQL*);
    void (*mysql_free_result)(MYSQL_RES*);
    void (*mysql_data_seek)(MYSQL_RES*, unsigned long long offset);
    MYSQL_ROW (*mysql_fetch_row)(MYSQL_RES*);
    MYSQL_FIELD_OFFSET (*mysql_field_seek)(MYSQL_RES*, MYSQL_FIELD_OFFSET offset);
    MYSQL_FIELD* (*mysql_fetch_field)(MYSQL_RES*);
    // The few more needed for the connection options, streaming results and error texts.
    int (*mysql_options)(MYSQL*, enum mysql_option option, const void* arg);
    MYSQL_RES* (*mysql_use_result)(MYSQL*);
    unsigned long* (*mysql_fetch_lengths)(MYSQL_RES*);
    unsigned long long (*mysql_num_rows)(MYSQL_RES*);
    unsigned int (*mysql_num_fields)(MYSQL_RES*);
    unsigned int (*mysql_field_count)(MYSQL*);
    int (*mysql_next_result)(MYSQL*);
    const char* (*mysql_error)(MYSQL*);
    unsigned int (*mysql_errno)(MYSQL*);
    unsigned long long (*mysql_affected_rows)(MYSQL*);
    unsigned long (*mysql_get_client_version)(void);
};

namespace mysqlbinding {

/// Loads the client library and resolves every entry point, once per process. Returns the
/// bound table, or nullptr with `error` set when the library or an entry point is missing.
/// The library is looked for as BILVORA_MYSQL_LIBRARY (when set), then "libmariadb.so.3",
/// then "libmysqlclient.so.21".
const MysqlApi* bind(QString* error = nullptr);

/// The bound table, or nullptr before a successful bind().
const MysqlApi* api();

/// Binds one of the given library names instead of the default list, also for every later
/// binding attempt. Used by tests to show that a missing library or entry point is reported
/// (every connection attempt then fails); a binding already in force is dropped.
const MysqlApi* bindLibraries(const QStringList& candidates, QString* error);

/// Drops the binding so that the next bind() loads again (tests only).
void unbindForTesting();

} // namespace mysqlbinding
