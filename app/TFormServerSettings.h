#pragma once
#include "BaseDialog.h"
#include "ConnectionFile.h"

#include <QList>

class QLabel;
class QLineEdit;
class TUniSQLDatabase;

/// "SQL beállítás": first the current user and password must be typed; then host, port, user
/// and password can be changed, and are stored into the connections and into "ABNEV.INI".
class TFormServerSettings : public BaseDialog {
    Q_OBJECT
public:
    TFormServerSettings(const QString& programFolder, const ConnectionSettings& current,
                        QList<TUniSQLDatabase*> connections, QWidget* parent = nullptr);

    QLineEdit* userEdit() const { return user_; }
    QLineEdit* passwordEdit() const { return password_; }
    QLineEdit* hostEdit() const { return host_; }
    QLineEdit* portEdit() const { return port_; }
    QLabel* label() const { return label_; }

private:
    void confirm();

    QString folder_;
    ConnectionSettings current_;
    QList<TUniSQLDatabase*> connections_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLineEdit* host_;
    QLineEdit* port_;
    QLabel* label_;
};
