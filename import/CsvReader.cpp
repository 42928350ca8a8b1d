// ";" separated text files (.csv) in UTF-8 or Windows-1250, split as the CSV component reads
// its own files.
#include "SpreadsheetReaders.h"

#include "CodePage.h"
#include "SystemError.h"
#include "TCSVEXPIMP.h"

#include <QFile>

namespace spreadsheet::detail {

OpenResult openCsv(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return failure(OpenResult::Status::ReadError, syserror::of(file));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return failure(OpenResult::Status::ReadError, syserror::of(file));
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    const QString text = codepage::fromUtf8OrCp1250(bytes);
    bytes.clear();

    TCSVEXPIMP csv;
    csv.CSVnev = QStringLiteral("Export.CSV");
    csv.Elvalaszt = QStringLiteral(";");
    CellStore cells;
    int row = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        // A quoted value runs on to its closing quote across line ends (a text with line breaks,
        // as spreadsheet programs write it), as the CSV component reads its files.
        qsizetype end = pos;
        qsizetype quotes = 0;
        do {
            const qsizetype from = end;
            end = text.indexOf(u'\n', from == pos ? pos : from + 1);
            if (end < 0) end = text.size();
            quotes += QStringView(text).sliced(from, end - from).count(u'"');
        } while (quotes % 2 != 0 && end < text.size());
        const qsizetype next = end + 1;
        if (end > pos && text.at(end - 1) == u'\r') --end;
        ++row;
        const QStringList values = csv.splitLine(text.mid(pos, end - pos));
        for (qsizetype c = 0; c < values.size(); ++c) cells.set(int(c), row, values.at(c));
        pos = next;
    }
    return OpenResult{OpenResult::Status::Ok, std::make_unique<StoredSheet>(Format::Csv, std::move(cells)), {}};
}

} // namespace spreadsheet::detail
