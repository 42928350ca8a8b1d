#pragma once
// The e-mail step of a print run: the pages of the copy to send are exported (page images,
// "LAPOK.HTM", "SZAMLA.PDF") and the e-mail window opens on them.
#include "RenderHolder.h"

#include <QSize>
#include <QString>

#include <vector>

class QWidget;
class TUniSQLDatabase;

namespace emailsend {

/// Exports the recorded pages of one copy of invoice `number` into the program folder and opens
/// the e-mail window ("SendWindow") with the partner's address as recipient. When the files
/// cannot be written: "Hiba történt a html-állomány előállítása közben!" and no window. Returns
/// true when the window sent the mail.
bool sendCopy(QWidget* parent, TUniSQLDatabase& db, const QString& programFolder, qint64 number,
              const std::vector<render::RecordedDocument>& documents, QSize pageSize);

/// The window alone, for `pages` pages already exported into the program folder.
bool sendWindow(QWidget* parent, TUniSQLDatabase& db, const QString& programFolder, qint64 number, int pages);

} // namespace emailsend
