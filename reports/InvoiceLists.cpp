/*
 * Builds the two invoice lists, "Szamla" and "TeljSzamla". Each list's query is assembled from the
 * shared fragments kAmount, kWhere and kVoucher plus its own select list, filters and order
 * clause, and the options are bound as parameters. writeList runs each list in a fixed order: open
 * the query, stop with NoRows if it is empty, build the report's components in code over a
 * DataSource that points at the query, then write the layout and then the data. Database
 * exceptions become a Failed result carrying the exception's message.
 */
#include "InvoiceLists.h"

#include "DatabaseError.h"
#include "ReportComponents.h"
#include "ReportWriter.h"
#include "TUniSQLQuery.h"

namespace reports {

// Goes into a ListResult through noRows() whenever the opened query has no rows.
const char* const kNoRows = "Nincs listázandó adat!";

// Indexed with int(InvoiceKind) in buildInvoiceList, so the order must stay Final, Draft,
// Cancelled.
QStringList invoiceKindTexts() {
    return {QStringLiteral("Véglegesített"), QStringLiteral("Tervezett"), QStringLiteral("Stornozott")};
}

// Indexed with int(ListOrder) in orderHint, which trims the trailing blanks before printing.
QStringList listOrderTexts() {
    return {QStringLiteral("Számla kelte / Számla szám  "), QStringLiteral("Számla szám"), QStringLiteral("Pénztár Bizonylat ")};
}

QStringList extraFieldTexts() { return {QStringLiteral("Pénztárbizonylat"), QStringLiteral("Teljesítés kelte")}; }

// The code comes first on each line so that paymentFilter can read the chosen method from the
// box's first character.
QStringList paymentMethodLines(TUniSQLDatabase& db) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select FIZKOD, MEGN from FIZMOD order by FIZKOD"));
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next())
        lines << q.fieldByName(QStringLiteral("FIZKOD"))->asString() + QStringLiteral("  ") +
                     q.fieldByName(QStringLiteral("MEGN"))->asString();
    // Empty when FIZMOD has no rows.
    return lines;
}

namespace {

// Normal invoices and new-type cancelling invoices with their gross amount, old-type credit notes
// with the amount negated. The range and the payment method are parameters.
const char* const kAmount = "if(F.JOVAIRAS = 'T' and F.STORNOKOD = '1', -F.SZBRUTTO, F.SZBRUTTO) as SZBRUTTO";
// The left join keeps invoices whose FIZMOD has no matching row; MEGN is then null. The range is
// inclusive at both ends. Kept rows are non-credit invoices, cancel codes '2' and '3', and
// old-type credit notes ('T' with '1').
const char* const kWhere =
    "from SZLAFEJ F left outer join FIZMOD M on M.FIZKOD = F.FIZMOD "
    "where F.SZLASZAM between :PTOL and :PIG "
    "and (F.JOVAIRAS = 'F' or F.STORNOKOD in ('2', '3') or (F.JOVAIRAS = 'T' and F.STORNOKOD = '1'))";
// Each null part becomes an empty string, so a missing period or number does not turn the whole
// voucher into null.
const char* const kVoucher = "concat(ifnull(F.PNZBSZ, ''), ifnull(F.PNZBSZPER, '')) as PNZBSZ";

// Sorts by column positions in the select list: 4 is SZLAKELT and 1 is SZLASZAM. The voucher
// column is 6 in the invoice list and 7 in the full list, where SZLATELJ comes before it.
QString orderClause(ListOrder order, int voucherColumn) {
    switch (order) {
    case ListOrder::DateNumber: return QStringLiteral(" order by 4,1");
    case ListOrder::Number: return QStringLiteral(" order by 1");
    case ListOrder::Voucher: return QStringLiteral(" order by ") + QString::number(voucherColumn);
    }
    // Reached only for a value outside the enum; the query then has no order clause.
    return {};
}

/// The payment method the box names: its first character when that is a digit 0..8, else -1.
int paymentFilter(const QString& box) {
    // An emptied box lists every payment method.
    if (box.isEmpty()) return -1;
    const QChar c = box.at(0);
    // "1  Készpénz" gives 1; "9" or a box starting with a letter gives -1, so no filter is
    // applied.
    return c >= QLatin1Char('0') && c <= QLatin1Char('8') ? c.digitValue() : -1;
}

// Dates in the headers are printed with dots, year first.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy.MM.dd")); }

// Each label reaches 4 points short of the next label's left edge, and the last one reaches the
// band width of 750. For example, labels at 10 and 90 give a width of 76, and a last label at 470
// gives 750-470-4 = 276. Names are numbered from firstNumber, and callers pass 2 because WLabel1
// is the title.
void columnLabels(Component& band, const QList<std::pair<QString, int>>& labels, int top, int firstNumber) {
    int n = firstNumber;
    for (int i = 0; i < labels.size(); ++i) {
        const int next = i + 1 < labels.size() ? labels[i + 1].second : 750;
        Component& l = band.addLabel(QStringLiteral("WLabel%1").arg(n++), labels[i].first, labels[i].second, top,
                                     next - labels[i].second - 4, 16);
        l.font.bold = true;
    }
}

// Status NoRows tells callers that no files were written.
ListResult noRows() {
    ListResult r;
    r.status = ListResult::Status::NoRows;
    r.message = QString::fromUtf8(kNoRows);
    return r;
}

// Leaves the status at its default, Failed.
ListResult failed(const QString& message) {
    ListResult r;
    r.message = message;
    return r;
}

} // namespace

