// The totals read from the database and written into the header being edited.
#include "InvoicingFixture.h"
#include "TUniSQLTable.h"
#include "Totals.h"

namespace {

using invtest::InvoicingTest;

struct TotalsDb : InvoicingTest {
    void SetUp() override {
        tdb.exec("insert into CIKK (CIKKSZ, MEGN, AFA, KEREKITES) values ('A1','Soronként',25,1), "
                 "('A2','Összesítve',25,2), ('A0','Üres kerekítés',25,NULL)");
        tdb.exec("insert into SZLAFEJ (SZLAJEL, SZLASZAM, SZLATELJ, PENZNEM, SZNETTO, SZBRUTTO, SZN0, SZN12, SZN25) "
                 "values (0, -1003, '2026-02-20', 'HUF', 0, 0, 9, 7, 0)");
    }
    void addLine(int tetel, const char* article, double price) {
        tdb.exec(QStringLiteral("insert into SZLATET (SZLAJEL, SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA) values "
                                "(0, -1003, %1, '%2', %3, 1, 25)")
                     .arg(tetel)
                     .arg(QLatin1String(article))
                     .arg(price));
    }
};

TEST_F(TotalsDb, ReadsTheArticlesRoundingAndWritesOnlyWhileEditing) {
    // Inserted out of order: the lines are read by TETEL.
    addLine(3, "A2", 33.3);
    addLine(1, "A1", 33.3);
    addLine(2, "NINCS", 33.3);
    const std::vector<totals::Line> lines = totals::readLines(db(), -1003);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].article, "A1");
    EXPECT_EQ(lines[0].rounding, 1);
    EXPECT_EQ(lines[1].rounding, -1);
    EXPECT_EQ(lines[2].rounding, 2);

    TUniSQLTable header;
    header.setDatabase(&db());
    header.Tablename = "SZLAFEJ";
    header.Filter = "SZLASZAM = -1003";
    header.Filtered = true;
    header.open();

    // Browsing: computed, nothing written.
    totals::Result r = totals::totalInvoice(db(), *afak, header);
    EXPECT_DOUBLE_EQ(r.net, 99);   // 33 + 33 + 33.3 = 99.3, rounded in the summary
    EXPECT_DOUBLE_EQ(r.gross, 124); // 41 + 41 + 41.625 = 123.625
    EXPECT_EQ(header.fieldByName("SZNETTO")->asFloat(), 0);

    header.edit();
    r = totals::totalInvoice(db(), *afak, header);
    header.post();
    // SZN0 is a key of the 2026 set (net 0); SZN12 is not and keeps its value.
    EXPECT_EQ(rows("select SZNETTO, SZBRUTTO, SZN25, SZN0, SZN12 from SZLAFEJ where SZLASZAM = -1003"),
              QStringList{"99|124|99|0|7"});
}

TEST_F(TotalsDb, ForintInvoicesTotalInWholeForintsWhateverTheCodesSpelling) {
    // Three lines of 33.30 at 25 % rounded per line: 33 + 33 + 33 net, 41 + 41 + 41 gross in
    // forints; a foreign currency keeps the hundredths (33.30, 41.62 each).
    for (int t = 1; t <= 3; ++t) addLine(t, "A1", 33.3);
    struct Case {
        const char* code;
        double net, gross;
    } const cases[] = {{"HUF", 99, 123}, {"Ft", 99, 123}, {"Ft ", 99, 123}, {"FT", 99, 123},
                       {"ft", 99, 123},  {"huf", 99, 123}, {"EUR", 99.9, 124.86}};
    TUniSQLTable header;
    header.setDatabase(&db());
    header.Tablename = "SZLAFEJ";
    header.Filter = "SZLASZAM = -1003";
    header.Filtered = true;
    for (const Case& c : cases) {
        // Stored in the CHAR(3) column and read back as the header screen reads it.
        tdb.exec(QStringLiteral("update SZLAFEJ set PENZNEM = '%1' where SZLASZAM = -1003").arg(QLatin1String(c.code)));
        header.open();
        header.edit();
        const totals::Result r = totals::totalInvoice(db(), *afak, header);
        header.post();
        header.close();
        EXPECT_DOUBLE_EQ(r.net, c.net) << c.code;
        EXPECT_DOUBLE_EQ(r.gross, c.gross) << c.code;
        EXPECT_EQ(rows("select SZNETTO, SZBRUTTO from SZLAFEJ where SZLASZAM = -1003"),
                  QStringList{QString::number(c.net) + QLatin1Char('|') + QString::number(c.gross)})
            << c.code;
    }
}

TEST_F(TotalsDb, SupplyDateSelectsTheKeySetAndFallsBackToToday) {
    addLine(1, "A1", 100);
    tdb.exec("update SZLATET set AFA = 12 where SZLASZAM = -1003");
    TUniSQLTable header;
    header.setDatabase(&db());
    header.Tablename = "SZLAFEJ";
    header.open();
    // 12 % is not a key in 2026: the line counts nowhere.
    EXPECT_EQ(totals::totalInvoice(db(), *afak, header).gross, 0);
    header.edit();
    header.fieldByName("SZLATELJ")->setAsDate(QDate(2003, 5, 1));
    EXPECT_EQ(totals::totalInvoice(db(), *afak, header).gross, 112);
    EXPECT_EQ(header.fieldByName("SZN12")->asFloat(), 100);
    header.cancel();
    header.close();

    TUniSQLTable none;
    none.setDatabase(&db());
    none.Tablename = "SZLAFEJ";
    none.Filter = "SZLASZAM = 0";
    none.Filtered = true;
    none.open();
    EXPECT_EQ(totals::supplyDate(none), clock_::today());
}

} // namespace
