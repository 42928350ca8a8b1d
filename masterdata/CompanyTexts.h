#pragma once
// The company data and invoice texts of one language file ("MAGYAR.INI", "ANGOL.INI", ...) as the
// texts editor shows them. The file's section [SETUPLABEL] describes the editing of the others:
// the entry named after a section holds that section's tab caption; the entry named after a key
// holds a type letter, a colon and the caption: "S:" text, "I:" integer, "B:" yes/no; an entry
// beginning with "H" hides the key.
//
// The labels come from the language file itself, else from the program folder's file of that
// language, else from the program folder's "MAGYAR.INI" (the shipped labels serve every language).
// Every key the labels name is shown: a key the file lacks belongs to the main section [INI] (every
// text key of a language file stands there; the VAT names have sections of their own, which every
// language file has) and is shown empty.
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
    bool inFile = false; ///< the key stands in the file
    QString value;      ///< the value as read; the editor sets the value to save here
    /// Set by the editor when the value was changed; a key the file lacks is written only then,
    /// so an untouched empty key never hides the company's own text on the invoices.
    bool changed = false;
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

inline const QString kMainSection = QStringLiteral("INI");

/// Reads the language file `language` + ".ini" (company folder first, then the program folder,
/// update overlays applied): every section but [SETUPLABEL] in file order with its keys in file
/// order, then in [INI] the keys that only the labels name, empty. A key's entry is the first
/// entry of the label files (see above) that is not "S:" alone or empty; "S:" and the key when
/// none has one (a VAT name section and its names get a caption of their own). The main section
/// [INI] is there even when the file lacks it.
TextsFile load(const QString& programFolder, const QString& companyFolder, const QString& language);

/// Writes every shown key's value into the company folder's file (starting from the file read
/// when the company has none yet; a key the file lacked only when it was changed), and every key's entry and every section's caption entry into
/// [SETUPLABEL]; saves. False, with `error`, when the file cannot be written.
bool save(const TextsFile& file, const QString& programFolder, QString* error = nullptr);

/// The type of an entry: its first letter ("I", "B"; anything else is text).
EntryType typeOfEntry(const QString& entry);
/// An integer field's value: 0 when the text is not an integer.
int integerValue(const QString& value);
/// A yes/no field's value: ticked when the text begins with "I", "Y", "i" or "y".
bool yesNoValue(const QString& value);

} // namespace companytexts