// The kind adds one condition: Final requires SZLAJEL = 1, Draft requires SZLAJEL = 0, and
// Cancelled requires STORNOKOD '2'.
void openInvoiceList(TUniSQLQuery& query, TUniSQLDatabase& db, const InvoiceListOptions& o) {
    QString sql = QStringLiteral("select F.SZLASZAM, F.PNEV1, F.FIZMOD, F.SZLAKELT, ") + QLatin1String(kAmount) +
                  QStringLiteral(", ") + QLatin1String(kVoucher) + QStringLiteral(", F.SZLAJEL, F.STORNO, M.MEGN ") +
                  QLatin1String(kWhere);
    switch (o.kind) {
    case InvoiceKind::Final: sql += QStringLiteral(" and F.SZLAJEL = 1"); break;
    case InvoiceKind::Draft: sql += QStringLiteral(" and F.SZLAJEL = 0"); break;
    case InvoiceKind::Cancelled: sql += QStringLiteral(" and F.STORNOKOD = '2'"); break;
    }
    // The same value decides both whether the placeholder is added to the SQL and whether it is
    // bound, so the two always agree.
    const int method = paymentFilter(o.paymentMethod);
    if (method >= 0) sql += QStringLiteral(" and F.FIZMOD = :PFIZMOD");
    sql += orderClause(o.order, 6);
    // Closed first so that a query that was already open can take the new SQL and parameters.
    query.close();
    query.setDatabase(&db);
    query.setSQL(sql);
    query.SetParam(QStringLiteral("PTOL"), o.from);
    query.SetParam(QStringLiteral("PIG"), o.to);
    if (method >= 0) query.SetParam(QStringLiteral("PFIZMOD"), method);
    query.open();
}

// Has no kind or payment-method filter; every row kWhere keeps within the range is listed.
void openFullInvoiceList(TUniSQLQuery& query, TUniSQLDatabase& db, const FullInvoiceListOptions& o) {
    const QString sql = QStringLiteral("select F.SZLASZAM, F.PNEV1, F.FIZMOD, F.SZLAKELT, F.SZLATELJ, ") +
                        QLatin1String(kAmount) + QStringLiteral(", ") + QLatin1String(kVoucher) +
                        QStringLiteral(", F.SZLAJEL, F.STORNO, F.JOVAIRAS, M.MEGN ") + QLatin1String(kWhere) +
                        orderClause(o.order, 7);
    query.close();
    query.setDatabase(&db);
    query.setSQL(sql);
    query.SetParam(QStringLiteral("PTOL"), o.from);
    query.SetParam(QStringLiteral("PIG"), o.to);
    query.open();
}

