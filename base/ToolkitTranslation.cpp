#include "ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace toolkit {

bool installHungarian(QString* warning) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_hu" gathers the translations of every Qt module; "qtbase_hu" is the part the
    // programs use, should the gathering file be missing.
    for (const QString& name : {QStringLiteral("qt_hu"), QStringLiteral("qtbase_hu")}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(name, folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    if (warning)
        *warning = QStringLiteral("A Qt magyar fordítása nem található (%1, qt6-translations-l10n csomag): a szabványos "
                                  "ablakok angolul jelennek meg.")
                       .arg(folder);
    return false;
}

} // namespace toolkit
