/*
 * Builds the invoice e-mail dialog and fills it from the stored e-mail settings and body text,
 * which are also kept in stored_. The F2 buttons and the F2 key put the stored sender, host and
 * port back into the fields. send() checks the sender and recipient, saves the fields and the
 * body, and then sends through either the mail program or SMTP, depending on the checkbox. It
 * writes log_ to the log file after every attempt and closes the dialog with OK only when the mail
 * went out.
 */
#include "TfrmEmail.h"

#include "MailProgram.h"
#include "Prompt.h"
#include "SmtpClient.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kError = QStringLiteral("HIBA!");
const QString kWarning = QStringLiteral("FIGYELEM!");

/// The attachments of the copy, under the names the recipient sees.
QList<email::Attachment> attachmentsOf(const email::ExportedCopy& copy) {
    QList<email::Attachment> list;
    // The order is fixed: the index page first, then the page images, then the PDF.
    list << email::Attachment{QString::fromLatin1(email::kIndexName), copy.index, "text/html; charset=UTF-8"};
    // Pages are numbered from 1 while the list is 0-based, so three images give page files 1, 2
    // and 3 from images 0, 1 and 2.
    for (int k = 1; k <= copy.images.size(); ++k)
        list << email::Attachment{email::pageFileName(k), copy.images.at(k - 1), "image/png"};
    list << email::Attachment{QString::fromLatin1(email::kPdfName), copy.pdf, "application/pdf"};
    return list;
}

