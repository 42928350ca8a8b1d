#pragma once
// The two saved printer setups: setting 1 the cheque printer (first page of copy 1 of invoices
// paid by postal cheque, payment method 4), setting 2 the plain-paper printer (everything else).
// Each is kept in a file of the program folder ("PrinterSetup1.cfg", "PrinterSetup2.cfg") holding
// the printer name and its options; restoring a setup whose file is missing leaves the printer as
// it is. Recorded pages are printed through them, one printer job per recorded document, and
// one copy per job: the copies of an invoice are counted copies made by the print command, so
// the number of copies saved with a setup never multiplies them.
#include "RenderHolder.h"

#include <QSize>
#include <QString>

#include <map>
#include <vector>

class QPrinter;
class QWidget;

namespace printersetup {

enum Setting { Cheque = 1, Plain = 2 };

/// "PrinterSetup1.cfg" / "PrinterSetup2.cfg" in the program folder.
QString filePath(int setting);

/// The printer of `setting` as last loaded or saved (the system's default printer when none
/// was saved). Lives for the program's run.
QPrinter& printer(int setting);
/// The name shown for `setting` in the print dialog ("Nyomtató:", "Csekkes:").
QString printerName(int setting);

/// Reads both files into the two printers (start-up). A missing file leaves its printer as it is.
void loadAll();
/// Reads the file of `setting` into its printer. False, with a Hungarian message, when the file
/// exists but cannot be read; true (nothing changed) when it is missing.
bool restore(int setting, QString* error = nullptr);
/// Writes the printer of `setting` into its file (through a temporary file renamed into place).
bool save(int setting, QString* error = nullptr);

/// The menu commands "&Csekkes első oldal nyomtató" / "S&ima papiros nyomtató" (and the
/// basic-settings buttons): restores the setting, opens the printer setup dialog on it and saves
/// the result when confirmed. True when confirmed and saved.
bool runSetupDialog(QWidget* parent, int setting);

/// Whether the printer of `setting` can take a job (a printer chosen and reachable, or a file);
/// false with the Hungarian message naming the menu item that sets it up.
bool printerReady(int setting, QString* error = nullptr);

/// The paper of the printer of `setting` as it lies in the printer (orientation applied), in
/// layout units (0.1 mm).
QSize paperSize(int setting);

/// Prints the recorded pages of `document` as one job of one copy on the printer of `setting`.
/// False, with a Hungarian message, when the printer cannot be started.
bool printDocument(const render::RecordedDocument& document, int setting, QString* error = nullptr);

/// Prints `pages` as one job on `printer` as it is set (copies included), from the top left of
/// the paper in true size. False, with a Hungarian message, when the printer cannot be started.
bool printOn(QPrinter& printer, const std::vector<render::Page>& pages, QString* error = nullptr);

/// The jobs of one print command. A printer that writes into a file gets every page of the
/// command: each job rewrites its file with all the pages handed to that file so far, so the file
/// is whole after every job and a later job never replaces an earlier one. Other printers get
/// each document as a job of its own (printDocument()).
class PrintSession {
public:
    bool print(const render::RecordedDocument& document, int setting, QString* error = nullptr);

private:
    std::map<QString, std::vector<render::Page>> filePages_; ///< by output file
};

} // namespace printersetup
