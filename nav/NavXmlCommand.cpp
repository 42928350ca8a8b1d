/*
 * Runs the command-line export of one invoice's invoiceData XML. parseNavXmlArguments reads the
 * switches that come with --nav-xml, and exportInvoiceData checks the target path, connects to the
 * company's database, builds the document and writes it. Start-up, database and builder errors are
 * caught and returned as a message with status 1.
 */
#include "NavXmlCommand.h"

#include "DatabaseError.h"
#include "InvoiceData.h"
#include "NavSettings.h"
#include "StartUp.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace nav {

bool parseNavXmlArguments(const QStringList& arguments, NavXmlArguments* out, QString* usage) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--nav-xml"));
    // False only when the switch is absent; from here on the result is true, and a non-empty usage
    // means the arguments were wrong and out stays untouched.
    if (at < 0) return false;
    const QString kUsage =
        QStringLiteral("Használat: Bilvora --nav-xml SZÁMLASZÁM --out FÁJL.xml [--elektronikus] [--modositas N]");
    usage->clear();
    NavXmlArguments a;
    bool ok = false;
    // The invoice number must come right after --nav-xml: "12abc", 0, a negative number or
    // 3000000000 (above the int range) are all refused.
    const qint64 n = at + 1 < arguments.size() ? arguments[at + 1].toLongLong(&ok) : 0;
    if (!ok || n <= 0 || n > 2147483647) {
        *usage = QStringLiteral("Érvénytelen számlaszám. ") + kUsage;
        return true;
    }
    a.number = int(n);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The switch and its number are skipped so that they do not reach the unknown-parameter
        // branch.
        if (i == at || i == at + 1) continue;
        const QString& arg = arguments[i];
        // An --out with no following value, or with a blank one, falls through to the
        // unknown-or-incomplete message; a repeated --out keeps the last.
        if (arg == QLatin1String("--out") && i + 1 < arguments.size() && !arguments[i + 1].trimmed().isEmpty()) {
            a.outPath = arguments[++i];
        } else if (arg == QLatin1String("--elektronikus")) {
            a.electronic = true;
        } else if (arg == QLatin1String("--modositas") && i + 1 < arguments.size()) {
            // The ++i consumes the value; "--modositas 0" is refused, and a trailing --modositas
            // with no value falls to the incomplete message.
            const int m = arguments[++i].toInt(&ok);
            if (!ok || m < 1) {
                *usage = QStringLiteral("A módosítás sorszáma legalább 1. ") + kUsage;
                return true;
            }
            a.modificationIndex = m;
        } else {
            *usage = QStringLiteral("Ismeretlen vagy hiányos paraméter: \"%1\". ").arg(arg) + kUsage;
            return true;
        }
    }
    if (a.outPath.isEmpty()) {
        *usage = QStringLiteral("Hiányzik az XML állomány neve. ") + kUsage;
        return true;
    }
    *out = a;
    return true;
}

NavXmlResult exportInvoiceData(const QString& programFolder, const NavXmlArguments& args) {
    NavXmlResult result;
    auto failed = [&](const QString& message) {
        result.status = 1;
        result.message = message;
        return result;
    };
    // The start-up makes the program folder the working directory: the name is taken before.
    const QString target = QFileInfo(args.outPath).absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    // The path is checked before connecting, so a bad target fails without touching the database.
    if (!QFileInfo(folder).isDir())
        return failed(QStringLiteral("Az XML állomány mentési könyvtára nem elérhető: \"") +
                      QDir::toNativeSeparators(folder) + QStringLiteral("\""));
    if (QFileInfo(target).isDir())
        return failed(QStringLiteral("Az XML állomány neve egy könyvtárat jelöl: \"") + QDir::toNativeSeparators(target) +
                      QStringLiteral("\""));

    QByteArray xml;
    try {
        QString error;
        StartUpResult r = startup::connectExisting(programFolder, &error);
        // On any outcome other than Ready, the message that start-up wrote into error is returned.
        if (r.outcome != StartUpResult::Outcome::Ready) return failed(error);
        InvoiceDataOptions options;
        options.appearance = args.electronic ? Appearance::Electronic : Appearance::Paper;
        options.modificationIndex = args.modificationIndex;
        InvoiceDataBuilder builder(r.formDB->DB1, r.ini, *r.afak,
                                   readNavSettings(navSettingsPath(r.programFolder, r.companyFolder)));
        xml = builder.build(args.number, options);
    } catch (const InvoiceDataError& e) {
        return failed(e.message());
    } catch (const EDatabaseError& e) {
        return failed(e.message());
    } catch (const StartUpError& e) {
        return failed(e.message());
    }

    // A temporary file beside the target, renamed over it only when it is complete.
    QSaveFile file(target);
    // A short write counts as a failure as well; without commit the temporary file is discarded
    // and the target keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size() || !file.commit())
        return failed(QStringLiteral("Az XML állomány nem írható: \"%1\": %2")
                          .arg(QDir::toNativeSeparators(target), file.errorString()));
    // On success the result is returned as constructed, since only failed sets the status and
    // message.
    return result;
}

} // namespace nav
