// The invoiceData document of an invoice: valid against the authority's schema and right in every
// field a bookkeeper would check against the printed invoice.
#include "NavFixture.h"

#include "DatabaseError.h"
#include "NavVatRates.h"

using navtest::Document;
using navtest::NavTest;
using navtest::schemaErrors;

namespace {

// Prefixes joined with a field name to query the invoice lines, the normal summary and its
// per-rate entries. d.all over a line path gives one value per element actually present, in
// document order, so a field that only some lines carry yields a shorter list.
const QString kLine = QStringLiteral("@invoiceLines/line/");
const QString kSum = QStringLiteral("@invoiceSummary/summaryNormal/");
const QString kRate = QStringLiteral("@invoiceSummary/summaryNormal/summaryByVatRate/");

// A HUF invoice with three VAT rates and an own unit: 27 % on 2 x 5000 and 3 x 333.33 (999.99
// rounds to 1000 on its line), 18 % on 3 x 1000.4 (3001), 5 % on one hour of 2000.
const QList<NavTest::Line> kThreeRates = {
    {QStringLiteral("Csavarhúzó készlet"), 2, QStringLiteral("db"), 5000, 27},
    {QStringLiteral("Liszt"), 3, QStringLiteral("kg"), 1000.4, 18},
    {QStringLiteral("Szerelés"), 1, QStringLiteral("óra"), 2000, 5},
    {QStringLiteral("Csomagolás"), 3, QStringLiteral("doboz"), 333.33, 27},
};

} // namespace

