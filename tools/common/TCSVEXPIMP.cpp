/*
 * Exports a dataset to a CSV file and imports such a file into a table. Export walks the dataset
 * from its first row, formats each row with appendRowLine, encodes it as Windows-1250 and writes
 * it in 64 KiB chunks through a QSaveFile, then returns to the bookmarked row. Import joins
 * physical lines while their quotes are unbalanced, splits each record with splitLine, fills the
 * table's fields and hands the row to TableAppender. After the appender finishes, it runs
 * nullFillStatements on a separate query and reopens the table.
 */
#include "TCSVEXPIMP.h"

#include "StoredResult.h"

#include "CodePage.h"
#include "DatabaseError.h"
#include "Dataset.h"
#include "Prompt.h"
#include "TUniSQLQuery.h"
#include "TUniSQLTable.h"
#include "TableAppender.h"

#include <QFile>
#include <QSaveFile>

#include <charconv>
#include <type_traits>

namespace {

const QString kError = QStringLiteral("Hiba");

// Doubled backticks cannot close the identifier early, so a`b becomes `a``b`.
QString quotedName(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

// "db.table" names each part; a name the caller already quoted is used as it is.
QString quotedTableName(const QString& name) {
    // Any backtick means the caller quoted the name, so it is not split on dots. Otherwise db.t
    // becomes `db`.`t`.
    if (name.contains(QLatin1Char('`'))) return name.trimmed();
    const QStringList parts = name.trimmed().split(QLatin1Char('.'));
    QStringList quoted;
    for (const QString& p : parts)
        quoted << quotedName(p);
    return quoted.join(QLatin1Char('.'));
}

void run(TUniSQLQuery& q, const QString& sql) {
    q.setSQL(sql);
    q.ExecSQL();
}

} // namespace

namespace {

// A number right-aligned in `width` characters, as printf's "%*d" and "%*.*f" write it.
template <typename T> void appendRightAligned(QString& out, T value, int width, int decimals = -1) {
    // Fixed notation of the largest double needs about 309 integer digits plus sign, point and
    // decimals, which fits in 352 bytes.
    char buf[352];
    std::to_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    else
        r = std::to_chars(buf, buf + sizeof buf, value);
    // A failed conversion writes only padding. A number wider than width is not cut: 1234567890123
    // takes 13 characters in width 12.
    const int len = r.ec == std::errc() ? int(r.ptr - buf) : 0;
    for (int i = len; i < width; ++i)
        out += QLatin1Char(' ');
    out += QLatin1StringView(buf, len);
}

} // namespace

void TCSVEXPIMP::appendRowLine(QString& line, const Dataset& data) const {
    QString text;
    for (const auto& fp : data.fields()) {
        const Field& f = *fp;
        switch (f.dataType()) {
        case FieldType::String: {
            text = f.asString();
            line += QLatin1Char('"');
            // Only the text just appended is scanned. Inside it '"' becomes '\'' and ';' becomes
            // ',', so a value never holds a quote for splitLine or the import's quote count to
            // trip on.
            const qsizetype from = line.size();
            line += text;
            for (qsizetype i = from; i < line.size(); ++i) {
                if (line.at(i) == QLatin1Char('"'))
                    line[i] = QLatin1Char('\'');
                else if (line.at(i) == QLatin1Char(';'))
                    line[i] = QLatin1Char(',');
            }
            line += QLatin1Char('"');
            line += Elvalaszt;
            break;
        }
        case FieldType::Integer:
            // Width 12, so 42 is written as ten spaces followed by 42.
            appendRightAligned(line, f.asInteger(), 12);
            line += Elvalaszt;
            break;
        case FieldType::Float:
            // Four decimals, so 3.5 becomes six spaces followed by 3.5000.
            appendRightAligned(line, f.asFloat(), 12, 4);
            line += Elvalaszt;
            break;
        // Dates and times are always closed by ";".
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            line += f.asString();
            line += QLatin1Char(';');
            break;
        // A field of unknown type still writes its separator, so later columns keep their
        // positions.
        case FieldType::Unknown:
            line += Elvalaszt;
            break;
        }
    }
}

QString TCSVEXPIMP::rowLine(const Dataset& data) const {
    QString line;
    appendRowLine(line, data);
    return line;
}

int TCSVEXPIMP::Export(Dataset& data) {
    QSaveFile file(CSVnev);
    if (!file.open(QIODevice::WriteOnly)) {
        prompt::error(kError, QStringLiteral("A CSV file nem írható: ") + CSVnev + QStringLiteral("\n") +
                                  file.errorString());
        return -1;
    }
    // The bookmark is taken before first() moves the cursor.
    const int returnTo = data.bookmark();
    QByteArray out;
    // The buffer is written once it reaches 1 << 16 bytes, or whenever force is set. A short write
    // returns false, which stops the row loop.
    auto flush = [&](bool force) {
        if (!force && out.size() < (1 << 16)) return true;
        const bool ok = file.write(out) == out.size();
        out.clear();
        return ok;
    };
    bool ok = true;
    // Each name is followed by the separator, so the header ends the same way as the data lines.
    if (Elsonemkell) {
        QString head;
        for (const auto& fp : data.fields())
            head += fp->name() + Elvalaszt;
        codepage::appendCp1250(out, head);
        out += "\r\n";
    }
    int count = 0;
    QString line;
    for (data.first(); ok && !data.eof(); data.next()) {
        line.truncate(0);
        appendRowLine(line, data);
        codepage::appendCp1250(out, line);
        out += "\r\n";
        ++count;
        ok = flush(false);
    }
    // The forced flush writes the last partial chunk and is skipped when a write already failed.
    ok = ok && flush(true);
    // The row is restored before the error check, so the cursor also goes back after a failed
    // write.
    if (returnTo >= 0 && data.bookmarkValid(returnTo)) data.gotoBookmark(returnTo);
    // Without commit, QSaveFile discards its temporary file, and any existing CSVnev stays as it
    // was.
    if (!ok || !file.commit()) {
        prompt::error(kError, QStringLiteral("A CSV file írása nem sikerült: ") + CSVnev +
                                  QStringLiteral("\n") + file.errorString());
        return -1;
    }
    if (OKMsg)
        prompt::message(QStringLiteral("CSV file elkészült"),
                        QStringLiteral("Exportálva ") + CSVnev + QStringLiteral(" fileba ") +
                            QStringLiteral("%1").arg(count, 8) + QStringLiteral(" db rekord"));
    return count;
}

QStringList TCSVEXPIMP::splitLine(const QString& line) const {
    QStringList values;
    const qsizetype len = line.size();
    // A step of at least 1 keeps pos moving even with an empty separator, so the loop ends.
    const qsizetype sepLen = qMax<qsizetype>(1, Elvalaszt.size());
    qsizetype pos = 0;
    // A line ending in a separator, as the export writes it, yields no trailing empty value:
    // "1;2;" gives 1 and 2.
    while (pos < len) {
        if (line.at(pos) == QLatin1Char('"')) {
            // A quoted value runs to the next quote and may hold separators.
            const qsizetype close = line.indexOf(QLatin1Char('"'), pos + 1);
            // An unclosed quote takes the rest of the line as the value.
            if (close < 0) {
                values << line.mid(pos + 1);
                break;
            }
            values << line.mid(pos + 1, close - pos - 1);
            // Text between the closing quote and the next separator is dropped, so "a"x;b gives a
            // and b.
            const qsizetype sep = line.indexOf(Elvalaszt, close + 1);
            if (sep < 0) break;
            pos = sep + sepLen;
        } else {
            const qsizetype sep = line.indexOf(Elvalaszt, pos);
            if (sep < 0) {
                values << line.mid(pos);
                break;
            }
            values << line.mid(pos, sep - pos);
            pos = sep + sepLen;
        }
    }
    return values;
}

QStringList TCSVEXPIMP::nullFillStatements(const TUniSQLTable& table) {
    QStringList out;
    const QString name = quotedTableName(table.Tablename);
    for (const auto& fp : table.fields()) {
        // A NOT NULL column holds no null to fill: its statement would change nothing.
        if (table.isNotNullColumn(*fp)) continue;
        const QString field = quotedName(fp->name());
        QString value;
        // A null becomes '' in text columns, '1900-01-01' in date and datetime columns, and 0 in
        // every other type, Time included.
        switch (fp->dataType()) {
        case FieldType::String:
            value = QStringLiteral("''");
            break;
        case FieldType::Date:
        case FieldType::DateTime:
            value = QStringLiteral("'1900-01-01'");
            break;
        default:
            value = QStringLiteral("0");
            break;
        }
        // For example: UPDATE `db`.`t` SET `n` = 0 WHERE `n` IS NULL.
        out << QStringLiteral("UPDATE ") + name + QStringLiteral(" SET ") + field + QStringLiteral(" = ") +
                   value + QStringLiteral(" WHERE ") + field + QStringLiteral(" IS NULL");
    }
    return out;
}

int TCSVEXPIMP::Import(TUniSQLTable& table) {
    QFile file(CSVnev);
    // A missing file and an unreadable one get different messages, and both return -1.
    if (!file.exists()) {
        prompt::message(kError, QStringLiteral("Nincs meg a CSV file!"), prompt::Icon::Error);
        return -1;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        prompt::error(kError, QStringLiteral("A CSV file nem olvasható: ") + CSVnev + QStringLiteral("\n") +
                                  file.errorString());
        return -1;
    }

    TableAppender appender(table);
    bool showErrors = true;
    auto report = [&](const QString& what, int row, const QString& field) {
        if (!showErrors) return;
        appender.waitForServer();
        const QString text = what + QStringLiteral("%1").arg(row, 8) + QStringLiteral(". rekord ") + field +
                             QStringLiteral(" adatában.\n") +
                             QStringLiteral("Akarja a további hibákat látni?");
        // Once the user answers no, showErrors stays false. Later bad rows are still skipped, but
        // silently.
        showErrors = prompt::question(kError, text, true);
    };

    // A row the server refuses is reported when its block is sent.
    appender.OnRefused = [&](int row, const QString&) {
        report(QStringLiteral("Hibás adat a "), row, QString());
    };
    int row = 0;
    bool header = Elsonemkell;
    try {
        while (!file.atEnd()) {
            QByteArray raw = file.readLine();
            // A quoted value runs to the next quote, across line ends: a text holding line
            // breaks is one value (the export never writes a quote inside a value).
            while (raw.count('"') % 2 != 0 && !file.atEnd())
                raw += file.readLine();
            // Stripping '\n' and then '\r' removes both LF and CRLF line ends.
            if (raw.endsWith('\n')) raw.chop(1);
            if (raw.endsWith('\r')) raw.chop(1);
            // The header is skipped before the empty-line check, so an empty first line is taken
            // as the header.
            if (header) {
                header = false;
                continue;
            }
            // Empty lines do not advance row, so row numbers in messages count data records only.
            if (raw.isEmpty()) continue;
            ++row;
            const QStringList values = splitLine(codepage::fromCp1250(raw));
            // append starts an insert. From here the row either goes to the appender or is
            // cancelled.
            table.append();
            QString failedField;
            try {
                const auto& fields = table.fields();
                // Values beyond the field count are ignored, and missing values leave the trailing
                // fields unset.
                const qsizetype n = qMin<qsizetype>(values.size(), qsizetype(fields.size()));
                for (qsizetype i = 0; i < n; ++i) {
                    Field& f = *fields[std::size_t(i)];
                    // The name is set before converting, so the outer handler can name the field
                    // that failed.
                    failedField = f.name();
                    const bool number =
                        f.dataType() == FieldType::Integer || f.dataType() == FieldType::Float;
                    try {
                        f.setAsString(values[i]);
                    } catch (const EDatabaseError&) {
                        // A failed non-number value drops the whole row through the outer handler.
                        if (!number) throw;
                        // The number stays empty; the rest of the row is still read.
                        report(QStringLiteral("Hibás szám adat a "), row, f.name());
                    }
                }
            } catch (const EDatabaseError&) {
                // The half-filled insert is discarded before the next line's append.
                table.cancel();
                report(QStringLiteral("Hibás adat a "), row, failedField);
                continue;
            }
            appender.add(row);
        }
        appender.finish();
    } catch (...) {
        // Any other exception, such as one from the appender, cancels a pending insert and
        // propagates.
        if (table.state() == DatasetState::Insert) table.cancel();
        throw; // the appender rolls its open block back
    }
    const int added = appender.added();

    // The fill runs only after every block is finished, on its own query against the table's
    // database.
    TUniSQLQuery fill;
    fill.setDatabase(table.Database());
    for (const QString& sql : nullFillStatements(table)) {
        run(fill, sql);
        if (OnCommand) OnCommand(sql);
    }
    // Reopen makes the table show the appended rows together with their filled values.
    table.Reopen();
    if (OKMsg)
        prompt::message(QStringLiteral("CSV file betöltve"),
                        QStringLiteral("Importálva ") + CSVnev + QStringLiteral(" fileból ") +
                            QString::number(added) + QStringLiteral(" db rekord"));
    return added;
}
