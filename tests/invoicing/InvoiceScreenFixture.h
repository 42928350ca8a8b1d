#pragma once
// The master-data test house (company database, program folder, context, fixed date, scripted
// prompts) with an invoice being entered: a header row of the header table in insert state under
// the workstation's temporary number, and the deduction table, as the invoice browser hands them
// to the header and line screens.
#include "../masterdata/MasterDataFixture.h"

#include "TUniSQLTable.h"

#include <QApplication>
#include <QTest>

namespace invtest {

struct InvoiceScreenTest : mdtest::MasterDataTest {
    static constexpr int kTemporary = -1000;
    TUniSQLTable header;
    TUniSQLTable deductions;

    InvoiceScreenTest() {
        header.setDatabase(&ctx.formDB->DB1);
        header.Tablename = ctx.formDB->szlafej;
        header.IndexFields = QStringLiteral("SZLASZAM");
        deductions.setDatabase(&ctx.formDB->DB1);
        deductions.Tablename = ctx.formDB->levonas;
        ctx.ini.computeNumberRanges();
    }
    ~InvoiceScreenTest() override {
        for (Dataset* d : {static_cast<Dataset*>(&header), static_cast<Dataset*>(&deductions)})
            if (d->active()) {
                if (d->state() != DatasetState::Browse) d->cancel();
                d->close();
            }
    }

    /// Appends the header of a new invoice as the browser does (not posted).
    void newInvoice(const QDate& date = QDate(2026, 3, 2)) {
        header.open();
        header.append();
        header.fieldByName("SZLASZAM")->setAsInteger(kTemporary);
        header.fieldByName("GEPSZAM")->setAsInteger(0);
        header.fieldByName("SZLAJEL")->setAsInteger(0);
        for (const char* d : {"SZLAKELT", "SZLAHATI", "SZLATELJ"}) header.fieldByName(d)->setAsDate(date);
        header.fieldByName("STORNO")->setAsString("F");
        header.fieldByName("JOVAIRAS")->setAsString("F");
        header.fieldByName("PENZNEM")->setAsString("HUF");
        header.fieldByName("STORNOKOD")->setAsString("0");
        header.fieldByName("KAPCSBIZ")->setAsInteger(0);
        header.fieldByName("FIZMOD")->setAsInteger(0);
        header.fieldByName("SZKAT")->setAsInteger(0);
    }

    /// An article whose first tier covers every quantity (1 to 999999) at `price`.
    void addArticle(const QString& code, double price, int vat, const QString& msz = {}, int type = 0) {
        tdb.exec(QStringLiteral("insert into CIKK (CIKKSZ, MEGN, TERMJELZ, MEEGYS, MSZ, AFA, KEREKITES, CIKKJEL, EGYSAR1, TOL1, IG1) "
                                "values ('%1', 'Cikk %1 hosszú megnevezése', 'VT%1', 'db', '%2', %3, 1, %4, %5, 1, 999999)")
                     .arg(code, msz)
                     .arg(vat)
                     .arg(type)
                     .arg(price));
    }

    /// Lines of an invoice as "TETEL:CIKKSZ" in line order.
    QStringList lines(int number = kTemporary) {
        return rows(QStringLiteral("select concat(TETEL, ':', CIKKSZ) from SZLATET where SZLASZAM = %1 order by TETEL").arg(number));
    }

    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

} // namespace invtest
