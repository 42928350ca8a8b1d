#pragma once
// "Bilvora --nav-xml NUMBER --out FILE": the invoiceData document of one invoice of the company
// database named in "ABNEV.INI" written into a file without sending it and without a window.
#include <QString>
#include <QStringList>

namespace nav {

struct NavXmlResult {
    int status = 0;  ///< exit status: 0 written, 1 refused or failed, 2 bad arguments
    QString message; ///< Hungarian text for stderr when status is not 0
};

/// Reads `--nav-xml NUMBER --out FILE [--elektronikus] [--modositas N]` from the program's
/// arguments (after the program name). False when `--nav-xml` is not among them; when it is but
/// the rest is wrong, `usage` receives the message.
struct NavXmlArguments {
    int number = 0;
    QString outPath;
    bool electronic = false;   ///< invoiceAppearance ELECTRONIC instead of PAPER
    int modificationIndex = 1; ///< of a storno invoice
};
bool parseNavXmlArguments(const QStringList& arguments, NavXmlArguments* out, QString* usage);

/// Writes the document of `args.number` into `args.outPath` (relative to the current folder)
/// through a temporary file renamed over it when complete: a refused or failed run leaves an
/// existing file as it was and no partial one.
NavXmlResult exportInvoiceData(const QString& programFolder, const NavXmlArguments& args);

} // namespace nav