// The schema check is asserted before any field is read, so none of the field checks below runs on
// a document the authority would reject outright.
TEST_F(NavTest, ForintInvoiceWithThreeRates) {
    addInvoice(101, QStringLiteral("HUF"), kThreeRates);
    const QByteArray xml = build(101);
    ASSERT_EQ(schemaErrors(xml), QString());
    const Document d(xml);
    ASSERT_TRUE(d.wellFormed);
    EXPECT_EQ(d.rootNamespace, QStringLiteral("http://schemas.nav.gov.hu/OSA/3.0/data"));

    // The invoice number 101 comes out zero-padded to seven digits. The completeness indicator is
    // false, and there is no invoiceReference because this invoice modifies nothing.
    EXPECT_EQ(d.one(QStringLiteral("InvoiceData/invoiceNumber")), QStringLiteral("0000101"));
    EXPECT_EQ(d.one(QStringLiteral("InvoiceData/invoiceIssueDate")), QStringLiteral("2024-02-10"));
    EXPECT_EQ(d.one(QStringLiteral("InvoiceData/completenessIndicator")), QStringLiteral("false"));
    EXPECT_FALSE(d.has(QStringLiteral("@invoiceReference")));

    const QString supplier = QStringLiteral("@invoiceHead/supplierInfo/");
    // The supplier tax number appears split into taxpayer id, VAT code and county code, and the
    // community VAT number is "HU" followed by the same taxpayer id.
    EXPECT_EQ(d.one(supplier + QStringLiteral("supplierTaxNumber/taxpayerId")), QStringLiteral("12345678"));
    EXPECT_EQ(d.one(supplier + QStringLiteral("supplierTaxNumber/vatCode")), QStringLiteral("2"));
    EXPECT_EQ(d.one(supplier + QStringLiteral("supplierTaxNumber/countyCode")), QStringLiteral("41"));
    EXPECT_EQ(d.one(supplier + QStringLiteral("communityVatNumber")), QStringLiteral("HU12345678"));
    EXPECT_EQ(d.one(supplier + QStringLiteral("supplierName")), QStringLiteral("Próba Kereskedő Kft."));
    const QString address = supplier + QStringLiteral("supplierAddress/detailedAddress/");
    EXPECT_EQ(d.one(address + QStringLiteral("countryCode")), QStringLiteral("HU"));
    EXPECT_EQ(d.one(address + QStringLiteral("postalCode")), QStringLiteral("1011"));
    EXPECT_EQ(d.one(address + QStringLiteral("city")), QStringLiteral("Budapest"));
    EXPECT_EQ(d.one(address + QStringLiteral("streetName")), QStringLiteral("Fő"));
    EXPECT_EQ(d.one(address + QStringLiteral("publicPlaceCategory")), QStringLiteral("utca"));
    EXPECT_EQ(d.one(address + QStringLiteral("number")), QStringLiteral("12"));
    // The bank account comes out as three hyphen-joined digit groups.
    EXPECT_EQ(d.one(supplier + QStringLiteral("supplierBankAccountNumber")), QStringLiteral("11773016-11111111-00000000"));

    const QString customer = QStringLiteral("@invoiceHead/customerInfo/");
    // A customer with a Hungarian tax number is DOMESTIC, with the number split like the
    // supplier's. Its address uses the simple form, where street and house number go together into
    // additionalAddressDetail.
    EXPECT_EQ(d.one(customer + QStringLiteral("customerVatStatus")), QStringLiteral("DOMESTIC"));
    EXPECT_EQ(d.one(customer + QStringLiteral("customerVatData/customerTaxNumber/taxpayerId")), QStringLiteral("87654321"));
    EXPECT_EQ(d.one(customer + QStringLiteral("customerVatData/customerTaxNumber/vatCode")), QStringLiteral("2"));
    EXPECT_EQ(d.one(customer + QStringLiteral("customerVatData/customerTaxNumber/countyCode")), QStringLiteral("13"));
    EXPECT_EQ(d.one(customer + QStringLiteral("customerName")), QStringLiteral("Vevő és Társa Bt."));
    EXPECT_EQ(d.one(customer + QStringLiteral("customerAddress/simpleAddress/postalCode")), QStringLiteral("6720"));
    EXPECT_EQ(d.one(customer + QStringLiteral("customerAddress/simpleAddress/city")), QStringLiteral("Szeged"));
    EXPECT_EQ(d.one(customer + QStringLiteral("customerAddress/simpleAddress/additionalAddressDetail")),
              QStringLiteral("Kárász u. 5."));

    const QString detail = QStringLiteral("@invoiceHead/invoiceDetail/");
    // With no options given, the appearance is PAPER. A HUF invoice reports the exchange rate "1".
    EXPECT_EQ(d.one(detail + QStringLiteral("invoiceCategory")), QStringLiteral("NORMAL"));
    EXPECT_EQ(d.one(detail + QStringLiteral("invoiceDeliveryDate")), QStringLiteral("2024-02-09"));
    EXPECT_EQ(d.one(detail + QStringLiteral("currencyCode")), QStringLiteral("HUF"));
    EXPECT_EQ(d.one(detail + QStringLiteral("exchangeRate")), QStringLiteral("1"));
    EXPECT_EQ(d.one(detail + QStringLiteral("paymentMethod")), QStringLiteral("TRANSFER"));
    EXPECT_EQ(d.one(detail + QStringLiteral("paymentDate")), QStringLiteral("2024-02-18"));
    EXPECT_EQ(d.one(detail + QStringLiteral("invoiceAppearance")), QStringLiteral("PAPER"));

    // Each line carries lineExpressionIndicator true, and quantities appear without decimals.
    EXPECT_EQ(d.all(kLine + QStringLiteral("lineNumber")), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(d.all(kLine + QStringLiteral("lineExpressionIndicator")), QStringList({"true", "true", "true", "true"}));
    EXPECT_EQ(d.all(kLine + QStringLiteral("lineDescription")),
              QStringList({"Csavarhúzó készlet", "Liszt", "Szerelés", "Csomagolás"}));
    EXPECT_EQ(d.all(kLine + QStringLiteral("quantity")), QStringList({"2", "3", "1", "3"}));
    // db, kg and óra map to the authority's codes; doboz has no code, so it is OWN. Only that line
    // carries unitOfMeasureOwn, which is why the list below has a single entry.
    EXPECT_EQ(d.all(kLine + QStringLiteral("unitOfMeasure")), QStringList({"PIECE", "KILOGRAM", "HOUR", "OWN"}));
    EXPECT_EQ(d.all(kLine + QStringLiteral("unitOfMeasureOwn")), QStringList({"doboz"}));
    EXPECT_EQ(d.all(kLine + QStringLiteral("unitPrice")), QStringList({"5000", "1000.4", "2000", "333.33"}));
    const QString amounts = kLine + QStringLiteral("lineAmountsNormal/");
    // HUF line nets are rounded to whole forints and printed with two decimals. 3 x 1000.4 =
    // 3001.2 becomes 3001.00, and 3 x 333.33 = 999.99 becomes 1000.00. The HUF column matches
    // because the rate is 1.
    EXPECT_EQ(d.all(amounts + QStringLiteral("lineNetAmountData/lineNetAmount")),
              QStringList({"10000.00", "3001.00", "2000.00", "1000.00"}));
    EXPECT_EQ(d.all(amounts + QStringLiteral("lineNetAmountData/lineNetAmountHUF")),
              QStringList({"10000.00", "3001.00", "2000.00", "1000.00"}));
    EXPECT_EQ(d.all(amounts + QStringLiteral("lineVatRate/vatPercentage")), QStringList({"0.27", "0.18", "0.05", "0.27"}));
    // Line VAT is the rounded net times the rate: 10000 x 0.27 = 2700, 3001 x 0.18 = 540.18 to
    // 540, 2000 x 0.05 = 100, 1000 x 0.27 = 270. Gross is net plus VAT, e.g. 3001 + 540 = 3541.
    EXPECT_EQ(d.all(amounts + QStringLiteral("lineVatData/lineVatAmount")),
              QStringList({"2700.00", "540.00", "100.00", "270.00"}));
    EXPECT_EQ(d.all(amounts + QStringLiteral("lineGrossAmountData/lineGrossAmountNormal")),
              QStringList({"12700.00", "3541.00", "2100.00", "1270.00"}));

    // The summary by rate in the register's order (5, 18, 27) and the totals as stored.
    EXPECT_EQ(d.all(kRate + QStringLiteral("vatRate/vatPercentage")), QStringList({"0.05", "0.18", "0.27"}));
    // The 27 % entry adds up both 27 % lines: net 10000 + 1000 = 11000, VAT 2700 + 270 = 2970,
    // gross 13970.
    EXPECT_EQ(d.all(kRate + QStringLiteral("vatRateNetData/vatRateNetAmount")),
              QStringList({"2000.00", "3001.00", "11000.00"}));
    EXPECT_EQ(d.all(kRate + QStringLiteral("vatRateVatData/vatRateVatAmount")), QStringList({"100.00", "540.00", "2970.00"}));
    EXPECT_EQ(d.all(kRate + QStringLiteral("vatRateVatData/vatRateVatAmountHUF")),
              QStringList({"100.00", "540.00", "2970.00"}));
    EXPECT_EQ(d.all(kRate + QStringLiteral("vatRateGrossData/vatRateGrossAmount")),
              QStringList({"2100.00", "3541.00", "13970.00"}));
    EXPECT_EQ(d.one(kSum + QStringLiteral("invoiceNetAmount")), QStringLiteral("16001.00"));
    EXPECT_EQ(d.one(kSum + QStringLiteral("invoiceNetAmountHUF")), QStringLiteral("16001.00"));
    EXPECT_EQ(d.one(kSum + QStringLiteral("invoiceVatAmount")), QStringLiteral("3610.00"));
    EXPECT_EQ(d.one(kSum + QStringLiteral("invoiceVatAmountHUF")), QStringLiteral("3610.00"));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceSummary/summaryGrossData/invoiceGrossAmount")), QStringLiteral("19611.00"));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceSummary/summaryGrossData/invoiceGrossAmountHUF")), QStringLiteral("19611.00"));
    EXPECT_EQ(tdb.scalar(QStringLiteral("select SZBRUTTO from SZLAFEJ where SZLASZAM = 101")).toDouble(), 19611.0);

    // Only e-mailed as a PDF: the same document, electronic.
    nav::InvoiceDataOptions electronic;
    // Only the appearance option differs. The same invoice built again reports ELECTRONIC and
    // otherwise keeps its content.
    electronic.appearance = nav::Appearance::Electronic;
    const Document e(build(101, electronic));
    EXPECT_EQ(e.one(detail + QStringLiteral("invoiceAppearance")), QStringLiteral("ELECTRONIC"));
}

