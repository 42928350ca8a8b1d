// The shipped layouts against the widest values the print engine puts into their fields: every text
// fits its box and the US Letter PDF page in its PDF font, and the texts of a band that share a line
// do not overlap.
#include "Format.h"
#include "Layout.h"
#include "LayoutReader.h"
#include "RenderDraw.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <vector>

using namespace layout;

namespace {

// Measures each text and field of the two shipped layouts, filled with the value widest() holds
// for it, in the font render::pdfFont returns, and checks it against its own box and the page
// width. printed() turns an element into the string to measure, using widest() both for the
// element's own value and for any name looked up while formatting. The test measures through a
// QPdfWriter set to 72 dpi so widths come out in points, collects each section's measured elements
// as Placed entries, and then compares every pair in that section for boxes that overlap on one
// line. The page limit is the US Letter width, 8.5 inches times 72 points.
constexpr double kPdfPageWidth = 612; // points

// Twelve characters: nine integer digits, the point and two decimals; every amount field in
// widest() gets this same string.
QString amount() { return QStringLiteral("999999999.99"); } // the 12.2 text of the largest amount

// The widest realistic value of every field the shipped layouts place, as the engine enters it.
// Amounts are the widest 12.2 text; names and addresses their column's full length in wide
// Hungarian letters; codes what small businesses use.
const QHash<QString, QString>& widest() {
    // Built once, on the first call, by the immediately invoked lambda; later calls return the
    // same table.
    static const QHash<QString, QString> values = [] {
        QHash<QString, QString> v;
        for (const char* n : {"SZNETTO", "SZAFA", "SZBRUTTO", "SZFIZET", "NETTO", "BRUTTO", "AFAERT", "EGYSAR"})
            v.insert(QString::fromLatin1(n), amount());
        // The per-key fields are numbered 0 to 3, so DALAP0 up to DALAP3, and likewise for the
        // others, each get an entry.
        for (int k = 0; k < 4; ++k) {
            for (const char* n : {"DALAP", "DAFA", "DBRUTTO"}) v.insert(QString::fromLatin1(n) + QString::number(k), amount());
            v.insert(QStringLiteral("DKAFA%1").arg(k), QStringLiteral("Exp/Imp/Nemz. közl. kapcs. szolg. (E/I)"));
            v.insert(QStringLiteral("AFT_DAFA%1").arg(k), amount());
        }
        v.insert(QStringLiteral("AFTS_SZAFA"), amount());
        v.insert(QStringLiteral("ARFOLY"), QStringLiteral("(1 EUR = 390.123456 HUF)"));
        // left(80) cuts the longer sample to its first 80 characters, so the measured value is at
        // most that long.
        v.insert(QStringLiteral("DAFAJM"), QStringLiteral("Tárgyi mentes (TM), Adómentes közösségi értékesítés (AKÉ), Áfa tv. területi")
                                               .left(80));
        // The leading blanks are part of the value, so the measured width includes them.
        v.insert(QStringLiteral("MENNYIS"), QStringLiteral("    99999.00"));
        v.insert(QStringLiteral("AFA"), QStringLiteral("ÁTHK"));
        v.insert(QStringLiteral("CIKKSZ"), QStringLiteral("ŐR-10001"));
        v.insert(QStringLiteral("MEGN"), QStringLiteral("Őszibarack-ültetvény gondozása, metszés permetezés"));
        v.insert(QStringLiteral("TERMJELZ"), QStringLiteral("0113 10"));
        v.insert(QStringLiteral("MEEGYS"), QStringLiteral("liter"));
        v.insert(QStringLiteral("FOCIM"), QStringLiteral("ELŐLEG SZÁMLA STORNO TERVEZET"));
        v.insert(QStringLiteral("STORNO"), QStringLiteral("STORNO"));
        v.insert(QStringLiteral("PLDSTR"), QStringLiteral("ELSÖ, EREDETI PÉLDÁNY"));
        v.insert(QStringLiteral("SZLASZAM"), QStringLiteral("ŐSZ2026/0001234"));
        // The test also hands LAPSZAM this same text directly, so both paths measure the same
        // string.
        v.insert(QStringLiteral("LAPSZAM"), QStringLiteral("  12"));
        v.insert(QStringLiteral("SZNEV1"), QStringLiteral("Őrség Ültetvény- és Gyümölcsfeldolgozó Kft."));
        v.insert(QStringLiteral("SZNEV2"), QStringLiteral("9941 Őriszentpéter, Űrhajós utca 12. II. emelet 4."));
        v.insert(QStringLiteral("SZNEV3"), QStringLiteral("Telefon: +36 94 428 123, e-mail: iroda@orseg.hu"));
        v.insert(QStringLiteral("SZNEV4"), QStringLiteral("OTP Bank Nyrt. 11747006-20123456-00000000"));
        v.insert(QStringLiteral("SZNEV5"), QStringLiteral("12345678-2-18"));
        v.insert(QStringLiteral("EUADOSZSTR"), QStringLiteral("Közösségi adószám:"));
        v.insert(QStringLiteral("SZEUADOSZF"), QStringLiteral("HU12345678"));
        v.insert(QStringLiteral("PNEV1"), QStringLiteral("Hűtőgép- és Űrtechnikai Gyártó Zrt. Győr"));
        v.insert(QStringLiteral("PNEV2"), QStringLiteral("Beszerzési és Műszaki Főosztály, Ödön Űrs"));
        v.insert(QStringLiteral("IRSZ"), QStringLiteral("H-9700"));
        v.insert(QStringLiteral("VAROS"), QStringLiteral("Hódmezővásárhely-Kishomok"));
        v.insert(QStringLiteral("CIM"), QStringLiteral("Október huszonharmadika utca 118. II/14."));
        v.insert(QStringLiteral("ADOSZ"), QStringLiteral("87654321-2-18"));
        v.insert(QStringLiteral("EUADSZFULL"), QStringLiteral("Közösségi adószám: HU87654321"));
        v.insert(QStringLiteral("PKOD"), QStringLiteral("V-004217"));
        v.insert(QStringLiteral("FIZMOD"), QStringLiteral("Készpénz/Utánvét/Bank"));
        for (const char* n : {"SZLATELJ", "SZLAKELT", "SZLAHATI"}) v.insert(QString::fromLatin1(n), QStringLiteral("2026.12.31"));
        v.insert(QStringLiteral("PENZNEM"), QStringLiteral("HUF"));
        v.insert(QStringLiteral("CIMLETKER"), QStringLiteral("-2"));
        v.insert(QStringLiteral("MEGJ1"), QStringLiteral("Szállítás: 2026.12.14-én saját gépkocsival, Győr-Ménfőcsanak raktár"));
        // The remark lines: the storno remark names the cancelled invoice in the first.
        v.insert(QStringLiteral("KOZL1"), QStringLiteral("0002001 számla stornója, Győr-Ménfőcsanak, ÁFA-bevallás 2026/Q4"));
        v.insert(QStringLiteral("KOZL2"), QStringLiteral("Megrendelés: ŐSZ-2026/118, szállítólevél Ű-42 és Ö-43 számmal"));
        v.insert(QStringLiteral("KOZL3"), QStringLiteral("Kapcsolattartó: Kovácsné Szűcs Ildikó, telefon +36 96 428 123"));
        v.insert(QStringLiteral("AZAZ"), QStringLiteral("Kilencszázkilencvenkilencmillió-kilencszázkilencvenkilencezer-kilencszázkilencvenkilenc")
                                             .left(80));
        return v;
    }();
    return values;
}

// The printed text of an element with its widest value: templates and the masks the engine
// rewrites for the forint VAT of foreign invoices included.
QString printed(const Element& e) {
    // Fixed texts are measured as written; only fields go through Format.
    if (e.kind == Kind::Text) return e.text;
    // Names a mask refers to that widest() does not know become a single blank rather than an
    // empty string, so they still take up some width.
    const auto lookup = [](const QString& n) { return widest().value(n, QStringLiteral(" ")); };
    // An unknown field name gives an empty value; the test asserts beforehand that every field it
    // measures is known.
    const QString value = widest().value(e.name);
    // AFT_ fields get HUF appended after formatting, so their measured width covers that trailing
    // text as well.
    if (e.name.startsWith(QLatin1String("AFT_"))) return printing::Format(value, e.text, lookup) + QStringLiteral("HUF");
    return printing::Format(value, e.text, lookup);
}

// One measured element of a section: the pointer refers into the loaded Layout's element vector,
// which is not changed while the pairs are compared.
struct Placed {
    const Element* e;
    QString text;
    double width; // points
};

} // namespace

