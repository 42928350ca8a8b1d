/*
 * Prepares and writes the accounting posting of invoices, with one invoice-number row per distinct
 * payment-method range. TfizmodFeladas builds the rows from the settings. fill() proposes each
 * row's bounds from the last posted number and the database. checkRows() and checkConsistency()
 * then let the user stop before runExport() writes anything. runExport() writes a temporary file,
 * marks the invoices and records a journal entry in one transaction, and only then renames the
 * file and stores the ranges. rangeSettings() produces the keys that fill() reads back on the next
 * run.
 */
#include "PostingExport.h"

#include "DatabaseError.h"
#include "FileLookup.h"
#include "FileReplace.h"
#include "IniOverlay.h"
#include "PostingJournal.h"
#include "Prompt.h"
#include "SqlSteps.h"
#include "SqlTransaction.h"
#include "TUniSQLQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace postingexport {

namespace {

const QString kIni = QStringLiteral("INI");
// Optional observers: g_afterInvoice sees the open file after each invoice, and g_step gets the
// name of each stage runExport() reaches. Both stay unset unless the setters below are called.
std::function<void(QIODevice&)> g_afterInvoice;
std::function<void(const char*)> g_step;

void step(const char* name) {
    if (g_step) g_step(name);
}

QString num(qint64 v) { return QString::number(v); }

std::unique_ptr<TUniSQLQuery> query(TUniSQLDatabase& db, const QString& sql) {
    auto q = std::make_unique<TUniSQLQuery>();
    q->setDatabase(&db);
    q->setSQL(sql);
    return q;
}

// Binds a row's bounds. Text that is not a number binds 0, so rows are meant to pass checkRows()
// first.
void setRange(TUniSQLQuery& q, const RangeRow& r) {
    q.SetParam(QStringLiteral("PSZLASZAM1"), r.lower.trimmed().toLongLong());
    q.SetParam(QStringLiteral("PSZLASZAM2"), r.upper.trimmed().toLongLong());
}

bool isInteger(const QString& text) {
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

IniFile openSettings(const QString& companyFolder, const QString& programFolder, QString* error) {
    return openSettingsFile(QDir(companyFolder).filePath(QString::fromLatin1(kSettingsFile)), programFolder, error);
}

// Makes one row per distinct range, in method order. Method 0 always gets a row; a later method
// gets one only when no earlier row has the same start and end. The first row whose start equals
// SZLASZAM0 (1 when that is not a number) becomes the common row. Example: methods 0 and 2 with
// start 1 and limit 500000, and method 1 with start 500000, give two rows when SZLASZAM0 is empty:
// a common one for method 0 and one for method 1.
TfizmodFeladas::TfizmodFeladas(const Tini& ini) {
    bool ok = false;
    qint64 commonStart = ini.SZLASZAM0.trimmed().toLongLong(&ok);
    if (!ok) commonStart = 1;
    for (int n = 0; n < Tini::kMethods; ++n) {
        const NumberRange& range = ini.numberRanges[std::size_t(n)];
        bool known = false;
        for (const RangeRow& r : rows_) known = known || (r.start == range.start && r.end == range.limit);
        if (n > 0 && known) continue;
        RangeRow row;
        row.method = n;
        row.start = range.start;
        row.end = range.limit;
        row.common = common_ < 0 && range.start == commonStart;
        if (row.common) common_ = int(rows_.size());
        rows_.push_back(row);
    }
}

void TfizmodFeladas::fill(TUniSQLDatabase& db, const IniFile& settings) {
    auto stats = query(db, QStringLiteral("select min(SZLASZAM),max(SZLASZAM),count(SZLASZAM) from SZLAFEJ "
                                          "where SZLASZAM between :PSZLASZAM1 and :PSZLASZAM2"));
    auto method = query(db, QStringLiteral("select MEGN, FIZKOD from FIZMOD where FIZKOD = ':PFIZKOD'"));
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        RangeRow& r = rows_[i];
        const QString suffix = r.common ? QString() : QString::number(r.method);
        const QString last = settings.readString(kIni, QStringLiteral("SZLASZAMIG") + suffix,
                                                 r.common ? QString() : QStringLiteral("-1"));
        // Example: SZLASZAMIG3=1040 gives a lower bound of 1041. A stored text that is not a
        // number gives "0", which checkRows() rejects when the range starts above 0. "-1" or a
        // missing key gives the range start.
        if (!last.isEmpty() && last != QLatin1String("-1")) {
            bool ok = false;
            const qint64 v = last.toLongLong(&ok);
            r.lower = ok ? num(v + 1) : QStringLiteral("0");
        } else {
            r.lower = num(r.start);
        }
        // The limit is exclusive, so the query ends at limit minus one. A range with no invoices
        // gets the upper bound "-1", and every later step skips such a row.
        try {
            stats->SetParam(QStringLiteral("PSZLASZAM1"), r.start);
            stats->SetParam(QStringLiteral("PSZLASZAM2"), r.end - 1);
            stats->open();
            const int count = stats->field(2)->asInteger();
            r.upper = count > 0 ? stats->field(1)->asString() : QStringLiteral("-1");
            r.enabled = count > 0;
            stats->close();
        } catch (const EDatabaseError&) {
            // When the statistics cannot be read, the whole range up to its last number is
            // proposed and enabled keeps its value.
            r.upper = num(r.end - 1);
        }
        if (r.common) {
            // The common row covers every payment method when it is the only row; otherwise it
            // covers the methods without a range of their own.
            r.label = rows_.size() == 1 ? QStringLiteral("minden fizetési mód") : QStringLiteral("minden egyéb fizetési mód");
        } else {
            r.label = QString::number(r.method);
            // If the lookup fails, the label stays the bare method number.
            try {
                method->SetParam(QStringLiteral("PFIZKOD"), QString::number(r.method));
                method->open();
                if (!method->isEmpty())
                    r.label = method->field(0)->asString() + QStringLiteral("  (") + method->field(1)->asString() +
                              QLatin1Char(')');
                method->close();
            } catch (const EDatabaseError&) {
            }
        }
    }
}

// Checks the rows in order and stops at the first problem. focus->row points to that row, and
// focus->upper tells which bound to focus.
bool checkRows(const std::vector<RangeRow>& rows, RowFocus* focus) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RangeRow& r = rows[i];
        if (r.upper.trimmed() == QLatin1String("-1")) continue;
        focus->row = int(i);
        if (!isInteger(r.lower) || !isInteger(r.upper)) {
            focus->upper = isInteger(r.lower);
            prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Hibás kitöltés!"));
            return false;
        }
        const qint64 lower = r.lower.trimmed().toLongLong();
        const qint64 upper = r.upper.trimmed().toLongLong();
        // An empty range such as 1101..1100 posts nothing for that method. Continuing still checks
        // its bounds; declining clears focus->row, since no field is at fault.
        if (upper < lower &&
            !prompt::question(QStringLiteral("FIGYELEM!"),
                              QStringLiteral("A megadott számlaszám tartomány alapján nem kerülnek bele a feladásba azok "
                                             "a számlák, amelyek fizetési módja: ") +
                                  r.label + QStringLiteral("\n\nFOLYTATÁS?"))) {
            focus->row = -1;
            return false;
        }
        if (lower < r.start) {
            focus->upper = false;
            prompt::error(QStringLiteral("HIBA!"),
                          QStringLiteral("Szla.szám kisebb mint a fiz.módhoz tartozó legkisebb szla.szám (%1)").arg(r.start));
            return false;
        }
        // For a limit of 500000 the highest allowed upper bound is 499999.
        if (upper > r.end - 1) {
            focus->upper = true;
            prompt::error(QStringLiteral("HIBA!"),
                          QStringLiteral("Szla.szám nagyobb mint a fiz.módhoz tartozó legnagyobb szla.szám (%1)").arg(r.end - 1));
            return false;
        }
    }
    focus->row = -1;
    return true;
}

