/*
 * Reads and writes INI files in Windows-1250 and keeps each line's text and line ending, so a
 * saved file differs from the one read only in lines written, added or removed. parse() splits the
 * bytes into sections of lines, with a header-less section first for lines before any header. On
 * first lookup each section builds a case-folded key index, which writes keep current and
 * deletions invalidate. Section and key names match without regard to case, and lookups take the
 * first of repeated sections and keys. While a ReadCache lives, a file whose stat stamp is
 * unchanged is not parsed again, and save() refreshes the kept copy.
 */
#include "IniFile.h"
#include "SystemError.h"

#include "CodePage.h"
#include "FileLookup.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <sys/stat.h>

namespace {

// The line ending of every line this code adds.
const QByteArray kCrLf("\r\n");

// Blanks and control characters around names and values are not part of them (as on Windows).
QString trimmed(QStringView s) {
    // Strips every character at or below ' ' from both ends, so "\t key \r" gives "key"; blanks
    // inside stay.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= ' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= ' ')
        --e;
    return s.mid(b, e - b).toString();
}

// A line break inside a name or value would end the line and start a new one in the file.
QString oneLine(const QString& s) {
    QString r = s;
    r.replace(QLatin1Char('\r'), QLatin1Char(' '));
    r.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Trimming after the replacement removes the blanks that a trailing line break left behind.
    return trimmed(r);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The index keys are case-folded, so "Nev" and "NEV" land in one slot.
QString foldedName(const QString& s) {
    return s.toCaseFolded();
}

// True when the file at `path` holds exactly `bytes`.
bool sameAsOnDisk(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A missing or unreadable file, or one of another size, counts as different, and a file of
    // another length is never read.
    if (!f.open(QIODevice::ReadOnly) || f.size() != bytes.size()) return false;
    return f.readAll() == bytes;
}

} // namespace

// The parsed files kept while a ReadCache lives, each with the state of the file it came from.
struct IniFile::Cache {
    // Device, inode, size and both nanosecond times must all match, so a file replaced by another
    // (a new inode) or rewritten with the same size still misses.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Stamp& o) const {
            return device == o.device && inode == o.inode && size == o.size &&
                   modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
                   changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
        }
    };
    struct Entry {
        Stamp stamp;
        QList<Section> sections;
    };

    // The number of ReadCaches alive at once; the kept entries last until the outermost one ends.
    static int& depth() {
        static int d = 0;
        return d;
    }
    static QHash<QString, Entry>& entries() {
        static QHash<QString, Entry> e;
        return e;
    }
    // Counts the real parses for each absolute path and is never cleared, so parseCount tells
    // whether a load came from the cache.
    static QHash<QString, int>& parses() {
        static QHash<QString, int> p;
        return p;
    }
    // The absolute path, so a relative spelling and an absolute one share one entry.
    static QString key(const QString& path) { return QFileInfo(path).absoluteFilePath(); }
    static bool stampOf(const QString& path, Stamp* out) {
        struct stat st;
        // A path that cannot be stat'ed, or is not a regular file, gets no stamp and is never
        // cached.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
        out->device = st.st_dev;
        out->inode = st.st_ino;
        out->size = st.st_size;
        out->modified = st.st_mtim;
        out->changed = st.st_ctim;
        return true;
    }
    /// Keeps `sections` as the content of the file at `path` as it is on disk now.
    static void keep(const QString& path, const QList<Section>& sections) {
        // When the saved file cannot be stat'ed, its old entry is dropped so that a stale copy is
        // never served.
        Stamp stamp;
        if (stampOf(path, &stamp))
            entries().insert(key(path), Entry{stamp, sections});
        else
            entries().remove(key(path));
    }
};

IniFile::ReadCache::ReadCache() {
    ++Cache::depth();
}

IniFile::ReadCache::~ReadCache() {
    // Only the outermost ReadCache clears the entries when it ends.
    if (--Cache::depth() == 0) Cache::entries().clear();
}

// 0 for a path never parsed; findFile resolves it the same way the constructor does, so the keys
// agree.
int IniFile::parseCount(const QString& path) {
    return Cache::parses().value(Cache::key(findFile(path)), 0);
}

// The path is resolved without regard to case before loading, so path_ names the existing file
// when there is one.
IniFile::IniFile(const QString& path) : path_(findFile(path)) {
    load();
}

void IniFile::load() {
    const bool caching = Cache::depth() > 0;
    Cache::Stamp stamp;
    // Taken before reading: a file changed while it is read does not match the kept copy later.
    const bool stamped = caching && Cache::stampOf(path_, &stamp);
    if (stamped) {
        const auto it = Cache::entries().constFind(Cache::key(path_));
        // A kept copy is used only when its stamp equals the one just taken; any difference leads
        // to a fresh parse.
        if (it != Cache::entries().cend() && it->stamp == stamp) {
            sections_ = it->sections;
            return;
        }
    }
    QFile f(path_);
    // A missing file is no error: sections_ stays empty and save() can create the file.
    if (!f.exists()) return;
    if (!f.open(QIODevice::ReadOnly)) {
        // loadFailed_ makes save() refuse, so a file that exists but could not be opened is never
        // overwritten.
        loadFailed_ = true;
        error_ = syserror::of(f);
        return;
    }
    parse(f.readAll());
    ++Cache::parses()[Cache::key(path_)];
    if (stamped) Cache::entries().insert(Cache::key(path_), Cache::Entry{stamp, sections_});
}

