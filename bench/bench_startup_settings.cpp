// Speed of the start-up's settings reading with a Hungarian text file of 20,000 [SETUPLABEL]
// keys: the settings record read from "NYELVEK.INI", "BLV.INI" and "MAGYAR.INI" with the VAT key
// register built between (as the start-up does, with its read cache), against parsing the same
// text file once. No server is needed. Prints the medians (CPU time) and the ratio.
//
//   bench_startup_settings [--labels=N (20000)] [--reps=N (5)] [--smoke]
#include "IniFile.h"
#include "TAfak.h"
#include "Tini.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include <time.h>

namespace {

// CPU time of this thread: the machine may be shared, and both sides read files the page cache holds.
struct Clock {
    using time_point = double;
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
};

double seconds(double since) { return Clock::now() - since; }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// A program folder with the shipped files and a company folder whose "MAGYAR.INI" holds
/// `labels` labels of its own.
void install(const QString& program, const QString& company, int labels) {
    const QString data = QStringLiteral(BILVORA_SOURCE_DIR "/data");
    QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = program + src.mid(data.size());
        QDir().mkpath(QFileInfo(dst).path());
        QFile::copy(src, dst);
    }
    QDir().mkpath(company);
    QByteArray text = "[INI]\r\nSZNEV1=Alfa Kft.\r\n\r\n[SETUPLABEL]\r\n";
    for (int i = 0; i < labels; ++i)
        text += "CIMKE" + QByteArray::number(i) + "=Felirat " + QByteArray::number(i) + "\r\n";
    QFile f(company + "/MAGYAR.INI");
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) throw std::runtime_error("cannot write MAGYAR.INI");
}

/// The start-up's settings reading.
double readSettings(const QString& program, const QString& company, int labels) {
    const auto start = Clock::now();
    IniFile::ReadCache cache;
    Tini ini;
    std::unique_ptr<TAfak> afak;
    ini.readCompanySettings(program, company, [&] {
        VatSettings v;
        v.languages = ini.languages;
        v.companyFolder = company;
        v.programFolder = program;
        afak = std::make_unique<TAfak>(v);
        afak->Build();
        afak->SaveNamesToMainIni();
    });
    const double took = seconds(start);
    if (ini.setupLabels.size() != labels || ini.SZNEV1 != QLatin1String("Alfa Kft."))
        throw std::runtime_error("the settings record did not get the labels");
    return took;
}

/// The baseline: the same text file parsed once.
double parseOnce(const QString& company, int labels) {
    const auto start = Clock::now();
    const IniFile ini(company + "/MAGYAR.INI");
    const double took = seconds(start);
    if (!ini.valueExists(QStringLiteral("SETUPLABEL"), QStringLiteral("CIMKE%1").arg(labels - 1)))
        throw std::runtime_error("the text file lacks its labels");
    return took;
}

} // namespace

int main(int argc, char** argv) {
    int labels = 20000, reps = 5;
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--labels=", 9) == 0) labels = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--reps=", 7) == 0) reps = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else {
            std::fprintf(stderr, "unknown option %s (use --labels=N, --reps=N, --smoke)\n", argv[i]);
            return 2;
        }
    }
    if (smoke) reps = 1;
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir dir;
        const QString program = dir.path(), company = dir.path() + "/blv2026";
        install(program, company, labels);
        readSettings(program, company, labels); // first run: every file completed and written once
        std::vector<double> settings, parse;
        for (int i = 0; i < reps; ++i) {
            parse.push_back(parseOnce(company, labels));
            settings.push_back(readSettings(program, company, labels));
        }
        const double s = median(settings), p = median(parse);
        std::printf("startup: labels=%d reps=%d settings_ms=%.1f parse_ms=%.1f labels20k_ratio=%.2f\n", labels, reps,
                    s * 1000, p * 1000, s / p);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_startup_settings: %s\n", e.what());
        return 1;
    }
}
