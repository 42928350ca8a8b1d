#pragma once
// A company database made by the schema scripts, the VAT key register, the company's settings and
// helpers that add invoices by plain SQL with the totals the invoicing logic computes; documents
// are validated with xmllint against the authority's schema and read back into a path map.
#include "Clock.h"
#include "CompanyDatabases.h"
#include "InvoiceData.h"
#include "NavSettings.h"
#include "NavTestCompany.h"
#include "TAfak.h"
#include "TUniSQLQuery.h"
#include "TestSupport.h"
#include "Tini.h"
#include "Totals.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace navtest {

/// Every element's text by its path of local names from the root ("InvoiceData/invoiceNumber"),
/// in document order; the namespace of each element is checked against the schema's.
struct Document {
    QMap<QString, QStringList> values;
    QString rootNamespace;
    bool wellFormed = false;

    explicit Document(const QByteArray& xml) {
        QXmlStreamReader r(xml);
        QStringList path;
        QString text;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                if (path.isEmpty()) rootNamespace = r.namespaceUri().toString();
                path << r.name().toString();
                text.clear();
                values[path.join(QLatin1Char('/'))]; // present even when it holds elements only
            } else if (r.isCharacters()) {
                text += r.text();
            } else if (r.isEndElement()) {
                QStringList& v = values[path.join(QLatin1Char('/'))];
                v << text.trimmed();
                text.clear();
                path.removeLast();
            }
        }
        wellFormed = !r.hasError();
    }
    /// The texts of every element at `path` (below InvoiceData/invoiceMain/invoice/ when it begins
    /// with "@").
    QStringList all(const QString& path) const {
        return values.value(expand(path));
    }
    /// The one text at `path`; "<missing>" or "<N times>" otherwise.
    QString one(const QString& path) const {
        const QStringList v = all(path);
        if (v.isEmpty()) return QStringLiteral("<missing>");
        if (v.size() > 1) return QStringLiteral("<%1 times>").arg(v.size());
        return v.first();
    }
    bool has(const QString& path) const { return !all(path).isEmpty(); }
    static QString expand(const QString& path) {
        return path.startsWith(QLatin1Char('@')) ? QStringLiteral("InvoiceData/invoiceMain/invoice/") + path.mid(1) : path;
    }
};

/// Runs xmllint with the schema on the document; empty when it validates, else xmllint's output.
inline QString schemaErrors(const QByteArray& xml) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("invoice.xml"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size()) return QStringLiteral("cannot write ") + file;
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral(NAV_SCHEMA_DIR "/invoiceData.xsd"), file});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("xmllint did not run: ") + p.errorString();
    }
    const QString out = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : out + QString::fromUtf8(xml);
}

struct NavTest : ::testing::Test {
    QTemporaryDir home;
    testsupport::TestDatabase tdb{QStringLiteral("nav")};
    std::unique_ptr<TAfak> afak;
    Tini ini;
    nav::NavSettings company;

    NavTest() {
        clock_::setFixed(QDateTime(QDate(2024, 3, 2), QTime(10, 0)));
        QDir().mkpath(home.filePath(QStringLiteral("create")));
        for (const char* f : {"create.sql", "indexel.sql"})
            QFile::copy(QStringLiteral(BILVORA_SOURCE_DIR "/data/create/") + QLatin1String(f),
                        home.filePath(QStringLiteral("create/")) + QLatin1String(f));
        companydb::runScript(tdb.db(), home.path(), companydb::kCreateScript);
        companydb::runScript(tdb.db(), home.path(), companydb::kIndexScript);
        companydb::insertDefaultRows(tdb.db());

        VatSettings vs;
        vs.languages = {};
        vs.programFolder = home.path();
        afak = std::make_unique<TAfak>(vs);
        afak->Build();

        testCompany(ini, company);
    }
    ~NavTest() override { clock_::setFixed({}); }

    TUniSQLDatabase& db() { return tdb.db(); }
    void exec(const QString& sql) { tdb.exec(sql); }

    struct Line {
        QString text;
        double quantity;
        QString unit;
        double price;
        int key;
    };

    /// A finalised invoice with its lines; the totals are those the invoicing logic computes for
    /// them. `extra` is "COLUMN = value, ..." set after the insert.
    void addInvoice(int number, const QString& currency, const QList<Line>& lines, const QString& extra = {}) {
        exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, PNEV1, PNEV2, IRSZ, VAROS, CIM, ADOSZ, "
                            "BANK, FIZMOD, JOVAIRAS, SZLAKELT, SZLAHATI, SZLATELJ, SZNETTO, SZBRUTTO, STORNO, SZKAT, "
                            "PENZNEM, GEPSZAM, EUADOSZ, STORNOKOD, KAPCSBIZ, ARFOLYAM) values (1, %1, 'V1', "
                            "'Vevő és Társa', 'Bt.', '6720', 'Szeged', 'Kárász u. 5.', '87654321-2-13', '', 0, 'F', "
                            "'2024-02-10', '2024-02-18', '2024-02-09', 0, 0, 'F', 0, '%2', 1, '', '0', 0, 0)")
                 .arg(number)
                 .arg(currency));
        int tetel = 0;
        std::vector<totals::Line> forTotals;
        for (const Line& l : lines) {
            exec(QStringLiteral("insert into SZLATET (SZLAJEL, SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, MEEGYS, AFA, MEGN) "
                                "values (1, %1, %2, 'X%2', %3, %4, '%5', %6, '%7')")
                     .arg(number)
                     .arg(++tetel)
                     .arg(l.price, 0, 'g', 17)
                     .arg(l.quantity, 0, 'g', 17)
                     .arg(l.unit)
                     .arg(l.key)
                     .arg(l.text));
            totals::Line t;
            t.quantity = l.quantity;
            t.unitPrice = l.price;
            t.vatKey = l.key;
            forTotals.push_back(t);
        }
        afak->Activate(QDate(2024, 2, 9));
        const totals::Result r = totals::computeTotals(*afak, currency, forTotals);
        QStringList sets = {QStringLiteral("SZNETTO = %1").arg(r.net, 0, 'f', 2),
                            QStringLiteral("SZBRUTTO = %1").arg(r.gross, 0, 'f', 2)};
        for (const TAfa* a : afak->Active()) sets << QStringLiteral("%1 = %2").arg(a->column).arg(a->net, 0, 'f', 2);
        if (!extra.isEmpty()) sets << extra;
        exec(QStringLiteral("update SZLAFEJ set %1 where SZLASZAM = %2").arg(sets.join(QStringLiteral(", "))).arg(number));
    }

    QByteArray build(int number, nav::InvoiceDataOptions options = {}) {
        nav::InvoiceDataBuilder builder(db(), ini, *afak, company);
        return builder.build(number, options);
    }
};

} // namespace navtest
