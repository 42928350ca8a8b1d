#pragma once
#include "BaseDialog.h"
#include "ConnectionFile.h"

#include <QList>

class QLabel;
class QLineEdit;
class TUniSQLDatabase;

/// "SQL beállítás": first the current user and password must be typed; then host, port, user
/// and password can be changed, and are stored into the connections and into "ABNEV.INI".
/// When the stored password cannot be read there is nothing to compare with: the fields open
/// unlocked, and the settings are stored only once the server accepts them.
class TFormServerSettings : public BaseDialog {
    Q_OBJECT
public:
    enum class Mode { Unlock, Reenter };

    TFormServerSettings(const QString& programFolder, const ConnectionSettings& current,
                        QList<TUniSQLDatabase*> connections, QWidget* parent = nullptr, Mode mode = Mode::Unlock);

    /// The message that the password stored in "ABNEV.INI" cannot be read.
    static QString unreadablePasswordMessage();
    /// Says that the stored password cannot be read and opens the dialog in re-enter mode. True
    /// when new settings were stored.
    static bool reenterUnreadablePassword(const QString& programFolder, const ConnectionSettings& current,
                                          QWidget* parent = nullptr);

    QLineEdit* userEdit() const { return user_; }
    QLineEdit* passwordEdit() const { return password_; }
    QLineEdit* hostEdit() const { return host_; }
    QLineEdit* portEdit() const { return port_; }
    QLabel* label() const { return label_; }

private:
    void confirm();

    QString folder_;
    ConnectionSettings current_;
    Mode mode_;
    QList<TUniSQLDatabase*> connections_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLineEdit* host_;
    QLineEdit* port_;
    QLabel* label_;
};
