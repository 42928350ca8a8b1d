/*
 * Fills the settings record through one key table. Each row binds a section and key name to a
 * member pointer of Tini, with its kind, its cut width, and whether it is written back to the
 * company file or to language files. readCompanySettings runs the language list, the company file,
 * the number ranges, an optional callback and the Hungarian texts, in that order. Each reading
 * pass then writes the keys it keeps back with the values now in force. Failures to open or save
 * are collected as "file: reason" lines and do not stop the reading.
 */
#include "Tini.h"

#include "FileLookup.h"
#include "IniOverlay.h"

#include <QFileInfo>

namespace {

const QString kIni = QStringLiteral("INI");
const QString kSetupLabel = QStringLiteral("SETUPLABEL");
const QString kNoOwnNumber = QStringLiteral("-NINCS-");
const QString kBlvIni = QStringLiteral("BLV.INI");

enum class Kind {
    Text,      // cut to `width` when it is not 0
    UpperText, // trimmed and upper-cased
    Integer,
    Flag10,    // numeric 1/0: any other integer counts as 1
};

// Whether a key is part of the language text files, and whether it is written back there.
enum class InLanguage { No, WrittenBack, ReadOnly };

// One row of the key table. Exactly one of text, number and flag is set, matching kind; the
// builder functions below leave the other two null, and readKey and writeKey use only the pointer
// that kind selects.
struct Key {
    const char* section;
    const char* name;
    Kind kind;
    int width;
    QString Tini::*text;
    int Tini::*number;
    bool Tini::*flag;
    bool writtenBack; // to "BLV.INI"
    InLanguage language;
};

constexpr bool W = true;   // written back to "BLV.INI"
constexpr bool R = false;  // only read from "BLV.INI"
constexpr InLanguage LW = InLanguage::WrittenBack;
constexpr InLanguage LR = InLanguage::ReadOnly;
constexpr InLanguage NL = InLanguage::No;

constexpr Key text(const char* section, const char* name, QString Tini::*field, int width, bool wb, InLanguage l) {
    return {section, name, Kind::Text, width, field, nullptr, nullptr, wb, l};
}
constexpr Key upper(const char* section, const char* name, QString Tini::*field, bool wb) {
    return {section, name, Kind::UpperText, 0, field, nullptr, nullptr, wb, NL};
}
constexpr Key integer(const char* section, const char* name, int Tini::*field, bool wb, InLanguage l) {
    return {section, name, Kind::Integer, 0, nullptr, field, nullptr, wb, l};
}
constexpr Key flag10(const char* section, const char* name, bool Tini::*field, bool wb) {
    return {section, name, Kind::Flag10, 0, nullptr, nullptr, field, wb, NL};
}

// The keys of "BLV.INI" in file order, with their widths and where they are written back.
const Key kKeys[] = {
    text("INI", "SZNEV1", &Tini::SZNEV1, 50, W, LW),
    text("INI", "SZNEV2", &Tini::SZNEV2, 50, W, LW),
    text("INI", "SZNEV3", &Tini::SZNEV3, 50, W, LW),
    text("INI", "BANK", &Tini::BANK, 50, W, LW),
    text("INI", "ADOSZ", &Tini::ADOSZ, 50, W, LW),
    text("INI", "BETUJEL", &Tini::BETUJEL, 10, R, NL),
    integer("INI", "BIZSZAMW", &Tini::BIZSZAMW, W, NL),
    text("INI", "EUADOSZ", &Tini::EUADOSZ, 0, W, LR),
    text("INI", "EUADOSZ_STR", &Tini::EUADOSZ_STR, 0, W, LW),
    text("INI", "ELSO_PLD_STR", &Tini::ELSO_PLD_STR, 0, W, LW),
    text("INI", "MASOD_PLD_STR", &Tini::MASOD_PLD_STR, 0, W, LW),
    text("INI", "MASOLAT_STR", &Tini::MASOLAT_STR, 0, W, LW),
    text("INI", "STORNOZO_STR", &Tini::STORNOZO_STR, 0, W, LW),
    text("INI", "TERVEZET", &Tini::TERVEZET, 0, W, NL),
    text("PRNINI", "FASTPRINT", &Tini::FASTPRINT, 0, W, NL),
    text("PRNINI", "NEGYSZOGVONAL", &Tini::NEGYSZOGVONAL, 0, W, NL),
    flag10("PRNINI", "UTSOMAGYAR", &Tini::UTSOMAGYAR, R),
    upper("INI", "FTAFAKELL", &Tini::FTAFAKELL, W),
    integer("INI", "CIKKNEVHOSSZ", &Tini::CIKKNEVHOSSZ, W, NL),
    text("INI", "ELOLEG_STR", &Tini::ELOLEG_STR, 0, W, LW),
    text("INI", "VEGSZAMLA_STR", &Tini::VEGSZAMLA_STR, 0, W, NL),
    text("INI", "SZLASZAM0", &Tini::SZLASZAM0, 20, W, NL),
    integer("INI", "DEFFIZMOD", &Tini::DEFFIZMOD, W, NL),
    integer("INI", "DEFSZKAT", &Tini::DEFSZKAT, W, NL),
    text("INI", "SZLA_STR", &Tini::SZLA_STR, 40, W, LW),
    text("INI", "TERV_STR", &Tini::TERV_STR, 40, W, LW),
    text("INI", "JOV_STR", &Tini::JOV_STR, 40, W, LW),
    text("INI", "TM_STR", &Tini::TM_STR, 10, W, LW),
    text("INI", "TM_STR2", &Tini::TM_STR2, 40, W, LW),
    text("INI", "MAA_STR", &Tini::MAA_STR, 0, W, LW),
    text("INI", "MENTESAFAALOL", &Tini::MENTESAFAALOL, 0, W, LW),
    text("INI", "EXPIMP", &Tini::EXPIMP, 0, W, LW),
    text("INI", "EXPORTIMPORT", &Tini::EXPORTIMPORT, 0, W, LW),
    text("INI", "NA_STR", &Tini::NA_STR, 40, W, LW),
    text("INI", "DOCU", &Tini::DOCU, 20, W, NL),
    text("INI", "SPEDITOR", &Tini::SPEDITOR, 1, W, NL),
    text("INi", "Str1", &Tini::Str1, 40, R, LW),
    text("INi", "Str2", &Tini::Str2, 40, R, LW),
    text("INi", "Str3", &Tini::Str3, 40, R, LW),
    text("INi", "Str4", &Tini::Str4, 40, R, LW),
    text("INi", "Str5", &Tini::Str5, 40, R, LW),
    text("INI", "Egysar", &Tini::Egysar, 0, R, NL),
    text("INI", "Mennyiseg", &Tini::Mennyiseg, 0, R, NL),
    text("INI", "PBSETUPENABLE", &Tini::PBSETUPENABLE, 0, W, NL),
    text("INI", "FOLYTATSTR", &Tini::FOLYTATSTR, 40, R, LW),
    text("INI", "FOLYTATASSTR", &Tini::FOLYTATASSTR, 40, R, LW),
    text("INI", "PARTBRLAST", &Tini::PARTBRLAST, 1, W, NL),
    text("INI", "CIKKBRLAST", &Tini::CIKKBRLAST, 1, W, NL),
    text("INI", "SZLABRLAST", &Tini::SZLABRLAST, 1, W, NL),
    integer("INI", "PRNPLD", &Tini::PRNPLD, W, LR),
    text("INI", "EGYEDIFOCIM", &Tini::EGYEDIFOCIM, 0, W, NL),
    flag10("INI", "CIMLETKER", &Tini::CIMLETKER, W),
};

// A width of 0 means no limit. For example, width 10 turns "ABCDEFGHIJKL" into "ABCDEFGHIJ".
QString cut(const QString& value, int width) {
    return width > 0 ? value.left(width) : value;
}

/// Reads one key into `record`; a missing key (or, for numbers, one that is not a number) takes
/// its value from `defaults`.
void readKey(const IniFile& ini, const Key& k, Tini& record, const Tini& defaults) {
    const QString section = QString::fromLatin1(k.section);
    const QString name = QString::fromLatin1(k.name);
    switch (k.kind) {
    case Kind::Text:
        // The cut is applied to whatever readString returns, so a default taken from the record is
        // held to the width as well.
        record.*k.text = cut(ini.readString(section, name, defaults.*k.text), k.width);
        break;
    case Kind::UpperText:
        // Trimming and upper-casing turn a stored " i " into "I", which isYes accepts.
        record.*k.text = ini.readString(section, name, defaults.*k.text).trimmed().toUpper();
        break;
    case Kind::Integer:
        record.*k.number = ini.readInteger(section, name, defaults.*k.number);
        break;
    case Kind::Flag10:
        record.*k.flag = ini.readInteger(section, name, defaults.*k.flag ? 1 : 0) != 0;
        break;
    }
}

// Writes the record's current value, so a text that reading cut or upper-cased replaces the longer
// or raw text in the file once it is saved.
void writeKey(IniFile& ini, const Key& k, const Tini& record) {
    const QString section = QString::fromLatin1(k.section);
    const QString name = QString::fromLatin1(k.name);
    switch (k.kind) {
    case Kind::Text:
    case Kind::UpperText:
        ini.writeString(section, name, record.*k.text);
        break;
    case Kind::Integer:
        ini.writeInteger(section, name, record.*k.number);
        break;
    case Kind::Flag10:
        ini.writeInteger(section, name, record.*k.flag ? 1 : 0);
        break;
    }
}

// Saves only after a write changed the file. A failed save adds "file: reason"; the values already
// read stay in the record. With saveErrors null, failures go unreported.
void saveIfModified(IniFile& ini, QStringList* saveErrors) {
    if (ini.isModified() && !ini.save() && saveErrors)
        saveErrors->append(ini.fileName() + QStringLiteral(": ") + ini.errorString());
}

// An open error is recorded together with the path, but the returned file is still handed back,
// and the caller reads and writes it as usual.
IniFile open(const QString& path, const QString& programFolder, QStringList* saveErrors) {
    QString error;
    IniFile ini = openSettingsFile(path, programFolder, &error);
    if (!error.isEmpty() && saveErrors) saveErrors->append(path + QStringLiteral(": ") + error);
    return ini;
}

} // namespace

