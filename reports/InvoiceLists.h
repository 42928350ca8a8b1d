#pragma once
// The invoice lists: "Szamla" (invoices of a number range, filtered by kind and payment method)
// and "TeljSzamla" (every invoice of the range with its kind, cancellation and credit-note marks).
// The options a list screen or the command line collects go in, the query is opened with them as
// parameters, the report is built in code and its three files are written into the program folder.
#include <QDate>
#include <QString>
#include <QStringList>

class TUniSQLDatabase;
class TUniSQLQuery;

namespace reports {

class Report;
struct DataSource;

/// "Választható számla típusok".
enum class InvoiceKind { Final, Draft, Cancelled };
/// "Lista sorrend:".
enum class ListOrder { DateNumber, Number, Voucher };
/// "Extra mező:" of the full list.
enum class ExtraField { Voucher, PerformanceDate };

/// The texts of the choices, in the order the screens offer them.
QStringList invoiceKindTexts();  // "Véglegesített", "Tervezett", "Stornozott"
QStringList listOrderTexts();    // "Számla kelte / Számla szám  ", "Számla szám", "Pénztár Bizonylat "
QStringList extraFieldTexts();   // "Pénztárbizonylat", "Teljesítés kelte"

struct InvoiceListOptions {
    qint64 from = 0;
    qint64 to = 0;
    InvoiceKind kind = InvoiceKind::Final;
    /// The payment-method box as typed or chosen ("1  Készpénz"): a first character 0..8 lists
    /// that payment method only, anything else (an emptied box) lists all.
    QString paymentMethod;
    ListOrder order = ListOrder::Number;
    QDate listDate = QDate::currentDate();
};

struct FullInvoiceListOptions {
    qint64 from = 0;
    qint64 to = 0;
    ListOrder order = ListOrder::Number;
    ExtraField extra = ExtraField::PerformanceDate;
    QDate listDate = QDate::currentDate();
};

struct ListResult {
    enum class Status { Written, NoRows, Failed };
    Status status = Status::Failed;
    QString message;  ///< "Nincs listázandó adat!" or the reason of the failure
    QString dataFile; ///< the name the previewer is started with ("szamla.xml")
};

extern const char* const kNoRows;  // "Nincs listázandó adat!"

/// The lines of "Fizrtési módok:": one per FIZMOD row, its code, two blanks and its name.
QStringList paymentMethodLines(TUniSQLDatabase& db);

/// Opens the query of the invoice list on `query` (columns SZLASZAM, PNEV1, FIZMOD, SZLAKELT,
/// SZBRUTTO, PNZBSZ, SZLAJEL, STORNO, MEGN; old-type credit notes with negated SZBRUTTO).
void openInvoiceList(TUniSQLQuery& query, TUniSQLDatabase& db, const InvoiceListOptions& options);
/// Opens the query of the full list (adds SZLATELJ after SZLAKELT and JOVAIRAS after STORNO).
void openFullInvoiceList(TUniSQLQuery& query, TUniSQLDatabase& db, const FullInvoiceListOptions& options);

/// The report "Szamla" over `source` (rows of openInvoiceList): the options in its header, a
/// detail per invoice.
void buildInvoiceList(Report& report, const DataSource& source, const InvoiceListOptions& options);
/// The report "TeljSzamla" over rows of openFullInvoiceList, its detail by the extra field.
void buildFullInvoiceList(Report& report, const DataSource& source, const FullInvoiceListOptions& options);

/// Writes report "Szamla" (layout, then data) into `folder`; nothing when the query has no rows.
ListResult writeInvoiceList(TUniSQLDatabase& db, const InvoiceListOptions& options, const QString& folder);
/// Writes report "TeljSzamla" into `folder`; nothing when the query has no rows.
ListResult writeFullInvoiceList(TUniSQLDatabase& db, const FullInvoiceListOptions& options, const QString& folder);

} // namespace reports
