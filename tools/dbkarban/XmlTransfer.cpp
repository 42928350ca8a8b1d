/*
 * Writes a dataset as an ISO-8859-1 XML file of TABLE and RECORD elements, and appends such a file
 * to a table. exportXml escapes every name and value with appendEscaped and sends buffered output
 * to a QSaveFile. importXml reads the file into memory once and walks those bytes twice with Walk.
 * The first walk only checks the file and collects unknown field names. The second walk fills rows
 * through its three callbacks and hands each finished row to TableAppender.
 */
#include "XmlTransfer.h"

#include "DatabaseError.h"
#include "Dataset.h"
#include "Prompt.h"
#include "TUniSQLTable.h"
#include "TableAppender.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>

namespace xmltransfer {

namespace {

const QString kError = QStringLiteral("Hiba");
const QString kNote = QStringLiteral("Üzenet");
const QString kTable = QStringLiteral("TABLE");
const QString kRecord = QStringLiteral("RECORD");

// Decimal character reference: for example, code 0x151 becomes "&#337;".
void appendReference(QByteArray& out, char32_t code) {
    out += "&#";
    out += QByteArray::number(quint32(code));
    out += ';';
}

} // namespace

void appendEscaped(QByteArray& out, const QString& text, bool attribute) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        // A surrogate pair is joined into one code point, so U+1F600 becomes the single reference
        // "&#128512;". A lone surrogate stays above 0xFF and gets its own reference.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        switch (c) {
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '&':
            out += "&amp;";
            continue;
        // A literal CR would turn into a line feed when the file is read back, so it is always a
        // reference.
        case '\r':
            appendReference(out, c);
            continue;
        case '"':
        case '\t':
        case '\n':
            // Inside an attribute, a quote would end the value, and a reader normalizes tabs and
            // line feeds to spaces.
            if (attribute) {
                appendReference(out, c);
                continue;
            }
            break;
        default:
            break;
        }
        // Code points up to 0xFF are exactly the ISO-8859-1 bytes. For example, "é" (0xE9) is
        // written as the byte 0xE9, while "ő" (0x151) becomes "&#337;".
        if (c > 0xFF)
            appendReference(out, c);
        else
            out += char(c);
    }
}

int exportXml(Dataset& data, const QString& tableName, const QString& file) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        prompt::error(kError, QStringLiteral("Az XML fájl nem írható: ") + QDir::toNativeSeparators(file) +
                                  QLatin1Char('\n') + out.errorString());
        return -1;
    }
    QByteArray buf;
    bool ok = true;
    // The buffer is written once it reaches 65536 bytes (1 << 16), or when forced. After a failed
    // write, ok stays false, later calls write nothing and the row loop stops.
    auto flush = [&](bool force) {
        if (!ok || (!force && buf.size() < (1 << 16))) return;
        ok = out.write(buf) == buf.size();
        buf.clear();
    };
    // Element names are written once per field, not once per value.
    std::vector<QByteArray> open, close;
    // open[i] and close[i] belong to field i, and the row loop indexes them by the same position.
    for (const auto& fp : data.fields()) {
        QByteArray name;
        appendEscaped(name, fp->name());
        open.push_back('<' + name + '>');
        close.push_back("</" + name + ">\r\n");
    }
    buf += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<TABLE ID=\"";
    appendEscaped(buf, tableName, true);
    buf += "\">\r\n";
    // The active row is restored after the walk only if its bookmark is non-negative and still
    // valid.
    const int returnTo = data.bookmark();
    int count = 0;
    for (data.first(); ok && !data.eof(); data.next()) {
        buf += "<RECORD>\r\n";
        const auto& fields = data.fields();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            buf += open[i];
            appendEscaped(buf, fields[i]->asString());
            buf += close[i];
        }
        buf += "</RECORD>\r\n";
        ++count;
        flush(false);
    }
    buf += "</TABLE>\r\n";
    flush(true);
    if (returnTo >= 0 && data.bookmarkValid(returnTo)) data.gotoBookmark(returnTo);
    // When a write failed, commit() is not reached, so QSaveFile discards its output and any
    // existing file keeps its content.
    if (!ok || !out.commit()) {
        prompt::error(kError, QStringLiteral("Az XML fájl írása nem sikerült: ") +
                                  QDir::toNativeSeparators(file) + QLatin1Char('\n') + out.errorString());
        return -1;
    }
    prompt::message(kNote, QString::number(count) + QStringLiteral(" record exportálva"));
    return count;
}