void Tini::readCompanySettings(const QString& programFolder, const QString& companyFolder,
                               const std::function<void()>& afterRanges, QStringList* saveErrors) {
    // The number ranges need firstNumbers from the company file. The Hungarian texts come last, so
    // the language keys they hold replace the values taken from "BLV.INI".
    readLanguageList(programFolder, saveErrors);
    readCompanyFile(programFolder, companyFolder, saveErrors);
    computeNumberRanges();
    if (afterRanges) afterRanges();
    readHungarianTexts(programFolder, companyFolder, saveErrors);
}

void Tini::readLanguageList(const QString& programFolder, QStringList* saveErrors) {
    IniFile ini = open(findFile(programFolder, QStringLiteral("NYELVEK.INI")), programFolder, saveErrors);
    const QString list = ini.readString(kIni, QStringLiteral("NYELVEK"), QStringLiteral("MAGYAR,ANGOL,NÉMET"));
    languages.clear();
    // Names are trimmed and empty ones dropped, so " MAGYAR, ,ANGOL" gives MAGYAR and ANGOL. The
    // raw string, not the cleaned list, is what gets written back.
    for (const QString& name : list.split(QLatin1Char(',')))
        if (!name.trimmed().isEmpty()) languages.append(name.trimmed());
    ini.writeString(kIni, QStringLiteral("NYELVEK"), list);
    saveIfModified(ini, saveErrors);
}

