// The access code of reopening a finalised invoice: kept as a salted hash, the built-in code's
// hash by default; and the reopen itself.
#include "CodePage.h"
#include "DatabaseError.h"
#include "InvoicingFixture.h"
#include "ReopenCode.h"

namespace {

using invtest::InvoicingTest;

struct ReopenCode : InvoicingTest {
    void writeBlv(const QString& folder, const QString& hash) {
        QFile f(folder + "/BLV.INI");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is written in CP1250 with CRLF line ends. NYITKODHASH in [INI] holds a hash,
        // never the code itself.
        f.write(codepage::toCp1250("[INI]\r\nNYITKODHASH=" + hash + "\r\n"));
    }
};

// Without any BLV.INI, storedHash yields the built-in code's hash. verify needs the exact code, so
// a case change, a trailing space or an empty code fails. An empty or malformed hash verifies
// nothing.
TEST_F(ReopenCode, DefaultIsTheBuiltInCodeAndASettingReplacesIt) {
    const QString def = reopencode::storedHash(programFolder, companyFolder);
    EXPECT_TRUE(reopencode::verify(def, "71Tevesz"));
    for (const char* wrong : {"71tevesz", "", "71Tevesz ", "x"}) EXPECT_FALSE(reopencode::verify(def, wrong)) << wrong;
    EXPECT_FALSE(def.contains("71Tevesz"));
    EXPECT_FALSE(reopencode::verify("", "71Tevesz"));
    EXPECT_FALSE(reopencode::verify("nem kivonat", "71Tevesz"));

    // Salted: two hashes of one code differ, both verify.
    const QString a = reopencode::hash("Új kód"), b = reopencode::hash("Új kód");
    // A fresh salt per call makes equal codes hash differently.
    EXPECT_NE(a, b);
    EXPECT_TRUE(reopencode::verify(a, "Új kód"));
    EXPECT_TRUE(reopencode::verify(b, "Új kód"));

    // The program folder's BLV.INI serves while the company has none; the company's wins.
    writeBlv(programFolder, reopencode::hash("program"));
    EXPECT_TRUE(reopencode::verify(reopencode::storedHash(programFolder, companyFolder), "program"));
    EXPECT_FALSE(reopencode::verify(reopencode::storedHash(programFolder, companyFolder), "71Tevesz"));
    writeBlv(companyFolder, reopencode::hash("cég"));
    EXPECT_TRUE(reopencode::verify(reopencode::storedHash(programFolder, companyFolder), "cég"));
    EXPECT_FALSE(reopencode::verify(reopencode::storedHash(programFolder, companyFolder), "program"));
}

// Reopening sets SZLAJEL to 0, turns an empty currency into HUF and keeps EUR. It zeroes the
// printed copies, creating a zero row for invoice 5 keyed by its number padded to ten digits. An
// unknown number throws and adds no row.
TEST_F(ReopenCode, ReopenMakesADraftAndZeroesThePrintedCopies) {
    addInvoice(5, 0);
    addInvoice(6, 0);
    tdb.exec("update SZLAFEJ set PENZNEM = '' where SZLASZAM = 5; update SZLAFEJ set PENZNEM = 'EUR' where SZLASZAM = 6;"
             "insert into SZLAPLD (SZMSZAM, PLD) values ('0000000006', 3)");
    reopencode::reopen(db(), 5);
    reopencode::reopen(db(), 6);
    EXPECT_EQ(rows("select SZLASZAM, SZLAJEL, PENZNEM from SZLAFEJ order by SZLASZAM"),
              (QStringList{"5|0|HUF", "6|0|EUR"}));
    EXPECT_EQ(rows("select SZMSZAM, PLD from SZLAPLD order by SZMSZAM"), (QStringList{"0000000005|0", "0000000006|0"}));
    EXPECT_THROW(reopencode::reopen(db(), 77), EDatabaseError);
    EXPECT_EQ(scalar("select count(*) from SZLAPLD"), "2");
}

} // namespace