namespace {

// One walk over the file, for checking it (no table changes) and for importing it. The file is
// TABLE, holding RECORDs, each holding elements of text only.
class Walk {
public:
    Walk(const QByteArray& bytes, TUniSQLTable& table) : reader_(bytes), table_(table) {}

    // WrongTable means the TABLE ID did not match the table name. ParserError covers both
    // malformed XML and structure errors raised by the walk itself.
    enum class Outcome { Done, WrongTable, ParserError };

    std::function<void()> onRecordStart;
    std::function<void(Field* field, const QString& name, const QString& text)> onValue;
    std::function<void()> onRecordEnd;

    // depth is 0 outside TABLE, 1 inside TABLE and 2 inside a RECORD. readElementText consumes a
    // value's end tag, so that tag never reaches EndElement and depth stays at 2.
    Outcome run() {
        int depth = 0;
        while (!reader_.atEnd()) {
            switch (reader_.readNext()) {
            case QXmlStreamReader::StartElement: {
                const QString name = reader_.name().toString();
                if (depth == 0) {
                    if (name != kTable) {
                        reader_.raiseError(QStringLiteral("A fájl nem TABLE elemmel kezdődik."));
                        break;
                    }
                    // Both sides are trimmed before the comparison. A mismatch stops the walk
                    // before any record callback runs.
                    if (reader_.attributes().value(QStringLiteral("ID")).toString().trimmed() !=
                        table_.Tablename.trimmed())
                        return Outcome::WrongTable;
                    sawTable_ = true;
                    depth = 1;
                } else if (depth == 1) {
                    if (name != kRecord) {
                        reader_.raiseError(
                            QStringLiteral("RECORD helyett %1 elem áll a TABLE elemben.").arg(name));
                        break;
                    }
                    if (onRecordStart) onRecordStart();
                    depth = 2;
                } else {
                    // A nested element inside a value becomes a parser error, which keeps every
                    // value text-only.
                    const QString text = reader_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                    if (reader_.hasError()) break;
                    if (onValue) onValue(table_.findField(name), name, text);
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                // A RECORD's end arrives at depth 2. TABLE's end takes depth back to 0.
                if (depth == 2 && onRecordEnd) onRecordEnd();
                --depth;
                break;
            case QXmlStreamReader::Characters:
                // Whitespace between elements is allowed. Any other text raises an error, after
                // which atEnd() is true and the loop ends.
                if (!reader_.isWhitespace())
                    reader_.raiseError(QStringLiteral("Szöveg áll a %1 elemben mezőn kívül.")
                                           .arg(depth == 1 ? kTable : kRecord));
                break;
            default:
                break;
            }
        }
        if (reader_.hasError()) return Outcome::ParserError;
        // Reached, for example, by a file that has only the XML declaration.
        if (!sawTable_) {
            reader_.raiseError(QStringLiteral("Nincs TABLE elem a fájlban."));
            return Outcome::ParserError;
        }
        return Outcome::Done;
    }

    /// "XML fatal error " for a file that is not well-formed, "XML error " for one whose
    /// elements are not those of a table; the parser's message with its line and column.
    QString errorText() const {
        // The two parser errors count as fatal; errors raised by the walk itself are CustomError
        // and get the plain prefix.
        const bool fatal = reader_.error() == QXmlStreamReader::NotWellFormedError ||
                           reader_.error() == QXmlStreamReader::PrematureEndOfDocumentError;
        return (fatal ? QStringLiteral("XML fatal error ") : QStringLiteral("XML error ")) +
               reader_.errorString() +
               QStringLiteral(" (%1. sor, %2. oszlop)").arg(reader_.lineNumber()).arg(reader_.columnNumber());
    }

private:
    bool sawTable_ = false;
    QXmlStreamReader reader_;
    TUniSQLTable& table_;
};

} // namespace

int importXml(TUniSQLTable& table, const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        prompt::error(kError, QStringLiteral("Az XML fájl nem olvasható: ") + QDir::toNativeSeparators(file) +
                                  QLatin1Char('\n') + in.errorString());
        return -1;
    }
    // Both passes read the same bytes: what was checked is what is imported.
    const QByteArray bytes = in.readAll();
    in.close();