void Tini::readCompanyFile(const QString& programFolder, const QString& companyFolder, QStringList* saveErrors) {
    IniFile ini = open(findFile(companyFolder, kBlvIni), programFolder, saveErrors);
    // A fresh Tini carries the member initialisers; these serve as the defaults for every missing
    // key.
    const Tini defaults;
    for (const Key& k : kKeys)
        readKey(ini, k, *this, defaults);

    banks.fill(QString());
    for (int n = 0; n < kBanks; ++n) {
        const QString bank = cut(ini.readString(kIni, QStringLiteral("BANK%1").arg(n)), 50);
        // Only non-empty BANKn values are stored. The other entries stay empty, so bankLine can
        // fall through to BANK20 or BANK.
        if (!bank.isEmpty()) banks[n] = bank;
    }

    for (int n = 0; n < kMethods; ++n) {
        // "-NINCS-" as the default marks a missing key. For example, with SZLASZAM0_3 absent,
        // firstNumbers[3] becomes SZLASZAM0, which has already been cut to 20 characters.
        const QString first = ini.readString(kIni, QStringLiteral("SZLASZAM0_%1").arg(n), kNoOwnNumber);
        firstNumbers[n] = first == kNoOwnNumber ? SZLASZAM0 : first;
    }

    for (const Key& k : kKeys)
        if (k.writtenBack) writeKey(ini, k, *this);
    saveIfModified(ini, saveErrors);
}

void Tini::computeNumberRanges() {
    numberRanges = ::computeNumberRanges(firstNumbers);
}

