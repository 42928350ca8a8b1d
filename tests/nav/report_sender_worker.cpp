// One round of the report sender in a process of its own, killed with SIGKILL at a chosen point:
//
//   report_sender_worker <database> <program folder> <endpoint> <ca file> <claim|sent>
//
// "claim": right after the row was claimed, before anything was sent; "sent": when the
// authority's answer to manageInvoice arrived, before it was recorded. Prints "CLAIMED <id>" and
// "SENT" before it kills itself; "DONE" when it got to the end.
#include "NavTestUser.h"
#include "ReportSender.h"
#include "NavTestCompany.h"
#include "TAfak.h"
#include "TestSupport.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: report_sender_worker database folder endpoint ca claim|sent\n");
        return 2;
    }
    const QString at = QString::fromLocal8Bit(argv[5]);
    try {
        auto db = testsupport::makeConnection(QString::fromLocal8Bit(argv[1]));
        db->setConnected(true);
        Tini ini;
        nav::NavSettings company;
        navtest::testCompany(ini, company);
        VatSettings vs;
        vs.languages = {};
        vs.programFolder = QString::fromLocal8Bit(argv[2]);
        TAfak afak(vs);
        afak.Build();
        nav::SenderSetup setup;
        setup.client.endpoint = QString::fromLocal8Bit(argv[3]);
        setup.client.caFile = QString::fromLocal8Bit(argv[4]);
        setup.credentials = navtest::user();
        setup.software = navtest::software();
        setup.company = company;
        setup.workstation = 1;
        setup.firstPollMs = 10;
        nav::ReportSender sender(*db, ini, afak, setup);
        sender.setClaimedHook([&](qint64 id) {
            std::printf("CLAIMED %lld\n", static_cast<long long>(id));
            std::fflush(stdout);
            if (at == QLatin1String("claim")) std::raise(SIGKILL);
        });
        sender.setLog([&](const QString& line) {
            if (at == QLatin1String("sent") && line.startsWith(QLatin1String("manageInvoice")) &&
                line.contains(QLatin1String("HTTP 200"))) {
                std::printf("SENT\n");
                std::fflush(stdout);
                std::raise(SIGKILL);
            }
        });
        sender.runOnce();
        std::printf("DONE\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