// Runs five checks for each row that has invoices, in a fixed order. Within one check every
// offending item is reported before the run stops, and the one-off article warnings never stop it.
bool checkConsistency(TUniSQLDatabase& db, const std::vector<RangeRow>& rows, bool voucherRequired) {
    auto rules = query(db, QStringLiteral(
        "select distinct T.CIKKSZ from SZLATET T left outer join KONTSZAB K on T.CIKKSZ = K.CIKKSZ "
        "where T.SZLASZAM between :PSZLASZAM1 and :PSZLASZAM2 and T.CIKKSZ <> '' and T.CIKKSZ <> '00' "
        "and T.EGYSAR > 0 and T.MENNYIS > 0 and (K.CIKKSZ is null "
        "or K.KP_NAPLO is null or K.KP_NAPLO < '0' or K.KP_T is null or K.KP_T < '0' or K.KP_K is null or K.KP_K < '0' "
        "or K.B_NAPLO is null or K.B_NAPLO < '0' or K.B_T is null or K.B_T < '0' or K.B_K is null or K.B_K < '0') "
        "order by T.CIKKSZ"));
    // A NULL voucher number (invoices older than the column) is no voucher, like an empty one.
    auto unfinished = query(db, QStringLiteral(
        "select SZLASZAM, SZLAJEL from SZLAFEJ where SZLASZAM between :PSZLASZAM1 and :PSZLASZAM2 "
        "and ((STORNO = 'F' and SZLAJEL = 0) :PFELT) order by SZLASZAM"));
    // The placeholder is replaced by an extra or-clause inside the parentheses. With vouchers
    // required, invoices with FIZMOD 1 and no voucher number are also listed; otherwise only
    // invoices with STORNO 'F' and SZLAJEL 0 are.
    unfinished->SetParam(QStringLiteral("PFELT"),
                         voucherRequired ? QStringLiteral(" or (coalesce(PNZBSZ, '') = '' and FIZMOD = 1)") : QString());
    auto oneOff = query(db, QStringLiteral(
        "select distinct CIKKSZ, SZLASZAM from SZLATET where SZLASZAM between :PSZLASZAM1 and :PSZLASZAM2 "
        "and CIKKSZ = '-e' order by SZLASZAM"));
    // Applies the voucher rule whether or not vouchers are required. An invoice in range with
    // STORNOKOD '1' has its KAPCSBIZ invoice listed when that invoice has SZLAJEL 0, or has FIZMOD
    // 1 and no voucher.
    auto related = query(db, QStringLiteral(
        "select K.SZLASZAM, K.SZLAJEL from SZLAFEJ F, SZLAFEJ K where F.SZLASZAM between :PSZLASZAM1 and "
        ":PSZLASZAM2 and F.STORNOKOD = '1' and K.SZLASZAM = F.KAPCSBIZ and (K.SZLAJEL = 0 or (coalesce(K.PNZBSZ, '') = '' "
        "and K.FIZMOD = 1)) order by K.SZLASZAM"));
    auto posted = query(db, QStringLiteral(
        "select SZLASZAM from SZLAFEJ where SZLASZAM between :PSZLASZAM1 and :PSZLASZAM2 and FLAGS is not null "
        "and FLAGS like 'F%' order by SZLASZAM"));

    for (const RangeRow& r : rows) {
        if (r.upper.trimmed() == QLatin1String("-1")) continue;
        bool stop = false;
        setRange(*rules, r);
        rules->open();
        for (rules->first(); !rules->eof(); rules->next()) {
            prompt::error(QStringLiteral("HIBA!"),
                          QStringLiteral("Nincs kontirozási szabály a ") + rules->field(0)->asString() + QStringLiteral(" cikkhez!"));
            stop = true;
        }
        rules->close();
        if (stop) return false;

        setRange(*unfinished, r);
        unfinished->open();
        for (unfinished->first(); !unfinished->eof(); unfinished->next()) {
            const QString number = unfinished->field(0)->asString();
            // SZLAJEL tells the two causes apart: a nonzero value can only come from the voucher
            // clause, because the first clause requires 0.
            prompt::error(QStringLiteral("HIBA!"), unfinished->field(1)->asInteger() != 0
                                                       ? QStringLiteral("KP számlának nincs pénztár bizonylata:") + number
                                                       : QStringLiteral("Ez egy nem véglegesített számla:") + number);
            stop = true;
        }
        unfinished->close();
        if (stop) return false;

        setRange(*oneOff, r);
        oneOff->open();
        for (oneOff->first(); !oneOff->eof(); oneOff->next())
            prompt::message(QStringLiteral("FIGYELEM!"),
                            QStringLiteral("Ezen a számlán egyedi cikk is szerepel!.....") + oneOff->field(1)->asString());
        oneOff->close();

        setRange(*related, r);
        related->open();
        for (related->first(); !related->eof(); related->next()) {
            const QString number = related->field(0)->asString();
            prompt::error(QStringLiteral("HIBA!"),
                          related->field(1)->asInteger() != 0
                              ? QStringLiteral("Ennek a kapcsolódó KP számlának nincs pénztár bizonylata: ") + number
                              : QStringLiteral("Ez a kapcsolódó számla nem véglegesített: ") + number);
            stop = true;
        }
        related->close();
        if (stop) return false;

        setRange(*posted, r);
        posted->open();
        QStringList numbers;
        int count = 0;
        for (posted->first(); !posted->eof(); posted->next()) {
            // Every earlier posted invoice is counted, but only the first 21 are named. With 25 of
            // them the text lists 21 numbers, then ", ..." and the total 25.
            if (++count <= 21) numbers << posted->field(0)->asString();
        }
        posted->close();
        if (count > 0) {
            QString list = numbers.join(QStringLiteral(", "));
            if (count > 21) list += QStringLiteral(", ...");
            list += QStringLiteral(" (össesen %1db)").arg(count);
            if (!prompt::question(QStringLiteral("FIGYELEM!"),
                                  QStringLiteral("A következő számlák korábbi könyvelési feladásban szerepeltek: ") + list +
                                      QStringLiteral("\n\nFolytatás?")))
                return false;
        }
    }
    return true;
}