// For example, starts 1, 5000, 1000 and the rest 1 give [1,1000) to every method starting at 1,
// [1000,5000) and [5000,999999999). Equal starts share one range.
std::array<NumberRange, Tini::kMethods> computeNumberRanges(const std::array<QString, Tini::kMethods>& firstNumbers) {
    std::array<qint64, Tini::kMethods> starts{};
    for (int n = 0; n < Tini::kMethods; ++n) {
        bool ok = false;
        // Base 10 after trimming, so "0000001" is 1. Text that is not a number, or a number too
        // large for qint64, falls back to 1.
        const qint64 v = firstNumbers[n].trimmed().toLongLong(&ok, 10);
        starts[n] = ok ? v : 1;
    }
    std::array<NumberRange, Tini::kMethods> ranges;
    for (int n = 0; n < Tini::kMethods; ++n) {
        ranges[n].start = starts[n];
        ranges[n].limit = Tini::kNoLimit;
        bool found = false;
        for (qint64 other : starts) {
            // found tells "no limit yet" apart from the kNoLimit placeholder, so even a start
            // above 999999999 can become another method's limit.
            if (other > starts[n] && (!found || other < ranges[n].limit)) {
                ranges[n].limit = other;
                found = true;
            }
        }
    }
    return ranges;
}

void Tini::readLanguageFile(const QString& path, const QString& programFolder, QStringList* saveErrors) {
    IniFile ini = open(path, programFolder, saveErrors);
    // The record's values are the defaults: a key the file lacks keeps the company file's value.
    const Tini current = *this;
    // Only rows marked WrittenBack or ReadOnly are read here. The snapshot is the default, so a
    // missing key keeps the company file's value, already cut.
    for (const Key& k : kKeys)
        if (k.language != InLanguage::No) readKey(ini, k, *this, current);
    // A language file that still holds the placeholder has no bank account of its own: the
    // company's (from "BLV.INI") stays.
    if (BANK == Tini().BANK) BANK = current.BANK;

    // Replaced, not merged: only the file read last contributes, in the order readSection returns
    // the names.
    setupLabels.clear();
    for (const QString& name : ini.readSection(kSetupLabel))
        setupLabels.append({name, ini.readString(kSetupLabel, name)});

    for (const Key& k : kKeys)
        if (k.language == InLanguage::WrittenBack) writeKey(ini, k, *this);
    for (const auto& [name, value] : setupLabels)
        ini.writeString(kSetupLabel, name, value);
    saveIfModified(ini, saveErrors);
}

QString Tini::bankLine(int method) const {
    // An out-of-range method such as -1 or 21 skips straight to the BANK20, then BANK, fallback.
    // For example, method 3 with BANK3 empty and BANK20 "X" gives "X".
    if (method >= 0 && method < kBanks && !banks[std::size_t(method)].isEmpty()) return banks[std::size_t(method)];
    return banks[kBanks - 1].isEmpty() ? BANK : banks[kBanks - 1];
}

void Tini::readHungarianTexts(const QString& programFolder, const QString& companyFolder, QStringList* saveErrors) {
    readLanguageFile(languageFilePath(programFolder, companyFolder, QStringLiteral("MAGYAR")), programFolder,
                     saveErrors);
}

bool Tini::saveUtsomagyar(const QString& programFolder, const QString& companyFolder, bool value, QString* error) {
    // The record changes first, so it holds the new value even when the file cannot be written.
    // The file is opened directly, and an open error goes to error rather than to a list.
    UTSOMAGYAR = value;
    IniFile ini = openSettingsFile(findFile(companyFolder, kBlvIni), programFolder, error);
    ini.writeInteger(QStringLiteral("PRNINI"), QStringLiteral("UTSOMAGYAR"), value ? 1 : 0);
    // When the write leaves the file unmodified, nothing is saved and the result is true.
    if (!ini.isModified()) return true;
    if (!ini.save()) {
        if (error) *error = ini.errorString();
        return false;
    }
    return true;
}

// findFile matches any capitalisation. The company copy wins only as an existing regular file;
// otherwise the program folder's path is returned whether or not it exists, and readLanguageFile
// creates it there.
QString Tini::languageFilePath(const QString& programFolder, const QString& companyFolder, const QString& language) {
    const QString name = language + QStringLiteral(".INI");
    const QString inCompany = findFile(companyFolder, name);
    if (QFileInfo(inCompany).isFile()) return inCompany;
    return findFile(programFolder, name);
}

// The same choice as languageFilePath: the company's "BLV.INI" only when it exists as a file, else
// the program folder's path.
QString Tini::mainIniPath(const QString& programFolder, const QString& companyFolder) {
    const QString inCompany = findFile(companyFolder, kBlvIni);
    if (QFileInfo(inCompany).isFile()) return inCompany;
    return findFile(programFolder, kBlvIni);
}
