// The browser's "N&yomtat" and "&Boriték": the print dialog, then the copies through the print
// engine onto the saved printer setups, with the wait between copies; and the hooks that hand
// these (and the layout's number format) to the invoice screens.
#include "AppContext.h"
#include "DatabaseError.h"
#include "EmailPages.h"
#include "EmailSend.h"
#include "EmailStep.h"
#include "IniOverlay.h"
#include "InvoiceScreens.h"
#include "PrintCommands.h"
#include "PrintRun.h"
#include "PrintWait.h"
#include "PrinterSetups.h"
#include "Prompt.h"
#include "TFormDB.h"
#include "TFormNyomtat.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

namespace printcommands {

namespace {

EmailStep& emailStepRef() {
    static EmailStep step;
    return step;
}

/// The one layout holder of the print commands (the engine is not re-entrant).
render::LayoutHolder& holder() {
    static render::LayoutHolder h;
    return h;
}

/// A print command runs its copies with the windows working: a second one meanwhile would draw
/// into the same holder.
bool& running() {
    static bool r = false;
    return r;
}

TFormNyomtat& dialog(StartUpResult& r) {
    static QPointer<TFormNyomtat> d;
    if (!d) {
        d = new TFormNyomtat(r.ini.languages, r.programFolder, r.companyFolder);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, d.data(), &QObject::deleteLater);
    }
    return *d;
}

printing::PrintContext context(StartUpResult& r) {
    render::RenderSettings settings;
    settings.fastPrint = isYes(r.ini.FASTPRINT);
    settings.lineBars = isYes(r.ini.NEGYSZOGVONAL);
    settings.continuation = r.ini.FOLYTATSTR;
    settings.printFontFactor = r.resize.PrintFontSzorzo / 100.0;
    settings.pictureFolder = r.programFolder;
    holder().setSettings(settings);
    layout::FontScale scale;
    scale.divisor = r.resize.fontOszto;
    scale.addend = r.resize.fontNovelo;
    return printing::PrintContext{
        r.formDB->DB1, r.ini, *r.afak, r.programFolder, r.companyFolder, holder(), scale,
        [](const QString& caption, const QString& text) { prompt::message(caption, text, prompt::Icon::Warning); },
        [](const QString& title) {
            QString value = title;
            return prompt::input(QStringLiteral("Számla főcíme"), QStringLiteral("Főcím:"), value) ? value : title;
        }};
}

printing::RunHooks runHooks(QWidget* parent, printersetup::PrintSession& session) {
    printing::RunHooks hooks;
    hooks.print = [&session](const render::RecordedDocument& d, int setting, QString* error) {
        return session.print(d, setting, error);
    };
    hooks.paper = [](int setting) { return printersetup::paperSize(setting); };
    hooks.wait = [](int seconds) { waitProcessingEvents(seconds * 1000); };
    if (emailStepRef()) hooks.email = [parent](const printing::EmailCopy& copy) { emailStepRef()(parent, copy); };
    return hooks;
}

/// The printers as saved: setting 1 first (the cheque form), then the plain paper.
void restorePrinters() {
    for (int setting : {int(printersetup::Cheque), int(printersetup::Plain)}) {
        QString error;
        if (!printersetup::restore(setting, &error)) prompt::error(QStringLiteral("HIBA!"), error);
    }
}

enum class Command { Invoice, Envelope };

void run(QWidget* parent, qint64 number, Command command) {
    StartUpResult* r = appContext();
    if (!r || !r->formDB || !r->afak) return;
    if (running()) {
        prompt::message(QStringLiteral("Nyomtatás"), QStringLiteral("Egy nyomtatás még folyamatban van."));
        return;
    }
    running() = true;
    struct Done {
        ~Done() { running() = false; }
    } done;

    restorePrinters();
    QString error;
    IniFile ini = openSettingsFile(printing::printSettingsPath(r->companyFolder), r->programFolder, &error);
    if (!error.isEmpty()) prompt::error(QStringLiteral("HIBA!"), error);
    const printing::PrintSettings settings = printing::readPrintSettings(ini);
    const bool envelope = command == Command::Envelope;

    printing::PrintPlan plan;
    try {
        if (!printing::planPrint(r->formDB->DB1, settings, number, &plan, &error)) {
            prompt::error(QStringLiteral("HIBA!"), error);
            return;
        }
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    if (envelope) {
        // Envelopes are not invoice copies: one proposed, always on paper, nothing counted.
        plan.copies = 1;
        plan.copiesMinimum = 1;
        plan.printed = 0;
        plan.printerTicked = true;
        plan.printerEnabled = false;
        plan.hungarianPanel = false;
        plan.hungarianCopies = 0;
        plan.rememberCopies = false;
    }

    TFormNyomtat& d = dialog(*r);
    TFormNyomtat::Setup setup;
    setup.plan = plan;
    setup.envelope = envelope;
    setup.customTitleOffered = isYes(r->ini.EGYEDIFOCIM.trimmed());
    setup.plainPrinter = printersetup::printerName(printersetup::Plain);
    setup.chequePrinter = printersetup::printerName(printersetup::Cheque);
    d.prepare(setup);
    if (d.exec() == QDialog::Accepted) {
        const printing::PrintChoice choice = d.choice();
        printing::PrintContext ctx = context(*r);
        // A printer that cannot take the job is found out before the first copy is counted, so
        // the counter never records a copy that was not printed.
        bool ready = true;
        if (choice.toPrinter) {
            ready = printersetup::printerReady(printersetup::Plain, &error);
            if (ready && plan.method == 4) ready = printersetup::printerReady(printersetup::Cheque, &error);
            if (!ready) prompt::error(QStringLiteral("HIBA!"), error);
        }
        printersetup::PrintSession session;
        if (ready) try {
            const printing::RunHooks hooks = runHooks(parent, session);
            const bool ok = envelope ? printing::runEnvelopes(ctx, plan, choice, hooks, nullptr, &error)
                                     : printing::runPrint(ctx, plan, choice, hooks, nullptr, &error);
            if (!ok) prompt::error(QStringLiteral("HIBA!"), error);
        } catch (const EDatabaseError& e) {
            prompt::error(QStringLiteral("HIBA!"), e.message());
        }
        // The engine read the texts of the chosen language into the settings record.
        if (choice.language.toUpper() != QLatin1String("MAGYAR")) r->ini.readHungarianTexts(r->programFolder, r->companyFolder);
        if (ready && !envelope) printing::rememberChoice(ini, plan, choice);
    }
    if (ini.isModified() && !ini.save())
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("A(z) \"") + QDir::toNativeSeparators(ini.fileName()) +
                                                   QStringLiteral("\" állomány kiírása nem sikerült: ") +
                                                   ini.errorString());
}

} // namespace