TEST_F(NavTest, EuroInvoiceToACommunityCustomer) {
    // 2 x 12.50 EUR at 27 %: 25.00 + 6.75 VAT; at 390.5 Ft the forint amounts are rounded to whole
    // forints as the printed forint VAT is (9762.5 to even 9762, 2635.875 to 2636).
    addInvoice(201, QStringLiteral("EUR"), {{QStringLiteral("Tanácsadás"), 2, QStringLiteral("óra"), 12.5, 27}},
               QStringLiteral("ARFOLYAM = 390.5, ADOSZ = '', EUADOSZ = 'DE 123456789', PNEV2 = '', IRSZ = '10115', "
                              "VAROS = 'Berlin', CIM = 'Invalidenstr. 1', FIZMOD = 1"));
    // The customer has an empty ADOSZ and a set EUADOSZ, so it is expected as OTHER, with the
    // community number stripped of its space and no customerTaxNumber. Its country code DE matches
    // the number's prefix. With PNEV2 emptied, the name lacks the "Bt." seen in the first test.
    // FIZMOD 1 reports as CASH.
    const QByteArray xml = build(201);
    ASSERT_EQ(schemaErrors(xml), QString());
    const Document d(xml);
    const QString customer = QStringLiteral("@invoiceHead/customerInfo/");
    EXPECT_EQ(d.one(customer + QStringLiteral("customerVatStatus")), QStringLiteral("OTHER"));
    EXPECT_EQ(d.one(customer + QStringLiteral("customerVatData/communityVatNumber")), QStringLiteral("DE123456789"));
    EXPECT_FALSE(d.has(customer + QStringLiteral("customerVatData/customerTaxNumber")));
    EXPECT_EQ(d.one(customer + QStringLiteral("customerAddress/simpleAddress/countryCode")), QStringLiteral("DE"));
    EXPECT_EQ(d.one(customer + QStringLiteral("customerName")), QStringLiteral("Vevő és Társa"));
    const QString detail = QStringLiteral("@invoiceHead/invoiceDetail/");
    EXPECT_EQ(d.one(detail + QStringLiteral("currencyCode")), QStringLiteral("EUR"));
    // The exchange rate is reported exactly as stored on the invoice, with no forced decimals.
    EXPECT_EQ(d.one(detail + QStringLiteral("exchangeRate")), QStringLiteral("390.5"));
    EXPECT_EQ(d.one(detail + QStringLiteral("paymentMethod")), QStringLiteral("CASH"));
    const QString amounts = kLine + QStringLiteral("lineAmountsNormal/");
    EXPECT_EQ(d.one(amounts + QStringLiteral("lineNetAmountData/lineNetAmount")), QStringLiteral("25.00"));
    // The gross in HUF is the sum of the rounded HUF net and VAT, 9762 + 2636 = 12398, while the
    // EUR gross is 25.00 + 6.75 = 31.75.
    EXPECT_EQ(d.one(amounts + QStringLiteral("lineNetAmountData/lineNetAmountHUF")), QStringLiteral("9762.00"));
    EXPECT_EQ(d.one(amounts + QStringLiteral("lineVatData/lineVatAmount")), QStringLiteral("6.75"));
    EXPECT_EQ(d.one(amounts + QStringLiteral("lineVatData/lineVatAmountHUF")), QStringLiteral("2636.00"));
    EXPECT_EQ(d.one(amounts + QStringLiteral("lineGrossAmountData/lineGrossAmountNormal")), QStringLiteral("31.75"));
    EXPECT_EQ(d.one(amounts + QStringLiteral("lineGrossAmountData/lineGrossAmountNormalHUF")), QStringLiteral("12398.00"));
    EXPECT_EQ(d.one(kSum + QStringLiteral("invoiceNetAmount")), QStringLiteral("25.00"));
    EXPECT_EQ(d.one(kSum + QStringLiteral("invoiceNetAmountHUF")), QStringLiteral("9762.00"));
    EXPECT_EQ(d.one(kSum + QStringLiteral("invoiceVatAmount")), QStringLiteral("6.75"));
    EXPECT_EQ(d.one(kSum + QStringLiteral("invoiceVatAmountHUF")), QStringLiteral("2636.00"));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceSummary/summaryGrossData/invoiceGrossAmount")), QStringLiteral("31.75"));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceSummary/summaryGrossData/invoiceGrossAmountHUF")), QStringLiteral("12398.00"));
}

