#pragma once
// Files the previewer writes (exports, the character print file) appear whole or not at all:
// the bytes go into a temporary file beside the target, which is then renamed over it.
#include <QByteArray>
#include <QList>
#include <QString>

namespace listerv {

/// Writes `bytes` as the file at `path`, replacing an old one only when the new one is complete.
/// False, with a Hungarian `error` naming the file and the reason, when it cannot be written.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error);

/// A set of files written together: each is complete or absent, and when one of them cannot be
/// written none of them replaces its old file.
struct FileContent {
    QString path;
    QByteArray bytes;
};
bool writeWholeFiles(const QList<FileContent>& files, QString* error);

/// "A(z) "<name>" fájl nem írható: <reason>", the reason in Hungarian.
QString cannotWrite(const QString& path, const QString& reason);

} // namespace listerv
