#pragma once
// The report writer: turns a report tree and the rows of its data source into the three files
// the previewer reads, all in Windows-1250 with CR LF line ends, each starting with the XML
// declaration line:
//   N.def  the field list: every field of the tree in tree order, "[name]," on one line;
//   N.frm  the layout: the bands in tree order, one block each at its running top, with the
//          band's labels, fields and page numbers sorted by top, then left;
//   N.xml  the data: a GROUP element per group run (a new one when the group-break field's
//          display text changes), its HEADER, a DETAIL per row, and its FOOTER with the sums
//          of its own rows.
// Every file is written into a temporary file beside it and renamed over the old one when
// complete, so a run that stops half-way leaves the previous report or none, never half of one.
#include "ReportComponents.h"

#include <QString>

namespace reports {

class ReportWriter {
public:
    explicit ReportWriter(const Report& report) : report_(report) {}

    /// Writes the field list `N.def` and the layout `N.frm` of the report into `folder`.
    /// False, with a Hungarian `error`, when a file cannot be written (the old files stay).
    bool writeLayout(const QString& folder, QString* error = nullptr);

    /// Writes the data file `N.xml` into `folder` for all rows of the report's data source, from
    /// the first to the last. The structure rules are checked first: each violation is shown
    /// through the prompt service and writing goes on with the first component of each kind.
    /// False, with `error`, when the file cannot be written or a row cannot be read (the old
    /// file stays).
    bool writeData(const QString& folder, QString* error = nullptr);

    /// `text` as one line of a report file: each line break (CR LF, CR, LF, vertical tab, form
    /// feed, next-line and the Unicode line and paragraph separators) becomes one blank, every
    /// other character stays.
    static QString oneLine(const QString& text);

private:
    const Report& report_;
};

} // namespace reports
