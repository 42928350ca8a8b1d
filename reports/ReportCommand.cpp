/*
 * Runs a list from command-line arguments. The arguments are read as "--key value" pairs, the
 * report is looked up by name in the entries table, and the required and accepted keys are
 * checked. Any argument error returns status 2 before a database connection is made. After that,
 * the existing company database is connected and the entry's run function is called. Runtime
 * failures, including database and start-up exceptions, return status 1 with "HIBA! " in front of
 * the message.
 */
#include "ReportCommand.h"

#include "ArticleList.h"
#include "DailySummary.h"
#include "DatabaseError.h"
#include "InvoiceLists.h"
#include "StartUp.h"

#include <QMap>

namespace reports {

namespace {

using Options = QMap<QString, QString>;  // "--from" -> "1"

// Status 2 is reserved for argument errors, which are caught before any connection.
CommandResult badArguments(const QString& message) { return {2, message}; }

// Does for ListResult what commandResult does for ListRun: 0 when written, 1 otherwise, with
// "HIBA! " only on failure.
CommandResult fromList(const ListResult& r) {
    switch (r.status) {
    case ListResult::Status::Written: return {0, {}};
    case ListResult::Status::NoRows: return {1, r.message};
    case ListResult::Status::Failed: return {1, QStringLiteral("HIBA! ") + r.message};
    }
    return {1, r.message};
}

/// An invoice number option: digits only.
bool number(const Options& o, const QString& key, qint64* value, QString* message) {
    bool ok = false;
    const QString text = o.value(key);
    *value = text.toLongLong(&ok);
    // "12" is accepted, while "-1", "+12", empty text and non-digits are rejected. On rejection
    // the message names the key and the text that was given.
    if (ok && *value >= 0 && !text.startsWith(QLatin1Char('+'))) return true;
    *message = QStringLiteral("Hibás számla szám: ") + key + QStringLiteral(" ") + text;
    return false;
}

using Run = CommandResult (*)(const Options&, TUniSQLDatabase&, const QString& folder);

CommandResult runInvoiceList(const Options& o, TUniSQLDatabase& db, const QString& folder) {
    InvoiceListOptions options;
    QString message;
    if (!number(o, QStringLiteral("--from"), &options.from, &message) ||
        !number(o, QStringLiteral("--to"), &options.to, &message))
        return badArguments(message);
    // Without --type, the list shows final invoices.
    const QString type = o.value(QStringLiteral("--type"), QStringLiteral("vegleges"));
    const QStringList types{QStringLiteral("vegleges"), QStringLiteral("tervezet"), QStringLiteral("stornozott")};
    if (!types.contains(type))
        return badArguments(QStringLiteral("Ismeretlen számla típus: ") + type +
                            QStringLiteral(" (vegleges, tervezet vagy stornozott)"));
    // The position in `types` gives the enum value: vegleges is Final, tervezet is Draft,
    // stornozott is Cancelled.
    options.kind = InvoiceKind(types.indexOf(type));
    if (o.contains(QStringLiteral("--fizmod"))) {
        const QString method = o.value(QStringLiteral("--fizmod"));
        // Requires exactly one digit from 0 to 8, which is stricter than the screen's box;
        // paymentFilter then reads that digit as the method.
        if (method.size() != 1 || method.at(0) < QLatin1Char('0') || method.at(0) > QLatin1Char('8'))
            return badArguments(QStringLiteral("Hibás fizetési mód: ") + method + QStringLiteral(" (0-8)"));
        options.paymentMethod = method;
    }
    return fromList(writeInvoiceList(db, options, folder));
}

// The order and the extra field keep the struct's defaults, Number and PerformanceDate.
CommandResult runFullInvoiceList(const Options& o, TUniSQLDatabase& db, const QString& folder) {
    FullInvoiceListOptions options;
    QString message;
    if (!number(o, QStringLiteral("--from"), &options.from, &message) ||
        !number(o, QStringLiteral("--to"), &options.to, &message))
        return badArguments(message);
    return fromList(writeFullInvoiceList(db, options, folder));
}

/// The reports the command line knows: name, the options it requires, those it also accepts, and
/// what runs it. A new list is one more row.
struct Entry {
    const char* name;
    QStringList required;
    QStringList optional;
    Run run;
};

// Built once, on first use. Names must be unique, because the lookup keeps the last match.
const QList<Entry>& entries() {
    static const QList<Entry> table{
        {"szamla", {QStringLiteral("--from"), QStringLiteral("--to")}, {QStringLiteral("--type"), QStringLiteral("--fizmod")},
         runInvoiceList},
        {"teljszamla", {QStringLiteral("--from"), QStringLiteral("--to")}, {}, runFullInvoiceList},
        {"napi", {QStringLiteral("--date"), QStringLiteral("--fizmod"), QStringLiteral("--currency")}, {}, dailySummaryCommand},
        {"cikk", {}, {}, articleListCommand},
    };
    return table;
}

QString usage() {
    return QStringLiteral(
        "Használat: Bilvora --report szamla --from N --to M [--type vegleges|tervezet|stornozott] [--fizmod K]\n"
        "           Bilvora --report teljszamla --from N --to M\n"
        "           Bilvora --report napi --date ÉÉÉÉ-HH-NN --fizmod K --currency PÉNZNEM\n"
        "           Bilvora --report cikk");
}

} // namespace

bool isReportCommand(const QStringList& arguments) { return arguments.contains(QStringLiteral("--report")); }

CommandResult runReportCommand(const QStringList& arguments, const QString& programFolder) {
    // "--key value" pairs, each key once.
    Options options;
    // Steps two arguments at a time. A key without a value, a token that does not start with "--",
    // and a repeated key are all rejected.
    for (int i = 0; i < arguments.size(); i += 2) {
        const QString& key = arguments.at(i);
        if (!key.startsWith(QStringLiteral("--")) || i + 1 >= arguments.size() || options.contains(key))
            return badArguments(QStringLiteral("Hibás paraméter: ") + key + QLatin1Char('\n') + usage());
        options.insert(key, arguments.at(i + 1));
    }
    // take() removes "--report", so the allowed-key check below does not reject it. Without
    // "--report", the name is empty and is reported as an unknown list.
    const QString name = options.take(QStringLiteral("--report"));
    const Entry* entry = nullptr;
    for (const Entry& e : entries())
        if (name == QLatin1String(e.name)) entry = &e;
    if (!entry) return badArguments(QStringLiteral("Ismeretlen lista: ") + name + QLatin1Char('\n') + usage());
    for (const QString& key : entry->required)
        if (!options.contains(key)) return badArguments(QStringLiteral("Hiányzó paraméter: ") + key + QLatin1Char('\n') + usage());
    // Any key that is neither required nor optional for this report is rejected.
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        if (!entry->required.contains(it.key()) && !entry->optional.contains(it.key()))
            return badArguments(QStringLiteral("Hibás paraméter: ") + it.key() + QLatin1Char('\n') + usage());

    try {
        QString error;
        // Connects only after the arguments have passed every check. The run then receives the
        // folder returned by start-up.
        StartUpResult r = startup::connectExisting(programFolder, &error);
        if (r.outcome != StartUpResult::Outcome::Ready) return {1, QStringLiteral("HIBA! ") + error};
        return entry->run(options, r.formDB->DB1, r.programFolder);
    } catch (const EDatabaseError& e) {
        return {1, QStringLiteral("HIBA! ") + e.message()};
    } catch (const StartUpError& e) {
        return {1, QStringLiteral("HIBA! ") + e.message()};
    }
}

} // namespace reports