/// Busy cursor for the lifetime of the object.
struct BusyCursor {
    // The destructor restores the cursor, so it also comes back when the guarded call throws.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmEmail::TfrmEmail(const QString& programFolder, const email::ExportedCopy& copy, const QString& recipient,
                     QWidget* parent)
    : BaseDialog(parent), programFolder_(programFolder), copy_(copy) {
    setObjectName(QStringLiteral("TfrmEmail"));
    setWindowTitle(QStringLiteral("Számla küldés E-mail-ben"));
    setHelpTopic(QStringLiteral("email"));

    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto f2 = [this](const char* name) {
        auto* b = new QPushButton(QStringLiteral("F2"), this);
        b->setObjectName(QString::fromLatin1(name));
        // NoFocus keeps keyboard focus in the edit. handleDialogKey decides what F2 fills from the
        // focused widget, and Tab skips these buttons.
        b->setFocusPolicy(Qt::NoFocus);
        // The button is sized to fit its caption plus 16 pixels of padding.
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("F2")) + 16);
        return b;
    };

    sender_ = edit("EditFelado");
    senderF2_ = f2("BtnFeladoF2");
    recipient_ = edit("EditCimzett");
    subject_ = edit("EditTargy");
    body_ = new QPlainTextEdit(this);
    body_->setObjectName(QStringLiteral("MemoSzoveg"));
    body_->setTabChangesFocus(true);
    attachments_ = new QLabel(this);
    attachments_->setObjectName(QStringLiteral("LabelMellekletek"));
    attachments_->setWordWrap(true);
    windowtreatment::setTextsFromCode(attachments_);
    mailProgram_ = new QCheckBox(QStringLiteral("Levélküldés az alapértelmezett levelező programmal"), this);
    mailProgram_->setObjectName(QStringLiteral("CheckMapi"));

    smtpPanel_ = new QWidget(this);
    smtpPanel_->setObjectName(QStringLiteral("PanelSmtp"));
    host_ = edit("EditHost");
    // The SMTP fields belong to smtpPanel_, so showSmtpFields hides or shows all of them at once.
    host_->setParent(smtpPanel_);
    hostF2_ = f2("BtnHostF2");
    hostF2_->setParent(smtpPanel_);
    port_ = edit("EditPort");
    port_->setParent(smtpPanel_);
    // The validator limits typing to 1..65535. fieldsAsSettings still falls back to 25 for
    // anything it cannot use.
    port_->setValidator(new QIntValidator(1, 65535, port_));
    port_->setMaximumWidth(port_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    userId_ = edit("EditUserId");
    userId_->setParent(smtpPanel_);
    password_ = edit("EditJelszo");
    password_->setParent(smtpPanel_);
    password_->setEchoMode(QLineEdit::Password);
    auto* smtp = new QGridLayout(smtpPanel_);
    smtp->setContentsMargins(0, 0, 0, 0);
    smtp->addWidget(label(QStringLiteral("SMTP &host:"), host_), 0, 0);
    smtp->addWidget(host_, 0, 1);
    smtp->addWidget(hostF2_, 0, 2);
    smtp->addWidget(label(QStringLiteral("&Port:"), port_), 0, 3);
    smtp->addWidget(port_, 0, 4);
    smtp->addWidget(label(QStringLiteral("&UserId:"), userId_), 1, 0);
    smtp->addWidget(userId_, 1, 1);
    smtp->addWidget(label(QStringLiteral("&Jelszó:"), password_), 1, 3);
    smtp->addWidget(password_, 1, 4);

    auto* grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("&Feladó:"), sender_), 0, 0);
    grid->addWidget(sender_, 0, 1);
    grid->addWidget(senderF2_, 0, 2);
    grid->addWidget(label(QStringLiteral("&Címzett:"), recipient_), 1, 0);
    // Spanning two columns lines the recipient up with the sender edit plus its F2 button.
    grid->addWidget(recipient_, 1, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("&Tárgy:"), subject_), 2, 0);
    grid->addWidget(subject_, 2, 1, 1, 2);

    send_ = new QPushButton(QStringLiteral("&Küldés"), this);
    send_->setObjectName(QStringLiteral("BtnKuldes"));
    auto* cancel = new QPushButton(QStringLiteral("&Mégsem"), this);
    cancel->setObjectName(QStringLiteral("BitBtnMegsem"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(send_);
    buttons->addWidget(cancel);

    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addWidget(label(QStringLiteral("&Szöveg:"), body_));
    // Stretch 1 gives all extra height to the body text.
    main->addWidget(body_, 1);
    main->addWidget(attachments_);
    main->addWidget(mailProgram_);
    main->addWidget(smtpPanel_);
    main->addLayout(buttons);
    resize(560, 420);

    setOkButton(send_);
    connect(send_, &QPushButton::clicked, this, &TfrmEmail::send);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(senderF2_, &QPushButton::clicked, this, &TfrmEmail::fillSender);
    connect(hostF2_, &QPushButton::clicked, this, &TfrmEmail::fillServer);
    connect(mailProgram_, &QCheckBox::toggled, this, [this] { showSmtpFields(); });

    // The form's own values are the defaults of every key.
    QStringList names;
    for (const email::Attachment& a : attachmentsOf(copy_))
        names << a.name;
    // The label lists the attachment names as the recipient will see them, in the same order they
    // are sent.
    attachments_->setText(QStringLiteral("Mellékletek: ") + names.join(QStringLiteral(", ")));
    recipient_->setText(recipient.trimmed());
    QString error;
    // Missing keys take their values from a default EmailSettings. A read error is shown, but
    // whatever was returned still fills the fields.
    stored_ = email::readSettings(programFolder_, email::EmailSettings{}, &error);
    if (!error.isEmpty()) prompt::error(kError, error);
    sender_->setText(stored_.sender);
    subject_->setText(stored_.subject);
    host_->setText(stored_.host);
    port_->setText(QString::number(stored_.port));
    userId_->setText(stored_.userId);
    password_->setText(stored_.password);
    mailProgram_->setChecked(stored_.useMailProgram);
    // When no stored body can be read, the default body text is used.
    body_->setPlainText(email::readBody(programFolder_, email::defaultBody()));
    // setChecked above emits toggled only when the state changes, so this call sets the panel for
    // the unchecked case as well.
    showSmtpFields();
}

void TfrmEmail::showSmtpFields() {
    // The SMTP fields are shown only when the mail program is not used.
    smtpPanel_->setVisible(!mailProgram_->isChecked());
}

void TfrmEmail::fillSender() {
    sender_->setText(stored_.sender);
}

void TfrmEmail::fillServer() {
    host_->setText(stored_.host);
    port_->setText(QString::number(stored_.port));
}

bool TfrmEmail::handleDialogKey(QKeyEvent* event) {
    // Only a plain F2 is handled here; F2 with modifiers, and F2 in any other field, goes on to
    // the base dialog.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        QWidget* focus = focusWidget();
        if (focus == sender_) {
            fillSender();
            return true;
        }
        // F2 in either the host or the port field refills both from the stored settings.
        if (focus == host_ || focus == port_) {
            fillServer();
            return true;
        }
    }
    return BaseDialog::handleDialogKey(event);
}

email::EmailSettings TfrmEmail::fieldsAsSettings() const {
    // The copy starts from stored_, so keys not on the form, such as caFile, keep their stored
    // values.
    email::EmailSettings s = stored_;
    s.sender = sender_->text().trimmed();
    s.subject = subject_->text();
    s.host = host_->text().trimmed();
    bool ok = false;
    const int port = port_->text().trimmed().toInt(&ok);
    // "587" stays 587, while "0", "70000", "abc" or an empty field become 25.
    s.port = ok && port > 0 && port <= 65535 ? port : 25;
    s.userId = userId_->text().trimmed();
    // A password the user's key cannot read stays in the file unless a new one is typed.
    if (password_->text() != stored_.password) s.passwordUnreadable = false;
    s.password = password_->text();
    s.useMailProgram = mailProgram_->isChecked();
    return s;
}

