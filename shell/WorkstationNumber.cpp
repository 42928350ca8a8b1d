/*
 * Keeps one number per machine in an INI file. configPath() chooses the file: first the
 * environment override, then the machine-wide file when it can be written, then the user's
 * configuration folder. read() and write() use one section and key in that file, and ask() prompts
 * for a new value and checks it, leaving storing it to the caller.
 */
#include "WorkstationNumber.h"

#include "IniFile.h"
#include "Prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace workstationnumber {

namespace {

const QString kSection = QStringLiteral("QARDOBT");
const QString kKey = QStringLiteral("BILVORA_GEPSZAM");
// Stands for "no usable number"; read() turns it into 0.
constexpr int kMissing = -1;

/// True when `path` can be written, or created in a folder that can be (created and) written.
bool canWrite(const QString& path) {
    QFileInfo info(path);
    if (info.exists()) return info.isWritable();
    // For a path that does not exist yet, the answer comes from the nearest folder above it that
    // cdUp() reaches; e.g. with no /etc/bilvora, the writability of /etc decides. The result is
    // false once cdUp() fails.
    for (QDir dir = info.dir();; ) {
        if (dir.exists()) return QFileInfo(dir.absolutePath()).isWritable();
        if (!dir.cdUp()) return false;
    }
}

int readFrom(const QString& path) {
    if (!QFileInfo(path).isFile()) return kMissing;
    const int n = IniFile(path).readInteger(kSection, kKey, kMissing);
    // Negative stored values count as missing, so read() reports them as 0.
    return n < 0 ? kMissing : n;
}

} // namespace

QString machineFile() {
    return QStringLiteral("/etc/bilvora/gepszam.ini");
}

QString configPath() {
    const QString overridePath = qEnvironmentVariable("BILVORA_MACHINE_CONFIG");
    if (!overridePath.isEmpty()) return overridePath;
    if (canWrite(machineFile())) return machineFile();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/bilvora/gepszam.ini");
}

int read() {
    const QString path = configPath();
    int n = readFrom(path);
    // The machine-wide fallback applies only when the user's file was chosen; with the environment
    // override set, that file alone counts.
    if (n == kMissing && path != machineFile() && qEnvironmentVariableIsEmpty("BILVORA_MACHINE_CONFIG"))
        n = readFrom(machineFile());
    return n == kMissing ? 0 : n;
}

bool write(int number, QString* error) {
    const QString path = configPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    IniFile ini(path);
    ini.writeInteger(kSection, kKey, number);
    // When writeInteger() leaves the file unmodified, no save is attempted and the call succeeds.
    if (!ini.isModified()) return true;
    if (!ini.save()) {
        if (error) *error = ini.errorString();
        return false;
    }
    return true;
}

bool ask(int current, int* chosen) {
    QString value = QString::number(current);
    if (!prompt::input(QStringLiteral("BILVORA"), QStringLiteral("Gépszám:"), value)) return false;
    bool ok = false;
    const int n = value.trimmed().toInt(&ok, 10);
    // Negative numbers would make invalid work table names ("WSZLAFEJ-5"); the upper bound keeps
    // the temporary invoice number -1000 - n within an integer.
    if (!ok || n < 0 || n > 999999999) return false;
    if (chosen) *chosen = n;
    return true;
}

} // namespace workstationnumber
