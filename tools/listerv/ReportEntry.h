#pragma once
// Report mode of Listerv: which layout and field list belong to a data file, reading them, and
// the program's own settings file "WZORVA.ini". QtCore only.
#include "ReportLayout.h"
#include "TemplateReader.h"

#include <QString>
#include <QStringList>

namespace listerv {

/// "WZORVA.ini" of the program folder; missing keys read as their defaults.
struct ListervSettings {
    int printerNo = -1;      ///< [PRINTER] PRINTERNO: the printer to select, −1 the default one
    int handlingStyle = 2;   ///< [STILUS] CR_TAB: Enter moves on (1) or closes the preview (2)
    int grSzorzo = 100;      ///< [STILUS] GrSzorzo: the editor's window factor, per cent
    int fontSzorzo = 100;    ///< [STILUS] FontSzorzo: the editor's font factor, per cent
};

/// The settings file's name.
inline constexpr const char* kSettingsFile = "WZORVA.ini";
/// Reads "WZORVA.ini" of `folder` (the program folder when empty).
ListervSettings readListervSettings(const QString& folder = {});

/// The layout and field list files of a data file.
struct ReportFiles {
    QString layout;     ///< the ".FRM" file
    QString fieldList;  ///< the ".DEF" file
    QString data;       ///< the data file, found in any capitalisation
};

/// The data file's name without folder, up to its first ".", + ".FRM", looked up without regard
/// to case in `folder` (the current folder when empty), then in `secondFolder` when not found
/// there. When neither holds it, the name in `folder` (opening it then fails with a message).
/// The field list is the layout's name up to ".FRM" + ".DEF", in the same folder.
ReportFiles reportFilesFor(const QString& dataFile, const QString& folder, const QString& secondFolder = {});

/// Reads the field list, then the layout, into `layout`. False with a Hungarian `error` when
/// either cannot be opened.
bool loadReportLayout(const ReportFiles& files, ReportLayout& layout, QString* error,
                      const TemplateScale& scale = {});

} // namespace listerv
