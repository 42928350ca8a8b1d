// One run of the posting export in a process of its own, killed at a chosen step: the test runs
// it once per step and checks what the next start finds.
//
//   posting_export_worker <database> <folder> <kill-at>
//
// The export takes the invoices of the one range of the default numbering, writes
// "<folder>/Feladas.xml" and stores its ranges into "<folder>/Feladas.ini". Each step is printed
// on its own line before it is taken; at the kill-at-th step (from 1) the process kills itself.
// "DONE" when the export ran to its end.
#include "PostingExport.h"
#include "Scripted.h"
#include "TestSupport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: posting_export_worker database folder kill-at\n");
        return 2;
    }
    const QString database = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const int killAt = std::atoi(argv[3]);
    try {
        testsupport::ScriptedPrompts prompts;
        auto db = testsupport::makeConnection(database);
        db->setConnected(true);
        Tini ini;
        ini.firstNumbers.fill(ini.SZLASZAM0);
        ini.computeNumberRanges();
        IniFile settings = postingexport::openSettings(folder, folder);
        postingexport::TfizmodFeladas rows(ini);
        rows.fill(*db, settings);

        int steps = 0;
        postingexport::setStepHook([&](const char* step) {
            std::printf("%s\n", step);
            std::fflush(stdout);
            if (++steps == killAt) std::raise(SIGKILL);
        });
        postingexport::ExportOptions o;
        o.writer.year = QStringLiteral("2024");
        o.writer.charCode = posting::CharCode::Iso8859;
        o.path = folder + QStringLiteral("/Feladas.xml");
        o.workstation = 1;
        o.settings = &settings;
        postingexport::runExport(*db, rows.rows(), o);
        std::printf("DONE\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
