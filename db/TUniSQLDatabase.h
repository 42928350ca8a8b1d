#pragma once
#include "MysqlDriver.h"

#include <QObject>
#include <QString>

/// One connection to a MySQL server and database. Datasets borrow its handle while open.
class TUniSQLDatabase : public QObject {
    Q_OBJECT
public:
    explicit TUniSQLDatabase(QObject* parent = nullptr);
    /// Closes the handle without sending anything else to the server.
    ~TUniSQLDatabase() override;

    QString Databasename;
    QString User = QStringLiteral("root");
    QString password;
    QString Host = QStringLiteral("Localhost");
    QString Port = QStringLiteral("3306");
    /// Seconds to wait for the server to answer a connection attempt, and for any read or write.
    int ConnectTimeout = 10;
    int ReadTimeout = 60;

    bool Connected() const { return handle_ != nullptr; }
    /// True connects (nothing happens when Databasename is empty), false disconnects; setting
    /// the value it already has does nothing. A refused connection throws EDatabaseError
    /// "MySQL Error " and the message, and the component stays disconnected.
    void setConnected(bool value);

    /// The connection handle, nullptr while disconnected.
    MYSQL* handle() const { return handle_; }
    /// The driver in use (installed on the first connection attempt).
    const DriverOps& driver() const;
    /// "MySQL Error " and the connection's last error message.
    QString errorText() const;

private:
    MYSQL* handle_ = nullptr;
};
