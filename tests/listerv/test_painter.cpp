// Drawing a page: texts where their alignment puts them, word wrap inside the box, marked texts
// in blue, rectangles of pen width 0 still visible.
#include "PagePainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace listerv;

namespace {

/// The ink of an image: bounding box of the pixels that are not white, and whether any is blue.
struct Ink {
    QRect box;
    bool blue = false;
};

Ink inkOf(const QImage& img) {
    Ink ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c == Qt::white) continue;
            ink.box |= QRect(x, y, 1, 1);
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100) ink.blue = true;
        }
    return ink;
}

Ink paintOne(const std::function<void(TFtPreview&)>& fill, const PaintScale& scale = {4, 4, 0, 0, 1, true}) {
    TFtPreview doc;
    doc.BeginDocument();
    doc.NewPage();
    doc.setFont(QStringLiteral("Courier New"), 12, 0);
    fill(doc);
    QImage img(int(210 * scale.x), int(100 * scale.y), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, doc, doc.pages().front(), scale);
    p.end();
    return inkOf(img);
}

} // namespace

TEST(PagePainter, AlignmentWrapMarkAndPens) {
    const Ink left = paintOne([](TFtPreview& d) { d.AddText(QStringLiteral("1234"), 'L', false, 10, 10, 110, 20); });
    const Ink right = paintOne([](TFtPreview& d) { d.AddText(QStringLiteral("1234"), 'R', false, 10, 10, 110, 20); });
    ASSERT_FALSE(left.box.isEmpty());
    EXPECT_LT(left.box.left(), 10 * 4 + 8);
    EXPECT_GT(right.box.right(), 110 * 4 - 8);
    EXPECT_LE(right.box.right(), 110 * 4 + 1);
    // A centred text stands in the middle of its box.
    const Ink centre = paintOne([](TFtPreview& d) { d.AddText(QStringLiteral("1234"), 'C', false, 10, 10, 110, 20); });
    EXPECT_NEAR((centre.box.left() + centre.box.right()) / 2.0, 60 * 4, 6);
    EXPECT_FALSE(left.blue);

    // A text wider than its box is drawn from the left even when right-aligned.
    const Ink wide = paintOne([](TFtPreview& d) { d.AddText(QStringLiteral("12345678901234567890"), 'R', false, 10, 10, 20, 20); });
    EXPECT_LT(wide.box.left(), 10 * 4 + 8);

    const QString words = QStringLiteral("alma korte szilva barack dinnye");
    const Ink oneLine = paintOne([&](TFtPreview& d) { d.AddText(words, 'L', false, 10, 10, 40, 20); });
    const Ink wrapped = paintOne([&](TFtPreview& d) { d.AddText(words, 'L', true, 10, 10, 40, 20); });
    EXPECT_GT(wrapped.box.height(), 2 * oneLine.box.height());
    EXPECT_LT(wrapped.box.width(), oneLine.box.width());

    const Ink marked = paintOne([](TFtPreview& d) {
        d.AddText(QStringLiteral("talalat"), 'L', false, 10, 10, 110, 20);
        d.pages().back().elements.back().kind = KindMarked;
    });
    EXPECT_TRUE(marked.blue);

    const Ink rect = paintOne([](TFtPreview& d) {
        d.setPenWidth(0);
        d.AddRectangle(20, 20, 60, 40);
    });
    EXPECT_EQ(rect.box.left(), 80);
    EXPECT_EQ(rect.box.bottom(), 160);

    // Printing: margins move everything, the font factor scales the text.
    const PaintScale printer{4, 4, 10, 5, 2.0, false};
    const Ink printed = paintOne([](TFtPreview& d) { d.AddLine(0, 0, 50, 0); }, printer);
    EXPECT_EQ(printed.box.left(), 40);
    EXPECT_EQ(printed.box.top(), 20);
}
