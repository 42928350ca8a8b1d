// Reading a layout file of 1 MB and of 4 MB of small elements with the layout reader, against a
// plain pass over the same bytes (decoding, splitting into lines and finding every tag) in the
// same run. `ratio` is the reader's cost over the plain pass at 4 MB; `scaling` is how much
// more the reader's time grows from 1 MB to 4 MB than the plain pass's: about 1 when reading is
// linear in the file's size, about 4 when it grows with the square.
//
//   bench_layout_read [--smoke] [--reps=N]
//
// The output ends with the line
//   layout_read: bytes=B elements=N ratio=R scaling=S
#include "CodePage.h"
#include "LayoutReader.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

QByteArray layoutOf(qint64 bytes, int* elements) {
    QByteArray file = "<?xml version=\"1.0\"?>\r\n<DOCU name=\"B.frm\" sections=\"0\">\r\n<SECTION name=\"A\">\r\n";
    int n = 0;
    while (file.size() < bytes - 200) {
        file += "  <TXT left=\"" + QByteArray::number(n % 2000) + "\" top=\"" + QByteArray::number(n % 2900) +
                "\" right=\"900\" bottom=\"260\">\r\n    <font name=\"Arial\" size=\"16\"><b>\r\n      Sor " +
                QByteArray::number(n) + "\r\n    </b></font>\r\n  </TXT>\r\n";
        ++n;
    }
    file += "</SECTION>\r\n</DOCU>\r\n";
    if (elements) *elements = n;
    return file;
}

template <typename F> double median(int reps, F&& f) {
    std::vector<double> t;
    for (int r = 0; r < reps; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

double readTime(const QByteArray& bytes, int reps, int expected) {
    return median(reps, [&] {
        layout::Layout l;
        if (!layout::parse(bytes, QStringLiteral("B.frm"), {}, l) || l.sections.empty() ||
            static_cast<int>(l.sections[0].elements.size()) != expected) {
            std::fprintf(stderr, "the layout did not read whole\n");
            std::exit(1);
        }
    });
}

double plainTime(const QByteArray& bytes, int reps) {
    volatile qsizetype sink = 0;
    return median(reps, [&] {
        const QString text = codepage::fromCp1250(bytes);
        qsizetype tags = 0;
        for (const QString& line : text.split(QLatin1Char('\n'))) tags += line.trimmed().count(QLatin1Char('<'));
        sink = sink + tags;
    });
}

} // namespace

int main(int argc, char** argv) {
    int reps = 5;
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else if (std::strncmp(argv[i], "--reps=", 7) == 0) reps = std::max(1, std::atoi(argv[i] + 7));
    }
    if (smoke) reps = 1;
    int small = 0, large = 0;
    const QByteArray one = layoutOf(1024 * 1024, &small);
    const QByteArray four = layoutOf(layout::kMaxFileBytes, &large);
    // Interleaved, so that load from elsewhere falls on both alike.
    std::vector<double> r1, r4, p1, p4;
    for (int r = 0; r < (smoke ? 1 : 3); ++r) {
        r1.push_back(readTime(one, reps, small));
        p1.push_back(plainTime(one, reps));
        r4.push_back(readTime(four, reps, large));
        p4.push_back(plainTime(four, reps));
    }
    auto mid = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double read1 = mid(r1), read4 = mid(r4), plain1 = mid(p1), plain4 = mid(p4);
    std::printf("reader 1 MB:  %8.1f ms (%d elements)\n", read1 * 1e3, small);
    std::printf("reader 4 MB:  %8.1f ms (%d elements)\n", read4 * 1e3, large);
    std::printf("plain 1 MB:   %8.1f ms\n", plain1 * 1e3);
    std::printf("plain 4 MB:   %8.1f ms\n", plain4 * 1e3);
    std::printf("layout_read: bytes=%lld elements=%d ratio=%.2f scaling=%.2f\n", static_cast<long long>(four.size()), large,
                read4 / plain4, (read4 / read1) / (plain4 / plain1));
    return 0;
}
