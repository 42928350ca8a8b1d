#pragma once
// The print commands of the program: what the invoice browser's "N&yomtat" and "&Boriték" and
// the main menu's "&Próba nyomtatás" do. Each shows its own questions and messages.
#include <QtGlobal>

class QWidget;

namespace printcommands {

/// "N&yomtat": the print dialog "Nyomtatás" for invoice `number`, then its copies (extra
/// Hungarian copies included) with the wait between them, the copy counter, the PDF.
void printInvoice(QWidget* parent, qint64 number);
/// "&Boriték": the print dialog with printing forced on, then one envelope per copy.
void printEnvelope(QWidget* parent, qint64 number);
/// "&Próba nyomtatás": the test page on the plain-paper printer.
void printTestPage(QWidget* parent);

/// Installs the invoice screens' print hooks (print, envelope, the layout's number format) and
/// the print command's e-mail step.
void installInvoiceHooks();

} // namespace printcommands