TEST_F(NavTest, PrivatePersonGetsNoCustomerData) {
    // The currency is stored as "Ft" and reported as HUF. An empty ADOSZ and EUADOSZ make the
    // customer a PRIVATE_PERSON, so no name, address or VAT data is sent, even though the partner
    // row inserted below has a tax number.
    addInvoice(301, QStringLiteral("Ft"), {{QStringLiteral("Kenyér"), 1, QStringLiteral("db"), 500, 5}},
               QStringLiteral("ADOSZ = '', EUADOSZ = ''"));
    // The invoice as printed counts, not the partner's present tax number.
    exec(QStringLiteral("insert into PARTNER (PKOD, PNEV1, ADOSZ) values ('V1', 'Vevő és Társa', '87654321-2-13')"));
    // A simple address when the street is not given in parts.
    company.streetName.clear();
    company.streetType.clear();
    // With street name and type cleared, the supplier address switches to the simple form, and
    // addressLine becomes its additionalAddressDetail.
    company.addressLine = QStringLiteral("Fő utca 12.");
    const QByteArray xml = build(301);
    ASSERT_EQ(schemaErrors(xml), QString());
    const Document d(xml);
    const QString customer = QStringLiteral("@invoiceHead/customerInfo/");
    EXPECT_EQ(d.one(customer + QStringLiteral("customerVatStatus")), QStringLiteral("PRIVATE_PERSON"));
    EXPECT_FALSE(d.has(customer + QStringLiteral("customerVatData")));
    EXPECT_FALSE(d.has(customer + QStringLiteral("customerName")));
    EXPECT_FALSE(d.has(customer + QStringLiteral("customerAddress")));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceHead/invoiceDetail/currencyCode")), QStringLiteral("HUF"));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceHead/supplierInfo/supplierAddress/simpleAddress/additionalAddressDetail")),
              QStringLiteral("Fő utca 12."));
    // 500 at 5 % gives 25.00 VAT.
    EXPECT_EQ(d.one(kSum + QStringLiteral("invoiceVatAmount")), QStringLiteral("25.00"));
}

