/*
 * Loads and saves Dbkarban's connection settings, its style settings and the SQL window's
 * position, all as files in a given folder. read starts from the struct defaults, lets "ABNEV.INI"
 * replace port, user and password, and then lets "Dbkarban.ini" replace any key it holds. write
 * puts every key back, but leaves a stored password it could not read untouched. readStyle and
 * readPlace fall back to defaults or to false instead of reporting errors.
 */
#include "DbkarbanSettings.h"

#include "FileLookup.h"
#include "IniFile.h"
#include "PlainLines.h"
#include "SecretStore.h"

#include <QFileInfo>

namespace dbkarbansettings {

namespace {
const QString kIni = QStringLiteral("INI");
const QString kStilus = QStringLiteral("STILUS");

QString fileIn(const QString& folder, const char* name) { return findFile(folder, QString::fromLatin1(name)); }

// `c` is filled only when parsing succeeds; a missing key or an unparsable text gives back `def`.
TColor colour(const IniFile& ini, const char* key, TColor def) {
    TColor c = def;
    return platformcolor::parse(ini.readString(kStilus, QString::fromLatin1(key)), &c) ? c : def;
}
} // namespace

DbkarbanSettings read(const QString& programFolder) {
    DbkarbanSettings s;
    // "ABNEV.INI" is optional and read first, so its PORT, USER and PSW act only as defaults for
    // the same keys in "Dbkarban.ini" below.
    const QString abnev = fileIn(programFolder, "ABNEV.INI");
    if (QFileInfo::exists(abnev)) {
        const IniFile server(abnev);
        s.port = server.readString(kIni, QStringLiteral("PORT"), s.port);
        s.user = server.readString(kIni, QStringLiteral("USER"), s.user);
        // Another user's password is not this tool's to keep: it starts empty instead (reading
        // leaves it empty then).
        secretstore::readProtected(server, kIni, QStringLiteral("PSW"), &s.password);
    }
    // The IniFile is built even when the file is missing, in which case every read below keeps the
    // value it already had.
    const IniFile ini(fileIn(programFolder, kFileName));
    s.dbName = ini.readString(kIni, QStringLiteral("DBNAME"), s.dbName);
    s.tableName = ini.readString(kIni, QStringLiteral("TABLENAME"), s.tableName);
    s.host = ini.readString(kIni, QStringLiteral("HOST"), s.host);
    s.dbDir = ini.readString(kIni, QStringLiteral("DBDIR"), s.dbDir);
    s.sqlMode = ini.readInteger(kIni, QStringLiteral("SQLMOD"), s.sqlMode);
    s.notepad = ini.readString(kIni, QStringLiteral("NOTEPAD"), s.notepad);
    // These win over "ABNEV.INI" only when the key is present; otherwise readString returns the
    // value read from there.
    s.port = ini.readString(kIni, QStringLiteral("PORT"), s.port);
    s.user = ini.readString(kIni, QStringLiteral("USER"), s.user);
    // A PSW present in "Dbkarban.ini" replaces the one from "ABNEV.INI". When it cannot be read,
    // passwordUnreadable is set so that write leaves the stored value alone and connect refuses,
    // asking for the password again.
    if (ini.valueExists(kIni, QStringLiteral("PSW")))
        s.passwordUnreadable = !secretstore::readProtected(ini, kIni, QStringLiteral("PSW"), &s.password);
    return s;
}

bool write(const QString& programFolder, const DbkarbanSettings& s, QString* error) {
    IniFile ini(fileIn(programFolder, kFileName));
    ini.writeString(kIni, QStringLiteral("DBNAME"), s.dbName);
    ini.writeString(kIni, QStringLiteral("TABLENAME"), s.tableName);
    ini.writeString(kIni, QStringLiteral("HOST"), s.host);
    ini.writeString(kIni, QStringLiteral("DBDIR"), s.dbDir);
    ini.writeInteger(kIni, QStringLiteral("SQLMOD"), s.sqlMode);
    ini.writeString(kIni, QStringLiteral("NOTEPAD"), s.notepad);
    ini.writeString(kIni, QStringLiteral("PORT"), s.port);
    ini.writeString(kIni, QStringLiteral("USER"), s.user);
    // An unreadable stored password is skipped, not overwritten. A failed protection stops the
    // write before anything is saved, with `error` already set by writeProtected.
    if (!s.passwordUnreadable && !secretstore::writeProtected(ini, kIni, QStringLiteral("PSW"), s.password, error))
        return false;
    // When none of the values differ from what the file held, nothing is written to disk and the
    // call still counts as a success.
    if (!ini.isModified()) return true;
    if (!ini.save()) {
        if (error) *error = ini.errorString();
        return false;
    }
    return true;
}

DbkarbanStyle readStyle(const QString& programFolder) {
    DbkarbanStyle st;
    // The program folder is set first so that it is the default when "Stilus.ini" has no DATDIR.
    st.datDir = programFolder;
    const IniFile ini(fileIn(programFolder, kStyleFileName));
    st.crTab = ini.readInteger(kStilus, QStringLiteral("CR_TAB"), st.crTab);
    st.datDir = ini.readString(kStilus, QStringLiteral("DATDIR"), st.datDir);
    st.normalSzin = colour(ini, "NormalSzin", st.normalSzin);
    st.ablakSzin = colour(ini, "AblakSzin", st.ablakSzin);
    st.hibaSzin = colour(ini, "HibaSzin", st.hibaSzin);
    st.nBetuSzin = colour(ini, "NBetuSzin", st.nBetuSzin);
    st.aBetuSzin = colour(ini, "ABetuSzin", st.aBetuSzin);
    st.hBetuSzin = colour(ini, "HBetuSzin", st.hBetuSzin);
    st.grSzorzo = ini.readInteger(kStilus, QStringLiteral("GrSzorzo"), st.grSzorzo);
    st.fontSzorzo = ini.readInteger(kStilus, QStringLiteral("FontSzorzo"), st.fontSzorzo);
    return st;
}

bool readPlace(const QString& folder, WindowPlace* place) {
    const QString path = fileIn(folder, kPlaceFileName);
    if (!QFileInfo::exists(path)) return false;
    QStringList lines;
    // Lines after the fourth are ignored; fewer than four gives false. For "10\n20\n800\n600" the
    // result is top 10, left 20, width 800 and height 600, and a single non-numeric line such as
    // "x" makes the whole read false, leaving `place` unchanged.
    if (!plainlines::read(path, &lines) || lines.size() < 4) return false;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = lines[i].trimmed().toInt(&ok);
        if (!ok) return false;
    }
    *place = {v[0], v[1], v[2], v[3]};
    return true;
}

// The line order written here, top, left, width and height, is the order readPlace expects.
bool writePlace(const QString& folder, const WindowPlace& p, QString* error) {
    return plainlines::write(fileIn(folder, kPlaceFileName),
                             {QString::number(p.top), QString::number(p.left), QString::number(p.width),
                              QString::number(p.height)},
                             error);
}

} // namespace dbkarbansettings