void setAfterInvoiceHook(std::function<void(QIODevice&)> hook) { g_afterInvoice = std::move(hook); }
void setStepHook(std::function<void(const char*)> hook) { g_step = std::move(hook); }

// The steps run in a fixed order. The file is fully written and synced first, then the marks and
// the journal entry are committed together. Only after that is the file renamed and the ranges
// stored. A failure before the commit removes the temporary file and rethrows.
ExportResult runExport(TUniSQLDatabase& db, const std::vector<RangeRow>& rows, const ExportOptions& options) {
    ensureJournalTable(db);
    // A run killed after its commit is finished before this one writes over its temporary file.
    IniFile noSettings; // without a settings file the ranges are the caller's to store
    finishInterrupted(db, options.workstation, options.settings ? *options.settings : noSettings);

    ExportResult result;
    QList<QString> flags;
    const QFileInfo target(options.path);
    // The temporary name never ends like a posting file, so a file left by a killed run is not
    // taken for one.
    const QString temporary = target.absoluteFilePath() + QStringLiteral(".part");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw posting::WriteError(
            QStringLiteral("A feladás fájl nem hozható létre: %1 (%2)").arg(temporary, file.errorString()).toStdString());
    JournalEntry entry;
    try {
        posting::PostingFileWriter writer(db, file, options.writer);
        writer.writeHead();
        auto select = query(db, QStringLiteral("select ") + posting::kHeaderColumns +
                                    QStringLiteral(" from SZLAFEJ F left outer join PARTNER P on F.PKOD = P.PKOD "
                                                   "where F.SZLASZAM between :PSZLASZAM1 and :PSZLASZAM2 and "
                                                   "F.SZLAJEL <> 0 order by F.MEGJ1, F.SZLASZAM"));
        for (const RangeRow& r : rows) {
            if (r.upper.trimmed() == QLatin1String("-1")) continue;
            setRange(*select, r);
            select->open();
            for (select->first(); !select->eof(); select->next()) {
                const posting::InvoiceHeader h = posting::headerFromDataset(*select);
                // Cancelled invoices are left out unless options.storno is set, and then they get
                // no mark either.
                if (h.cancelled && !options.storno) continue;
                writer.writeInvoice(h);
                result.exported << h.number;
                // Kept in step with result.exported: flags[i] is the earlier FLAGS value of
                // exported invoice i.
                flags << select->fieldByName(QStringLiteral("FLAGS"))->asString();
                if (g_afterInvoice) g_afterInvoice(file);
                step("invoice");
            }
            select->close();
        }
        writer.writeTail();
        // The file is synced before the commit, so the committed journal entry refers to data
        // already handed to the disk.
        if (!file.flush() || ::fsync(file.handle()) != 0)
            throw posting::WriteError(QStringLiteral("Hiba a feladás fájl írása közben: %1").arg(file.errorString()).toStdString());
        file.close();
        if (file.error() != QFileDevice::NoError) throw posting::WriteError(file.errorString().toStdString());
        step("written");

        // The file is complete: its marks and the record of the export are committed as one.
        entry.workstation = options.workstation;
        entry.target = target.absoluteFilePath();
        entry.temporary = temporary;
        // The checksum of the complete temporary file goes into the journal. An empty checksum
        // means the file could not be read back.
        entry.checksum = fileChecksum(temporary);
        entry.ranges = rangeSettings(rows);
        if (entry.checksum.isEmpty())
            throw posting::WriteError(QStringLiteral("A feladás fájl nem olvasható vissza: %1").arg(temporary).toStdString());
        invsql::Transaction transaction(db);
        for (int i = 0; i < result.exported.size(); ++i) {
            // Only the first character is set to F and the rest is kept: "XAB" becomes "FAB", and
            // an empty value becomes "F". The earlier value goes into marks.
            QString f = flags[i];
            if (f.isEmpty()) f = QStringLiteral("F");
            else f[0] = QLatin1Char('F');
            const qint64 n = invsql::exec(db, QStringLiteral("update SZLAFEJ set FLAGS = ':PFLAGS' where SZLASZAM = :PSZLASZAM"),
                                          {{QStringLiteral("PFLAGS"), f},
                                           {QStringLiteral("PSZLASZAM"), QString::number(result.exported[i])}});
            // An update that touches no row does not fail the export; the invoice is reported
            // after the rename.
            if (n > 0) entry.marks << qMakePair(result.exported[i], flags[i]);
            else result.unmarked << result.exported[i];
        }
        step("marked");
        entry.id = insertEntry(db, entry);
        step("recorded");
        transaction.commit();
    } catch (...) {
        file.close();
        QFile::remove(temporary);
        throw;
    }
    step("committed");

    QString error;
    if (!filereplace::moveReplacing(temporary, entry.target, &error)) {
        // The file never stood under its name: the marks go back with the record.
        undoEntry(db, entry);
        QFile::remove(temporary);
        throw posting::WriteError(
            QStringLiteral("A feladás fájl nem nevezhető át: %1 (%2)").arg(QDir::toNativeSeparators(entry.target), error).toStdString());
    }
    step("renamed");
    // A failure to store the ranges is only shown. The renamed file and its marks stand, and the
    // entry is still marked done.
    if (options.settings && !storeRanges(*options.settings, entry, &error)) prompt::error(QStringLiteral("HIBA!"), error);
    step("stored");
    setEntryState(db, entry.id, kDone);
    step("done");

    for (int number : result.unmarked)
        prompt::error(QStringLiteral("HIBA!"),
                      QStringLiteral("Hiba a történt a\"könyvelési feladásban szerepel\" jelzés beállítása közben. "
                                     "Szla.szám: ") +
                          QString::number(number));
    return result;
}