TEST_F(NavTest, ExemptAndOutOfScopeLinesCarryTheirCase) {
    // The VAT key -6 is an exemption, -5 is out of scope, and 27 is a percentage. Each line
    // carries exactly one of these under lineVatRate, so each query below returns a single entry.
    addInvoice(401, QStringLiteral("HUF"),
               {{QStringLiteral("Tanfolyam"), 1, QStringLiteral("db"), 10000, -6},
                {QStringLiteral("Kártérítés"), 1, QStringLiteral(""), 3000, -5},
                {QStringLiteral("Könyv"), 2, QStringLiteral("db"), 1500, 27}});
    const QByteArray xml = build(401);
    ASSERT_EQ(schemaErrors(xml), QString());
    const Document d(xml);
    const QString rate = kLine + QStringLiteral("lineAmountsNormal/lineVatRate/");
    EXPECT_EQ(d.all(rate + QStringLiteral("vatExemption/case")), QStringList({"AAM"}));
    EXPECT_EQ(d.all(rate + QStringLiteral("vatExemption/reason")), QStringList({"Mentes az ÁFA alól (MAA)"}));
    EXPECT_EQ(d.all(rate + QStringLiteral("vatOutOfScope/case")), QStringList({"ATK"}));
    EXPECT_EQ(d.all(rate + QStringLiteral("vatPercentage")), QStringList({"0.27"}));
    // A line without a unit has none in the document.
    EXPECT_EQ(d.all(kLine + QStringLiteral("unitOfMeasure")), QStringList({"PIECE", "PIECE"}));
    // The exempt and out-of-scope lines carry 0.00 VAT. The books give 2 x 1500 = 3000 net and
    // 3000 x 0.27 = 810 VAT.
    EXPECT_EQ(d.all(kLine + QStringLiteral("lineAmountsNormal/lineVatData/lineVatAmount")),
              QStringList({"0.00", "0.00", "810.00"}));
    // The per-rate summary keeps the exempt 10000, the out-of-scope 3000 and the 27 % 3000 as
    // three separate entries. The grosses 10000 + 3000 + 3810 give the invoice gross of 16810.
    EXPECT_EQ(d.all(kRate + QStringLiteral("vatRateNetData/vatRateNetAmount")),
              QStringList({"10000.00", "3000.00", "3000.00"}));
    EXPECT_EQ(d.all(kRate + QStringLiteral("vatRateGrossData/vatRateGrossAmount")),
              QStringList({"10000.00", "3000.00", "3810.00"}));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceSummary/summaryGrossData/invoiceGrossAmount")), QStringLiteral("16810.00"));

    // The user's correction of a case is what gets reported, and it survives the next start.
    exec(QStringLiteral("update NAVAFA set ESET = 'TAM', INDOK = 'Oktatás' where AFA = -6"));
    // ensureVatRuleTable runs again as it does at start. The edited -6 row keeps its ESET and
    // INDOK, so the document rebuilt below reports TAM with the reason "Oktatás".
    nav::ensureVatRuleTable(db(), *afak);
    const Document edited(build(401));
    EXPECT_EQ(edited.all(rate + QStringLiteral("vatExemption/case")), QStringList({"TAM"}));
    EXPECT_EQ(edited.all(rate + QStringLiteral("vatExemption/reason")), QStringList({"Oktatás"}));
}

