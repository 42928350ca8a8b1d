#include "CompanyTexts.h"

#include "FileLookup.h"
#include "IniFile.h"
#include "IniOverlay.h"

#include <QFileInfo>

namespace companytexts {

namespace {

QString languageFileName(const QString& language) { return language + QStringLiteral(".ini"); }

bool isBare(const QString& entry) { return entry.isEmpty() || entry == QLatin1String("S:"); }

} // namespace

EntryType typeOfEntry(const QString& entry) {
    const QChar t = entry.isEmpty() ? QChar() : entry.at(0).toUpper();
    if (t == QLatin1Char('I')) return EntryType::Integer;
    if (t == QLatin1Char('B')) return EntryType::YesNo;
    return EntryType::Text;
}

int integerValue(const QString& value) {
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    return ok ? v : 0;
}

bool yesNoValue(const QString& value) {
    return value.startsWith(QLatin1Char('I'), Qt::CaseInsensitive) || value.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

TextsFile load(const QString& programFolder, const QString& companyFolder, const QString& language) {
    TextsFile out;
    const QString name = languageFileName(language);
    const QString inCompany = companyFolder.isEmpty() ? QString() : findFile(companyFolder, name);
    out.path = !inCompany.isEmpty() && QFileInfo(inCompany).isFile() ? inCompany : findFile(programFolder, name);
    out.savePath = companyFolder.isEmpty() ? out.path : (inCompany.isEmpty() ? findFile(companyFolder, name) : inCompany);

    const IniFile ini = openSettingsFile(out.path, programFolder);
    const IniFile programFile(findFile(programFolder, name));
    for (const QString& section : ini.readSections()) {
        if (section.compare(kLabelSection, Qt::CaseInsensitive) == 0) continue;
        TextSection sec;
        sec.name = section;
        sec.captionEntry = ini.readString(kLabelSection, section, section);
        for (const QString& key : ini.readSection(section)) {
            TextField f;
            f.key = key;
            f.labelEntry = ini.readString(kLabelSection, key, QStringLiteral("S:") + key);
            if (isBare(f.labelEntry))
                f.labelEntry = programFile.readString(kLabelSection, key, QStringLiteral("S:") + key);
            f.hidden = f.labelEntry.startsWith(QLatin1Char('H'), Qt::CaseInsensitive);
            f.type = typeOfEntry(f.labelEntry);
            f.caption = f.labelEntry.mid(2);
            f.value = ini.readString(section, key);
            sec.fields << f;
        }
        out.sections << sec;
    }
    return out;
}

bool save(const TextsFile& file, const QString& programFolder, QString* error) {
    IniFile ini;
    if (QFileInfo(file.savePath).isFile()) {
        ini = openSettingsFile(file.savePath, programFolder);
    } else {
        // The company's own copy is made from the file that was read.
        ini = IniFile::fromBytes(IniFile(file.path).toBytes(), file.savePath);
    }
    for (const TextSection& sec : file.sections) {
        for (const TextField& f : sec.fields) {
            if (!f.hidden) {
                switch (f.type) {
                case EntryType::Text: ini.writeString(sec.name, f.key, f.value); break;
                case EntryType::Integer: ini.writeInteger(sec.name, f.key, integerValue(f.value)); break;
                case EntryType::YesNo: ini.writeString(sec.name, f.key, yesNoValue(f.value) ? QStringLiteral("I") : QStringLiteral("N")); break;
                }
            }
            ini.writeString(kLabelSection, f.key, f.labelEntry);
        }
        ini.writeString(kLabelSection, sec.name, sec.captionEntry);
    }
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

} // namespace companytexts
