/*
 * Loads a language's INI file of company texts into sections of typed fields for an editor, and
 * writes the edited values back. Each key's caption, type and visibility come from label entries,
 * looked up first in the loaded file, then in the program's copy of the language file, then in the
 * Hungarian file. VAT sections and VAT name keys without a label get generated captions. save
 * writes into the company's copy, making it from the file that was read when it does not yet
 * exist, and stores every label used, so that copy carries its own labels.
 */
#include "CompanyTexts.h"

#include "FileLookup.h"
#include "IniFile.h"
#include "IniOverlay.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace companytexts {

namespace {

QString languageFileName(const QString& language) { return language + QStringLiteral(".ini"); }

const QString kHungarian = QStringLiteral("MAGYAR");

// An entry of only "S:" gives no caption text, so it counts as missing and the next file's label
// is tried.
bool isBare(const QString& entry) { return entry.isEmpty() || entry == QLatin1String("S:"); }

bool containsName(const QStringList& names, const QString& name) { return names.contains(name, Qt::CaseInsensitive); }

/// The files the labels are taken from, the first with an entry winning.
class LabelFiles {
public:
    void add(const IniFile& file) {
        // The same file twice (a language read from the program folder) adds nothing.
        for (const IniFile& f : files_)
            if (!file.fileName().isEmpty() && QFileInfo(f.fileName()).absoluteFilePath() == QFileInfo(file.fileName()).absoluteFilePath())
                return;
        // Insertion order is priority order: entry returns the first file's label.
        files_ << file;
    }
    /// The first entry that is not "S:" alone or empty; empty when none is.
    QString entry(const QString& name) const {
        for (const IniFile& f : files_) {
            const QString e = f.readString(kLabelSection, name);
            if (!isBare(e)) return e;
        }
        return {};
    }
    /// Every name of the label sections, each once, in the order of the files.
    QStringList names() const {
        QStringList out;
        for (const IniFile& f : files_)
            for (const QString& n : f.readSection(kLabelSection))
                if (!containsName(out, n)) out << n;
        return out;
    }

private:
    QList<IniFile> files_;
};

const QRegularExpression& vatSectionPattern() {
    // Matches section names such as "AFA_20120101", in any case: eight digits after AFA_, captured
    // as year, month and day.
    static const QRegularExpression re(QStringLiteral("^AFA_(\\d{4})(\\d{2})(\\d{2})$"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool isVatSection(const QString& name) { return vatSectionPattern().match(name).hasMatch(); }

/// "ÁFA nevek 2012.01.01-től" for the VAT names section of a date; empty for other sections.
QString vatSectionCaption(const QString& section) {
    const QRegularExpressionMatch m = vatSectionPattern().match(section);
    if (!m.hasMatch()) return {};
    // "AFA_20120101" gives the caption for the date 2012.01.01.
    return QStringLiteral("ÁFA nevek %1.%2.%3-tól").arg(m.captured(1), m.captured(2), m.captured(3));
}

/// The entry of a VAT key's short or long name ("ROVIDNEV-3", "HOSSZUNEV27"); empty for others.
QString vatNameEntry(const QString& key) {
    static const QRegularExpression re(QStringLiteral("^(ROVIDNEV|HOSSZUNEV)(-?\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(key);
    if (!m.hasMatch()) return {};
    const bool shortName = m.captured(1).compare(QLatin1String("ROVIDNEV"), Qt::CaseInsensitive) == 0;
    // "HOSSZUNEV27" gives "S:Hosszú név, ÁFA kulcs 27:", a text entry, so VAT name keys appear as
    // text fields.
    return (shortName ? QStringLiteral("S:Rövid név, ÁFA kulcs %1:") : QStringLiteral("S:Hosszú név, ÁFA kulcs %1:"))
        .arg(m.captured(2));
}

} // namespace

EntryType typeOfEntry(const QString& entry) {
    // Only the first letter decides, in any case: "i:..." is Integer, "B:..." is YesNo, and "S:",
    // "H:" or anything else is Text.
    const QChar t = entry.isEmpty() ? QChar() : entry.at(0).toUpper();
    if (t == QLatin1Char('I')) return EntryType::Integer;
    if (t == QLatin1Char('B')) return EntryType::YesNo;
    return EntryType::Text;
}

int integerValue(const QString& value) {
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    // Surrounding spaces are allowed; any other text, such as "12a" or an empty value, reads as 0.
    return ok ? v : 0;
}

bool yesNoValue(const QString& value) {
    // A value starting with "I" or "Y" in any case is yes ("igen", "Yes"); anything else,
    // including an empty value, is no.
    return value.startsWith(QLatin1Char('I'), Qt::CaseInsensitive) || value.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

TextsFile load(const QString& programFolder, const QString& companyFolder, const QString& language) {
    TextsFile out;
    const QString name = languageFileName(language);
    const QString inCompany = companyFolder.isEmpty() ? QString() : findFile(companyFolder, name);
    // The company folder's file is read when it exists as a file, otherwise the program folder's;
    // savePath points into the company folder when one is given, and is the file read when none
    // is.
    out.path = !inCompany.isEmpty() && QFileInfo(inCompany).isFile() ? inCompany : findFile(programFolder, name);
    out.savePath = companyFolder.isEmpty() ? out.path : (inCompany.isEmpty() ? findFile(companyFolder, name) : inCompany);

    const IniFile ini = openSettingsFile(out.path, programFolder);
    LabelFiles labels;
    labels.add(ini);
    // add skips the program's copy of the language file when that is the file already loaded.
    labels.add(IniFile(findFile(programFolder, name)));
    labels.add(IniFile(findFile(programFolder, languageFileName(kHungarian))));

    QStringList sections;
    for (const QString& section : ini.readSections())
        if (section.compare(kLabelSection, Qt::CaseInsensitive) != 0) sections << section;
    // When the file has no main section, one is put first, so the keys named only by labels have a
    // section to go in.
    if (!containsName(sections, kMainSection)) sections.prepend(kMainSection);
    QStringList keysInFile;
    // The keys of every section are gathered first, so a label-only key already present in any
    // section is not added to the main section again.
    for (const QString& section : sections) keysInFile << ini.readSection(section);

    for (const QString& section : sections) {
        TextSection sec;
        sec.name = section;
        sec.captionEntry = labels.entry(section);
        if (sec.captionEntry.isEmpty()) sec.captionEntry = vatSectionCaption(section);
        if (sec.captionEntry.isEmpty()) sec.captionEntry = section;
        QStringList keys = ini.readSection(section);
        const bool main = section.compare(kMainSection, Qt::CaseInsensitive) == 0;
        if (main) {
            // The keys only the labels name (not the captions of sections).
            for (const QString& key : labels.names())
                if (!containsName(keysInFile, key) && !containsName(sections, key) && !isVatSection(key) &&
                    !labels.entry(key).startsWith(QLatin1Char('H'), Qt::CaseInsensitive))
                    keys << key;
        }
        for (const QString& key : keys) {
            TextField f;
            f.key = key;
            f.labelEntry = labels.entry(key);
            if (f.labelEntry.isEmpty()) f.labelEntry = vatNameEntry(key);
            // A key with no label at all appears as a text field named after itself: key "XY" gets
            // "S:XY" and the caption "XY".
            if (f.labelEntry.isEmpty()) f.labelEntry = QStringLiteral("S:") + key;
            f.hidden = f.labelEntry.startsWith(QLatin1Char('H'), Qt::CaseInsensitive);
            f.type = typeOfEntry(f.labelEntry);
            // The caption is the entry after its two-character type prefix: "I:Count" gives
            // "Count".
            f.caption = f.labelEntry.mid(2);
            // inFile tells save whether the key was already in the file; a key named only by a
            // label is written only once it has been changed.
            f.inFile = ini.valueExists(section, key);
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
            // Hidden fields, and keys that were neither in the file nor changed, are not written.
            // Integers go through integerValue, so "abc" is stored as 0, and yes/no values are
            // stored as "I" or "N".
            if (!f.hidden && (f.inFile || f.changed)) {
                switch (f.type) {
                case EntryType::Text: ini.writeString(sec.name, f.key, f.value); break;
                case EntryType::Integer: ini.writeInteger(sec.name, f.key, integerValue(f.value)); break;
                case EntryType::YesNo: ini.writeString(sec.name, f.key, yesNoValue(f.value) ? QStringLiteral("I") : QStringLiteral("N")); break;
                }
            }
            // Every field's label entry is written, hidden ones and generated VAT ones included,
            // and so is every section's caption entry.
            ini.writeString(kLabelSection, f.key, f.labelEntry);
        }
        ini.writeString(kLabelSection, sec.name, sec.captionEntry);
    }
    if (ini.save()) return true;
    // On failure the IniFile's error text is passed back through error when one is given.
    if (error) *error = ini.errorString();
    return false;
}

} // namespace companytexts