// These are the defaults ensureVatRuleTable writes. Positive keys are percentages (27 becomes
// 0.27) with no reported case. The keys 0, -1, -3 and -6 are exemptions with their case, -5 is out
// of scope, and -4 is reverse charge with no case.
TEST_F(NavTest, VatRuleTableDefaults) {
    nav::ensureVatRuleTable(db(), *afak);
    const std::map<int, nav::VatRule> rules = nav::readVatRules(db());
    struct Case {
        int key;
        nav::VatKind kind;
        double percentage;
        const char* reportedCase;
    };
    const Case cases[] = {
        {27, nav::VatKind::Percentage, 0.27, ""},    {18, nav::VatKind::Percentage, 0.18, ""},
        {5, nav::VatKind::Percentage, 0.05, ""},     {-1, nav::VatKind::Exemption, 0, "TAM"},
        {-3, nav::VatKind::Exemption, 0, "KBAET"},   {-6, nav::VatKind::Exemption, 0, "AAM"},
        {0, nav::VatKind::Exemption, 0, "EAM"},      {-5, nav::VatKind::OutOfScope, 0, "ATK"},
        {-4, nav::VatKind::ReverseCharge, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // This is an ASSERT, so a key missing from the table stops the loop before rules.at could
        // throw.
        ASSERT_TRUE(rules.count(c.key));
        const nav::VatRule& r = rules.at(c.key);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_DOUBLE_EQ(r.percentage, c.percentage);
        EXPECT_EQ(r.exemptionCase, QString::fromUtf8(c.reportedCase));
        // Every key below 1, the reverse-charge key -4 included, must come with a non-empty
        // reason.
        if (c.key < 1) {
            EXPECT_FALSE(r.reason.isEmpty());
        }
    }
}

TEST_F(NavTest, StornoInvoiceModifiesTheOriginal) {
    // The original 101 and the storno 102 point at each other through KAPCSBIZ, with STORNOKOD '2'
    // and '3'. The storno also has JOVAIRAS 'T' and its own dates.
    addInvoice(101, QStringLiteral("HUF"), kThreeRates, QStringLiteral("STORNOKOD = '2', KAPCSBIZ = 102"));
    // The storno as the invoicing logic makes it: unit prices negated, linked to the original.
    QList<NavTest::Line> negated = kThreeRates;
    for (NavTest::Line& l : negated) l.price = -l.price;
    addInvoice(102, QStringLiteral("HUF"), negated,
               QStringLiteral("STORNOKOD = '3', KAPCSBIZ = 101, JOVAIRAS = 'T', SZLAKELT = '2024-03-02', "
                              "SZLAHATI = '2024-03-02'"));
    nav::InvoiceDataOptions second;
    // The modification index comes from the options and is reported unchanged.
    second.modificationIndex = 2;
    const QByteArray xml = build(102, second);
    ASSERT_EQ(schemaErrors(xml), QString());
    const Document d(xml);
    EXPECT_EQ(d.one(QStringLiteral("InvoiceData/invoiceNumber")), QStringLiteral("0000102"));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceReference/originalInvoiceNumber")), QStringLiteral("0000101"));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceReference/modifyWithoutMaster")), QStringLiteral("false"));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceReference/modificationIndex")), QStringLiteral("2"));
    // The original has four lines: the storno's lines come after them.
    EXPECT_EQ(d.all(kLine + QStringLiteral("lineModificationReference/lineNumberReference")),
              QStringList({"5", "6", "7", "8"}));
    // Every storno line is CREATE, numbered after the original's four lines. Amounts turn negative
    // because the prices were negated, so the totals mirror the first test with the sign flipped.
    EXPECT_EQ(d.all(kLine + QStringLiteral("lineModificationReference/lineOperation")),
              QStringList({"CREATE", "CREATE", "CREATE", "CREATE"}));
    EXPECT_EQ(d.all(kLine + QStringLiteral("lineAmountsNormal/lineNetAmountData/lineNetAmount")),
              QStringList({"-10000.00", "-3001.00", "-2000.00", "-1000.00"}));
    EXPECT_EQ(d.one(kSum + QStringLiteral("invoiceNetAmount")), QStringLiteral("-16001.00"));
    EXPECT_EQ(d.one(kSum + QStringLiteral("invoiceVatAmount")), QStringLiteral("-3610.00"));
    EXPECT_EQ(d.one(QStringLiteral("@invoiceSummary/summaryGrossData/invoiceGrossAmountHUF")), QStringLiteral("-19611.00"));

    // The original itself is an ordinary invoice.
    const Document original(build(101));
    // Although 101 has STORNOKOD '2' and a link to 102, building it on its own produces no
    // reference and no line modification data.
    EXPECT_FALSE(original.has(QStringLiteral("@invoiceReference")));
    EXPECT_FALSE(original.has(kLine + QStringLiteral("lineModificationReference")));
}