void setEmailStep(EmailStep step) { emailStepRef() = std::move(step); }
const EmailStep& emailStep() { return emailStepRef(); }

void printInvoice(QWidget* parent, qint64 number) { run(parent, number, Command::Invoice); }

void printEnvelope(QWidget* parent, qint64 number) { run(parent, number, Command::Envelope); }

void installInvoiceHooks() {
    invoicescreens::InvoiceHooks h = invoicescreens::hooks();
    h.print = [](QWidget* parent, qint64 number) { printInvoice(parent, number); };
    h.envelope = [](QWidget* parent, qint64 number) { printEnvelope(parent, number); };
    h.numberFormat = [](int method, const QString& printed) {
        const StartUpResult* r = appContext();
        if (!r) return printed;
        return printing::layoutNumberFormat(r->programFolder, r->companyFolder, method, printed);
    };
    invoicescreens::setHooks(std::move(h));
    // The copy to send: its pages exported, the e-mail window on them.
    setEmailStep([](QWidget* parent, const printing::EmailCopy& copy) {
        StartUpResult* r = appContext();
        if (!r || !copy.documents) return;
        emailsend::sendCopy(parent, r->formDB->DB1, r->programFolder, copy.number, *copy.documents,
                            QSize(holder().settings().paperWidth, holder().settings().paperHeight));
    });
}

} // namespace printcommands
