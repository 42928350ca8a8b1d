#pragma once
// The print command of an invoice without its window: what the print dialog is opened with (the
// proposed copies and extra Hungarian copies, the copies printed so far, the state of the printer
// box, the PDF name, the wait between copies), and the run over the copies the dialog asked for,
// with the copy counter, the printer setting of every recorded document and the e-mail step.
// The settings live in [PRNINI] of the company's "BLV.INI".
#include "PrintInvoice.h"

#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class IniFile;
class TUniSQLDatabase;

namespace printing {

/// [PRNINI] of the company's main settings file.
struct PrintSettings {
    int copies = 2;          ///< PLD: copies proposed for the first print of a final invoice
    int hungarianCopies = 0; ///< MAGYARPLD: extra Hungarian copies proposed
    QString pdfFolder;       ///< PDFDIR: folder proposed for PDF files (with its separator)
    int waitSeconds = 1;     ///< WAITTIME: seconds between copies
    bool hungarianPanel = false; ///< UTSOMAGYAR: the extra Hungarian copies can be asked for
};

/// The company's "BLV.INI" (found in any capitalisation; the path to create when missing).
QString printSettingsPath(const QString& companyFolder);
PrintSettings readPrintSettings(const IniFile& ini);

/// What the print dialog is opened with for one invoice.
struct PrintPlan {
    qint64 number = 0;
    int method = 0;          ///< FIZMOD
    bool final = false;      ///< SZLAJEL != 0
    int copies = 1;
    int hungarianCopies = 0; ///< 0 whenever the panel of extra Hungarian copies is hidden
    bool hungarianPanel = false;
    /// First print of a final invoice: the copies chosen become the next proposal.
    bool rememberCopies = false;
    int printed = 0;         ///< P: the copies printed so far
    bool printerTicked = false;
    bool printerEnabled = true;
    int copiesMinimum = 0;
    QString pdfName;         ///< PDFDIR + "SZLA" + number + ".pdf"
    int waitSeconds = 1;
};

/// Builds the plan of invoice `number` from the database and the settings. Throws
/// EDatabaseError; false, with a Hungarian message, when the invoice does not exist.
bool planPrint(TUniSQLDatabase& db, const PrintSettings& settings, qint64 number, PrintPlan* plan,
               QString* error);

/// What the user chose in the print dialog.
struct PrintChoice {
    int copies = 1;          ///< copies in the chosen language
    int hungarianCopies = 0; ///< extra copies in "MAGYAR"
    QString language = QStringLiteral("MAGYAR");
    bool toPrinter = true;   ///< "Nyomtatóra"
    bool pdf = false;        ///< "PDF file"
    QString pdfPath;         ///< empty with `pdf`: the engine's own name in the program folder
    bool email = false;      ///< "E-Mail küldés"
    int emailCopy = 0;       ///< the copy number to send
    bool customTitle = false; ///< "Egyedi főcím"
};

/// Whether the copy `copyIndex` (1-based, of the chosen language) of a run is the one to send:
/// e-mail ticked and either the index is the chosen copy number minus the copies printed before,
/// or nothing goes to the printer.
bool emailsCopy(const PrintChoice& choice, int printed, int copyIndex);

/// The saved printer setting of a recorded document: 1 (the cheque form) for the first page of
/// copy 1 of an invoice paid by postal cheque (method 4), else 2.
int printerSettingFor(int method, int copyIndex, int documentNumber);

/// One rendered copy that is to be e-mailed.
struct EmailCopy {
    qint64 number = 0;
    int copyIndex = 1;
    int pages = 0;
    /// The recorder documents of the copy (document 1 its first page, document 2 the rest).
    const std::vector<render::RecordedDocument>* documents = nullptr;
};

struct RunHooks {
    /// Prints one recorded document on the printer of `setting`; false (with `error`) stops the
    /// run. Called only when "Nyomtatóra" is ticked.
    std::function<bool(const render::RecordedDocument& document, int setting, QString* error)> print;
    /// Waits `seconds` between two copies (the window keeps working meanwhile).
    std::function<void(int seconds)> wait;
    /// The e-mail step: called after the copy chosen by emailsCopy() has been rendered.
    std::function<void(const EmailCopy& copy)> email;
    /// The paper of the printer of a setting, in layout units (0.1 mm): the pages of a copy break
    /// on the paper of the printer its first page goes to. Unset: the holder's settings stand.
    std::function<QSize(int setting)> paper;
};

struct RunResult {
    int rendered = 0;        ///< copies rendered
    int printedDocuments = 0; ///< documents handed to the print hook
};

/// Renders the copies of `choice`: the copies in the chosen language, then (only when printing on
/// paper) the extra Hungarian copies, with the wait between copies. A paper copy is counted once
/// all of its pages were handed to the printer. The PDF (when asked for) holds the first copy of
/// the run (the original on a first print). False, with the message, when a copy cannot be
/// rendered or printed (the copies after it are not made). Throws EDatabaseError.
bool runPrint(PrintContext& ctx, const PrintPlan& plan, const PrintChoice& choice, const RunHooks& hooks,
              RunResult* result, QString* error);

/// Prints one envelope per copy of `choice` (copies in the chosen language) on the plain-paper
/// printer, with the wait between them. False, with the message, when one cannot be made.
bool runEnvelopes(PrintContext& ctx, const PrintPlan& plan, const PrintChoice& choice, const RunHooks& hooks,
                  RunResult* result, QString* error);

/// The printed invoice number `printed` in the format the invoice layout of payment method
/// `method` gives its SZLASZAM field; unchanged when the layout has no such field.
QString layoutNumberFormat(const QString& programFolder, const QString& companyFolder, int method,
                           const QString& printed);

/// After the dialog: on OK remembers the folder of the PDF (PDFDIR) and, for the first print of
/// a final invoice, the copies chosen (PLD, MAGYARPLD). Writes nothing on cancel.
void rememberChoice(IniFile& ini, const PrintPlan& plan, const PrintChoice& choice);

} // namespace printing
