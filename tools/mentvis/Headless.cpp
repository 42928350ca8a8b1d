/*
 * Runs a backup or a restore from the command line without a window. parseArguments checks the
 * whole argument list, and runHeadless refuses anything that is not a complete window-less run. It
 * then installs a prompt service that answers every question with its default, drives a Session
 * with a Backup or Restore job, and turns the outcome into an exit status. Every message, step and
 * failure is printed to standard error through say().
 */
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

// Each message gets the prefix and a newline, is converted to the local 8-bit encoding and is
// flushed at once, so the lines appear in order even if the run ends abruptly.
void say(const QString& text) {
    std::fputs((QStringLiteral("Mentvis: ") + text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

/// Messages go to standard error; questions take their default answer; the disk questions keep
/// the proposed folder.
class StderrPrompts : public prompt::Service {
public:
    prompt::Answer ask(const prompt::Request& r) override {
        // Folder requests are the disk questions and are not printed. A message's line breaks
        // become spaces so it stays on one line. The answer carries the request's own value, so a
        // folder request keeps the proposed folder.
        if (r.kind != prompt::Kind::Folder) say(r.caption + QStringLiteral(": ") + QString(r.text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        prompt::Answer a;
        a.button = r.defaultButton != prompt::Button::None ? r.defaultButton : prompt::Button::Ok;
        a.text = r.value;
        return a;
    }
};

} // namespace

Arguments parseArguments(const QStringList& args) {
    Arguments a;
    if (args.isEmpty()) {
        a.mode = Arguments::Mode::Window;
        return a;
    }
    a.word = args[0];
    const bool backup = a.word == QLatin1String("BACKUP");
    if (!backup && a.word != QLatin1String("RESTORE")) return a;
    const QString option = backup ? QStringLiteral("--to") : QStringLiteral("--from");
    bool haveFile = false;
    // Every argument must be taken by a branch. A second --to/--from or --yes, --yes after BACKUP,
    // or an option followed by nothing, by an empty word or by another "--" word returns with the
    // mode still Invalid.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == option && !haveFile && i + 1 < args.size() && !args[i + 1].isEmpty() &&
            !args[i + 1].startsWith(QLatin1String("--"))) {
            a.file = args[++i];
            haveFile = true;
        } else if (!backup && args[i] == QLatin1String("--yes") && !a.yes) {
            a.yes = true;
        } else {
            return a;
        }
    }
    // ["BACKUP","--to","a.zip"] is Headless, and so is ["RESTORE","--from","a.zip"] even without
    // --yes, which runHeadless then refuses. ["RESTORE","--yes"] alone stays Invalid, and
    // ["BACKUP"] is Window.
    if (haveFile) a.mode = Arguments::Mode::Headless;
    else if (!a.yes) a.mode = Arguments::Mode::Window;
    return a;
}

int refuseArguments(const QStringList& args) {
    say(QStringLiteral("hibás parancssor: ") + args.join(QLatin1Char(' ')));
    say(QStringLiteral("használat: Mentvis [BACKUP | RESTORE] | Mentvis BACKUP --to FÁJL.zip | Mentvis RESTORE --from FÁJL.zip --yes"));
    return 2;
}

// The options are looked for anywhere, so a line such as "X --to f" counts as headless and is then
// refused by runHeadless with status 2.
bool isHeadless(const QStringList& args) { return args.contains(QStringLiteral("--to")) || args.contains(QStringLiteral("--from")); }

int runHeadless(const QStringList& args, const QString& programFolder) {
    const Arguments parsed = parseArguments(args);
    if (parsed.mode != Arguments::Mode::Headless) return refuseArguments(args);
    const bool backup = parsed.word == QLatin1String("BACKUP");
    const QString file = parsed.file;
    // A restore without --yes stops here, before anything connects.
    if (!backup && !parsed.yes) {
        say(QStringLiteral("A visszatöltés felülírja a(z) adatbázis tábláit: a --yes kapcsoló kell hozzá."));
        return 2;
    }
    StderrPrompts prompts;
    // The service is a local object, so it is uninstalled again before the function returns.
    prompt::install(&prompts);
    QString iniError;
    // A problem reading the connection file is reported, but the run goes on with the settings as
    // read.
    const ConnectionSettings settings = connectionfile::read(programFolder, &iniError);
    if (!iniError.isEmpty()) say(iniError);
    Session session(programFolder, settings);
    Callbacks cb;
    cb.progressLine = [](const QString& t) { say(t); };
    cb.step = [backup](int i, bool done) {
        static const char* const backupSteps[] = {"Elõkészités", "Tömörités -> work.zip", "Táblák felszabadítása",
                                                  "Tömöritett fájl másolása"};
        static const char* const restoreSteps[] = {"Elõkészités", "zip teszteléselása", "zip kicsomagolása", "Táblák felszabadítása"};
        // Both tables hold four names; an index outside 0..3 prints nothing.
        if (i >= 0 && i < 4)
            say(QString::fromUtf8(backup ? backupSteps[i] : restoreSteps[i]) + (done ? QStringLiteral(": kész") : QStringLiteral("...")));
    };
    // Made absolute against the current directory, so the copies and the success message use the
    // full path.
    const QString archive = QFileInfo(file).absoluteFilePath();
    // Stays 1 unless a job finishes: a cancelled backup or a caught Failure leaves it 1.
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
    // Reached after success and after a caught Failure alike.
    session.disconnect();
    prompt::install(nullptr);
    return rc;
}

} // namespace mentvis