namespace {

/// Opens the query with `open`; without rows writes nothing, else builds report `name` over it
/// with `build` and writes its three files.
ListResult writeList(const QString& name, const QString& dataFile, const QString& folder,
                     const std::function<void(TUniSQLQuery&)>& open,
                     const std::function<void(Report&, const DataSource&)>& build) {
    // Catches database errors thrown while opening the query and while writing, and returns them
    // as Failed.
    try {
        TUniSQLQuery query;
        open(query);
        // When there are no rows, nothing is built and no files are written.
        if (query.isEmpty()) return noRows();
        DataSource source;
        // The source points at this local query, so the report and the writer must finish before
        // the block ends, which they do.
        source.dataset = &query;
        source.currencyFields = {QStringLiteral("SZBRUTTO")};
        Report report(name, &source);
        build(report, source);
        ListResult r;
        QString error;
        ReportWriter writer(report);
        // The layout is written first; if it fails, the data is not written. `error` holds the
        // message of whichever step failed.
        if (!writer.writeLayout(folder, &error) || !writer.writeData(folder, &error)) return failed(error);
        r.status = ListResult::Status::Written;
        // The name the previewer will be started with.
        r.dataFile = dataFile;
        return r;
    } catch (const EDatabaseError& e) {
        return failed(e.message());
    }
}

/// The main group without break field and its header: page number, title and the range.
Component& rangeHeader(Report& report, const DataSource& source, const QString& title, qint64 from, qint64 to) {
    // A group with no break field, so the whole dataset forms a single group.
    Component& group = report.root().add(Tag::Group, QStringLiteral("WGroup1"));
    group.dataSource = &source;
    Component& head = group.add(Tag::Header, QStringLiteral("WHeader1"));
    // The commas set all three properties in one statement.
    head.width = 750, head.height = 72, head.minSpaceInPage = 40;
    Component& page = head.add(Tag::PageNo, QStringLiteral("WPageNo1"));
    // Right-aligned and ending at 740, inside the 750-wide band.
    page.left = 680, page.top = 4, page.width = 60, page.height = 16;
    page.alignment = Alignment::Right;
    Component& t = head.addLabel(QStringLiteral("WLabel1"), title, 250, 4, 250, 22);
    t.font.size = 14, t.font.bold = true, t.alignment = Alignment::Center;
    // The range is printed as plain numbers.
    head.addHintField(QStringLiteral("WFSzlatol"), QString::number(from), 10, 30, 60, 16);
    head.addHintField(QStringLiteral("WFSzlaig"), QString::number(to), 80, 30, 60, 16);
    // Returns the header rather than the group; callers reach the group through head.parent() to
    // add the detail beside the header.
    return head;
}

// ListOrder::Number gives "Számla szám sorrendben"; DateNumber loses its trailing blanks first.
QString orderHint(ListOrder order) { return listOrderTexts().at(int(order)).trimmed() + QStringLiteral(" sorrendben"); }

} // namespace

