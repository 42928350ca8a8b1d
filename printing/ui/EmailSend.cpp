/*
 * Opens the e-mail window for an invoice copy, in one of two ways. sendCopy first exports the
 * copy's recorded pages, and sendWindow uses files already in the program folder. Both read the
 * partner's address before the window opens.
 */
#include "EmailSend.h"

#include "DatabaseError.h"
#include "EmailPages.h"
#include "EmailSettings.h"
#include "PartnerAddress.h"
#include "Prompt.h"
#include "TfrmEmail.h"

#include <QDir>

namespace emailsend {

namespace {

bool openWindow(QWidget* parent, TUniSQLDatabase& db, const QString& programFolder, qint64 number,
                const email::ExportedCopy& copy) {
    QString recipient;
    try {
        recipient = email::partnerAddress(db, number);
    } catch (const EDatabaseError&) {
        // A failed read is reported but does not stop the step: the window opens with an empty
        // recipient.
        prompt::error(QStringLiteral("HIBA!"),
                      QStringLiteral("Hiba történt a partner E-mail címének kiolvasása közben!"));
    }
    TfrmEmail window(programFolder, copy, recipient, parent);
    // Only an accepted dialog counts as a sent mail.
    return window.exec() == QDialog::Accepted;
}

} // namespace

bool sendCopy(QWidget* parent, TUniSQLDatabase& db, const QString& programFolder, qint64 number,
              const std::vector<render::RecordedDocument>& documents, QSize pageSize) {
    email::ExportedCopy copy;
    QString error;
    if (!email::exportCopy(programFolder, documents, pageSize, &copy, &error)) {
        prompt::error(QStringLiteral("HIBA!"),
                      QStringLiteral("Hiba történt a html-állomány előállítása közben!"));
        return false;
    }
    return openWindow(parent, db, programFolder, number, copy);
}

bool sendWindow(QWidget* parent, TUniSQLDatabase& db, const QString& programFolder, qint64 number,
                int pages) {
    const QDir dir(programFolder);
    email::ExportedCopy copy;
    // The paths are built from the export's naming rules and are not checked. So `pages` must
    // match what was exported, and page numbers run from 1.
    copy.pages = pages;
    for (int k = 1; k <= pages; ++k)
        copy.images << dir.filePath(email::pageFileName(k));
    copy.index = dir.filePath(QString::fromLatin1(email::kIndexName));
    copy.pdf = dir.filePath(QString::fromLatin1(email::kPdfName));
    return openWindow(parent, db, programFolder, number, copy);
}

} // namespace emailsend
