/*
 * Opens and closes the server connection of TUniSQLDatabase: setConnected(true) gathers the
 * properties into ConnectParams and passes them to the driver, keeping the handle only when
 * Connect succeeds. Disconnecting and the destructor hand the handle to the driver's Disconnect.
 */
#include "TUniSQLDatabase.h"

#include "DatabaseError.h"

TUniSQLDatabase::TUniSQLDatabase(QObject* parent) : QObject(parent) {}

TUniSQLDatabase::~TUniSQLDatabase() {
    if (handle_ && mysqlbinding::api()) {
        std::unique_ptr<StoredResult> none;
        driver().Disconnect(none, handle_);
    }
}

const DriverOps& TUniSQLDatabase::driver() const { return mysqldriver::ensureInstalled(); }

QString TUniSQLDatabase::errorText() const { return driver().ErrorText(handle_); }

void TUniSQLDatabase::setConnected(bool value) {
    if (value == Connected()) return;
    if (!value) {
        std::unique_ptr<StoredResult> none;
        driver().Disconnect(none, handle_);
        return;
    }
    // The driver is installed here even when Databasename is empty and nothing connects.
    const DriverOps& ops = mysqldriver::ensureInstalled();
    if (Databasename.isEmpty()) return;
    ConnectParams p;
    p.host = Host;
    p.user = User;
    // A port that is not a number becomes 0.
    p.port = Port.trimmed().toInt();
    p.database = Databasename;
    p.password = password;
    p.connectTimeout = ConnectTimeout;
    p.readTimeout = ReadTimeout;
    MYSQL* h = nullptr;
    // A refused attempt may still have produced a handle; its error text is read before that
    // handle is disconnected.
    if (!ops.Connect(p, &h)) {
        const QString text = ops.ErrorText(h);
        std::unique_ptr<StoredResult> none;
        ops.Disconnect(none, h);
        throw EDatabaseError(text);
    }
    handle_ = h;
}
