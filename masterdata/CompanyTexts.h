#pragma once
// The company data and invoice texts of one language file ("MAGYAR.INI", "ANGOL.INI", ...) as the
// texts editor shows them. The file's section [SETUPLABEL] describes the editing of the others:
// the entry named after a section holds that section's tab caption; the entry named after a key
// holds a type letter, a colon and the caption: "S:" text, "I:" integer, "B:" yes/no; an entry
// beginning with "H" hides the key.
#include <QList>
#include <QString>

namespace companytexts {

inline const QString kLabelSection = QStringLiteral("SETUPLABEL");

enum class EntryType { Text, Integer, YesNo };

struct TextField {
    QString key;        ///< the key in its section
    QString labelEntry; ///< its [SETUPLABEL] entry as used ("S:" and the key when it has none)
    EntryType type = EntryType::Text;
    QString caption;    ///< the entry from its third character on
    bool hidden = false;
    QString value;      ///< the value as read; the editor sets the value to save here
};

struct TextSection {
    QString name;
    QString captionEntry; ///< the [SETUPLABEL] entry of the section (the section name when none)
    QList<TextField> fields;
};

struct TextsFile {
    QString path;     ///< the file read (company folder first, then program folder)
    QString savePath; ///< the company folder's file of the language, written by save()
    QList<TextSection> sections;
};

/// Reads the language file `language` + ".ini" (company folder first, then the program folder,
/// update overlays applied): every section but [SETUPLABEL] in file order with its keys in file
/// order. A key's entry is its [SETUPLABEL] entry, "S:" and the key when it has none; an entry
/// that is "S:" alone or empty is looked up in the program folder's file of the same name instead.
TextsFile load(const QString& programFolder, const QString& companyFolder, const QString& language);

/// Writes every shown key's value into the company folder's file (starting from the file read
/// when the company has none yet), and every key's entry and every section's caption entry into
/// [SETUPLABEL]; saves. False, with `error`, when the file cannot be written.
bool save(const TextsFile& file, const QString& programFolder, QString* error = nullptr);

/// The type of an entry: its first letter ("I", "B"; anything else is text).
EntryType typeOfEntry(const QString& entry);
/// An integer field's value: 0 when the text is not an integer.
int integerValue(const QString& value);
/// A yes/no field's value: ticked when the text begins with "I", "Y", "i" or "y".
bool yesNoValue(const QString& value);

} // namespace companytexts
