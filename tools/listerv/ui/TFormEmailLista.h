#pragma once
#include "BaseDialog.h"
#include "ReportMail.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace listerv {

/// The panel "Lista küldése E-mail -ben": sends the HTM pages of a report to one recipient
/// through the SMTP server of "email.ini". A failed send keeps the panel with what was typed.
class TFormEmailLista : public BaseDialog {
    Q_OBJECT
public:
    /// `name` is the report's name (its data file without folder and extension), `pages` the HTM
    /// page files in page order.
    TFormEmailLista(const QString& programFolder, const QString& name, const QStringList& pages,
                    QWidget* parent = nullptr);

    /// "Küldés": closes with OK only when the server accepted the mail.
    void send();

    QLineEdit* recipientEdit() const { return recipient_; }
    QLineEdit* subjectEdit() const { return subject_; }
    QLabel* attachmentLabel() const { return attachment_; }
    QPlainTextEdit* textEdit() const { return text_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QString programFolder_;
    QStringList pages_;
    QLineEdit* recipient_;
    QLineEdit* subject_;
    QLabel* attachment_;
    QPlainTextEdit* text_;
    QPushButton* send_;
    QPushButton* cancel_;
};

} // namespace listerv