TEST(ShippedLayoutFit, EveryFieldFitsItsBoxAndThePdfPage) {
    // The PDF goes to memory only; the writer is needed just for its font metrics.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter device(&buffer); // the PDF target's metrics: 72 dpi, one device unit a point
    // At 72 dpi one device unit is one point, so horizontalAdvance below returns points and
    // compares directly with kPdfPageWidth.
    device.setResolution(72);
    for (const char* file : {"SZLA.FRM", "BORI.FRM"}) {
        SCOPED_TRACE(file);
        Layout l;
        QString error;
        // A layout that fails to load stops the test, with the reader's error message in the
        // output.
        ASSERT_TRUE(load(QStringLiteral(BILVORA_SOURCE_DIR "/data/") + QLatin1String(file), {}, l, &error)) << error.toStdString();
        for (size_t s = 0; s < l.sections.size(); ++s) {
            std::vector<Placed> placed;
            for (const Element& e : l.sections[s].elements) {
                // Other element kinds carry no text of their own and are left out of both checks.
                if (e.kind != Kind::Text && e.kind != Kind::Field) continue;
                // Identifies the element in failure messages: fields show their section and name,
                // fixed texts also their text.
                const std::string what = QStringLiteral("section %1 %2 %3").arg(s).arg(e.name, e.kind == Kind::Text ? e.text : QString()).toStdString();
                if (e.kind == Kind::Field) {
                    // A field without a widest value would be measured as empty and pass without
                    // testing anything, so it is reported instead.
                    ASSERT_TRUE(widest().contains(e.name) || e.name == QLatin1String("LAPSZAM")) << what << ": no widest value known";
                }
                const QString text = e.name == QLatin1String("LAPSZAM") ? QStringLiteral("  12") : printed(e);
                // The layout's size times 2.5, rounded by render::roundEven, is the size measured.
                const QFont font = render::pdfFont(e.fontName, e.style, render::roundEven(e.fontSize * 2.5));
                const double width = QFontMetricsF(font, &device).horizontalAdvance(text);
                // Box coordinates are inclusive, so a box from left 10 to right 19 is 10 units
                // wide; the measured points are divided by render::kPdfFactor to compare in layout
                // units.
                EXPECT_LE(width / render::kPdfFactor, e.right - e.left + 1) << what << ": \"" << text.toStdString() << "\"";
                // The left edge goes the other way, into points, and a fixed 5 is added before the
                // width; the sum must stay within the 612-point page.
                EXPECT_LE(render::roundEven(e.left * render::kPdfFactor) + 5 + width, kPdfPageWidth) << what << " runs off the page";
                placed.push_back({&e, text, width});
            }
            // Boxes of one band that share a line stand apart.
            for (size_t i = 0; i < placed.size(); ++i)
                for (size_t j = i + 1; j < placed.size(); ++j) {
                    const Element& a = *placed[i].e;
                    const Element& b = *placed[j].e;
                    // Vertical ranges must overlap strictly: a box whose top equals the other's
                    // bottom is on the next line, not the same one.
                    const bool sameLine = a.top < b.bottom && b.top < a.bottom;
                    // Touching edges count as apart: a.right equal to b.left passes. The check
                    // uses the layout boxes, which the width check above ties to the measured
                    // texts.
                    const bool apart = a.right <= b.left || b.right <= a.left;
                    EXPECT_TRUE(!sameLine || apart) << "section " << s << ": \"" << placed[i].text.toStdString() << "\" and \""
                                                     << placed[j].text.toStdString() << "\" overlap";
                }
        }
    }
}