void TfrmEmail::send() {
    // log_ is cleared first, so the log file holds only this attempt.
    log_.clear();
    // Both required fields are checked before anything is saved, so a rejected send writes no
    // files.
    if (sender_->text().trimmed().isEmpty()) {
        prompt::error(kError, QStringLiteral("A feladót kötelező megadni!"));
        sender_->setFocus();
        return;
    }
    if (recipient_->text().trimmed().isEmpty()) {
        prompt::error(kError, QStringLiteral("A címzettet kötelező megadni!"));
        recipient_->setFocus();
        return;
    }
    const email::EmailSettings settings = fieldsAsSettings();
    QString error;
    // A failed save is only reported, and the send still goes ahead with the values in the form.
    if (!email::writeSettings(programFolder_, settings, &error))
        prompt::error(kError, QStringLiteral("Az e-mail beállítások nem menthetők: ") + error);
    else
        stored_ = email::readSettings(programFolder_, settings);
    if (!email::writeBody(programFolder_, body_->toPlainText()))
        prompt::error(kError, QStringLiteral("A(z) \"%1\" állomány kiírása nem sikerült!")
                                  .arg(QDir::toNativeSeparators(email::bodyPath(programFolder_))));

    // The route follows the checkbox as it is at send time.
    const bool sent = settings.useMailProgram ? sendThroughMailProgram() : sendThroughSmtp();
    // The log is written after every attempt, failed or not. On the mail-program route log_ stays
    // empty, since it was cleared at the start.
    if (!email::writeLog(programFolder_, log_))
        prompt::error(kError, QStringLiteral("A(z) \"%1\" állomány kiírása nem sikerült!")
                                  .arg(QDir::toNativeSeparators(
                                      QDir(programFolder_).filePath(QString::fromLatin1(email::kLogName)))));
    // On failure the dialog stays open with everything the user typed.
    if (sent) accept();
}

bool TfrmEmail::sendThroughMailProgram() {
    // An empty result means no mail program was found.
    const QString program = email::mailProgram();
    if (program.isEmpty()) {
        // Answering yes only switches to SMTP and focuses the host field. It still returns false,
        // so the user has to press Send again.
        if (prompt::question(kWarning,
                             QStringLiteral("Ezen a gépen nincs alapértelmezett levelező program "
                                            "(xdg-email).\n\nKüldi a levelet közvetlenül a levelező "
                                            "szerveren (SMTP) keresztül?"),
                             false)) {
            mailProgram_->setChecked(false);
            host_->setFocus();
        }
        return false;
    }
    email::Mail mail;
    mail.sender = sender_->text().trimmed();
    mail.recipient = recipient_->text().trimmed();
    mail.subject = subject_->text();
    mail.body = body_->toPlainText();
    mail.attachments = attachmentsOf(copy_);
    // Every attachment file must exist before the command is launched; the first missing one stops
    // the send.
    for (const email::Attachment& a : mail.attachments)
        if (!QFileInfo::exists(a.path)) {
            prompt::error(kError, email::eventMessage(email::SmtpEvent::AttachmentNotFound, {}, a.name));
            prompt::error(kError, QStringLiteral("A levél nem lett elküldve!"));
            return false;
        }
    // Any non-zero exit code from the launched command counts as not sent.
    if (launcher::current().runAndWait(email::mailProgramCommand(program, mail)) != 0) {
        prompt::error(kError, QStringLiteral("A levél nem lett elküldve!"));
        return false;
    }
    QApplication::beep();
    return true;
}

bool TfrmEmail::sendThroughSmtp() {
    // Of the stored settings only caFile is used; every other server value comes from the fields.
    const email::EmailSettings s = stored_;
    email::SmtpServer server;
    server.host = host_->text().trimmed();
    bool ok = false;
    server.port = port_->text().trimmed().toInt(&ok);
    // Only text that is not a number falls back to 25 here; the validator has already limited what
    // can be typed.
    if (!ok) server.port = 25;
    server.userId = userId_->text().trimmed();
    server.password = password_->text();
    server.caFile = s.caFile;
    email::Mail mail;
    mail.sender = sender_->text().trimmed();
    mail.recipient = recipient_->text().trimmed();
    mail.subject = subject_->text();
    mail.body = body_->toPlainText();
    mail.attachments = attachmentsOf(copy_);

    email::SmtpResult result;
    {
        // The busy cursor lasts only for the sendMail call, so it is back to normal before any
        // message box appears.
        BusyCursor busy;
        result = email::sendMail(server, mail, &log_);
    }
    if (result.accepted) {
        prompt::message(kWarning,
                        QStringLiteral("Levél elküldve a(z) ") + mail.recipient + QStringLiteral(" címre!"));
        return true;
    }
    // First the message for the specific event, then a general one saying the mail was not sent.
    prompt::error(kError, email::eventMessage(result.event, server, result.detail));
    prompt::error(kError, QStringLiteral("A levél elküldése nem sikerült!"));
    return false;
}
