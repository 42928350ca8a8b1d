/*
 * Writes output files so that each target is replaced only by complete content. A single file goes
 * through QSaveFile, which replaces its target only on commit. Several files are first written in
 * full to hidden temporaries beside their targets, then moved over the targets one after another
 * with filereplace::moveReplacing. Every failure becomes a Hungarian message through cannotWrite.
 */
#include "WholeFile.h"

#include "FileReplace.h"
#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace listerv {

QString cannotWrite(const QString& path, const QString& reason) {
    // The path is shown with native separators, and the reason goes through syserror::hungarian.
    return QStringLiteral("A(z) \"%1\" fájl nem írható: %2").arg(QDir::toNativeSeparators(path), syserror::hungarian(reason));
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(path);
    // A short write or a failed commit leaves the old file in place, and QSaveFile discards the
    // uncommitted data.
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit()) return true;
    if (error) *error = cannotWrite(path, f.errorString());
    return false;
}

bool writeWholeFiles(const QList<FileContent>& files, QString* error) {
    // An empty list runs every loop zero times and returns true.
    if (files.size() == 1) return writeWholeFile(files.front().path, files.front().bytes, error);
    // Every file into a temporary one beside its target first; only when all of them are
    // complete are they renamed over the targets.
    std::vector<std::unique_ptr<QTemporaryFile>> temps;
    // Removes every temporary made so far.
    auto fail = [&](const QString& path, const QString& reason) {
        for (auto& t : temps) t->remove();
        if (error) *error = cannotWrite(path, reason);
        return false;
    };
    for (const FileContent& c : files) {
        const QFileInfo target(c.path);
        // Example: "/out/rep.csv" gets "/out/.rep.csv.XXXXXX", a hidden file in the same folder as
        // its target.
        auto t = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                                  QStringLiteral(".XXXXXX"));
        // The temporary must outlive close() until it is moved; the failure paths remove it
        // explicitly.
        t->setAutoRemove(false);
        if (!t->open()) return fail(c.path, t->errorString());
        temps.push_back(std::move(t));
        QTemporaryFile& f = *temps.back();
        if (f.write(c.bytes) != c.bytes.size() || !f.flush()) return fail(c.path, f.errorString());
        // Gives the new file owner read and write, and group and others read, rather than the
        // temporary's own permissions.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        f.close();
    }
    // A folder standing where a file is to go would stop the renames half way.
    for (const FileContent& c : files) {
        // Checked before any move, so a folder in the way replaces nothing.
        if (QFileInfo(c.path).isDir()) {
            for (auto& t : temps) t->remove();
            if (error) *error = cannotWrite(c.path, QStringLiteral("Is a directory"));
            return false;
        }
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        QString why;
        // A failed move removes the temporaries from this one on; targets already moved are not
        // touched.
        if (!filereplace::moveReplacing(temps[size_t(i)]->fileName(), files[i].path, &why)) {
            for (size_t j = size_t(i); j < temps.size(); ++j) temps[j]->remove();
            if (error) *error = cannotWrite(files[i].path, why);
            return false;
        }
    }
    return true;
}

} // namespace listerv
