/*
 * Finds and loads the layout and field list that belong to a data file, and reads the program's
 * WZORVA.ini. reportFilesFor builds the ".FRM" name from the data file, tries the main folder and
 * then an optional second one, and places the ".DEF" beside whichever layout it chose.
 * loadReportLayout then clears the ReportLayout and reads the field list before the layout.
 */
#include "ReportEntry.h"

#include "FileLookup.h"
#include "IniFile.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace listerv {

ListervSettings readListervSettings(const QString& folder) {
    const QString dir = folder.isEmpty() ? programFolder() : folder;
    const IniFile ini(findFile(dir, QLatin1String(kSettingsFile)));
    ListervSettings s;
    s.printerNo = ini.readInteger(QStringLiteral("PRINTER"), QStringLiteral("PRINTERNO"), -1);
    s.handlingStyle = ini.readInteger(QStringLiteral("STILUS"), QStringLiteral("CR_TAB"), 2);
    s.grSzorzo = ini.readInteger(QStringLiteral("STILUS"), QStringLiteral("GrSzorzo"), 100);
    s.fontSzorzo = ini.readInteger(QStringLiteral("STILUS"), QStringLiteral("FontSzorzo"), 100);
    return s;
}

namespace {

QString layoutName(const QString& dataFile) {
    // The folder part may use either separator: names come from the command line.
    QString name = dataFile;
    // The later of the two separators decides where the folder part ends.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0) name = name.mid(slash + 1);
    // The name is cut at its first dot: "sales.q1.dat" gives "sales.FRM".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    return name + QStringLiteral(".FRM");
}

QString fieldListFor(const QString& layout) {
    QFileInfo info(layout);
    QString name = info.fileName();
    const qsizetype frm = name.lastIndexOf(QLatin1String(".FRM"), -1, Qt::CaseInsensitive);
    if (frm >= 0) name.truncate(frm);
    name += QStringLiteral(".DEF");
    // When the layout name holds no '/', findFile gets an empty folder.
    const QString dir = layout.contains(QLatin1Char('/')) ? info.path() : QString();
    return findFile(dir, name);
}

} // namespace

ReportFiles reportFilesFor(const QString& dataFile, const QString& folder, const QString& secondFolder) {
    const QString name = layoutName(dataFile);
    ReportFiles files;
    files.layout = findFile(folder, name);
    // The second folder is used only when the layout is missing from the first folder and exists
    // in the second. Otherwise the first folder's path stays, and the later open reports that
    // name.
    if (!QFileInfo::exists(files.layout) && !secondFolder.isEmpty()) {
        const QString second = findFile(secondFolder, name);
        if (QFileInfo::exists(second)) files.layout = second;
    }
    files.fieldList = fieldListFor(files.layout);
    files.data = dataFile.isEmpty() ? QString() : findFile(dataFile);
    return files;
}

bool loadReportLayout(const ReportFiles& files, ReportLayout& layout, QString* error, const TemplateScale& scale) {
    layout.clear();
    // The layout is not read when the field list fails.
    if (!readFieldList(files.fieldList, layout, error)) return false;
    return readLayout(files.layout, layout, error, scale);
}

} // namespace listerv