TEST_F(NavTest, InvoicesThatCannotBeReportedAreRefused) {
    struct Case {
        const char* what;
        QString extra;
        std::function<void(NavTest&)> change;
        const char* message;
    };
    const QList<Case> cases = {
        {"draft", QStringLiteral("SZLAJEL = 0"), {}, "nincs véglegesítve"},
        {"dated before 2010", QStringLiteral("SZLAKELT = '2009-12-31'"), {}, "2010 előtti"},
        {"stored totals differ from the lines", QStringLiteral("SZBRUTTO = SZBRUTTO + 1"), {}, "eltér a tételek összegétől"},
        {"foreign currency without a rate", QStringLiteral("PENZNEM = 'EUR', ARFOLYAM = 0"), {}, "nincs árfolyam"},
        {"customer tax number unreadable", QStringLiteral("ADOSZ = '1234-5'"), {}, "nem értelmezhető"},
        {"domestic customer without address", QStringLiteral("IRSZ = '', VAROS = ''"), {}, "vevő címe"},
        {"company address missing", {}, [](NavTest& t) { t.company = {}; }, "cég címe"},
        {"company tax number missing", {}, [](NavTest& t) { t.ini.ADOSZ = QStringLiteral("Számla kibocsátó adószáma"); },
         "cég adószáma"},
        {"VAT key without a reporting rule", {}, [](NavTest& t) { t.exec(QStringLiteral("update NAVAFA set TIPUS = '?' where AFA = 27")); },
         "NAVAFA"},
    };
    // Each case gets a fresh invoice number from 501 upward, which lets the message be checked for
    // that exact number.
    int number = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++number;
        addInvoice(number, QStringLiteral("HUF"), {{QStringLiteral("Tétel"), 1, QStringLiteral("db"), 100, 27}}, c.extra);
        // Some cases overwrite ini or company through their change function. Both are saved here
        // and restored at the end of the round, so the next case starts from the fixture's
        // settings.
        const Tini savedIni = ini;
        const nav::NavSettings savedCompany = company;
        nav::ensureVatRuleTable(db(), *afak);
        // The change runs after ensureVatRuleTable, so the NAVAFA case edits a row that already
        // exists.
        if (c.change) c.change(*this);
        try {
            // If build returns, the invoice would have been reported, and ADD_FAILURE records
            // that. Any exception other than InvoiceDataError escapes the loop and fails the test.
            build(number);
            ADD_FAILURE() << "reported";
        } catch (const nav::InvoiceDataError& e) {
            // The message must name both the reason (the Hungarian fragment) and the invoice
            // number.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("%1").arg(number))) << e.message().toStdString();
        }
        ini = savedIni;
        company = savedCompany;
        // NAVAFA is emptied so a rule edited in one case does not carry into the next round's
        // ensureVatRuleTable.
        exec(QStringLiteral("delete from NAVAFA"));
    }
    // Invoice 999 was never added, and building a missing invoice throws the same error type.
    EXPECT_THROW(build(999), nav::InvoiceDataError);
}

