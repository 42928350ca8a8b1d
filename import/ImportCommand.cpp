/*
 * Parses the command line of the article import, connects to the existing company database through
 * the start-up, reads the saved [CIKKIMPORT] settings and runs importFile with the command line's
 * file and overwrite switch in place of the saved ones. Each outcome becomes a CommandResult:
 * status 0 with the final message when the import was written; status 1 with "HIBA! " before the
 * message when the file or a row is refused, the database fails or the start-up or database
 * throws; status 2 with the usage text for a wrong argument. Message lines are separated by "\n".
 */
#include "ImportCommand.h"

#include "ArticleImport.h"
#include "DatabaseError.h"
#include "StartUp.h"

#include <QFileInfo>

namespace articleimport {

namespace {

const QString kCommand = QStringLiteral("--import-articles");
const QString kOverwrite = QStringLiteral("--overwrite");

QString usage() { return QStringLiteral("Használat: Bilvora --import-articles ÁLLOMÁNY [--overwrite]"); }

// Message boxes separate lines with "\r\n"; stderr gets plain "\n".
QString lines(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

CommandResult failed(const QString& message) { return {1, QStringLiteral("HIBA! ") + lines(message)}; }

} // namespace

bool isImportCommand(const QStringList& arguments) { return arguments.contains(kCommand); }

CommandResult runImportCommand(const QStringList& arguments, const QString& programFolder) {
    QString file;
    bool haveFile = false;
    bool overwrite = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // A second command word or a second switch falls to the last branch and is refused with
        // status 2, like any unknown argument.
        if (a == kCommand && !haveFile) {
            // The file follows the command word ("./--name" for a file whose name begins with "--").
            const QString next = arguments.value(i + 1);
            // value() gives an empty text when the command word is the last argument, so a missing
            // name and a blank name are refused alike.
            if (next.trimmed().isEmpty() || next.startsWith(QStringLiteral("--")))
                return {2, QStringLiteral("Hiányzik az import állomány neve.\n") + usage()};
            file = next;
            haveFile = true;
            ++i;
        } else if (a == kOverwrite && !overwrite) {
            overwrite = true;
        } else {
            return {2, QStringLiteral("Hibás paraméter: ") + a + QLatin1Char('\n') + usage()};
        }
    }
    // The start-up makes the program folder the working directory: the name is taken before.
    file = QFileInfo(file).absoluteFilePath();

    try {
        QString error;
        StartUpResult r = startup::connectExisting(programFolder, &error);
        if (r.outcome != StartUpResult::Outcome::Ready) return failed(error);
        // The settings come from the folders the start-up found and are never written back here.
        Settings settings = readSettings(settingsPath(r.programFolder, r.companyFolder));
        settings.file = file;
        settings.overwrite = overwrite;
        const Outcome o = importFile(r.formDB->DB1, settings);
        if (o.status == Outcome::Status::Done) return {0, lines(o.message)};
        return failed(o.message);
    } catch (const EDatabaseError& e) {
        return failed(e.message());
    } catch (const StartUpError& e) {
        return failed(e.message());
    }
}

} // namespace articleimport
