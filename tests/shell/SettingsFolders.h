#pragma once
// A program folder with a company folder in it, and a machine configuration file of the test's
// own, for the tests of the settings files.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace settingstest {

struct Folders {
    QTemporaryDir tmp;
    QString program = tmp.path();
    QString company = tmp.path() + "/blvceg";

    Folders() {
        QDir().mkpath(company);
        qputenv("BILVORA_MACHINE_CONFIG", (tmp.path() + "/machine/gepszam.ini").toUtf8());
    }
    ~Folders() { qunsetenv("BILVORA_MACHINE_CONFIG"); }
};

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

} // namespace settingstest
