#pragma once
// A company database made by the schema scripts with its default rows, a program folder with a
// company folder, a VAT key register, the settings record and a fixed date: what the invoicing
// logic finds at run time. Helpers add invoices (header, lines, deduction) by plain SQL.
#include "Clock.h"
#include "CompanyDatabases.h"
#include "TAfak.h"
#include "TestSupport.h"
#include "Tini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace invtest {

struct InvoicingTest : ::testing::Test {
    QTemporaryDir home;
    testsupport::TestDatabase tdb{QStringLiteral("inv")};
    QString programFolder = home.path();
    QString companyFolder = home.filePath(QStringLiteral("blvceg"));
    Tini ini;
    std::unique_ptr<TAfak> afak;

    InvoicingTest() {
        clock_::setFixed(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        QDir().mkpath(companyFolder);
        QDir().mkpath(home.filePath(QStringLiteral("create")));
        for (const char* f : {"create.sql", "indexel.sql"})
            QFile::copy(QStringLiteral(BILVORA_SOURCE_DIR "/data/create/") + QLatin1String(f),
                        home.filePath(QStringLiteral("create/")) + QLatin1String(f));
        companydb::runScript(tdb.db(), programFolder, companydb::kCreateScript);
        companydb::runScript(tdb.db(), programFolder, companydb::kIndexScript);
        companydb::insertDefaultRows(tdb.db());
        ini.firstNumbers.fill(ini.SZLASZAM0);
        ini.computeNumberRanges();
        VatSettings vs;
        vs.languages = {};
        vs.companyFolder = companyFolder;
        vs.programFolder = programFolder;
        afak = std::make_unique<TAfak>(vs);
        afak->Build();
    }
    ~InvoicingTest() override { clock_::setFixed({}); }

    TUniSQLDatabase& db() { return tdb.db(); }
    QStringList rows(const QString& sql) { return testsupport::rows(tdb.db(), sql); }
    QString scalar(const QString& sql) { return tdb.scalar(sql); }

    /// Sets the first number of payment method `method` and recomputes the ranges.
    void setFirstNumber(int method, const QString& text) {
        ini.firstNumbers[std::size_t(method)] = text;
        ini.computeNumberRanges();
    }

    /// A header row under `number` with payment method `method`, and `lines` lines of
    /// 2 x (10 * line number) at key 25; with `deduction` a Levonas row too.
    void addInvoice(int number, int method, int lines = 2, bool deduction = true) {
        const QString n = QString::number(number);
        tdb.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, PNEV1, FIZMOD, JOVAIRAS, SZLAKELT, "
                                "SZLAHATI, SZLATELJ, SZNETTO, SZBRUTTO, SZN25, STORNO, SZKAT, PENZNEM, GEPSZAM, "
                                "STORNOKOD, KAPCSBIZ, FLAGS) values (1, %1, 'P1', 'Kovács Kft.', %2, 'F', "
                                "'2026-02-20', '2026-03-05', '2026-02-20', 100, 125, 100, 'F', 0, 'HUF', 3, '0', 0, 'K')")
                     .arg(n)
                     .arg(method));
        for (int t = 1; t <= lines; ++t)
            tdb.exec(QStringLiteral("insert into SZLATET (SZLAJEL, SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA, MEGN) "
                                    "values (1, %1, %2, 'C%2', %3, 2, 25, 'Cikk %2')")
                         .arg(n)
                         .arg(t)
                         .arg(10 * t));
        if (deduction)
            tdb.exec(QStringLiteral("insert into Levonas (SZLASZAM, SORSZAM, SZOVEG, OSSZEG) values (%1, 0, 'Előleg', 40)")
                         .arg(n));
    }
};

} // namespace invtest