// Maps each folded key to the first line that holds it, and sets entryEnd one past the last entry
// line (0 when the section has no entry); writeString inserts new keys at entryEnd.
void IniFile::Section::index() const {
    if (indexed) return;
    keys.clear();
    keys.reserve(lines.size());
    entryEnd = 0;
    // Backwards, so that the first line of a repeated key is the one that stays.
    for (qsizetype j = lines.size() - 1; j >= 0; --j) {
        if (!lines[j].entry) continue;
        keys.insert(foldedName(lines[j].key), j);
        // Scanning backwards, the first entry met is the section's last one.
        if (entryEnd == 0) entryEnd = j + 1;
    }
    indexed = true;
}

// Parses in memory without touching the disk or the cache; the path is kept only for save().
IniFile IniFile::fromBytes(const QByteArray& bytes, const QString& path) {
    IniFile ini;
    ini.path_ = path;
    ini.parse(bytes);
    return ini;
}

void IniFile::parse(const QByteArray& bytes) {
    sections_.clear();
    sections_.append(Section{}); // lines before the first section header
    // Windows-1250 decodes any byte, so the decoding step cannot fail.
    const QString text = codepage::fromCp1250(bytes);
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        // A line ends at CR, LF or CRLF. The ending is stored with the line so that toBytes
        // restores it, and a last line with no ending keeps an empty eol.
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        Line line;
        line.text = text.mid(pos, end - pos);
        if (end < n) {
            if (text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n'))
                line.eol = kCrLf;
            else
                line.eol = text[end] == QLatin1Char('\r') ? QByteArray("\r") : QByteArray("\n");
        }
        // Skips the ending as well: 2 for "\r\n", 1 for a lone '\r' or '\n', and 0 at the end of
        // the text.
        pos = end + line.eol.size();

        const QString t = trimmed(line.text);
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        // A header is a trimmed line that starts with '[' and holds a ']'; text after the ']' is
        // ignored but kept in the header line. "[]" gives close = 1 and an empty name.
        if (t.startsWith(QLatin1Char('[')) && close > 0) {
            Section s;
            s.hasHeader = true;
            s.name = trimmed(QStringView(t).mid(1, close - 1));
            s.header = line;
            sections_.append(s);
            continue;
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // Lines starting with ';' and lines without '=' stay plain text. The key ends at the first
        // '=', so "a=b=c" has key "a" and value "b=c".
        if (!t.startsWith(QLatin1Char(';')) && eq >= 0) {
            line.entry = true;
            line.key = trimmed(QStringView(t).left(eq));
            line.value = trimmed(QStringView(t).mid(eq + 1));
        }
        sections_.last().lines.append(line);
    }
}

qsizetype IniFile::findSection(const QString& section) const {
    for (qsizetype i = 0; i < sections_.size(); ++i)
        if (sections_[i].hasHeader && sameName(sections_[i].name, section)) return i;
    return -1;
}

IniFile::Pos IniFile::find(const QString& section, const QString& key) const {
    // Both names are flattened the same way writeString flattens them, so a lookup finds what a
    // write stored.
    const QString s = oneLine(section), k = foldedName(oneLine(key));
    // Sections with the same name are searched in file order, and the first one that holds the key
    // wins.
    for (qsizetype i = 0; i < sections_.size(); ++i) {
        const Section& sec = sections_[i];
        if (!sec.hasHeader || !sameName(sec.name, s)) continue;
        sec.index();
        const auto it = sec.keys.constFind(k);
        if (it != sec.keys.cend()) return {i, *it};
    }
    return {};
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Pos p = find(section, key);
    return p.section < 0 ? def : sections_[p.section].lines[p.line].value;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const Pos p = find(section, key);
    if (p.section < 0) return def;
    bool ok = false;
    // Base-10 conversion of the trimmed value; "12abc", an empty value or a number beyond int
    // range gives def.
    const int v = sections_[p.section].lines[p.line].value.toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    const QString v = readString(section, key);
    // Only exactly "I" and "N" count, case included; "i", "1" or "true" give def.
    if (v == QLatin1String("I")) return true;
    if (v == QLatin1String("N")) return false;
    return def;
}

// The file's last line, or the header when the last sections hold no lines; nullptr for an empty
// file.
IniFile::Line* IniFile::lastLine() {
    for (qsizetype i = sections_.size() - 1; i >= 0; --i) {
        if (!sections_[i].lines.isEmpty()) return &sections_[i].lines.last();
        if (sections_[i].hasHeader) return &sections_[i].header;
    }
    return nullptr;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString s = oneLine(section), k = oneLine(key), v = oneLine(value);
    const Pos p = find(s, k);
    if (p.section >= 0) {
        Line& line = sections_[p.section].lines[p.line];
        // Writing the same value changes nothing, and modified_ stays as it was.
        if (line.value == v) return;
        line.value = v;
        // The line is rebuilt from its stored key: the key's spelling stays, but any spacing
        // around '=' and anything else the line held are dropped.
        line.text = line.key + QLatin1Char('=') + v;
        modified_ = true;
        return;
    }

    Line line;
    line.entry = true;
    line.key = k;
    line.value = v;
    line.text = k + QLatin1Char('=') + v;
    line.eol = kCrLf;

    qsizetype si = findSection(s);
    if (si < 0) {
        Line* last = lastLine();
        if (last) {
            if (last->eol.isEmpty()) last->eol = kCrLf;
            // A blank line separates the new section from the previous text unless that text
            // already ends in a blank line.
            if (!trimmed(last->text).isEmpty()) sections_.last().lines.append(Line{{}, kCrLf, false, {}, {}});
        }
        Section sec;
        sec.hasHeader = true;
        sec.name = s;
        sec.header.text = QLatin1Char('[') + s + QLatin1Char(']');
        sec.header.eol = kCrLf;
        sections_.append(sec);
        si = sections_.size() - 1;
    }
    Section& sec = sections_[si];
    sec.index();
    // After the last key of the section, or right after its header: no key moves.
    const qsizetype at = sec.entryEnd;
    // at == 0 means the section has no entry yet, so it is the header that must end in a line
    // break.
    Line& before = at == 0 ? sec.header : sec.lines[at - 1];
    if (before.eol.isEmpty()) before.eol = kCrLf;
    // Only non-entry lines lie at or after entryEnd, so no index in keys shifts; the new key and
    // entryEnd are therefore set directly instead of rebuilding the index.
    sec.lines.insert(at, line);
    sec.keys.insert(foldedName(k), at);
    sec.entryEnd = at + 1;
    modified_ = true;
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("I") : QStringLiteral("N"));
}

