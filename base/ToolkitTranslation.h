#pragma once
// Qt's own texts (the printer set-up, the file dialogs' questions, the buttons of the standard
// dialogs) in Hungarian: the translation Qt ships ("qt_hu", Debian package
// qt6-translations-l10n), installed by every program right after its application object.
#include <QString>

namespace toolkit {

/// Installs Qt's Hungarian translation into the running application. False, with a Hungarian
/// warning in `warning`, when it is not installed on this machine: the program then goes on
/// with Qt's English texts.
bool installHungarian(QString* warning = nullptr);

} // namespace toolkit
