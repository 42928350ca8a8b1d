/*
 * Edits the server host, port, user and password in two stages, guarded by knowledge of the
 * current settings. In unlock mode host and port stay disabled until confirm sees the current user
 * and password typed. The next confirm copies the four fields into each connection passed in and
 * writes them to "ABNEV.INI" in the program folder. In re-enter mode the fields start unlocked,
 * and confirm first tests the new values by opening and closing a connection to the server's
 * "mysql" database.
 */
#include "TFormServerSettings.h"

#include "DatabaseError.h"
#include "Prompt.h"
#include "SecretStore.h"
#include "TUniSQLDatabase.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormServerSettings::TFormServerSettings(const QString& programFolder, const ConnectionSettings& current,
                                         QList<TUniSQLDatabase*> connections, QWidget* parent, Mode mode)
    : BaseDialog(parent, WindowKind::Auxiliary), folder_(programFolder), current_(current), mode_(mode),
      connections_(std::move(connections)) {
    setWindowTitle(QStringLiteral("SQL beállítás"));
    setObjectName(QStringLiteral("TFormServerSettings"));
    setHelpTopic(QStringLiteral("inditas"));
    // In unlock mode the user field starts as "root", not as the stored user, so anyone with a
    // different stored user must type it. Re-enter mode fills in the stored user below.
    user_ = new QLineEdit(QStringLiteral("root"), this);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    host_ = new QLineEdit(current.host, this);
    port_ = new QLineEdit(current.port, this);
    // The validator limits typing to 1..65535. The port is still kept and stored as trimmed text.
    port_->setValidator(new QIntValidator(1, 65535, port_));
    host_->setEnabled(false);
    port_->setEnabled(false);
    label_ = new QLabel(QStringLiteral("Adja meg a jelenleg beállított nevet és jeszót!"), this);
    label_->setObjectName(QStringLiteral("Label1"));
    user_->setObjectName(QStringLiteral("EditUser"));
    password_->setObjectName(QStringLiteral("EditPassword"));
    host_->setObjectName(QStringLiteral("EditHost"));
    port_->setObjectName(QStringLiteral("EditPort"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Felhasználó:"), user_);
    form->addRow(QStringLiteral("Jelszó:"), password_);
    form->addRow(QStringLiteral("Szerver:"), host_);
    form->addRow(QStringLiteral("Port:"), port_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addLayout(form);
    layout->addLayout(okCancelRow([this] { confirm(); }));
    password_->setFocus();
    if (mode_ == Mode::Reenter) {
        user_->setText(current.user);
        host_->setEnabled(true);
        port_->setEnabled(true);
        label_->setText(QStringLiteral("A tárolt jelszó nem olvasható: adja meg újra a szerver jelszavát!"));
    }
}

QString TFormServerSettings::unreadablePasswordMessage() {
    return QStringLiteral("Az ABNEV.INI fájlban tárolt adatbázis jelszó nem olvasható: a titkosított érték sérült, "
                          "vagy a kulcsfájl (%1) hiányzik vagy megváltozott.\n\n"
                          "Adja meg újra a jelszót a szerver beállításokban!")
        .arg(QDir::toNativeSeparators(secretstore::keyPath()));
}

bool TFormServerSettings::reenterUnreadablePassword(const QString& programFolder, const ConnectionSettings& current,
                                                    QWidget* parent) {
    prompt::error(QStringLiteral("HIBA!"), unreadablePasswordMessage());
    TFormServerSettings dialog(programFolder, current, {}, parent, Mode::Reenter);
    // True only when the dialog was accepted, which confirm does only after "ABNEV.INI" was
    // written.
    return dialog.exec() == QDialog::Accepted;
}

void TFormServerSettings::confirm() {
    // The host field's enabled state marks the stage: while it is disabled, the unlock check has
    // not yet passed.
    if (!host_->isEnabled()) {
        // The settings are changed only by someone who knows the current ones.
        if (user_->text() == current_.user && password_->text() == current_.password) {
            label_->setText(QStringLiteral("Módosithatja az adatokat!"));
            host_->setEnabled(true);
            port_->setEnabled(true);
            host_->setFocus();
        } else {
            user_->setFocus();
            user_->selectAll();
        }
        return;
    }
    // Starting from current_ keeps any setting the dialog does not show. The password, unlike the
    // other three fields, is not trimmed, so spaces in it are kept.
    ConnectionSettings s = current_;
    s.host = host_->text().trimmed();
    s.port = port_->text().trimmed();
    s.user = user_->text().trimmed();
    s.password = password_->text();
    s.passwordUnreadable = false;
    if (mode_ == Mode::Reenter) {
        // Nobody could prove to know the old settings: the new ones must open the server.
        TUniSQLDatabase probe;
        probe.Host = s.host;
        probe.Port = s.port;
        probe.User = s.user;
        probe.password = s.password;
        probe.Databasename = QStringLiteral("mysql");
        try {
            // Any EDatabaseError from opening the test connection means the server refused the
            // values. Nothing is stored and the password is selected for another try.
            probe.setConnected(true);
            probe.setConnected(false);
        } catch (const EDatabaseError& e) {
            prompt::error(QStringLiteral("HIBA!"),
                          QStringLiteral("A szerver nem fogadta el a megadott adatokat:\n") + e.message());
            password_->setFocus();
            password_->selectAll();
            return;
        }
    }
    // Each connection given to the constructor gets the four new values. The static helper and the
    // server-problem dialog pass an empty list, so for them only the file changes.
    for (TUniSQLDatabase* db : connections_) {
        db->Host = s.host;
        db->Port = s.port;
        db->User = s.user;
        db->password = s.password;
    }
    QString error;
    if (!connectionfile::write(folder_, s, &error)) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Az ABNEV.INI nem írható: ") + error);
        return;
    }
    // Accepts before the notice, so the dialog is already closed when the restart message appears.
    accept();
    prompt::message(QStringLiteral("FIGYELEM!"), QStringLiteral("A beállitások érvénybe lépéséhez újra kell inditani a programot."));
}