// A line with any shell metacharacter runs unchanged through /bin/sh -c. Any other line is split
// with QProcess rules, so: prog -P main "a b.txt" runs prog with three arguments. A blank line
// gives a command with no program.
launcher::Command commandOfLine(const QString& line) {
    static const QString shellSyntax = QStringLiteral("|&;<>()$`*?[]{}~\n");
    bool needsShell = false;
    for (QChar c : line) needsShell = needsShell || shellSyntax.contains(c);
    launcher::Command c;
    if (needsShell) {
        c.program = QStringLiteral("/bin/sh");
        c.args = {QStringLiteral("-c"), line};
        return c;
    }
    QStringList words = QProcess::splitCommand(line);
    if (words.isEmpty()) return c;
    c.program = words.takeFirst();
    c.args = words;
    return c;
}

// An empty line counts as success. Otherwise only -1 from runAndWait counts as failure, so a
// nonzero exit code still returns true.
bool runCommandLine(const QString& line) {
    const launcher::Command c = commandOfLine(line.trimmed());
    if (c.program.isEmpty()) return true;
    return launcher::runAndWait(c.program, c.args) != -1;
}

// Two keys per row, SZLASZAMTOL and SZLASZAMIG, suffixed with the method number except for the
// common row. fill() reads the stored upper bound back as the last posted number. A row without
// invoices stores "-1", which fill() treats as nothing posted yet.
QList<QPair<QString, QString>> rangeSettings(const std::vector<RangeRow>& rows) {
    QList<QPair<QString, QString>> out;
    for (const RangeRow& r : rows) {
        const QString suffix = r.common ? QString() : QString::number(r.method);
        out << qMakePair(QStringLiteral("SZLASZAMTOL") + suffix, r.lower.trimmed());
        out << qMakePair(QStringLiteral("SZLASZAMIG") + suffix, r.upper.trimmed());
    }
    return out;
}

void storeRows(IniFile& settings, const std::vector<RangeRow>& rows) {
    for (const auto& [key, value] : rangeSettings(rows)) settings.writeString(kIni, key, value);
}

} // namespace postingexport