bool IniFile::sectionExists(const QString& section) const {
    // Checks the header alone: a section with no keys still exists.
    return findSection(oneLine(section)) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    return find(section, key).section >= 0;
}

QStringList IniFile::readSection(const QString& section) const {
    const QString s = oneLine(section);
    QStringList keys;
    QSet<QString> seen;
    for (const Section& sec : sections_) {
        if (!sec.hasHeader || !sameName(sec.name, s)) continue;
        for (const Line& line : sec.lines) {
            if (!line.entry) continue;
            const QString k = foldedName(line.key);
            if (seen.contains(k)) continue;
            seen.insert(k);
            keys.append(line.key);
        }
    }
    return keys;
}

QStringList IniFile::readSections() const {
    QStringList names;
    QSet<QString> seen;
    for (const Section& sec : sections_) {
        if (!sec.hasHeader) continue;
        const QString n = foldedName(sec.name);
        if (seen.contains(n)) continue;
        seen.insert(n);
        names.append(sec.name);
    }
    return names;
}

void IniFile::eraseSection(const QString& section) {
    const QString s = oneLine(section);
    const qsizetype before = sections_.size();
    // Removes every section of that name, repeats included, together with their lines.
    sections_.removeIf([&](const Section& sec) { return sec.hasHeader && sameName(sec.name, s); });
    if (sections_.size() != before) modified_ = true;
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    const QString s = oneLine(section), k = oneLine(key);
    for (Section& sec : sections_) {
        if (!sec.hasHeader || !sameName(sec.name, s)) continue;
        // Removes the key from every matching section. The line positions shift, so indexed =
        // false makes the next lookup rebuild the index.
        if (sec.lines.removeIf([&](const Line& l) { return l.entry && sameName(l.key, k); }) > 0) {
            sec.indexed = false;
            modified_ = true;
        }
    }
}

// Each line is written back with its own ending; the header-less first section writes only its
// lines.
QByteArray IniFile::toBytes() const {
    QByteArray out;
    for (const Section& sec : sections_) {
        if (sec.hasHeader) out += codepage::toCp1250(sec.header.text) + sec.header.eol;
        for (const Line& line : sec.lines)
            out += codepage::toCp1250(line.text) + line.eol;
    }
    return out;
}

bool IniFile::save() {
    if (loadFailed_) {
        error_ = QStringLiteral("%1 could not be read, so it is not overwritten").arg(path_);
        return false;
    }
    if (path_.isEmpty()) {
        error_ = QStringLiteral("no file name");
        return false;
    }
    const QByteArray bytes = toBytes();
    // Settings are written back at every start: an unchanged file is not touched, so that a
    // read-only one raises no error and its time stamp tells when it really changed.
    if (sameAsOnDisk(path_, bytes)) {
        modified_ = false;
        return true;
    }
    // QSaveFile writes into a temporary file and puts it in place on commit(), so a failed write
    // leaves the old file as it was.
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) {
        error_ = syserror::of(f);
        return false;
    }
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        error_ = syserror::of(f);
        return false;
    }
    modified_ = false;
    // Refreshing the kept copy lets a later load under the same ReadCache match the new stamp
    // without parsing again.
    if (Cache::depth() > 0) Cache::keep(path_, sections_);
    return true;
}
