/*
 * Runs the file-level backup or restore from the command line, with no window. parseArguments
 * checks the whole argument list first. run then builds a filebackup::Job from the program
 * folder's settings and installs StderrPrompts, so any question the operation asks is answered
 * with its default. Steps and progress, in tenths, are written to standard error. A Failure thrown
 * by backup or restore is printed and gives exit status 1; otherwise the status is 0.
 */
#include "Headless.h"

#include "DbkarbanSettings.h"
#include "FileBackup.h"
#include "ProgramFolder.h"
#include "Prompt.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace dbkarbanheadless {

namespace {

void say(const QString& text) {
    std::fputs((QStringLiteral("Dbkarban: ") + text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

/// Messages go to standard error; questions take their default answer.
class StderrPrompts : public prompt::Service {
public:
    // The request is printed on one line, with CRLF pairs replaced by spaces. The answer is the
    // request's default button, or Ok when it has none, with the request's own value as the text.
    prompt::Answer ask(const prompt::Request& r) override {
        say(r.caption + QStringLiteral(": ") +
            QString(r.text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        prompt::Answer a;
        a.button = r.defaultButton != prompt::Button::None ? r.defaultButton : prompt::Button::Ok;
        a.text = r.value;
        return a;
    }
};

int refuse(const QStringList& args) {
    say(QStringLiteral("hibás parancssor: ") + args.join(QLatin1Char(' ')));
    say(QStringLiteral("használat: Dbkarban BACKUP [gép/]adatbázis --to FÁJL.zip | "
                       "Dbkarban RESTORE [gép/]adatbázis --from FÁJL.zip --yes"));
    return 2;
}

} // namespace

Arguments parseArguments(const QStringList& args) {
    Arguments a;
    // Fewer than four words cannot hold the verb, target, option and file, so the result stays
    // invalid.
    if (args.size() < 4) return a;
    a.backup = args[0] == QLatin1String("BACKUP");
    if (!a.backup && args[0] != QLatin1String("RESTORE")) return a;
    const QString target = args[1];
    // Example: "srv/db1" gives host "srv" and database "db1"; "db1" has slash -1, so mid(0) keeps
    // the whole word; "/db1" has an empty host and is rejected.
    const int slash = target.lastIndexOf(QLatin1Char('/'));
    a.host = slash >= 0 ? target.left(slash) : QString();
    a.database = target.mid(slash + 1);
    if (a.database.isEmpty() || (slash >= 0 && a.host.isEmpty())) return a;
    const QString option = a.backup ? QStringLiteral("--to") : QStringLiteral("--from");
    for (int i = 2; i < args.size(); ++i) {
        // The option is taken only once, and only when a non-empty word not starting with "--"
        // follows. A repeated option, "--yes" on BACKUP, or any other word returns with valid
        // still false.
        if (args[i] == option && a.file.isEmpty() && i + 1 < args.size() && !args[i + 1].isEmpty() &&
            !args[i + 1].startsWith(QLatin1String("--"))) {
            a.file = args[++i];
        } else if (!a.backup && args[i] == QLatin1String("--yes") && !a.yes) {
            a.yes = true;
        } else {
            return a;
        }
    }
    a.valid = !a.file.isEmpty() && (a.backup || a.yes);
    return a;
}

bool isHeadless(const QStringList& args) {
    return args.contains(QStringLiteral("--to")) || args.contains(QStringLiteral("--from"));
}

int run(const QStringList& args, const QString& programFolder) {
    const Arguments parsed = parseArguments(args);
    if (!parsed.valid) {
        // A restore that named its file but lacked --yes gets this explanation before the usage
        // text.
        if (!parsed.backup && !parsed.file.isEmpty() && !parsed.yes)
            say(QStringLiteral(
                "A betöltés lecseréli az adatbázis összes tábláját: a --yes kapcsoló kell hozzá."));
        return refuse(args);
    }
    StderrPrompts prompts;
    prompt::install(&prompts);
    filebackup::Job job;
    job.login = dbkarbansettings::read(programFolder);
    if (!parsed.host.isEmpty()) job.login.host = parsed.host;
    job.database = parsed.database;
    job.programFolder = programFolder;
    filebackup::Callbacks cb;
    cb.step = [](const QString& step) { say(step); };
    // Example: done 350 of total 1000 gives tenth 3 and prints "30%" once, until the tenth
    // changes. A total of 0, the busy case, prints nothing.
    int lastTenth = -1;
    cb.bytes = [&lastTenth](qint64 done, qint64 total) {
        if (total <= 0) return;
        const int tenth = int(done * 10 / total);
        if (tenth != lastTenth) say(QString::number(tenth * 10) + QStringLiteral("%"));
        lastTenth = tenth;
    };
    // A relative path is resolved against the current directory.
    const QString archive = QFileInfo(parsed.file).absoluteFilePath();
    int rc = 1;
    try {
        if (parsed.backup) {
            filebackup::backup(
                job, QDir(programFolder).filePath(QString::fromLatin1(filebackup::kDescriptionEntry)),
                archive, cb);
            say(QStringLiteral("Mentés elkészült: ") + QDir::toNativeSeparators(archive));
        } else {
            filebackup::restore(job, archive, cb);
            say(QStringLiteral("Betöltés elkészült: ") + job.database);
        }
        rc = 0;
    } catch (const filebackup::Failure& f) {
        say(f.caption + QStringLiteral(": ") + f.text);
    }
    // The installed service is a local object, so it is uninstalled before run returns.
    prompt::install(nullptr);
    return rc;
}

int run(const QStringList& args) {
    return run(args, programFolder());
}

} // namespace dbkarbanheadless
