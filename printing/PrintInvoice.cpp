/*
 * Prints an invoice, a test page or an address envelope. Each one loads a layout file into the
 * context's LayoutHolder, sets the payment method and formatter, fills named values, and draws
 * item and closing bands between startRun and endRun. printInvoice reads the SZLAFEJ header into a
 * Header, picks a layout by payment method and language, and activates the VAT keys of the supply
 * date with the invoice totals. It sets header columns, then computed values, then one item band
 * per SZLATET line. The SZLAPLD copy counter is raised under a write lock only after a complete
 * run. Filler sets values and, for foreign-currency VAT, rewrites field texts in the loaded layout
 * to show forint amounts.
 */
#include "PrintInvoice.h"

#include "AmountWords.h"
#include "Currencies.h"
#include "DatabaseError.h"
#include "FileLookup.h"
#include "Format.h"
#include "LayoutReader.h"
#include "SqlSteps.h"
#include "TAfak.h"
#include "TUniSQLDatabase.h"
#include "TUniSQLQuery.h"
#include "Tini.h"
#include "Totals.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace printing {

namespace {

QString fileIn(const QString& folder, const QString& name) { return findFile(folder, name); }

// Only a regular file counts, so a folder that happens to carry a layout's name is passed over.
bool exists(const QString& path) { return QFileInfo(path).isFile(); }

/// The header of one invoice with the facts the value table is built from.
struct Header {
    qint64 number = 0;
    // FIZMOD, the payment method. It picks the layout file, the bank line, the FIZMOD name row and
    // whether cash rounding applies.
    int method = 0;
    // SZKAT: 1 and 2 choose their own titles in invoiceTitle, and any other value gives the plain
    // invoice title.
    int category = 0;
    bool credit = false;
    bool storno = false;     ///< STORNOKOD "3": the amounts are stored negative already
    bool stornoMark = false; ///< STORNO column set
    // SZLAJEL 0 marks a draft, which has no copy number and is never counted.
    bool draft = false;
    double net = 0;
    double gross = 0;
    // ARFOLYAM, the exchange rate (0 when null). A rate near 0 turns off the forint VAT display.
    double rate = 0;
    // The rate as stored, shown unchanged in the ARFOLY line.
    QString rateText;
    QString currency;        ///< PENZNEM as read (CHAR(3): trailing blanks dropped by the server)
    // Chooses which VAT keys Activate makes current.
    QDate supplyDate;
};

/// The amount as printed: negated for a credit invoice that is not a storno (whose amounts are
/// stored negative already), when it is above 0.01.
double negated(const Header& h, double amount) {
    // For example, a credit invoice with a gross of 1000 prints -1000. An amount of 0.005 or -50
    // is left as it is.
    return (h.credit && !h.storno && amount > 0.01) ? -amount : amount;
}

// Sets values in the holder and, for VAT amounts, also the prefixed variants (AFT_, APNZ_, ADEV_,
// PNZ_, DEV_, FT_). scanLayout must run before foreignVat, because hufDisplay_ and combined_ come
// from it. The Header is held by reference and must outlive the Filler.
class Filler {
public:
    Filler(PrintContext& ctx, const Header& h) : h_(h), holder_(ctx.holder) {}

    void set(const QString& name, const QString& value) { holder_.set(name, value); }

    // An ARFOLY or AFTS_SZAFA field switches on forint display. AFTS_SZAFA also means the total
    // forint VAT has its own field.
    void scanLayout() {
        holder_.layout().forEachElement([&](const layout::Element& e) {
            if (e.kind != layout::Kind::Field) return;
            const QString n = e.name.toUpper();
            if (n == QLatin1String("ARFOLY") || n == QLatin1String("AFTS_SZAFA")) hufDisplay_ = true;
            if (n == QLatin1String("AFTS_SZAFA")) combined_ = true;
        });
    }
    bool hufDisplay() const { return hufDisplay_; }