void buildInvoiceList(Report& report, const DataSource& source, const InvoiceListOptions& o) {
    Component& head = rangeHeader(report, source, QStringLiteral("SZÁMLA LISTA"), o.from, o.to);
    head.addHintField(QStringLiteral("WFTipus"), invoiceKindTexts().at(int(o.kind)) + QStringLiteral(" számla"), 150, 30,
                      150, 16);
    head.addHintField(QStringLiteral("WFsorrend"), orderHint(o.order), 310, 30, 250, 16);
    head.addHintField(QStringLiteral("WFkelte"), dateText(o.listDate), 640, 30, 100, 16);
    // The captions sit at top 52, below the hint fields at 30. The detail fields below start at
    // the same left edges.
    columnLabels(head,
                 {{QStringLiteral("Számla kelte"), 10}, {QStringLiteral("Számla szám"), 90},
                  {QStringLiteral("Fizetési mód"), 160}, {QStringLiteral("Bruttó összeg"), 270},
                  {QStringLiteral("Pénztár biz.szám"), 380}, {QStringLiteral("Partner "), 470}},
                 52, 2);
    // Added to the group after the header, so one detail line is printed per row.
    Component& detail = head.parent()->add(Tag::Detail, QStringLiteral("WDetail1"));
    detail.width = 750, detail.height = 17;
    detail.addField(QStringLiteral("WField2"), &source, QStringLiteral("SZLAKELT"), 10, 0, 76, 16);
    detail.addField(QStringLiteral("WField3"), &source, QStringLiteral("SZLASZAM"), 90, 0, 66, 16);
    detail.addField(QStringLiteral("WField4"), &source, QStringLiteral("MEGN"), 160, 0, 106, 16);
    detail.addField(QStringLiteral("WField5"), &source, QStringLiteral("SZBRUTTO"), 270, 0, 100, 16).alignment =
        Alignment::Right;
    detail.addField(QStringLiteral("WField6"), &source, QStringLiteral("PNZBSZ"), 380, 0, 86, 16);
    detail.addField(QStringLiteral("WField7"), &source, QStringLiteral("PNEV1"), 470, 0, 276, 16);
}

