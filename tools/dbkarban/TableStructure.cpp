/*
 * Builds a CREATE TABLE text from the fields of an open dataset, saves it as a file and opens that
 * file in a text editor. text() and write() both name the table through baseName(), so the file
 * name and the name after CREATE TABLE always agree. openInEditor() gets its program from
 * editorCommand(). Like write(), it reports failures through the prompt service and returns an
 * empty or false result.
 */
#include "TableStructure.h"

#include "Dataset.h"
#include "OutsidePrograms.h"
#include "Prompt.h"

#include <QDir>
#include <QProcess>
#include <QSaveFile>

namespace tablestructure {

namespace {

const QString kError = QStringLiteral("Hiba");

struct TypeText {
    QString type;
    QString remark;
};

// The db layer knows string, integer, float, date, time and date-time; every numeric column
// of the server reads as integer or float (DECIMAL too), so those are the two numeric lines.
TypeText typeText(FieldType type, int size) {
    switch (type) {
    case FieldType::String:
        // The size is the dataset field's size, for example CHAR(30) for a 30-character field.
        return {QStringLiteral("CHAR(%1)").arg(size), {}};
    case FieldType::Integer:
        return {QStringLiteral("SMALLINT"), {}};
    case FieldType::Float:
        // Every float column gets the same precision and scale, and the remark keeps it visible
        // that the dataset read the column as a float.
        return {QStringLiteral("NUMERIC(14,2)"), QStringLiteral(" /* FLOAT */")};
    case FieldType::Date:
        return {QStringLiteral("DATE"), {}};
    case FieldType::Time:
        return {QStringLiteral("TIME"), {}};
    case FieldType::DateTime:
        return {QStringLiteral("DATETIME"), {}};
    case FieldType::Unknown:
        break;
    }
    // Reached for Unknown and for any value outside the listed enumerators.
    return {QStringLiteral("?"), {}};
}

} // namespace

QString baseName(const QString& tableName) {
    // Example: " kb/ads.dbf " trims to "kb/ads.dbf" and keeps "kb/ads" before the first dot. In
    // upper case that is "KB/ADS", and the lines below turn it into "KB_ADS".
    QString n = tableName.trimmed().section(QLatin1Char('.'), 0, 0).toUpper();
    n.replace(QLatin1Char('/'), QLatin1Char('_'));
    n.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return n;
}

QString text(const Dataset& data, const QString& tableName) {
    const QString crlf = QStringLiteral("\r\n");
    QString out = QStringLiteral("CREATE TABLE ") + baseName(tableName) + crlf + QLatin1Char('(') + crlf;
    const auto& fields = data.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& f = *fields[i];
        const TypeText t = typeText(f.dataType(), f.size());
        // A 13-character name such as "CUSTOMERNAME1" is cut to "CUSTOMERNAME". A 2-character name
        // gets ten trailing blanks, so every type starts in the same column.
        out += f.name().left(12).leftJustified(12) + QLatin1Char(' ') + t.type + t.remark;
        if (i + 1 < fields.size()) out += QLatin1Char(',');
        out += crlf;
    }
    out += QLatin1Char(')') + crlf;
    return out;
}

QString write(const Dataset& data, const QString& tableName, const QString& folder) {
    const QString name = baseName(tableName);
    if (name.isEmpty()) {
        prompt::error(kError, QStringLiteral("Nincs megadva a tábla neve."));
        return {};
    }
    const QString path = QDir(folder).filePath(name + QStringLiteral(".SQL"));
    QSaveFile file(path);
    const QByteArray bytes = text(data, tableName).toUtf8();
    // QSaveFile writes to a temporary file, and only commit() puts it at `path`, so a failed write
    // leaves an earlier N.SQL untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        prompt::error(kError, QStringLiteral("A struktúra fájl nem írható: ") +
                                  QDir::toNativeSeparators(path) + QLatin1Char('\n') + file.errorString());
        return {};
    }
    return path;
}

launcher::Command editorCommand(const QString& notepadSetting, const QString& file) {
    launcher::Command c;
    // splitCommand honours quotes, so a setting such as '"My Editor/ed" -n' yields the program "My
    // Editor/ed" with "-n" as its own argument.
    QStringList words = QProcess::splitCommand(notepadSetting.trimmed());
    if (!words.isEmpty()) {
        c.program = words.takeFirst();
        c.args = words;
    } else {
        // A preferred program name, then fallbacks in order; the result may be empty, which
        // openInEditor checks.
        c.program = outsideprograms::resolve(
            QStringLiteral("NOTEPAD.EXE"),
            {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kate"),
             QStringLiteral("kwrite"), QStringLiteral("mousepad"), QStringLiteral("xed"),
             QStringLiteral("pluma"), QStringLiteral("leafpad"), QStringLiteral("xdg-open")});
    }
    // The file always comes last, after any arguments taken from the setting.
    c.args << file;
    return c;
}

bool openInEditor(const QString& notepadSetting, const QString& file) {
    const launcher::Command c = editorCommand(notepadSetting, file);
    if (c.program.isEmpty()) {
        prompt::error(kError, QStringLiteral("Nincs szövegszerkesztő a gépen; a struktúra itt található: ") +
                                  QDir::toNativeSeparators(file));
        return false;
    }
    if (!launcher::start(c.program, c.args)) {
        prompt::error(kError, QStringLiteral("A szövegszerkesztő nem indítható: ") + c.program +
                                  QStringLiteral("\nA struktúra itt található: ") +
                                  QDir::toNativeSeparators(file));
        return false;
    }
    return true;
}

} // namespace tablestructure
