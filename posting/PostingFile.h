#pragma once
// The posting file: the XML file the accounting program imports. The writer writes the head, one
// SZAMLA element per invoice (partner, credited invoice, revenue lines, VAT line, VAT summaries,
// each line with its debit and credit account from KONTSZAB and AFAKONT) and the tail, CR LF line
// ends, values in Windows-1250 or with the Hungarian letters moved to CP852.
#include "PostingRules.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class Dataset;
class QIODevice;
class TUniSQLDatabase;
class TUniSQLQuery;

namespace posting {

/// CHARKOD of "Feladas.ini": 0 = "852", 1 = "8859".
enum class CharCode { Cp852 = 0, Iso8859 = 1 };

/// What the export dialog and the settings record give the writer.
struct WriterOptions {
    QString year;               ///< book-keeping year as typed (EV)
    int monthRule = 0;          ///< KHO: 1 = by invoice date, else by performance date (non-cash)
    int cashMonthRule = 1;      ///< KHOKP: the same for payment method 1
    CharCode charCode = CharCode::Cp852;
    bool euFlag = true;         ///< "A nem ÁFA-s tételekhez EU jelzést beállitani"
    QString letterPrefix;       ///< BETUJEL
    int numberWidth = 7;        ///< BIZSZAMW
};

/// The header columns of one invoice as the writer reads them.
struct InvoiceHeader {
    int number = 0;                                   ///< SZLASZAM
    QString partnerCode, name1, name2, zip, city, address, taxNumber, euTaxNumber, bank;
    int paymentMethod = 0;                            ///< FIZMOD
    bool creditNote = false;                          ///< JOVAIRAS = 'T'
    bool cancelled = false;                           ///< STORNO = 'T'
    QDate issued, due, performed;                     ///< SZLAKELT, SZLAHATI, SZLATELJ
    double net = 0, gross = 0;                        ///< SZNETTO, SZBRUTTO
    QString notice1, notice2, notice3;                ///< KOZL1..KOZL3
    QString currency;                                 ///< PENZNEM
    QString voucher, voucherPeriod;                   ///< PNZBSZ, PNZBSZPER
    QString stornoCode;                               ///< STORNOKOD
    QString linkedInvoice;                            ///< KAPCSBIZ as text (empty when null)
    std::optional<int> relation;                      ///< RELACIO of the partner; none when unreadable
};

/// The header columns the export selects for the writer (SZLAFEJ as F, PARTNER as P).
inline const QString kHeaderColumns = QStringLiteral(
    "F.SZLASZAM, F.PKOD, F.PNEV1, F.PNEV2, F.IRSZ, F.VAROS, F.CIM, F.ADOSZ, F.EUADOSZ, F.BANK, F.FIZMOD, "
    "F.JOVAIRAS, F.STORNO, F.SZLAKELT, F.SZLAHATI, F.SZLATELJ, F.SZNETTO, F.SZBRUTTO, F.KOZL1, F.KOZL2, "
    "F.KOZL3, F.PENZNEM, F.PNZBSZ, F.PNZBSZPER, F.STORNOKOD, cast(F.KAPCSBIZ as char) KAPCSBIZ, F.FLAGS, "
    "F.MEGJ1, cast(P.RELACIO as char) RELACIO");
/// The current row of a dataset selected with kHeaderColumns.
InvoiceHeader headerFromDataset(const Dataset& ds);

/// A write of the posting file failed (disk full, device gone); the text names the cause.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- the rules, each on its own (tested one by one) -----------------------------------------

/// Rounds an amount for the invoice currency, halves to even: whole forints for the forint
/// (currencies::isForint), else hundredths.
double roundFor(const QString& currency, double amount);
/// 12.2 text: two decimals, right-aligned in 12 characters.
QString amountText(double amount);
/// AZON of PARTNER: cut to 8, "00" appended when shorter than 7, zeros in front up to 8.
QString partnerId(const QString& code);
/// The invoice number with the letter prefix, zero-padded until both are `width` long.
QString documentNumber(const QString& prefix, const QString& number, int width);
/// KHO: the month of `date` when its year is the book-keeping year, "01" when the book-keeping
/// year is later, "12" when it is earlier (years compared as texts).
QString bookMonth(const QDate& date, const QString& year);
/// The AFAKULCS line (without indentation) of a VAT key.
QString vatKeyAttribute(int key);
/// RELACIO of a VAT summary.
QString relationText(std::optional<int> relation, int key, bool euFlag);

// ---- the writer -------------------------------------------------------------------------------

class PostingFileWriter {
public:
    /// Writes into `out` (open for writing); reads through `db`.
    PostingFileWriter(TUniSQLDatabase& db, QIODevice& out, WriterOptions options);
    ~PostingFileWriter();
    PostingFileWriter(const PostingFileWriter&) = delete;
    PostingFileWriter& operator=(const PostingFileWriter&) = delete;

    /// The XML declaration by the character code, the document type, FELADAS and the empty CEG.
    void writeHead();
    /// One SZAMLA element. Reads the invoice's items, rules, VAT accounts and, for a credit note,
    /// the credited invoice (a missing one or a missing rule is reported through the prompt service
    /// and only its JOVAIRTSZLA element is left out). Throws EDatabaseError or WriteError.
    void writeInvoice(const InvoiceHeader& header);
    /// Closes FELADAS.
    void writeTail();

    /// A value converted for the file: '"' becomes '`', the XML markup characters are escaped,
    /// then the text is encoded by the character code.
    QByteArray converted(const QString& text) const;

private:
    struct Item;
    struct FallbackRule;
    QByteArray plain(const QString& text) const;
    void line(int indent, const QByteArray& text);
    void attribute(int indent, const char* name, const QByteArray& value, bool close = false);
    void flush();
    const FallbackRule& fallbackRule();
    const postingrules::Rule& ruleOf(const QString& article);
    void writeCreditedInvoice(const InvoiceHeader& h);

    TUniSQLDatabase& db_;
    QIODevice& out_;
    WriterOptions options_;
    QByteArray buffer_;
    std::unique_ptr<TUniSQLQuery> items_, rule_, difference_, vatAccount_, summaries_, credited_;
    std::unique_ptr<FallbackRule> fallback_;
    QHash<QString, postingrules::Rule> rules_; ///< by CIKKSZ of the items, for the writer's life
};

} // namespace posting
