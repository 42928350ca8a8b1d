#pragma once
// A company database with finalised invoices for the cash-desk tests, the scripted prompts, and
// cash-desk databases of the outside program made on the test server as it keeps them.
#include "InvoicingFixture.h"
#include "Scripted.h"

#include <unistd.h>

namespace cdtest {

struct CashDeskTest : invtest::InvoicingTest {
    testsupport::ScriptedPrompts prompts;

    /// An invoice header of 2026.03.02 without voucher (PNZBSZ NULL, as the invoice screens leave
    /// it); `method` 1 is cash.
    void addHeader(int number, double gross, int workstation = 2, int method = 1, const QString& jovairas = "F",
                   const QString& stornoCode = "0", int state = 1, const QString& date = "2026-03-02") {
        tdb.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PNEV1, PNEV2, FIZMOD, JOVAIRAS, SZLAKELT, "
                                "SZLATELJ, SZBRUTTO, STORNO, PENZNEM, GEPSZAM, STORNOKOD, FLAGS) values (%1, %2, "
                                "'Kovács', ' Kft.', %3, '%4', '%5', '%5', %6, 'F', 'HUF', %7, '%8', '')")
                     .arg(state)
                     .arg(number)
                     .arg(method)
                     .arg(jovairas)
                     .arg(date)
                     .arg(gross)
                     .arg(workstation)
                     .arg(stornoCode));
    }
    /// PNZBSZ|PNZBSZPER of invoice `number` ("NULL" for a NULL column).
    QString voucherOf(int number) {
        return scalar(QStringLiteral("select concat(coalesce(PNZBSZ, 'NULL'), '|', coalesce(PNZBSZPER, 'NULL')) from "
                                     "SZLAFEJ where SZLASZAM = %1")
                          .arg(number));
    }
};

/// The name prefix of this process's cash-desk databases (the test server is shared).
inline QString cashDeskPrefix() { return QStringLiteral("pnzt_%1_").arg(getpid()); }

/// A cash-desk database of the outside program: its settings table PNZBEALL (with PENZNEM unless
/// `oldVersion`) with one row, and its cash book PENZTAR.
struct CashDeskDb {
    testsupport::TestDatabase tdb{QStringLiteral("pnzt")};
    CashDeskDb(const QString& company, const QString& currency, bool oldVersion = false) {
        if (oldVersion) {
            tdb.exec(QStringLiteral("create table PNZBEALL (CEGNEV varchar(40))"));
            tdb.exec(QStringLiteral("insert into PNZBEALL values ('%1')").arg(company));
        } else {
            tdb.exec(QStringLiteral("create table PNZBEALL (CEGNEV varchar(40), PENZNEM char(3))"));
            tdb.exec(QStringLiteral("insert into PNZBEALL values ('%1', '%2')").arg(company, currency));
        }
        tdb.exec(QStringLiteral("create table PENZTAR (BIZSZAM varchar(10), KIBE varchar(10), OSSZEG numeric(14,2))"));
    }
    QString name() const { return tdb.name(); }
};

} // namespace cdtest
