// One workstation of the numbering tests: its own connection, workstation number and temporary
// number. It saves `count` invoices of one payment method: a header, two lines and a deduction
// under the temporary number, then the final number through numbering::allocateNumber. Every
// row carries the text "<workstation>-<i>" so the test can tell which rows belong together.
//
//   numbering_worker <database> <workstation> <count> <method> [hold-ms]
//
// With hold-ms the worker prints "LOCKED" while it holds the lock of its first invoice and sleeps
// there (the test kills it in that state). Prints each number taken, one a line.
#include "Numbering.h"
#include "SqlSteps.h"
#include "TestSupport.h"
#include "Tini.h"

#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: numbering_worker database workstation count method [hold-ms]\n");
        return 2;
    }
    const QString database = QString::fromLocal8Bit(argv[1]);
    const int ws = std::atoi(argv[2]);
    const int count = std::atoi(argv[3]);
    const int method = std::atoi(argv[4]);
    const int holdMs = argc > 5 ? std::atoi(argv[5]) : 0;
    try {
        auto db = testsupport::makeConnection(database);
        db->setConnected(true);
        Tini ini;
        ini.firstNumbers.fill(ini.SZLASZAM0);
        ini.computeNumberRanges();
        if (holdMs > 0)
            numbering::setLockHeldHook([holdMs] {
                std::printf("LOCKED\n");
                std::fflush(stdout);
                QThread::msleep(ulong(holdMs));
            });
        const int temp = numbering::temporaryNumber(ws);
        for (int i = 0; i < count; ++i) {
            const QString mark = QStringLiteral("%1-%2").arg(ws).arg(i);
            invsql::exec(*db, QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PNEV1, FIZMOD, GEPSZAM, PENZNEM) "
                                             "values (0, %1, '%2', %3, %4, 'HUF')")
                                  .arg(temp)
                                  .arg(mark)
                                  .arg(method)
                                  .arg(ws));
            invsql::exec(*db, QStringLiteral("insert into SZLATET (SZLASZAM, TETEL, MEGN, EGYSAR, MENNYIS, AFA) values "
                                             "(%1, 1, '%2', 10, 1, 27), (%1, 2, '%2', 20, 2, 27)")
                                  .arg(temp)
                                  .arg(mark));
            invsql::exec(*db, QStringLiteral("insert into Levonas (SZLASZAM, SORSZAM, SZOVEG, OSSZEG) values (%1, 0, '%2', 5)")
                                  .arg(temp)
                                  .arg(mark));
            const int n = numbering::allocateNumber(*db, ini, method, temp, QStringLiteral("Átutalás"));
            std::printf("%d\n", n);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
