#pragma once
#include "BaseDialog.h"
#include "EmailPages.h"
#include "EmailSettings.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

/// The e-mail window "Számla küldés E-mail-ben": sends the exported pages of one invoice copy
/// (the page images, "LAPOK.HTM" and "SZAMLA.PDF") either through the desktop's mail program
/// (its compose window, the user sends from there) or straight to an SMTP server. The fields come
/// from "email.ini" and "email.txt" and are written back at every send; a send that fails keeps
/// the window open with everything typed in it.
class TfrmEmail : public BaseDialog {
    Q_OBJECT
public:
    TfrmEmail(const QString& programFolder, const email::ExportedCopy& copy, const QString& recipient,
              QWidget* parent = nullptr);

    /// "&Küldés": the checks, the settings saved, the mail sent; closes with OK when it went.
    void send();
    /// F2 of the sender: the sender of "email.ini".
    void fillSender();
    /// F2 of the host or port: host and port of "email.ini".
    void fillServer();

    /// The conversation of the last SMTP send (also in "email.log").
    const QStringList& conversation() const { return log_; }

    QLineEdit* senderEdit() const { return sender_; }
    QLineEdit* recipientEdit() const { return recipient_; }
    QLineEdit* subjectEdit() const { return subject_; }
    QPlainTextEdit* bodyEdit() const { return body_; }
    QCheckBox* mailProgramBox() const { return mailProgram_; }
    QWidget* smtpPanel() const { return smtpPanel_; }
    QLineEdit* hostEdit() const { return host_; }
    QLineEdit* portEdit() const { return port_; }
    QLineEdit* userIdEdit() const { return userId_; }
    QLineEdit* passwordEdit() const { return password_; }
    QPushButton* sendButton() const { return send_; }

protected:
    bool handleDialogKey(QKeyEvent* event) override;

private:
    email::EmailSettings fieldsAsSettings() const;
    /// Through the desktop's mail program; true when it took the message.
    bool sendThroughMailProgram();
    /// Straight to the SMTP server; true when the server accepted the message.
    bool sendThroughSmtp();
    void showSmtpFields();

    QString programFolder_;
    email::ExportedCopy copy_;
    email::EmailSettings stored_; ///< as read from "email.ini" (the F2 defaults)
    QStringList log_;

    QLineEdit* sender_;
    QPushButton* senderF2_;
    QLineEdit* recipient_;
    QLineEdit* subject_;
    QPlainTextEdit* body_;
    QLabel* attachments_;
    QCheckBox* mailProgram_;
    QWidget* smtpPanel_;
    QLineEdit* host_;
    QPushButton* hostF2_;
    QLineEdit* port_;
    QLineEdit* userId_;
    QLineEdit* password_;
    QPushButton* send_;
};
