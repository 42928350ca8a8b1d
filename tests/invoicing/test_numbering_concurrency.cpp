// Four workstations saving invoices of one payment method at the same time, each a process of
// its own with its own connection; and a workstation killed while it holds the numbering lock.
#include "InvoicingFixture.h"
#include "Numbering.h"
#include "SqlSteps.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <memory>
#include <vector>

namespace {

using invtest::InvoicingTest;

struct Concurrency : InvoicingTest {
    std::vector<std::unique_ptr<QProcess>> children;

    ~Concurrency() override {
        // Every child goes, whatever happened to the test.
        for (auto& p : children) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }

    QProcess& start(int ws, int count, int holdMs = 0) {
        auto p = std::make_unique<QProcess>();
        QStringList args = {tdb.name(), QString::number(ws), QString::number(count), "0"};
        if (holdMs) args << QString::number(holdMs);
        p->start(QStringLiteral(NUMBERING_WORKER), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        children.push_back(std::move(p));
        return *children.back();
    }

    void expectFinished(QProcess& p, int ms) {
        ASSERT_TRUE(p.waitForFinished(ms)) << "worker still running";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // Numbered invoices whose lines or deduction are not exactly theirs (by the worker's mark).
    QString mismatched() {
        return scalar("select count(*) from SZLAFEJ f where f.SZLASZAM > 0 and ("
                      "(select count(*) from SZLATET t where t.SZLASZAM = f.SZLASZAM and t.MEGN = f.PNEV1) <> 2 or "
                      "(select count(*) from SZLATET t where t.SZLASZAM = f.SZLASZAM) <> 2 or "
                      "(select count(*) from Levonas l where l.SZLASZAM = f.SZLASZAM and l.SZOVEG = f.PNEV1) <> 1 or "
                      "(select count(*) from Levonas l where l.SZLASZAM = f.SZLASZAM) <> 1)");
    }
    QString strays() {
        return scalar("select (select count(*) from SZLAFEJ where SZLASZAM < 0) + (select count(*) from SZLATET where "
                      "SZLASZAM < 0) + (select count(*) from Levonas where SZLASZAM < 0)");
    }
};

TEST_F(Concurrency, FourWorkstationsGetConsecutiveNumbersWithoutGaps) {
    std::vector<QProcess*> ps;
    for (int ws = 1; ws <= 4; ++ws) ps.push_back(&start(ws, 250));
    QStringList issued;
    for (QProcess* p : ps) {
        expectFinished(*p, 300000);
        issued += QString::fromLatin1(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    EXPECT_EQ(issued.size(), 1000);
    EXPECT_EQ(QSet<QString>(issued.begin(), issued.end()).size(), 1000);
    EXPECT_EQ(rows("select count(distinct SZLASZAM), min(SZLASZAM), max(SZLASZAM), count(*) from SZLAFEJ"),
              QStringList{"1000|1|1000|1000"});
    EXPECT_EQ(scalar("select count(*) from SZLATET"), "2000");
    EXPECT_EQ(mismatched(), "0");
    EXPECT_EQ(strays(), "0");
}

TEST_F(Concurrency, KilledHolderOfTheLockStopsNobody) {
    QProcess& holder = start(9, 1, 120000);
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_EQ(holder.readLine().trimmed(), "LOCKED");
    QProcess& a = start(1, 20);
    QProcess& b = start(2, 20);
    QThread::msleep(300);
    // They wait for the lock (reading the locked table here would wait as well).
    EXPECT_FALSE(a.canReadLine());
    EXPECT_FALSE(b.canReadLine());

    QElapsedTimer sinceKill;
    holder.kill();
    sinceKill.start();
    expectFinished(a, 60000);
    expectFinished(b, 60000);
    EXPECT_LT(sinceKill.elapsed(), 20000);

    EXPECT_EQ(rows("select count(*), min(SZLASZAM), max(SZLASZAM) from SZLAFEJ where SZLASZAM > 0"),
              QStringList{"40|1|40"});
    EXPECT_EQ(mismatched(), "0");
    // The killed invoice is whole under its temporary number, and nothing is left locked.
    EXPECT_EQ(rows("select (select count(*) from SZLAFEJ where SZLASZAM = -1009), (select count(*) from SZLATET where "
                   "SZLASZAM = -1009), (select count(*) from Levonas where SZLASZAM = -1009)"),
              QStringList{"1|2|1"});
    auto other = tdb.connect();
    invsql::exec(*other, "set session lock_wait_timeout = 1");
    invsql::exec(*other, "lock tables SZLAFEJ write, SZLATET write, Levonas write");
    invsql::exec(*other, "unlock tables");
    // It can be saved again.
    EXPECT_EQ(numbering::allocateNumber(db(), ini, 0, -1009, "Átutalás"), 41);
    EXPECT_EQ(strays(), "0");
}

} // namespace
