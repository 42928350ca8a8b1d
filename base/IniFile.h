#pragma once
// The INI file class of every settings file: sections and keys in file order, names matched
// without regard to case, values as Windows-1250 bytes on disk. Lines the program does not read
// (unknown sections and keys, comments, blank lines) are written back as they were, byte for
// byte, so that reading a file, completing it with defaults and writing it back changes only what
// was written.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class IniFile {
public:
    /// An empty file with no name (save() then fails); useful to build content in memory.
    IniFile() = default;
    /// Reads the file at `path`, found in any capitalisation (see findFile). A missing file reads
    /// as empty and is created by save(). A file that exists but cannot be read also reads as
    /// empty, but loadFailed() is then set and save() refuses to overwrite it.
    explicit IniFile(const QString& path);

    /// Parses Windows-1250 bytes as the content of a file called `path` (not read from disk).
    static IniFile fromBytes(const QByteArray& bytes, const QString& path = {});

    /// The path the file is read from and saved to (with the capitalisation found on disk).
    const QString& fileName() const { return path_; }
    bool loadFailed() const { return loadFailed_; }
    /// The reason of the last failed load or save.
    const QString& errorString() const { return error_; }
    /// True when anything was written or deleted since the file was read or saved.
    bool isModified() const { return modified_; }

    /// The value of `key` in `section`, trimmed; `def` when the key is missing. A key present with
    /// an empty value reads as empty.
    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    /// The value as a decimal integer (optional sign); `def` when missing or not a number.
    int readInteger(const QString& section, const QString& key, int def) const;
    /// A switch: "I" reads as true and "N" as false; any other value, or a missing key, gives `def`.
    bool readBool(const QString& section, const QString& key, bool def) const;

    /// Sets `key` in `section`. A line whose value does not change is left untouched; a new key
    /// goes after the last key of its section, a new section at the end of the file. Values are
    /// stored trimmed; line breaks inside a value or name become blanks (they would split the line).
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    /// Writes "I" for true and "N" for false.
    void writeBool(const QString& section, const QString& key, bool value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    /// The key names of `section` in file order (each name once, in its first spelling).
    QStringList readSection(const QString& section) const;
    /// The section names in file order (each name once, in its first spelling).
    QStringList readSections() const;
    /// Removes the section with all of its lines (every section of that name).
    void eraseSection(const QString& section);
    /// Removes the key (every line of that name in the section).
    void deleteKey(const QString& section, const QString& key);

    /// The content as it will be written: Windows-1250 bytes. Lines read from the file keep their
    /// own line ends; lines added or changed end in CR LF.
    QByteArray toBytes() const;
    /// Writes the whole file (a temporary file renamed over the old one). A file whose bytes on
    /// disk already are the content is left alone (not even its time stamp changes). False, with
    /// errorString(), when it cannot be written or when the file could not be read at load.
    [[nodiscard]] bool save();

    /// While an object of this class lives (one start-up, say), every file read by path is parsed
    /// from disk once: later reads of the same path copy the parsed content, as long as the file
    /// on disk is still the one parsed (size, time stamps and inode unchanged). A save through
    /// this class updates the kept copy. Objects nest; the copies go with the outermost one.
    class ReadCache {
    public:
        ReadCache();
        ~ReadCache();
        ReadCache(const ReadCache&) = delete;
        ReadCache& operator=(const ReadCache&) = delete;
    };
    /// How many times the file at `path` has been parsed from disk in this process.
    static int parseCount(const QString& path);

private:
    struct Line {
        QString text;       // the line without its line end
        QByteArray eol;     // "\r\n", "\n", "\r" or "" (last line without a line end)
        bool entry = false; // a key=value line
        QString key;        // trimmed name (entry lines)
        QString value;      // trimmed value (entry lines)
    };
    struct Section {
        bool hasHeader = false; // false only for the lines before the first section
        QString name;
        Line header;
        QList<Line> lines;
        // The first line of each key (case-folded name), and the position after the last key:
        // lookups and appends stay constant-time in sections of many thousand keys. Built at the
        // first lookup in the section (a section never looked at costs nothing), and only from
        // the lines, so copies sharing the lines may share it too.
        mutable QHash<QString, qsizetype> keys;
        mutable qsizetype entryEnd = 0;
        mutable bool indexed = false;
        void index() const;
    };
    struct Cache;
    struct Pos {
        qsizetype section = -1;
        qsizetype line = -1;
    };

    void load();
    void parse(const QByteArray& bytes);
    Pos find(const QString& section, const QString& key) const;
    qsizetype findSection(const QString& section) const;
    Line* lastLine();

    QString path_;
    QList<Section> sections_;
    bool loadFailed_ = false;
    bool modified_ = false;
    QString error_;
};
