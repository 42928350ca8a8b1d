#pragma once
// The invoiceData 3.0 document of an invoice, as the tax authority's schema gives it: the
// invoice's header and lines, the company's own data and the customer, the VAT of each key as
// table NAVAFA says, the summary by VAT rate. The sums of the document are the invoice's stored
// totals; an invoice whose lines do not add up to them is refused rather than reported otherwise.
#include "NavSettings.h"
#include "NavVatRates.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <stdexcept>

class TAfak;
class TUniSQLDatabase;
struct Tini;

namespace nav {

/// An invoice that cannot be reported as it stands; message() is Hungarian, for the user.
class InvoiceDataError : public std::runtime_error {
public:
    explicit InvoiceDataError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

enum class Appearance { Paper, Electronic };

struct InvoiceDataOptions {
    /// PAPER when the invoice is printed, ELECTRONIC when it is only sent as a PDF.
    Appearance appearance = Appearance::Paper;
    /// The modificationIndex of a storno invoice: 1 for the first modification of the original.
    int modificationIndex = 1;
};

/// The parts of a tax number "12345678-1-12".
struct TaxNumber {
    QString taxpayerId; ///< 8 digits
    QString vatCode;    ///< 1 digit; may be empty
    QString countyCode; ///< 2 digits; may be empty
};
/// Reads a Hungarian tax number: 8 digits, optionally followed by the VAT code and the county code
/// (hyphens and blanks ignored). False for anything else.
bool parseTaxNumber(const QString& text, TaxNumber* out);
/// An EU VAT number in the schema's form (two capitals and 2-13 letters or digits), blanks,
/// hyphens and dots removed; empty when the text is not one.
QString communityVatNumber(const QString& text);
/// The schema's unit for a unit of measure as typed on the invoice ("db" → "PIECE"), case and
/// a closing dot ignored; "OWN" for any other unit.
QString unitOfMeasure(const QString& unit);
/// The schema's payment method for the FIZMOD name at position `method`: position 1 is cash,
/// the others by their names (transfer, card, voucher), "OTHER" otherwise.
QString paymentMethod(int method, const QString& name);
/// The first bank account number in `text` (giro "12345678-12345678[-12345678]" or an IBAN);
/// empty when there is none.
QString bankAccountNumber(const QString& text);

/// Builds documents for one company. Reads NAVAFA (created with its defaults when missing) and
/// the payment method names once; each build reads one invoice.
class InvoiceDataBuilder {
public:
    /// `afak` is activated for each invoice's supply date while building.
    InvoiceDataBuilder(TUniSQLDatabase& db, const Tini& ini, TAfak& afak, NavSettings company);

    /// The document of the finalised invoice `number`, UTF-8. Throws InvoiceDataError when the
    /// invoice or the company data cannot be reported as they are, EDatabaseError when the
    /// database fails.
    QByteArray build(int number, const InvoiceDataOptions& options = {});

private:
    /// The supplierInfo element for payment method `method` (its bank account), made once; the
    /// reason in Hungarian when the company data cannot be reported.
    QString supplierBlock(int method, QByteArray* out);

    TUniSQLDatabase& db_;
    const Tini& ini_;
    TAfak& afak_;
    NavSettings company_;
    std::map<int, VatRule> rules_;
    QStringList methodNames_;
    std::map<int, QByteArray> supplierBlocks_;
};

} // namespace nav
