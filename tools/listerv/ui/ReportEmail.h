#pragma once
// The previewer's "Küld E-mail-ben": the rendered pages are exported as HTM pages into the report
// folder (named after the data file without its extension), then the panel "Lista küldése
// E-mail -ben" sends them.
#include <QString>

namespace listerv {

class TFormPreview;

/// Sets the window's e-mail action; `dataFile` is the data file the window renders.
void attachEmail(TFormPreview& window, const QString& dataFile);

/// What the button does: the export, then the panel (modal). An export that fails is told and no
/// panel opens.
void emailReport(TFormPreview& window, const QString& dataFile);

} // namespace listerv