void buildFullInvoiceList(Report& report, const DataSource& source, const FullInvoiceListOptions& o) {
    Component& head = rangeHeader(report, source, QStringLiteral("TELJES SZÁMLA LISTA"), o.from, o.to);
    head.addHintField(QStringLiteral("WFsorrend"), orderHint(o.order), 150, 30, 250, 16);
    head.addHintField(QStringLiteral("WFkelte"), dateText(o.listDate), 640, 30, 100, 16);
    // The detail's name also depends on the extra field.
    Component& detail = head.parent()->add(Tag::Detail, o.extra == ExtraField::Voucher ? QStringLiteral("WDetail1")
                                                                               : QStringLiteral("WDetail2"));
    detail.width = 750;
    Component* kind = nullptr;
    Component* cancelled = nullptr;
    Component* credit = nullptr;
    if (o.extra == ExtraField::Voucher) {
        columnLabels(head,
                     {{QStringLiteral("Számla kelte"), 10}, {QStringLiteral("Számla szám"), 85},
                      {QStringLiteral("Fizetési mód"), 145}, {QStringLiteral("Bruttó összeg"), 240},
                      {QStringLiteral("Pénztár biz.szám"), 340}, {QStringLiteral("Partner "), 420},
                      {QStringLiteral("Jelleg"), 615}, {QStringLiteral("Storno"), 670}, {QStringLiteral("Jóváírás"), 712}},
                     52, 2);
        detail.height = 17;
        detail.addField(QStringLiteral("WField2"), &source, QStringLiteral("SZLAKELT"), 10, 0, 72, 16);
        detail.addField(QStringLiteral("WField3"), &source, QStringLiteral("SZLASZAM"), 85, 0, 56, 16);
        detail.addField(QStringLiteral("WField4"), &source, QStringLiteral("MEGN"), 145, 0, 91, 16);
        detail.addField(QStringLiteral("WField5"), &source, QStringLiteral("SZBRUTTO"), 240, 0, 96, 16).alignment =
            Alignment::Right;
        detail.addField(QStringLiteral("WField6"), &source, QStringLiteral("PNZBSZ"), 340, 0, 76, 16);
        detail.addField(QStringLiteral("WField7"), &source, QStringLiteral("PNEV1"), 420, 0, 191, 16);
        // Empty hints here; onEnter fills them for each row.
        kind = &detail.addHintField(QStringLiteral("WField1"), {}, 615, 0, 51, 16);
        cancelled = &detail.addHintField(QStringLiteral("WField8"), {}, 670, 0, 38, 16);
        credit = &detail.addHintField(QStringLiteral("WField9"), {}, 712, 0, 34, 16);
    } else {
        columnLabels(head,
                     {{QStringLiteral("Számla kelte"), 10}, {QStringLiteral("Számla szám"), 85},
                      {QStringLiteral("Fizetési mód"), 145}, {QStringLiteral("Bruttó összeg"), 240},
                      {QStringLiteral("Teljesítés kelte"), 345}, {QStringLiteral("Jelleg"), 450},
                      {QStringLiteral("Storno"), 530}, {QStringLiteral("Jóváírás"), 600}},
                     52, 2);
        // The partner stands on the detail's second line, its caption under the first line's.
        head.height = 90;
        head.addLabel(QStringLiteral("WLabel10"), QStringLiteral("Partner "), 85, 70, 300, 16).font.bold = true;
        detail.height = 33;
        detail.addField(QStringLiteral("WField14"), &source, QStringLiteral("SZLAKELT"), 10, 0, 72, 16);
        detail.addField(QStringLiteral("WField15"), &source, QStringLiteral("SZLASZAM"), 85, 0, 56, 16);
        detail.addField(QStringLiteral("WField16"), &source, QStringLiteral("MEGN"), 145, 0, 91, 16);
        detail.addField(QStringLiteral("WField17"), &source, QStringLiteral("SZBRUTTO"), 240, 0, 96, 16).alignment =
            Alignment::Right;
        detail.addField(QStringLiteral("WField19"), &source, QStringLiteral("PNEV1"), 85, 16, 400, 16);
        kind = &detail.addHintField(QStringLiteral("WField20"), {}, 450, 0, 76, 16);
        cancelled = &detail.addHintField(QStringLiteral("WField21"), {}, 530, 0, 66, 16);
        credit = &detail.addHintField(QStringLiteral("WField22"), {}, 600, 0, 60, 16);
        detail.addField(QStringLiteral("WField23"), &source, QStringLiteral("SZLATELJ"), 345, 0, 100, 16);
    }
    // The row's marks as texts, set before each detail is written.
    Dataset* rows = source.dataset;
    // Captures raw pointers to the dataset and the three components, which must stay alive as long
    // as the report can write details. JOVAIRAS is read here, and only the full query selects it.
    detail.onEnter = [rows, kind, cancelled, credit] {
        const auto text = [rows](const char* f) { return rows->fieldByName(QLatin1String(f))->asString().trimmed(); };
        // Compares trimmed texts: SZLAJEL "1" gives "Számla" and anything else gives "Tervezet";
        // STORNO "T" gives "Stornó", otherwise the hint stays blank; JOVAIRAS "T" gives "I",
        // otherwise "N".
        kind->hint = text("SZLAJEL") == QLatin1String("1") ? QStringLiteral("Számla") : QStringLiteral("Tervezet");
        cancelled->hint = text("STORNO") == QLatin1String("T") ? QStringLiteral("Stornó") : QString();
        credit->hint = text("JOVAIRAS") == QLatin1String("T") ? QStringLiteral("I") : QStringLiteral("N");
    };
}

// The lambdas capture db and the options by reference; writeList uses them only before it returns.
ListResult writeInvoiceList(TUniSQLDatabase& db, const InvoiceListOptions& o, const QString& folder) {
    return writeList(
        QStringLiteral("Szamla"), QStringLiteral("szamla.xml"), folder, [&](TUniSQLQuery& q) { openInvoiceList(q, db, o); },
        [&](Report& r, const DataSource& s) { buildInvoiceList(r, s, o); });
}

// Same sequence as writeInvoiceList, with the report "TeljSzamla" and the data file
// "teljszamla.xml".
ListResult writeFullInvoiceList(TUniSQLDatabase& db, const FullInvoiceListOptions& o, const QString& folder) {
    return writeList(
        QStringLiteral("TeljSzamla"), QStringLiteral("teljszamla.xml"), folder,
        [&](TUniSQLQuery& q) { openFullInvoiceList(q, db, o); },
        [&](Report& r, const DataSource& s) { buildFullInvoiceList(r, s, o); });
}

} // namespace reports