    /// The forint VAT of a foreign currency amount under `name`, rewriting the masks of the
    /// elements that show it.
    void foreignVat(const QString& name, const QString& valueText, double amount) {
        // All variants are first set to their forint defaults; the forint rewriting below runs
        // only for a nonzero rate in a foreign currency on a layout with forint display.
        const bool forint = currencies::isForint(h_.currency);
        const bool isTotal = name == QLatin1String("SZAFA");
        set(name, valueText);
        set(QStringLiteral("AFT_") + name, QString());
        set(QStringLiteral("APNZ_") + name, QString());
        set(QStringLiteral("ADEV_") + name, QString());
        set(QStringLiteral("PNZ_") + name, valueText);
        set(QStringLiteral("DEV_") + name, valueText);
        set(QStringLiteral("FT_") + name, forint ? QStringLiteral("---") : valueText);
        // The total's separate forint field stays hidden unless it is overwritten below.
        if (isTotal) set(QStringLiteral("AFTS_SZAFA"), QStringLiteral("{HIDE}"));
        if (!hufDisplay_ || std::fabs(h_.rate) < 0.000001 || forint) return;

        // The forint amount is the rate times the amount, rounded half to even: a rate of 390.5 on
        // 100 gives 39050.
        const QString huf = Text122(RoundHalfEven(h_.rate * amount));
        set(QStringLiteral("FT_") + name, huf);
        if (isTotal) set(QStringLiteral("AFTS_SZAFA"), huf);
        const QString aft = QStringLiteral("AFT_") + name;
        const QString apnz = QStringLiteral("APNZ_") + name;
        const QString adev = QStringLiteral("ADEV_") + name;
        // The AFTS_SZAFA field gets the caption prefix, cut to the model's text limit. The {TXT}
        // test keeps a second call from adding it again. AFT_ fields become fixed text with the
        // formatted forint amount.
        holder_.layout().forEachElement([&](layout::Element& e) {
            if (e.kind != layout::Kind::Field) return;
            const QString n = e.name.toUpper();
            if (isTotal && n == QLatin1String("AFTS_SZAFA") && !e.text.trimmed().startsWith(QLatin1String("{TXT}"))) {
                e.text = (QStringLiteral("{TXT}A számla összesített ÁFA tartalma: {MEZO}HUF {ARFOLY}{FMT}") + e.text)
                             .left(layout::kMaxText);
            } else if (n == aft) {
                const QString mask = afterFmt(e.text);
                const QString c = format(huf, mask);
                set(aft, huf);
                e.text = QStringLiteral("{TXT}") + c + QStringLiteral("HUF{FMT}") + mask;
            } else if (n == apnz || n == adev) {
                set(apnz, valueText);
                set(adev, valueText);
                // APNZ_ or ADEV_ fields in the layout mean the foreign amount is shown elsewhere.
                // This flag is a member, so it stays set for every later name as well.
                separateHuf_ = true;
            }
        });
        // In the combined layout the forint VAT appears only in AFTS_SZAFA, so the main field
        // keeps the foreign amount.
        if (combined_) {
            set(name, valueText);
            return;
        }
        QString last = huf;
        holder_.layout().forEachElement([&](layout::Element& e) {
            if (e.kind != layout::Kind::Field || e.name.toUpper() != name) return;
            const QString mask = afterFmt(e.text);
            const QString t = format(valueText, mask);
            QString c = format(huf, mask);
            // With separate fields the text is just the forint amount plus "HUF". Otherwise it is
            // the foreign amount followed by the forint amount in brackets, for example "t
            // (cHUF)".
            c = separateHuf_ ? c + QStringLiteral("HUF") : t + QStringLiteral(" (") + c.trimmed() + QStringLiteral("HUF)");
            e.text = QStringLiteral("{TXT}") + c + QStringLiteral("{FMT}") + mask;
            last = c;
        });
        set(name, last);
    }

private:
    static QString afterFmt(const QString& mask) {
        const int at = mask.indexOf(QLatin1String("{FMT}"));
        // The part after the first "{FMT}" (5 characters long), or the whole text when there is
        // none.
        return at < 0 ? mask : mask.mid(at + 5);
    }
    QString format(const QString& value, const QString& mask) const {
        // Names that the mask refers to are resolved through the holder's current values.
        return Format(value, mask, [this](const QString& n) { return holder_.lookup(n); });
    }

