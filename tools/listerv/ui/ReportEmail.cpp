/*
 * Wires the previewer's e-mail button to an HTM export into the report folder, named after the
 * data file without its last extension, followed by the modal send panel given the exported page
 * files.
 */
#include "ReportEmail.h"

#include "ExportCommand.h"
#include "ProgramFolder.h"
#include "Prompt.h"
#include "ReportExport.h"
#include "TFormEmailLista.h"
#include "TFormPreview.h"

#include <QDir>
#include <QFileInfo>

namespace listerv {

void attachEmail(TFormPreview& window, const QString& dataFile) {
    // The window is captured by reference and the data file name by value, so the action must not
    // outlive the window.
    window.setEmailAction([&window, dataFile] { emailReport(window, dataFile); });
}

void emailReport(TFormPreview& window, const QString& dataFile) {
    const QString base = QDir(reportFolderOf(dataFile)).filePath(QFileInfo(dataFile).completeBaseName());
    const ExportResult exported = exportHtm(window.document(), base + QStringLiteral(".htm"));
    if (!exported.ok) {
        prompt::message(exported.caption, exported.message, prompt::Icon::Warning);
        return;
    }
    TFormEmailLista panel(programFolder(), QFileInfo(htmBase(base + QStringLiteral(".htm"))).fileName(),
                          exported.files, &window);
    panel.exec();
}

} // namespace listerv
