#include "Headless.h"

#include "ConnectionFile.h"
#include "MentvisJob.h"
#include "Clock.h"
#include "Prompt.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace mentvis {

namespace {

void say(const QString& text) {
    std::fputs((QStringLiteral("Mentvis: ") + text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

/// Messages go to standard error; questions take their default answer; the disk questions keep
/// the proposed folder.
class StderrPrompts : public prompt::Service {
public:
    prompt::Answer ask(const prompt::Request& r) override {
        if (r.kind != prompt::Kind::Folder) say(r.caption + QStringLiteral(": ") + QString(r.text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        prompt::Answer a;
        a.button = r.defaultButton != prompt::Button::None ? r.defaultButton : prompt::Button::Ok;
        a.text = r.value;
        return a;
    }
};

} // namespace

bool isHeadless(const QStringList& args) { return args.contains(QStringLiteral("--to")) || args.contains(QStringLiteral("--from")); }

int runHeadless(const QStringList& args, const QString& programFolder) {
    const QString word = args.value(0);
    const bool backup = word == QLatin1String("BACKUP");
    const bool restore = word == QLatin1String("RESTORE");
    const QString option = backup ? QStringLiteral("--to") : QStringLiteral("--from");
    const int at = args.indexOf(option);
    const QString file = at > 0 ? args.value(at + 1) : QString();
    if ((!backup && !restore) || file.isEmpty() || file.startsWith(QLatin1String("--"))) {
        say(QStringLiteral("használat: Mentvis BACKUP --to FÁJL.zip | Mentvis RESTORE --from FÁJL.zip --yes"));
        return 2;
    }
    if (restore && !args.contains(QStringLiteral("--yes"))) {
        say(QStringLiteral("A visszatöltés felülírja a(z) adatbázis tábláit: a --yes kapcsoló kell hozzá."));
        return 2;
    }
    StderrPrompts prompts;
    prompt::install(&prompts);
    QString iniError;
    const ConnectionSettings settings = connectionfile::read(programFolder, &iniError);
    if (!iniError.isEmpty()) say(iniError);
    Session session(programFolder, settings);
    Callbacks cb;
    cb.progressLine = [](const QString& t) { say(t); };
    cb.step = [backup](int i, bool done) {
        static const char* const backupSteps[] = {"Elõkészités", "Tömörités -> work.zip", "Táblák felszabadítása",
                                                  "Tömöritett fájl másolása"};
        static const char* const restoreSteps[] = {"Elõkészités", "zip teszteléselása", "zip kicsomagolása", "Táblák felszabadítása"};
        if (i >= 0 && i < 4)
            say(QString::fromUtf8(backup ? backupSteps[i] : restoreSteps[i]) + (done ? QStringLiteral(": kész") : QStringLiteral("...")));
    };
    const QString archive = QFileInfo(file).absoluteFilePath();
    int rc = 1;
    try {
        session.prepareWorkFolder();
        if (backup) {
            Backup job(session, cb);
            const auto r = job.run(archive, descriptionText(settings.abnev, clock_::now()));
            if (r == Backup::Result::Done) {
                say(QStringLiteral("Mentés elkészült.") + QStringLiteral(" (") + archive + QLatin1Char(')'));
                rc = 0;
            }
        } else {
            Restore job(session, cb);
            job.open(archive);
            job.run();
            say(QStringLiteral("Visszatöltés kész."));
            rc = 0;
        }
    } catch (const Failure& f) {
        say(f.caption + QStringLiteral(": ") + f.text);
    }
    session.disconnect();
    prompt::install(nullptr);
    return rc;
}

} // namespace mentvis
