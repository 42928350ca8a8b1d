/*
 * Creates a table and adds one row through the table component, using a text full of quotes, a
 * backslash, a semicolon and dashes. The text must read back unchanged. The date left unset is
 * stored as 1900-01-01 and reads as no date.
 */
#include "TestSupport.h"
#include "TUniSQLTable.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(DbSmoke, CreateInsertReadBack) {
    TestDatabase t;
    t.exec("CREATE TABLE PARTNER (PKOD varchar(10), PNEV1 varchar(40), AR decimal(12,2), DB int, KELT date)");
    TUniSQLTable tab;
    tab.setDatabase(&t.db());
    tab.Tablename = "PARTNER";
    tab.open();
    EXPECT_EQ(tab.recordCount(), 0);
    tab.append();
    tab.fieldByName("PKOD")->setAsString("A1");
    tab.fieldByName("PNEV1")->setAsString("Kovács 'Bt' \\ ;--");
    tab.fieldByName("AR")->setAsFloat(12.5);
    tab.post();
    EXPECT_EQ(tab.recordCount(), 1);
    EXPECT_EQ(t.scalar("select PNEV1 from PARTNER"), QString("Kovács 'Bt' \\ ;--"));
    EXPECT_EQ(t.scalar("select KELT from PARTNER"), QString("")); // 1900-01-01 reads as no date
    EXPECT_EQ(t.scalar("select count(*) from PARTNER where KELT='1900-01-01'"), QString("1"));
}
