#pragma once
// A company database on the test server with a handful of invoices for the invoice lists, and a
// program folder (a temporary folder) the lists write into.
#include "CompanyDatabases.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace listfixture {

/// Invoices 1..6 (numbers 100 and up are free):
///   1 final, bank transfer (0), 1000.00, 2026.03.02
///   2 final old-type credit note (JOVAIRAS T, STORNOKOD 1), cash (1), 500.00 -> listed as -500.00
///   3 draft, cash, 300.00
///   4 final new-type cancelling invoice (STORNOKOD 2) of 6, cash, -200.00, credit note
///   5 final, cash, 750.00, voucher "P000123" + "/26", 2026.01.15
///   6 final, cash, 200.00, cancelled (STORNO T, STORNOKOD 3)
struct Company {
    QTemporaryDir program;
    testsupport::TestDatabase tdb{QStringLiteral("lst")};

    Company() {
        QDir().mkpath(program.filePath(QStringLiteral("create")));
        QFile::copy(QStringLiteral(BILVORA_SOURCE_DIR "/data/create/create.sql"), program.filePath(QStringLiteral("create/create.sql")));
        companydb::runScript(tdb.db(), program.path(), companydb::kCreateScript);
        tdb.exec(QStringLiteral(
            "delete from FIZMOD;"
            "insert into FIZMOD (FIZKOD, MEGN) values ('0', 'Átutalás'), ('1', 'Készpénz'), ('2', 'Utánvét');"
            "insert into SZLAFEJ (SZLAJEL, SZLASZAM, PNEV1, FIZMOD, JOVAIRAS, STORNOKOD, STORNO, SZLAKELT, SZLATELJ, "
            "SZBRUTTO, PNZBSZ, PNZBSZPER) values "
            "(1, 1, 'Árvíztűrő Kft.', 0, 'F', '0', 'F', '2026-03-02', '2026-03-01', 1000.00, null, null),"
            "(1, 2, 'Kovács Bt.', 1, 'T', '1', 'F', '2026-02-10', '2026-02-10', 500.00, null, null),"
            "(0, 3, 'Tervező Zrt.', 1, 'F', '0', 'F', '2026-02-11', '2026-02-11', 300.00, null, null),"
            "(1, 4, 'Szép Bt.', 1, 'T', '2', 'F', '2026-02-12', '2026-02-12', -200.00, null, null),"
            "(1, 5, 'Őszi Kft.', 1, 'F', '0', 'F', '2026-01-15', '2026-01-14', 750.00, 'P000123', '/26'),"
            "(1, 6, 'Szép Bt.', 1, 'F', '3', 'T', '2026-02-12', '2026-02-12', 200.00, 'P000001', '/26')"));
    }

    TUniSQLDatabase& db() { return tdb.db(); }
    QString folder() const { return program.path(); }
    /// The report files in the program folder.
    QStringList reportFiles() const {
        return QDir(program.path()).entryList({QStringLiteral("*.def"), QStringLiteral("*.frm"), QStringLiteral("*.xml")},
                                              QDir::Files, QDir::Name);
    }
};

} // namespace listfixture