TEST(NavPieces, TaxNumbersUnitsAccountsAndPaymentMethods) {
    nav::TaxNumber t;
    // parseTaxNumber trims the surrounding spaces, and its three parts joined give back the 11
    // digits. A bare 8-digit taxpayer id also parses, leaving the VAT code empty.
    ASSERT_TRUE(nav::parseTaxNumber(QStringLiteral(" 12345678-1-12 "), &t));
    EXPECT_EQ(t.taxpayerId + t.vatCode + t.countyCode, QStringLiteral("12345678112"));
    ASSERT_TRUE(nav::parseTaxNumber(QStringLiteral("87654321"), &t));
    EXPECT_EQ(t.vatCode, QString());
    // Rejected inputs: a 7-digit id, VAT code 9, a missing county code, a "HU" prefix, and an
    // empty string.
    for (const char* bad : {"1234567-1-12", "12345678-9-12", "12345678-1", "HU12345678", ""})
        EXPECT_FALSE(nav::parseTaxNumber(QString::fromUtf8(bad), &t)) << bad;
    // communityVatNumber uppercases the input and drops spaces and dots. A number in the domestic
    // hyphenated form gives an empty string.
    EXPECT_EQ(nav::communityVatNumber(QStringLiteral("de 123.456.789")), QStringLiteral("DE123456789"));
    EXPECT_EQ(nav::communityVatNumber(QStringLiteral("12345678-1-12")), QString());

    // Units match regardless of case and a trailing dot ("DB." is PIECE). Units with no code of
    // their own, such as doboz and pár, are OWN.
    const std::pair<const char*, const char*> units[] = {
        {"db", "PIECE"}, {"DB.", "PIECE"}, {"kg", "KILOGRAM"}, {"m", "METER"}, {"óra", "HOUR"}, {"l", "LITER"},
        {"km", "KILOMETER"}, {"m3", "CUBIC_METER"}, {"nap", "DAY"}, {"hó", "MONTH"}, {"karton", "CARTON"},
        {"csomag", "PACK"}, {"t", "TON"}, {"kWh", "KWH"}, {"doboz", "OWN"}, {"pár", "OWN"},
    };
    for (const auto& [unit, code] : units) EXPECT_EQ(nav::unitOfMeasure(QString::fromUtf8(unit)), QLatin1String(code)) << unit;

    // The leading bank name is dropped and the digit groups are joined with hyphens, for two
    // groups or three. An IBAN keeps its country letters and loses its spaces. Text without an
    // account number gives an empty string.
    EXPECT_EQ(nav::bankAccountNumber(QStringLiteral("OTP 11773016-11111111")), QStringLiteral("11773016-11111111"));
    EXPECT_EQ(nav::bankAccountNumber(QStringLiteral("K&H 10400000 12345678 00000000")),
              QStringLiteral("10400000-12345678-00000000"));
    EXPECT_EQ(nav::bankAccountNumber(QStringLiteral("IBAN HU42 1177 3016 1111 1018 0000 0000")),
              QStringLiteral("HU42117730161111101800000000"));
    EXPECT_EQ(nav::bankAccountNumber(QStringLiteral("Számla kibocsátó bankja")), QString());

    // The default payment methods of a new company database.
    const std::pair<int, const char*> methods[] = {
        {0, "Átutalás/Bank"}, {1, "Kézpénz/Cash"}, {2, "Compenz."}, {3, "Bank Transfer."}, {4, "Postai/Post"},
        {8, "Egyéb kp.nélk."}, {5, "Bankkártya"}, {6, "Ajándék utalvány"},
    };
    // expected is walked by i in the array order of methods, not by method code; 8 comes before 5.
    // Codes 0 and 3 both give TRANSFER, and 2, 4 and 8 give OTHER.
    const char* expected[] = {"TRANSFER", "CASH", "OTHER", "TRANSFER", "OTHER", "OTHER", "CARD", "VOUCHER"};
    int i = 0;
    for (const auto& [method, name] : methods)
        EXPECT_EQ(nav::paymentMethod(method, QString::fromUtf8(name)), QLatin1String(expected[i++])) << name;
}

TEST(NavPieces, SettingsKeepTheRestOfTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BLV.INI"));
    testsupport::writeFile(path, "[INI]\r\nSZNEV1=Cég\r\n");
    // A file that has only the [INI] section and no settings of this kind reads as
    // default-constructed settings.
    EXPECT_EQ(nav::readNavSettings(path), nav::NavSettings());
    nav::NavSettings s;
    s.postalCode = QStringLiteral("6720");
    s.city = QStringLiteral("Szeged");
    s.streetName = QStringLiteral("Kárász");
    s.streetType = QStringLiteral("utca");
    s.softwareId = QStringLiteral("HU12345678BLV00001");
    QString error;
    ASSERT_TRUE(nav::writeNavSettings(path, s, &error)) << error.toStdString();
    // Writing and reading back gives equal settings. The file still begins with its original
    // section and CRLF lines, so the write adds to the file rather than replacing it.
    EXPECT_EQ(nav::readNavSettings(path), s);
    EXPECT_TRUE(testsupport::readFile(path).startsWith("[INI]\r\nSZNEV1=Cég\r\n"));
}
