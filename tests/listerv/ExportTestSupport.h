#pragma once
// Small reports built straight in the page model, and golden files compared byte for byte.
#include "PageModel.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace listervtest {

using namespace listerv;

/// One page of a small list: titles, a framed row with an accented text and a right-aligned
/// amount, texts needing escapes, a rule and an empty text.
inline void fillSmallPage(TFtPreview& doc, const QString& title) {
    doc.setFont(QStringLiteral("Arial"), 12, StyleBold);
    doc.AddText(title, 'L', false, 10, 5, 100, 9);
    doc.setFont(QStringLiteral("Arial"), 10, 0);
    doc.AddText(QStringLiteral("   1"), 'L', false, 180, 5.5, 200, 9);
    doc.setPenWidth(1);
    doc.AddRectangle(8, 12, 202, 20);
    doc.setFont(QStringLiteral("Times New Roman"), 10, StyleItalic | StyleUnderline);
    doc.AddText(QStringLiteral("Árvíztűrő tükörfúrógép ŐŰ"), 'L', false, 10, 14, 90, 18);
    doc.setFont(QStringLiteral("Courier New"), 9, 0);
    doc.AddText(QStringLiteral("1 000.00"), 'R', false, 150, 14, 190, 18);
    doc.setFont(QStringLiteral("Arial"), 10, 0);
    doc.AddText(QStringLiteral("Kovács & \"Fia\" <Kft>"), 'L', false, 10, 40, 90, 44);
    doc.setFont(QStringLiteral("Terminal"), 8, StyleBold);
    doc.AddText(QStringLiteral("{x}\\y"), 'L', false, 100, 40.5, 120, 44);
    doc.setPenWidth(2);
    doc.AddLine(10, 45, 190, 45);
    doc.AddText(QString(), 'L', false, 10, 50, 20, 54);
}

/// A report of `pages` pages of the small page.
inline void buildReport(TFtPreview& doc, int pages) {
    doc.BeginDocument();
    for (int n = 1; n <= pages; ++n) {
        doc.NewPage();
        fillSmallPage(doc, QStringLiteral("Számlák listája %1. oldal").arg(n));
    }
    doc.EndDocument();
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

/// Compares a written file with tests/fixtures/listerv/<golden>. With BILVORA_UPDATE_GOLDEN set
/// the golden file is written instead (to be read over by hand before it is committed).
inline void expectGolden(const QString& path, const QString& golden) {
    const QString goldenPath = QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/listerv/") + golden;
    const QByteArray actual = fileBytes(path);
    if (!qgetenv("BILVORA_UPDATE_GOLDEN").isEmpty()) {
        QFile f(goldenPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(actual);
        return;
    }
    EXPECT_EQ(actual, fileBytes(goldenPath)) << "differs from " << golden.toStdString() << ":\n"
                                             << actual.toStdString();
}

/// The text of a PDF (pdftotext, UTF-8, layout kept), or an empty string when it cannot be read.
inline QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                         QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// The output of a poppler tool (pdfinfo, pdffonts) on `pdf`.
inline QString pdfTool(const QString& tool, const QString& pdf) {
    QProcess p;
    p.start(tool, {pdf});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString& pdf) {
    for (const QString& line : pdfTool(QStringLiteral("pdfinfo"), pdf).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

/// Names of the files in `dir`, hidden ones too (left-over temporary files show here).
inline QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::Dirs, QDir::Name);
}

} // namespace listervtest