    const Header& h_;
    render::LayoutHolder& holder_;
    bool hufDisplay_ = false;
    bool combined_ = false;
    bool separateHuf_ = false;
};

// The lambdas capture the holder by reference, so they are valid only while it lives. It is
// installed again after each load.
void installFormatter(render::LayoutHolder& holder) {
    holder.setFormatter([&holder](const QString& value, const QString& mask) {
        return Format(value, mask, [&holder](const QString& n) { return holder.lookup(n); });
    });
}

/// Reads the language texts of `language` into the settings record: D\<L>.ini, else the program
/// folder's.
void readLanguageTexts(PrintContext& ctx, const QString& language) {
    // An empty language leaves the texts as they are. Otherwise the company folder's file is
    // preferred to the program folder's, and if neither exists nothing is read.
    if (language.isEmpty()) return;
    const QString name = language + QStringLiteral(".ini");
    QString path;
    if (!ctx.companyFolder.isEmpty() && exists(fileIn(ctx.companyFolder, name))) path = fileIn(ctx.companyFolder, name);
    else if (exists(fileIn(ctx.programFolder, name))) path = fileIn(ctx.programFolder, name);
    if (!path.isEmpty()) ctx.ini.readLanguageFile(path, ctx.programFolder);
}

void setIssuerLines(PrintContext& ctx, int method) {
    render::LayoutHolder& h = ctx.holder;
    h.set(QStringLiteral("SZNEV1"), ctx.ini.SZNEV1);
    h.set(QStringLiteral("SZNEV2"), ctx.ini.SZNEV2);
    h.set(QStringLiteral("SZNEV3"), ctx.ini.SZNEV3);
    // The fourth issuer line is the bank line, which depends on the payment method.
    h.set(QStringLiteral("SZNEV4"), ctx.ini.bankLine(method));
    h.set(QStringLiteral("SZNEV5"), ctx.ini.ADOSZ);
}

/// Adds the invoice to the address labels unless it is there already.
void addAddressLabel(TUniSQLDatabase& db, const TUniSQLQuery& header, qint64 number) {
    // An invoice already in ETIKET is not added a second time.
    const QString n = QString::number(number);
    const QStringList found = invsql::column(
        db, QStringLiteral("select SZLASZAM from ETIKET where SZLASZAM = ':PSZLASZAM' and SZLASZAM <> 0 and SZLASZAM IS NOT NULL"),
        {{QStringLiteral("PSZLASZAM"), n}});
    if (!found.isEmpty()) return;
    int next = 1;
    try {
        next = invsql::scalar(db, QStringLiteral("select max(SORSZAM) from ETIKET")).toInt() + 1;
    } catch (const EDatabaseError&) {
        // If the numbering query fails, the label is numbered 1 instead of stopping the print.
        next = 1;
    }
    auto text = [&](const char* column) { return header.fieldByName(QString::fromLatin1(column))->asString(); };
    // ORSZAG is written empty. The partner and address fields come from the invoice header as
    // read.
    const qint64 rows = invsql::exec(
        db,
        QStringLiteral("insert into ETIKET \n(SORSZAM,PARTNER,NEV,ORSZAG,IRSZ,VAROS,CIM,SZLASZAM)\n"
                       "values (:PSORSZAM,':PPARTNER',':PNEV','',':PIRSZ',':PVAROS',':PCIM',:PSZLASZAM)"),
        {{QStringLiteral("PSORSZAM"), QString::number(next)},
         {QStringLiteral("PPARTNER"), text("PKOD")},
         {QStringLiteral("PNEV"), text("PNEV1")},
         {QStringLiteral("PIRSZ"), text("IRSZ")},
         {QStringLiteral("PVAROS"), text("VAROS")},
         {QStringLiteral("PCIM"), text("CIM")},
         {QStringLiteral("PSZLASZAM"), n}});
    // Anything other than exactly one inserted row is treated as a database error.
    if (rows != 1) throw EDatabaseError(QStringLiteral("A címke nem került be az ETIKET táblába: ") + n);
}

double fieldFloat(const TUniSQLQuery& q, const QString& name) {
    const Field* f = q.findField(name);
    // A missing or null column reads as 0.
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

QString fieldText(const TUniSQLQuery& q, const char* name) {
    const Field* f = q.findField(QString::fromLatin1(name));
    // A missing column reads as an empty string.
    return f ? f->asString() : QString();
}

// A damaged layout prints what could be read of it; the user is told what was left out.
void warnAboutLayout(PrintContext& ctx, const QString& path) {
    const QString text = layout::warningMessage(QDir::toNativeSeparators(path), ctx.holder.layout().readWarnings);
    if (!text.isEmpty() && ctx.warn) ctx.warn(QStringLiteral("FIGYELEM!"), text);
}

} // namespace

// ---- Pieces -------------------------------------------------------------------------------------

QString invoiceNumberText(qint64 number, const QString& prefix, int width) {
    // A width below 1 is raised to 1.
    if (width < 1) width = 1;
    if (!prefix.isEmpty()) {
        QString text = QString::number(number).rightJustified(width, QLatin1Char('0'));
        // The prefix replaces the leading digits. With prefix "AB" and width 8, 123 gives
        // "AB000123". No digits are cut to fit the width, so 123456789 gives "AB3456789".
        return prefix + text.mid(std::min<qsizetype>(prefix.size(), text.size()));
    }
    // Without a prefix the number is padded to 10 digits and the last `width` digits are kept:
    // width 6 turns 123 into "000123". A width over 10 keeps all 10 digits.
    return QString::number(number).rightJustified(10, QLatin1Char('0')).right(width);
}

QString invoiceTitle(const Tini& ini, int category, bool credit, bool draft) {
    // The credit and draft words are appended after the category title, each after a blank.
    QString title = category == 1 ? ini.ELOLEG_STR : category == 2 ? ini.VEGSZAMLA_STR : ini.SZLA_STR;
    if (credit) title += QStringLiteral(" ") + ini.JOV_STR;
    if (draft) title += QStringLiteral(" ") + ini.TERV_STR;
    return title;
}

QString copyCaption(const Tini& ini, int n) {
    // A final invoice never printed yet (a PDF or an e-mail before the first paper copy) has no
    // copy to name: "0. Példány" would be wrong.
    if (n <= 0) return QString();
    if (n == 1) return ini.ELSO_PLD_STR;
    // With PRNPLD 2, copy 1 gets the first-copy text, copy 2 reads "2. Példány" plus the
    // second-copy text, and copy 3 becomes "1." plus the copy text.
    if (n > ini.PRNPLD) return QString::number(n - ini.PRNPLD) + QStringLiteral(". ") + ini.MASOLAT_STR;
    return QString::number(n) + QStringLiteral(". Példány ") + ini.MASOD_PLD_STR;
}

CashRounding cashRounding(double payable) {
    // This rounds to the nearest multiple of 5. A remainder of 1 or 2 goes down and 3 or 4 goes
    // up: 1233 gets +2 (1235), while 1232 gets -2 (1230).
    static const int kAdjust[5] = {0, -1, -2, 2, 1};
    const qint64 whole = qint64(RoundHalfEven(payable));
    const qint64 r = whole % 5;
    CashRounding c;
    // A negative amount has a negative remainder in C++, so it gets no adjustment.
    c.adjustment = r < 0 ? 0 : kAdjust[r];
    // Positive adjustments carry an explicit "+", negative ones their "-", and zero is "0".
    c.text = c.adjustment > 0 ? QStringLiteral("+") + QString::number(c.adjustment) : QString::number(c.adjustment);
    return c;
}

// ---- Copy counter -------------------------------------------------------------------------------

QString copyKey(qint64 number) { return QString::number(number).rightJustified(10, QLatin1Char('0')); }

namespace {
// Rows are matched numerically (SZMSZAM = digits), so a row stored with fewer leading zeros counts.
QString counterWhere(qint64 number) { return QStringLiteral(" where SZMSZAM = ") + QString::number(number); }
} // namespace

int nextCopyNumber(TUniSQLDatabase& db, qint64 number) {
    // Counter read without a lock. The result is 1 when the invoice has no row yet, otherwise the
    // stored count plus 1. countCopy reads it again under the lock.
    const QStringList pld = invsql::column(db, QStringLiteral("select PLD from SZLAPLD") + counterWhere(number));
    return pld.isEmpty() ? 1 : pld.first().toInt() + 1;
}

QString countCopy(TUniSQLDatabase& db, qint64 number) {
    // Two workstations printing the same invoice must not both create its row.
    invsql::WriteLock lock(db, {QStringLiteral("SZLAPLD")});
    // The count is read again inside the lock, so the increase is based on the latest value.
    const QStringList pld = invsql::column(db, QStringLiteral("select PLD from SZLAPLD") + counterWhere(number));
    int count = 1;
    qint64 rows = 0;
    if (pld.isEmpty()) {
        // A new row is stored with the 10-digit zero-padded key.
        rows = invsql::exec(db, QStringLiteral("insert into SZLAPLD (SZMSZAM, PLD) values (':PSZMSZAM', 1)"),
                            {{QStringLiteral("PSZMSZAM"), copyKey(number)}});
    } else {
        count = pld.first().toInt() + 1;
        rows = invsql::exec(db, QStringLiteral("update SZLAPLD set PLD = %1").arg(count) + counterWhere(number));
    }
    if (rows < 1) throw EDatabaseError(QStringLiteral("A példányszámláló nem változott: ") + copyKey(number));
    lock.release();
    // The count is padded to three characters, the same width as the "  0" from resetCopies.
    return QString::number(count).rightJustified(3);
}

QString resetCopies(TUniSQLDatabase& db, qint64 number) {
    invsql::WriteLock lock(db, {QStringLiteral("SZLAPLD")});
    const QStringList pld = invsql::column(db, QStringLiteral("select PLD from SZLAPLD") + counterWhere(number));
    // The row is created at 0 when missing, and a row already at 0 is not rewritten.
    if (pld.isEmpty())
        invsql::exec(db, QStringLiteral("insert into SZLAPLD (SZMSZAM, PLD) values (':PSZMSZAM', 0)"),
                     {{QStringLiteral("PSZMSZAM"), copyKey(number)}});
    else if (pld.first().toInt() != 0)
        invsql::exec(db, QStringLiteral("update SZLAPLD set PLD = 0") + counterWhere(number));
    lock.release();
    return QStringLiteral("  0");
}

// ---- Layout files -------------------------------------------------------------------------------

QString invoiceLayoutPath(const QString& programFolder, const QString& companyFolder, int method,
                          const QString& language) {
    // For method 3 and language MAGYAR the search order is SZLA3_MAGYAR.FRM, SZLA_MAGYAR.FRM,
    // SZLA3.FRM, then SZLA.FRM. All four names are tried in the company folder before the program
    // folder.
    const QString f = QString::number(method);
    const QStringList names = {QStringLiteral("SZLA") + f + QStringLiteral("_") + language + QStringLiteral(".FRM"),
                               QStringLiteral("SZLA_") + language + QStringLiteral(".FRM"),
                               QStringLiteral("SZLA") + f + QStringLiteral(".FRM"), QStringLiteral("SZLA.FRM")};
    for (const QString& folder : {companyFolder, programFolder}) {
        if (folder.isEmpty()) continue;
        for (const QString& n : names)
            if (exists(fileIn(folder, n))) return fileIn(folder, n);
    }
    // When nothing is found, the program folder's SZLA.FRM is returned even if it does not exist;
    // callers check whether it exists.
    return fileIn(programFolder, QStringLiteral("SZLA.FRM"));
}

QString defaultPdfName(const QString& folder, qint64 number) {
    const QDir dir(folder);
    const QString base = QStringLiteral("SZLA") + QString::number(number);
    QString name = dir.filePath(base + QStringLiteral(".pdf"));
    // SZLA123.pdf is tried first, then SZLA123_1.pdf, SZLA123_2.pdf and so on until a name is
    // free.
    for (int k = 1; QFileInfo::exists(name); ++k)
        name = dir.filePath(base + QStringLiteral("_") + QString::number(k) + QStringLiteral(".pdf"));
    return name;
}

// ---- The invoice ----------------------------------------------------------------------------------

bool printInvoice(PrintContext& ctx, const InvoiceJob& job, PrintOutcome* outcome, QString* error) {
    PrintOutcome local;
    // The outcome is optional; without one the results go to a local that is discarded.
    PrintOutcome& out = outcome ? *outcome : local;
    auto fail = [&](const QString& message) {
        if (error) *error = message;
        return false;
    };

    TUniSQLQuery header;
    header.setDatabase(&ctx.db);
    header.setSQL(QStringLiteral("select * from SZLAFEJ where SZLASZAM = :PSZLASZAM"));
    header.SetParam(QStringLiteral("PSZLASZAM"), job.number);
    header.open();
    // A missing invoice fails before any layout is loaded or any value is set.
    if (header.eof()) return fail(QStringLiteral("Nem létezik a(z) %1 számú számla.").arg(job.number));

    Header h;
    h.number = job.number;
    h.method = header.fieldByName(QStringLiteral("FIZMOD"))->asInteger();
    h.category = fieldText(header, "SZKAT").toInt();
    h.credit = fieldText(header, "JOVAIRAS").trimmed().toUpper() == QLatin1String("T");
    h.storno = fieldText(header, "STORNOKOD").trimmed() == QLatin1String("3");
    h.stornoMark = fieldText(header, "STORNO").trimmed().toUpper() == QLatin1String("T");
    h.draft = fieldText(header, "SZLAJEL").toInt() == 0;
    h.net = fieldFloat(header, QStringLiteral("SZNETTO"));
    h.gross = fieldFloat(header, QStringLiteral("SZBRUTTO"));
    h.rate = fieldFloat(header, QStringLiteral("ARFOLYAM"));
    h.rateText = fieldText(header, "ARFOLYAM");
    h.currency = fieldText(header, "PENZNEM");
    h.supplyDate = totals::supplyDate(header);

    // Layout of the payment method and language; reloaded for every copy, as masks are rewritten.
    out.layoutPath = invoiceLayoutPath(ctx.programFolder, ctx.companyFolder, h.method, job.language);
    out.layoutFound = exists(out.layoutPath);
    // Without requireLayout a missing path is still passed to load, whose result decides.
    if (job.requireLayout && !out.layoutFound)
        return fail(QStringLiteral("A számla nyomtatási formátuma nem található: ") + QDir::toNativeSeparators(out.layoutPath));
    render::LayoutHolder& holder = ctx.holder;
    QString loadError;
    if (!holder.load(out.layoutPath, ctx.fontScale, &loadError)) return fail(loadError);
    // Layout warnings are shown on the first copy only, so several copies of one job do not repeat
    // them.
    if (job.copyIndex == 1) warnAboutLayout(ctx, out.layoutPath);
    holder.setPaymentMethod(h.method);
    // The formatter is installed after load, in the same order as the test page and the envelope.
    installFormatter(holder);

    // This rewrites ctx.ini's texts, so it must come before the title, copy caption and key names
    // are read from them.
    readLanguageTexts(ctx, job.language);
    // Payment method 4 on the first copy uses printer setting 1; every other case uses 2.
    out.printerSetting = (h.method == 4 && job.copyIndex == 1) ? 1 : 2;

    Filler fill(ctx, h);
    fill.scanLayout();
    // A foreign-currency invoice with a rate but no ARFOLY or AFTS_SZAFA field gets a warning,
    // because the forint VAT will not be shown.
    if (!fill.hufDisplay() && h.rate != 0 && !currencies::isForint(h.currency) && ctx.warn)
        ctx.warn(QStringLiteral("FIGYELEM!"),
                 QStringLiteral("A formátum nem tartalmaz [ARFOLY] vagy [AFTS_SZAFA] mezőt, így nem biztosított, hogy van "
                                "elég hely az ÁFA érték Ft-ban történő kiírására, ezért azok nem jelennek meg a számlán!"));

    // Payment method 1 never gets an address label.
    if (job.addLabel && h.method != 1) addAddressLabel(ctx.db, header, h.number);

    // VAT keys of the supply date with this invoice's totals.
    ctx.afak.Activate(h.supplyDate);
    // Activate must come first: computeTotals fills the net, VAT and gross of the keys active on
    // the supply date.
    totals::computeTotals(ctx.afak, h.currency, totals::readLines(ctx.db, int(h.number)));

    QString title = invoiceTitle(ctx.ini, h.category, h.credit, h.draft);
    // Trimmed before it is offered for editing; the edited text replaces the title.
    if (job.customTitle && ctx.editTitle) title = ctx.editTitle(title.trimmed());

    if (!holder.startRun(job.pdfPath, error)) return false;

    // A paper copy shows the number it will have, and is counted only after it was drawn whole
    // and handed to the printer (below): a missing picture or a failing printer leaves the
    // counter as it was, so the next print is still the original.
    QString pld;
    QString pldCaption;
    if (h.draft) {
        // A draft shows copy 0. Count mode also resets the stored counter to 0.
        pld = job.copyMode == CopyMode::Count ? resetCopies(ctx.db, h.number) : QStringLiteral("0");
    } else {
        // With the counter at 2, the next number is 3: Current shows 2, the last copy printed,
        // while Next and Count show 3.
        const int n = nextCopyNumber(ctx.db, h.number) - (job.copyMode == CopyMode::Current ? 1 : 0);
        pld = QString::number(n).rightJustified(3);
        pldCaption = copyCaption(ctx.ini, n);
        out.copyNumber = n;
    }

    // Header columns, then the computed values over them.
    for (int i = 0; i < header.fieldCount(); ++i) {
        const Field* f = header.field(i);
        holder.set(f->name(), f->asString());
    }
    auto amount = [&](double a) { return Text122(negated(h, a)); };
    fill.set(QStringLiteral("SZNETTO"), amount(h.net));
    fill.set(QStringLiteral("SZBRUTTO"), amount(h.gross));
    fill.set(QStringLiteral("LEVONSZOV"), QString());
    fill.set(QStringLiteral("SZLEVON"), Text122(0));
    double payable = negated(h, h.gross);
    // Cash rounding applies only to payment methods 1 and 4, in forint, and when CIMLETKER is on.
    // Otherwise that field is hidden.
    if (ctx.ini.CIMLETKER && (h.method == 1 || h.method == 4) && currencies::isForint(h.currency)) {
        const CashRounding c = cashRounding(payable);
        fill.set(QStringLiteral("CIMLETKER"), c.text);
        payable += c.adjustment;
    } else {
        fill.set(QStringLiteral("CIMLETKER"), QStringLiteral("{HIDE}"));
    }
    fill.set(QStringLiteral("SZFIZET"), Text122(payable));
    fill.set(QStringLiteral("FOCIM"), title);
    fill.set(QStringLiteral("PENZNEM"), h.currency);
    // The words are made from the stored gross and split into two lines twice, at 22 and at 35
    // characters.
    const QString words = AmountInWords(h.gross);
    fill.set(QStringLiteral("AZAZ"), words);
    const WordLines w22 = SplitWords(words, 22);
    fill.set(QStringLiteral("AZAZ2"), w22.first);
    fill.set(QStringLiteral("AZAZ3"), w22.second);
    const WordLines w35 = SplitWords(words, 35);
    fill.set(QStringLiteral("AZAZ4"), w35.first);
    fill.set(QStringLiteral("AZAZ5"), w35.second);

    // VAT per key.
    const QList<TAfa*>& keys = ctx.afak.Active();
    // Keys are handled in active order. Keys -2 and -3 both write KNAFA and ALAPNAFA, so a later
    // key overwrites an earlier one.
    for (const TAfa* a : keys) {
        const QString n = QString::number(a->key);
        fill.set(a->column, amount(a->net));
        QString suffix;
        // The special keys (-1 to -3, and 0) are labelled only when the matching header amount is
        // over 0.1.
        auto over = [&](const char* column) { return fieldFloat(header, QString::fromLatin1(column)) > 0.1; };
        switch (a->key) {
        case -1:
            if (over("SZTM")) { fill.set(QStringLiteral("KAFATM"), ctx.ini.TM_STR2); suffix = QStringLiteral("TM"); }
            break;
        case -2:
            if (over("SZNAFA")) { fill.set(QStringLiteral("KNAFA"), ctx.ini.NA_STR); suffix = QStringLiteral("NAFA"); }
            break;
        case -3:
            if (over("SZMA")) { fill.set(QStringLiteral("KNAFA"), ctx.ini.MENTESAFAALOL); suffix = QStringLiteral("NAFA"); }
            break;
        case 0:
            if (over("SZN0")) { fill.set(QStringLiteral("KAFA0"), ctx.ini.EXPORTIMPORT); suffix = QStringLiteral("0"); }
            break;
        default: fill.set(QStringLiteral("KAFA") + n, a->longName); suffix = n; break;
        }
        // ALAP is set only for a key with a label suffix.
        if (!suffix.isEmpty()) fill.set(QStringLiteral("ALAP") + suffix, amount(a->net));
        fill.set(QStringLiteral("BRUTTO") + n, amount(a->gross));
        fill.set(QStringLiteral("AFA") + n, amount(a->vat));
    }

    // Numbered VAT rows: keys with an amount first (rates before the special keys), then unused
    // current keys while rows are left, walked from the end of the key list.
    int rows = 0;
    // The number of numbered VAT slots is the count of layout elements of any kind named DAFA…,
    // not counting DAFAJM….
    holder.layout().forEachElement([&](const layout::Element& e) {
        const QString n = e.name.toUpper();
        if (n.startsWith(QLatin1String("DAFA")) && !n.startsWith(QLatin1String("DAFAJM"))) ++rows;
    });
    int withRate = 0, special = 0;
    for (const TAfa* a : keys) {
        if (a->net == 0) continue;
        if (a->key >= 1) ++withRate;
        else ++special;
    }
    QStringList specialNames;
    int k = 0;
    // Keys are walked from the end. A rated key with an amount is always taken. A special key with
    // an amount is taken while a slot is left beyond those needed for the remaining rated keys. An
    // unused key is taken only if it is current ("N"), is not below 0, and a slot is left beyond
    // every remaining key with an amount.
    for (qsizetype i = keys.size() - 1; i >= 0; --i) {
        const TAfa* a = keys[i];
        const bool zeroGross = std::fabs(a->gross) < 0.01;
        // Key 0 with no gross never gets a row.
        if (zeroGross && a->key == 0) continue;
        bool take = false;
        if (a->net != 0 && a->key >= 1) {
            take = true;
            --withRate;
        } else if (a->net != 0 && a->key < 1 && rows - k - withRate >= 1) {
            take = true;
            --special;
        } else if (a->net == 0 && rows - k - withRate - special >= 1 && a->key >= 0 && a->state == QLatin1String("N")) {
            take = true;
        }
        if (!take) continue;
        const QString kk = QString::number(k);
        fill.set(QStringLiteral("DKAFA") + kk, a->longName);
        fill.set(QStringLiteral("DKRAFA") + kk, a->shortName);
        fill.set(QStringLiteral("DALAP") + kk, amount(a->net));
        fill.set(QStringLiteral("DBRUTTO") + kk, amount(a->gross));
        // The VAT goes through foreignVat as both printed text and signed value, so that its
        // forint equivalent can be added.
        fill.foreignVat(QStringLiteral("DAFA") + kk, amount(a->vat), negated(h, a->vat));
        if (a->key < 1) {
            fill.set(QStringLiteral("DAFAJM") + kk, a->longName);
            // Each special key's name is listed once in DAFAJM, in the order the keys were taken.
            if (!specialNames.contains(a->longName)) specialNames << a->longName;
        }
        ++k;
    }
    fill.set(QStringLiteral("DAFAJM"), specialNames.join(QStringLiteral(", ")));

    const double totalVat =
        negated(h, totals::roundAmount(h.gross, h.currency) - totals::roundAmount(h.net, h.currency));
    fill.foreignVat(QStringLiteral("SZAFA"), Text122(totalVat), totalVat);

    // This gives for example "(1 EUR = 390.5 HUF)", with the rate text as stored.
    if (fill.hufDisplay() && h.rate != 0 && !currencies::isForint(h.currency))
        fill.set(QStringLiteral("ARFOLY"),
                 QStringLiteral("(1 ") + h.currency + QStringLiteral(" = ") + h.rateText + QStringLiteral(" HUF)"));

    const QStringList methods = invsql::column(ctx.db, QStringLiteral("select MEGN from FIZMOD"));
    // The payment method is used as a row index into the FIZMOD names. An index out of range gives
    // an empty name, and names are cut to 20 characters.
    fill.set(QStringLiteral("FIZMOD"), h.method >= 0 && h.method < methods.size() ? methods[h.method].left(20) : QString());
    fill.set(QStringLiteral("SZLASZAM"), invoiceNumberText(h.number, ctx.ini.BETUJEL, ctx.ini.BIZSZAMW));
    fill.set(QStringLiteral("PLD"), pld);
    fill.set(QStringLiteral("PLDSTR"), pldCaption);
    fill.set(QStringLiteral("OSSZPLD"), QString::number(job.totalCopies).rightJustified(2));
    fill.set(QStringLiteral("PRNPLD"), QString::number(ctx.ini.PRNPLD));
    const QString kozl1 = fieldText(header, "KOZL1");
    const QString megj1 = fieldText(header, "MEGJ1");
    // KOZL1 is cut into 20-character fields and MEGJ1 into 30-character ones. SZMENNYI and SZARF
    // share one slice, and KONTNO and RENDSZ both show KOZL3.
    fill.set(QStringLiteral("ARU"), fieldText(header, "KOZL2"));
    fill.set(QStringLiteral("KONTNO"), fieldText(header, "KOZL3"));
    fill.set(QStringLiteral("RENDSZ"), fieldText(header, "KOZL3"));
    fill.set(QStringLiteral("BERAKO"), megj1.mid(0, 30));
    fill.set(QStringLiteral("CEL"), megj1.mid(30, 30));
    fill.set(QStringLiteral("POSNO"), kozl1.mid(0, 20));
    fill.set(QStringLiteral("ONREF"), kozl1.mid(20, 20));
    fill.set(QStringLiteral("SZMENNYI"), kozl1.mid(40, 20));
    fill.set(QStringLiteral("SZARF"), kozl1.mid(40, 20));
    setIssuerLines(ctx, h.method);
    const QString buyerEu = fieldText(header, "EUADOSZ");
    fill.set(QStringLiteral("PEUADOSZ"), buyerEu);
    // The buyer's EU tax texts are set only when the buyer has an EU number; the issuer's own EU
    // number is set in every case.
    if (!buyerEu.trimmed().isEmpty()) {
        fill.set(QStringLiteral("EUADOSZSTR"), ctx.ini.EUADOSZ_STR);
        fill.set(QStringLiteral("EUADSZFULL"), ctx.ini.EUADOSZ_STR + QStringLiteral(" ") + buyerEu);
        fill.set(QStringLiteral("SZEUADOSZF"), ctx.ini.EUADOSZ);
    }
    fill.set(QStringLiteral("SZEUADOSZ"), ctx.ini.EUADOSZ);
    fill.set(QStringLiteral("GEPSZAM"), fieldText(header, "GEPSZAM").left(20));
    // An invoice without the storno mark gets a single blank.
    fill.set(QStringLiteral("STORNO"), h.stornoMark ? QStringLiteral("STORNO") : QStringLiteral(" "));

    // Item lines.
    TUniSQLQuery lines;
    lines.setDatabase(&ctx.db);
    // The left join keeps lines without an article: their KEREKITES is null, reads as 0, and the
    // amounts are not rounded.
    lines.setSQL(QStringList{QStringLiteral("select T.*, C.KEREKITES"), QStringLiteral("from SZLATET T"),
                             QStringLiteral("  left outer join CIKK C on T.CIKKSZ = C.CIKKSZ"),
                             QStringLiteral("where T.SZLASZAM = ") + QString::number(h.number),
                             QStringLiteral("order by TETEL")});
    lines.open();
    QString firstWorkNumber;
    for (lines.first(); !lines.eof(); lines.next()) {
        for (const char* c : {"CIKKSZ", "MEEGYS", "MEGN", "TERMJELZ"})
            holder.set(QString::fromLatin1(c), fieldText(lines, c));
        const double price = fieldFloat(lines, QStringLiteral("EGYSAR"));
        const double quantity = fieldFloat(lines, QStringLiteral("MENNYIS"));
        const int vatKey = fieldText(lines, "AFA").toInt();
        double net = price * quantity;
        // Negative keys carry no VAT. Price 10 with quantity 3 on key 27 gives net 30 and gross
        // 38.1.
        double gross = vatKey < 0 ? net : net * (vatKey + 100) / 100.0;
        if (fieldText(lines, "KEREKITES").toInt() == 1) {
            net = totals::roundAmount(net, h.currency);
            gross = totals::roundAmount(gross, h.currency);
        }
        // A line whose gross is at most 0.5 either way is a text line, and all its amount fields
        // are blanked.
        if (std::fabs(gross) > 0.5) {
            holder.set(QStringLiteral("NETTO"), amount(net));
            holder.set(QStringLiteral("BRUTTO"), amount(gross));
            holder.set(QStringLiteral("AFAERT"), amount(gross - net));
            holder.set(QStringLiteral("EGYSAR"), amount(price));
            holder.set(QStringLiteral("MENNYIS"), Text122(quantity));
            QString vatText = QString::number(vatKey).rightJustified(2);
            // Text lines carry no VAT, so only priced lines name their special key.
            if (vatKey < 1)
                if (const TAfa* a = ctx.afak.FindActive(vatKey)) vatText = a->shortName;
            holder.set(QStringLiteral("AFA"), vatText);
        } else {
            for (const char* c : {"NETTO", "BRUTTO", "AFAERT", "EGYSAR", "MENNYIS", "AFA"})
                holder.set(QString::fromLatin1(c), QString());
        }
        // This replaces the full TERMJELZ set above with its first 20 characters.
        holder.set(QStringLiteral("TERMJELZ"), fieldText(lines, "TERMJELZ").left(20));
        const QString workNumber = fieldText(lines, "MSZ").left(20);
        holder.set(QStringLiteral("MSZ"), workNumber);
        // The first work number that is not blank is kept for MSZ1 in the closing band.
        if (firstWorkNumber.isEmpty() && !workNumber.trimmed().isEmpty()) firstWorkNumber = workNumber;
        holder.drawItemBand();
    }
    holder.set(QStringLiteral("MSZ1"), firstWorkNumber);
    holder.set(QStringLiteral("ZARO1"), QStringLiteral("zárás"));
    holder.ensureLines(1);
    holder.drawClosingBand();
    const bool ok = holder.endRun(error);
    // The page count is recorded even when endRun failed.
    out.pages = holder.pageCount();
    // Counted even when only the PDF failed afterwards: the paper copy exists.
    if (!h.draft && job.copyMode == CopyMode::Count && holder.runComplete() &&
        (!job.reachedPrinter || job.reachedPrinter())) {
        // A count different from the copy number shown means another station counted the invoice
        // in between.
        const int count = countCopy(ctx.db, h.number).trimmed().toInt();
        out.counted = true;
        if (count != out.copyNumber && ctx.warn)
            ctx.warn(QStringLiteral("FIGYELEM!"),
                     QStringLiteral("A(z) %1 számlát közben egy másik gépen is nyomtatták: a most nyomtatott "
                                    "példányon %2. példány áll, a példányszámláló %3.")
                         .arg(invoiceNumberText(h.number, ctx.ini.BETUJEL, ctx.ini.BIZSZAMW))
                         .arg(out.copyNumber)
                         .arg(count));
    }
    // The result is endRun's, so a failing PDF reports false even after a copy was counted.
    return ok;
}

// ---- Test page and envelope ---------------------------------------------------------------------

bool printTestPage(PrintContext& ctx, const QString& pdfPath, QString* error) {
    render::LayoutHolder& holder = ctx.holder;
    // The test page always uses SZLA.FRM, preferring the company folder's copy.
    QString path = ctx.companyFolder.isEmpty() ? QString() : fileIn(ctx.companyFolder, QStringLiteral("SZLA.FRM"));
    if (path.isEmpty() || !exists(path)) path = fileIn(ctx.programFolder, QStringLiteral("SZLA.FRM"));
    if (!holder.load(path, ctx.fontScale, error)) return false;
    warnAboutLayout(ctx, path);
    holder.setPaymentMethod(0);
    installFormatter(holder);
    if (!holder.startRun(pdfPath, error)) return false;
    auto set = [&](const QString& n, const QString& v) { holder.set(n, v); };
    set(QStringLiteral("FOCIM"), QStringLiteral("PRÓBA NYOMTATÁS"));
    for (int i = 1; i <= 3; ++i)
        set(QStringLiteral("SZNEV%1").arg(i), QStringLiteral("Szállító név %1").arg(i));
    set(QStringLiteral("PNEV1"), QStringLiteral("Vevő neve 1"));
    set(QStringLiteral("PNEV2"), QStringLiteral("Vevő neve 2"));
    for (const char* d : {"SZLAKELT", "SZLAHATI", "SZLATELJ"}) set(QString::fromLatin1(d), QStringLiteral("2003.01.01"));
    // Today's VAT keys give the sample rows.
    ctx.afak.Activate(QDate::currentDate());
    const QList<TAfa*>& keys = ctx.afak.Active();
    const QString sample = QStringLiteral("     123.00");
    for (const TAfa* a : keys) {
        const QString n = QString::number(a->key);
        set(a->column, sample);
        QString suffix;
        switch (a->key) {
        case -1: set(QStringLiteral("KAFATM"), ctx.ini.TM_STR2); suffix = QStringLiteral("TM"); break;
        case -2: set(QStringLiteral("KNAFA"), ctx.ini.NA_STR); suffix = QStringLiteral("NAFA"); break;
        case -3: set(QStringLiteral("KNAFA"), ctx.ini.MENTESAFAALOL); suffix = QStringLiteral("NAFA"); break;
        case 0: set(QStringLiteral("KAFA0"), ctx.ini.EXPORTIMPORT); suffix = QStringLiteral("0"); break;
        default: set(QStringLiteral("KAFA") + n, a->longName); suffix = n; break;
        }
        set(QStringLiteral("ALAP") + suffix, sample);
        set(QStringLiteral("BRUTTO") + n, Text122(123));
        set(QStringLiteral("AFA") + n, Text122(123));
    }
    int k = 0;
    // Every active key gets a numbered row, from the end of the list, with no limit from the
    // layout's slot count.
    for (qsizetype i = keys.size() - 1; i >= 0; --i, ++k) {
        const QString kk = QString::number(k);
        set(QStringLiteral("DKAFA") + kk, keys[i]->longName);
        set(QStringLiteral("DALAP") + kk, sample);
        set(QStringLiteral("DBRUTTO") + kk, sample);
        set(QStringLiteral("DAFA") + kk, sample);
    }
    set(QStringLiteral("KAFA0"), QStringLiteral(" 0%"));
    set(QStringLiteral("ALAP0"), sample);
    set(QStringLiteral("KAFA12"), QStringLiteral("12%"));
    set(QStringLiteral("ALAP12"), QStringLiteral("    123.00"));
    set(QStringLiteral("ALAP25"), QStringLiteral("    123.00"));
    set(QStringLiteral("KAFA25"), QStringLiteral("25%"));
    for (const char* n : {"BRUTTO0", "AFA12", "BRUTTO12", "AFA25", "BRUTTO25"}) set(QString::fromLatin1(n), sample);
    set(QStringLiteral("SZBRUTTO"), QStringLiteral("   123.00"));
    set(QStringLiteral("AZAZ"), QStringLiteral("Egyszázhuszonhárom"));
    set(QStringLiteral("CIKKSZ"), QStringLiteral("12345678"));
    set(QStringLiteral("MEE"), QStringLiteral("Db"));
    set(QStringLiteral("MEGN"), QStringLiteral("termék megnevezése"));
    set(QStringLiteral("TERMJELZ"), QStringLiteral("SZJ 11.22.33"));
    for (const char* n : {"NETTO", "BRUTTO", "AFAERT", "EGYSAR"}) set(QString::fromLatin1(n), QStringLiteral("   123"));
    set(QStringLiteral("MENNYIS"), QStringLiteral("  22"));
    set(QStringLiteral("AFA"), QStringLiteral("12"));
    holder.drawItemBand();
    holder.drawClosingBand();
    return holder.endRun(error);
}

bool printEnvelope(PrintContext& ctx, qint64 number, const QString& language, QString* error) {
    TUniSQLQuery header;
    header.setDatabase(&ctx.db);
    header.setSQL(QStringLiteral("select * from SZLAFEJ where SZLASZAM = :PSZLASZAM"));
    header.SetParam(QStringLiteral("PSZLASZAM"), number);
    header.open();
    if (header.eof()) {
        if (error) *error = QStringLiteral("Nem létezik a(z) %1 számú számla.").arg(number);
        return false;
    }
    const int method = header.fieldByName(QStringLiteral("FIZMOD"))->asInteger();
    QString path;
    // BORI_<language>.FRM is looked for in both folders before BORI.FRM. Once a path is found, the
    // remaining candidates are skipped.
    for (const QString& name : {QStringLiteral("BORI_") + language + QStringLiteral(".FRM"), QStringLiteral("BORI.FRM")}) {
        for (const QString& folder : {ctx.companyFolder, ctx.programFolder}) {
            if (folder.isEmpty() || !path.isEmpty()) continue;
            if (exists(fileIn(folder, name))) path = fileIn(folder, name);
        }
    }
    // When nothing is found, the program folder's BORI.FRM is used.
    if (path.isEmpty()) path = fileIn(ctx.programFolder, QStringLiteral("BORI.FRM"));
    render::LayoutHolder& holder = ctx.holder;
    if (!holder.load(path, ctx.fontScale, error)) return false;
    warnAboutLayout(ctx, path);
    holder.setPaymentMethod(method);
    installFormatter(holder);
    // No PDF path is given here, unlike printInvoice, and the language texts are read only after
    // the run has started.
    if (!holder.startRun(QString(), error)) return false;
    readLanguageTexts(ctx, language);
    for (const char* c : {"PNEV1", "PNEV2", "VAROS", "CIM", "IRSZ"})
        holder.set(QString::fromLatin1(c), fieldText(header, c));
    setIssuerLines(ctx, method);
    holder.drawItemBand();
    return holder.endRun(error);
}

} // namespace printing
