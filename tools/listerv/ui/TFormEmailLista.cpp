/*
 * Builds the send-by-e-mail dialog and sends a report's HTM pages with it. The constructor fills
 * the subject, attachment line and body from reportmail defaults, using the report name, page
 * count and current time. send gathers the fields into a ReportMail and hands it to
 * reportmail::send with the program folder. The dialog closes with OK only on a successful send;
 * otherwise it stays open with the typed fields.
 */
#include "TFormEmailLista.h"

#include "Clock.h"
#include "Prompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace listerv {

TFormEmailLista::TFormEmailLista(const QString& programFolder, const QString& name, const QStringList& pages,
                                 QWidget* parent)
    : BaseDialog(parent), programFolder_(programFolder), pages_(pages) {
    setObjectName(QStringLiteral("TFormEmailLista"));
    setWindowTitle(QStringLiteral("Lista küldése E-mail -ben"));

    recipient_ = new QLineEdit(this);
    recipient_->setObjectName(QStringLiteral("EditCimzett"));
    subject_ = new QLineEdit(QString::fromUtf8(reportmail::kDefaultSubject), this);
    subject_->setObjectName(QStringLiteral("EditTargy"));
    // The page count shown is the number of page files passed in.
    attachment_ = new QLabel(reportmail::attachmentLine(name, int(pages.size())), this);
    attachment_->setObjectName(QStringLiteral("LabelMelleklet"));
    text_ = new QPlainTextEdit(reportmail::defaultText(name, clock_::now()), this);
    text_->setObjectName(QStringLiteral("MemoSzoveg"));
    // Tab moves focus out of the body instead of inserting a tab character.
    text_->setTabChangesFocus(true);

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("Cimzett:"), recipient_), 0, 0);
    grid->addWidget(recipient_, 0, 1);
    grid->addWidget(label(QStringLiteral("Tárgy:"), subject_), 1, 0);
    grid->addWidget(subject_, 1, 1);

    send_ = new QPushButton(QStringLiteral("Küldés"), this);
    send_->setObjectName(QStringLiteral("BtnKuldes"));
    cancel_ = new QPushButton(QStringLiteral("&Mégsem"), this);
    cancel_->setObjectName(QStringLiteral("BtnMegsem"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(send_);
    buttons->addWidget(cancel_);

    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addWidget(attachment_);
    main->addWidget(label(QStringLiteral("Levél szövege:"), text_));
    main->addWidget(text_, 1);
    main->addLayout(buttons);
    resize(480, 360);

    setOkButton(send_);
    connect(send_, &QPushButton::clicked, this, &TFormEmailLista::send);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Focus starts on the recipient, the only field without a default.
    recipient_->setFocus();
}

void TFormEmailLista::send() {
    const QString caption = QString::fromLatin1(reportmail::kCaption);
    reportmail::ReportMail mail;
    mail.recipient = recipient_->text().trimmed();
    // The recipient is trimmed, so one made only of spaces counts as empty. The dialog stays open
    // with focus back on the field, and nothing is sent.
    if (mail.recipient.isEmpty()) {
        prompt::error(caption, QStringLiteral("Adja meg a címzett e-mail címét!"));
        recipient_->setFocus();
        return;
    }
    mail.subject = subject_->text();
    mail.text = text_->toPlainText();
    mail.pages = pages_;
    reportmail::SendResult result;
    // The send call runs on this thread and returns its result only when done, so the wait cursor
    // covers its whole duration.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    result = reportmail::send(programFolder_, mail);
    QApplication::restoreOverrideCursor();
    // On success the dialog closes with accept after the confirmation message.
    if (result.sent) {
        prompt::message(caption, QString::fromUtf8(reportmail::kSent));
        accept();
        return;
    }
    // A failure shows two errors in turn, first the reason from send and then the fixed failure
    // text, and leaves the dialog open.
    prompt::error(caption, result.reason);
    prompt::error(caption, QString::fromUtf8(reportmail::kFailed));
}

} // namespace listerv
