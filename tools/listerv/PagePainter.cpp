/*
 * Draws one page of the page model onto any QPainter device, turning each element's millimetre
 * coordinates into device pixels through a PaintScale. paintPage walks the elements in order and
 * chooses by kind: texts go to drawText, which builds a font with fontFor and then either wraps
 * the text with wrapLines or places one line by its alignment; lines and rectangles get a black
 * pen from setPen; pictures are loaded from the file that the element's text names. The painter
 * state is saved before the loop and restored after it, so pen, brush and font changes stay inside
 * paintPage.
 */
#include "PagePainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace listerv {
namespace {

QFont fontFor(const TFtPreview& doc, const TElem& e, const PaintScale& scale) {
    const FontRef& f = doc.font(e);
    QFont font(f.name);
    // On screen the size follows the horizontal scale, so zooming also enlarges text: size 10 at x
    // = 4 gives round(10 × 4 / 5) = 8 points. When printing, size 10 with factor 1.2 gives 12. A
    // result of 0 or less is raised to 1.
    const int size = scale.screen ? int(std::lround(e.size * scale.x / 5.0)) : int(std::lround(e.size * scale.fontFactor));
    font.setPointSize(size > 0 ? size : 1);
    font.setBold(f.style & StyleBold);
    font.setItalic(f.style & StyleItalic);
    font.setUnderline(f.style & StyleUnderline);
    font.setFixedPitch(f.fixedPitch);
    if (f.fixedPitch) font.setStyleHint(QFont::TypeWriter);
    return font;
}

/// Breaks `text` into lines narrower than `width`: words are taken with their trailing blank; a
/// line always takes at least one word, so a word wider than the box stands on a line of its own.
QStringList wrapLines(const QString& text, const QFontMetricsF& fm, double width) {
    QStringList words;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char(' ')) {
            words.push_back(text.mid(from, i - from + 1));
            from = i + 1;
        }
    }
    if (from < text.size()) words.push_back(text.mid(from));
    QStringList lines;
    QString line;
    for (const QString& w : words) {
        // A line is ended only when it already holds a word, so a line's first word is placed even
        // if it is wider than the box. The width that is measured includes each word's trailing
        // blank.
        if (!line.isEmpty() && fm.horizontalAdvance(line + w) >= width) {
            lines.push_back(line);
            line.clear();
        }
        line += w;
    }
    if (!line.isEmpty()) lines.push_back(line);
    return lines;
}

void drawText(QPainter& p, const TFtPreview& doc, const TElem& e, const PaintScale& s) {
    const QFont font = fontFor(doc, e, s);
    p.setFont(font);
    p.setPen(e.kind == KindMarked ? QColor(Qt::blue) : QColor(Qt::black));
    const QFontMetricsF fm(font, p.device());
    const double left = (s.leftMargin + e.x1) * s.x;
    const double right = (s.leftMargin + e.x2) * s.x;
    const double top = (s.topMargin + e.y1) * s.y;
    const double boxWidth = right - left;
    if (e.wordWrap) {
        double y = top;
        for (const QString& line : wrapLines(e.text, fm, boxWidth)) {
            // QPainter::drawText takes the baseline, so the ascent is added to put the top of the
            // glyphs at the box top. Each further line moves down by the font's full height.
            p.drawText(QPointF(left, y + fm.ascent()), line);
            y += fm.height();
        }
        return;
    }
    double x = left;
    const double width = fm.horizontalAdvance(e.text);
    // Alignment is applied only when the text fits. Wider text stays at the left edge and runs
    // past the right one, and any alignment other than 'R' or 'C' means left. Example: box 100,
    // text 40, 'C' gives x = left + 30.
    if (width < boxWidth) {
        if (e.alignment == 'R') x = right - width;
        else if (e.alignment == 'C') x = left + (boxWidth - width) / 2;
    }
    p.drawText(QPointF(x, top + fm.ascent()), e.text);
}

void setPen(QPainter& p, int width) {
    QPen pen(Qt::black);
    pen.setWidth(width > 0 ? width : 0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}

} // namespace

void paintPage(QPainter& painter, const TFtPreview& doc, const TPage& page, const PaintScale& scale) {
    painter.save();
    auto px = [&](double mm) { return (scale.leftMargin + mm) * scale.x; };
    auto py = [&](double mm) { return (scale.topMargin + mm) * scale.y; };
    for (const TElem& e : page.elements) {
        switch (e.kind) {
        case KindText:
        case KindMarked:
            drawText(painter, doc, e, scale);
            break;
        case KindLine:
            setPen(painter, e.size);
            painter.drawLine(QPointF(px(e.x1), py(e.y1)), QPointF(px(e.x2), py(e.y2)));
            break;
        case KindRectangle:
            setPen(painter, e.size > 0 ? e.size : 1);
            painter.drawRect(QRectF(QPointF(px(e.x1), py(e.y1)), QPointF(px(e.x2), py(e.y2))));
            break;
        case KindPicture: {
            // The element's text is the image file name. A file that cannot be read gives a null
            // image, and the element is skipped without notice.
            const QImage image(e.text);
            if (!image.isNull())
                painter.drawImage(QRectF(QPointF(px(e.x1), py(e.y1)), QPointF(px(e.x2), py(e.y2))), image);
            break;
        }
        case KindNone:
            break;
        }
    }
    painter.restore();
}

} // namespace listerv