    // First pass: the whole file is checked before any row is written, so that a damaged file
    // leaves no half of itself in the table.
    QStringList unknown;
    {
        Walk check(bytes, table);
        // findField returns null for a name the table lacks, and each such name is collected only
        // once.
        check.onValue = [&](Field* f, const QString& name, const QString&) {
            if (!f && !unknown.contains(name)) unknown << name;
        };
        switch (check.run()) {
        case Walk::Outcome::WrongTable:
            prompt::message(kError, QStringLiteral("Hibás TABLE ID az XML fájlban!"), prompt::Icon::Error);
            return -1;
        case Walk::Outcome::ParserError:
            prompt::message(kError, check.errorText(), prompt::Icon::Error);
            return -1;
        case Walk::Outcome::Done:
            break;
        }
    }
    // The warnings come after the whole file has passed the check, and before any row is appended.
    for (const QString& name : unknown)
        prompt::message(kError,
                        QStringLiteral("XML warning A(z) %1 mező nincs a %2 táblában, az értékei kimaradnak.")
                            .arg(name, table.Tablename),
                        prompt::Icon::Warning);

    TableAppender appender(table);
    bool showErrors = true;
    // The row number is right-aligned in 8 characters, so row 42 shows as "      42". Answering no
    // clears showErrors, and later errors are then not reported.
    auto report = [&](int row, const QString& field) {
        if (!showErrors) return;
        appender.waitForServer();
        showErrors = prompt::question(kError,
                                      QStringLiteral("Hibás adat a ") + QStringLiteral("%1").arg(row, 8) +
                                          QStringLiteral(". rekord ") + field +
                                          QStringLiteral(" adatában.\nAkarja a további hibákat látni?"),
                                      true);
    };
    // A refused row is reported without a field name.
    appender.OnRefused = [&](int row, const QString&) { report(row, QString()); };
    int row = 0;
    bool rowOk = true;
    Walk import(bytes, table);
    import.onRecordStart = [&] { ++row;
    rowOk = true;
    table.append();
};
import.onValue = [&](Field * f, const QString&, const QString& text) { if (!f || !rowOk) return;
try {
    f->setAsString(text);
} catch (const EDatabaseError&) {
    rowOk = false;
    report(row, f->name());
}
}; // namespace xmltransfer
import.onRecordEnd = [&] { if (rowOk) appender.add(row);
else table.cancel();
}
;
try {
    // The same bytes already passed the first walk. Any other outcome is turned into an
    // EDatabaseError so that it leaves through the catch below.
    if (import.run() != Walk::Outcome::Done) throw EDatabaseError(import.errorText());
    appender.finish();
} catch (...) {
    // A row left half-filled in Insert state is cancelled before the exception reaches the caller.
    if (table.state() == DatasetState::Insert) table.cancel();
    throw; // the appender rolls its open block back
}
// added() counts only the rows the appender took, so it can be smaller than the number of RECORDs
// when rows were refused or cancelled.
table.Reopen();
prompt::message(kNote, QString::number(appender.added()) + QStringLiteral(".db record betöltve"));
return appender.added();
}

} // namespace xmltransfer
