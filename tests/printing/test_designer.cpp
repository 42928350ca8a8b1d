// The layout designer: its pixel geometry and what it writes, and the window driven with the
// mouse on a copy of the shipped invoice layout, checked by reading back and printing the file.
#include "LayoutCanvas.h"
#include "LayoutDesign.h"
#include "LayoutReader.h"
#include "LayoutWriter.h"
#include "RenderHolder.h"
#include "Scripted.h"
#include "TFormAdatMezo.h"
#include "TFormFixSzoveg.h"
#include "TFormLayout.h"
#include "TFormfejezetek.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using design::DesignElement;
using layout::Kind;

namespace {

// A full invoice layout of its own (tall item band, the elements the cases drag), so the cases
// do not move when the shipped layout is reworked.
const QString kShipped = QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/designer/SZLA.FRM");

DesignElement element(Kind kind) {
    DesignElement d;
    d.e.kind = kind;
    d.e.fontName = QStringLiteral("Arial");
    d.e.fontSize = 5;
    return d;
}

/// The layout written and read back through the files of the print engine.
layout::Layout roundTrip(const layout::Layout& l, QByteArray* bytes = nullptr) {
    QByteArray out;
    QString error;
    EXPECT_TRUE(layout::write(l, QStringLiteral("T.frm"), {}, out, &error)) << error.toStdString();
    if (bytes) *bytes = out;
    layout::Layout back;
    EXPECT_TRUE(layout::parse(out, QStringLiteral("T.frm"), {}, back, &error)) << error.toStdString();
    return back;
}

/// Every page of one print of `path`, each field printing its own name, at half resolution.
std::vector<QImage> printedPages(const QString& path) {
    render::LayoutHolder holder;
    QString error;
    EXPECT_TRUE(holder.load(path, {}, &error)) << error.toStdString();
    EXPECT_TRUE(holder.startRun(QString(), &error)) << error.toStdString();
    holder.layout().forEachElement([&](const layout::Element& e) {
        if (e.kind == Kind::Field) holder.set(e.name, e.name);
    });
    for (int i = 0; i < 3; ++i) holder.drawItemBand();
    holder.ensureLines(1);
    holder.drawClosingBand();
    EXPECT_TRUE(holder.endRun(&error)) << error.toStdString();
    std::vector<QImage> pages;
    for (const auto& doc : holder.documents())
        for (const auto& page : doc.pages) {
            QImage img(1050, 1485, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            p.scale(0.5, 0.5);
            p.drawPicture(0, 0, *page);
            p.end();
            pages.push_back(img);
        }
    return pages;
}

/// Runs `act` on the next modal dialog that opens while the caller blocks in it.
void onNextDialog(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        act(w);
    });
}

int findText(const design::DesignSection& s, const QString& text) {
    for (int i = 0; i < static_cast<int>(s.elements.size()); ++i)
        if (s.elements[i].e.text == text) return i;
    return -1;
}

} // namespace

TEST(DesignerGeometry, PixelBoxesAreWrittenAsTwiceTheirUnits) {
    struct Case {
        const char* what;
        Kind kind;
        QRect pixels;
        int direction;
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {"text at (100, 50) 80 x 20", Kind::Text, {100, 50, 80, 20}, 0, 200, 100, 360, 140},
        {"level line 2 pixels high", Kind::Line, {10, 40, 300, 2}, 0, 20, 80, 620, 80},
        {"upright line 2 pixels wide", Kind::Line, {10, 40, 2, 50}, 0, 20, 80, 20, 180},
        {"line from top right to bottom left", Kind::Line, {10, 40, 100, 50}, 1, 220, 80, 20, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DesignElement d = element(c.kind);
        d.setBox(c.pixels, c.direction);
        EXPECT_EQ(d.e.left, c.left);
        EXPECT_EQ(d.e.top, c.top);
        EXPECT_EQ(d.e.right, c.right);
        EXPECT_EQ(d.e.bottom, c.bottom);
        // Read back from a written file, the box and the direction are the same.
        layout::Layout l;
        l.sections.push_back({QStringLiteral("S"), {d.e}});
        const DesignElement back{roundTrip(l).sections.at(0).elements.at(0)};
        EXPECT_EQ(back.box(), c.pixels);
        EXPECT_EQ(back.direction(), c.direction);
    }
}

TEST(DesignerGeometry, DataFieldCaptionSplitsIntoNameAndMask) {
    DesignElement d = element(Kind::Field);
    d.setCaption(QStringLiteral("[SZLASZAM]$"));
    EXPECT_EQ(d.e.name, "SZLASZAM");
    EXPECT_EQ(d.e.text, "$");
    EXPECT_EQ(d.caption(), "[SZLASZAM]$");
    layout::Layout l;
    l.sections.push_back({QStringLiteral("S"), {d.e}});
    QByteArray bytes;
    roundTrip(l, &bytes);
    EXPECT_TRUE(bytes.contains("<DATA name=\"SZLASZAM\" mask=\"$\"></DATA>")) << bytes.toStdString();
}

TEST(DesignerGeometry, ResizeStopsAtFivePixelsAndThinLinesOnlyMove) {
    DesignElement d = element(Kind::Text);
    d.setBox({100, 50, 8, 20});
    EXPECT_TRUE(d.dragEdge(design::Grip::Right, -3));
    EXPECT_FALSE(d.dragEdge(design::Grip::Right, -1)); // 4 pixels: refused
    EXPECT_EQ(d.box().width(), 5);
    EXPECT_FALSE(d.dragEdge(design::Grip::Top, 16));
    EXPECT_EQ(d.box(), QRect(100, 50, 5, 20));

    DesignElement line = element(Kind::Line);
    line.setBox({10, 40, 300, 2});
    EXPECT_TRUE(line.thinLine());
    design::Design empty;
    LayoutCanvas canvas(empty);
    EXPECT_EQ(canvas.gripAt(line, QPoint(309, 41)), design::Grip::Move);
}

TEST(DesignerGeometry, UntouchedOddCoordinatesBordersAndNamesSurviveTheDesign) {
    layout::Layout l;
    layout::Element odd;
    odd.kind = Kind::Text;
    odd.left = 201, odd.top = 103, odd.right = 357, odd.bottom = 141;
    odd.name = QStringLiteral("@IFNOTKP");
    odd.text = QStringLiteral("Átutalás");
    odd.fontName = QStringLiteral("Arial");
    odd.fontSize = 4;
    layout::Element frame;
    frame.kind = Kind::Border;
    frame.left = 51, frame.top = 245, frame.right = 1001, frame.bottom = 631, frame.size = 3, frame.round = 7;
    layout::Element pic;
    pic.kind = Kind::Bitmap;
    pic.left = 11, pic.top = 13, pic.right = 301, pic.bottom = 171, pic.round = 3;
    pic.text = pic.name = QStringLiteral("logo.bmp");
    l.sections.push_back({QStringLiteral("Fejléc"), {odd, frame, pic}});
    design::Design d;
    d.fromLayout(l);
    EXPECT_EQ(d.toLayout().sections, l.sections);
}

class DesignerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path();
        path = folder + QStringLiteral("/SZLA.FRM");
        ASSERT_TRUE(QFile::copy(kShipped, path));
        settings.programFolder = folder;
        settings.companyFolder = folder;
        window = std::make_unique<TFormLayout>(settings);
        window->resize(1200, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(window->open(path));
        canvas = window->canvas();
    }
    /// Canvas point of element `index` of band `section`, offset into its box.
    QPoint at(int section, int index, QPoint offset) const { return canvas->elementPos(section, index) + offset; }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(canvas, Qt::LeftButton, mods, from);
        QTest::mouseMove(canvas, (from + to) / 2);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, mods, to);
    }
    /// "&Mentés" with `target` chosen in the save dialog; the path written (the extension
    /// becomes ".frm"), empty when nothing was.
    QString saveAs(const QString& target) {
        prompts.answer(prompt::Button::Ok, target);
        window->action(QStringLiteral("Mentes"))->trigger();
        const QString saved = QDir(folder).filePath(window->fileName());
        return QFileInfo::exists(saved) ? saved : QString();
    }

    QTemporaryDir dir;
    QString folder, path;
    DesignerSettings settings;
    testsupport::ScriptedPrompts prompts;
    std::unique_ptr<TFormLayout> window;
    LayoutCanvas* canvas = nullptr;
};

TEST_F(DesignerWindow, SavedWithoutChangesPrintsTheSame) {
    EXPECT_EQ(window->windowTitle(), QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    ASSERT_EQ(window->design().sections.size(), 4u);
    const QString copy = saveAs(folder + QStringLiteral("/MASOLAT.FRM"));
    ASSERT_EQ(copy, folder + QStringLiteral("/MASOLAT.frm"));
    const auto before = printedPages(path);
    const auto after = printedPages(copy);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(before[i] == after[i]) << "page " << i + 1;
    layout::Layout a, b;
    ASSERT_TRUE(layout::load(path, {}, a));
    ASSERT_TRUE(layout::load(copy, {}, b));
    EXPECT_EQ(a.sections, b.sections);
}

TEST_F(DesignerWindow, DragResizeEditSaveReadBackAndPrint) {
    auto& header = window->design().sections[0];
    const int i = findText(header, QStringLiteral("Sorszám:"));
    ASSERT_GE(i, 0);
    const layout::Element original = header.elements[i].e;
    ASSERT_EQ(header.elements[i].box(), QRect(625, 55, 79, 20));

    // Taken in the middle it moves by 20 x 10 pixels, i.e. 40 x 20 units, keeping its size.
    drag(at(0, i, {39, 10}), at(0, i, {59, 20}));
    EXPECT_EQ(header.elements[i].e.left, original.left + 40);
    EXPECT_EQ(header.elements[i].e.top, original.top + 20);
    EXPECT_EQ(header.elements[i].e.right, original.right + 40);
    EXPECT_EQ(header.elements[i].e.bottom, original.bottom + 20);
    // Taken at its right edge it grows by 30 pixels.
    drag(at(0, i, {77, 10}), at(0, i, {107, 10}));
    EXPECT_EQ(header.elements[i].e.left, original.left + 40);
    EXPECT_EQ(header.elements[i].e.right, original.right + 100);

    // The property dialog: a new text, bold, 10 points.
    onNextDialog([](QWidget* w) {
        auto* dialog = qobject_cast<TFormFixSzoveg*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Fix szöveg");
        dialog->textEdit()->setText(QStringLiteral("Számla sorszáma:"));
        dialog->findChild<QSpinBox*>(QStringLiteral("SEBetuMeret"))->setValue(10);
        dialog->findChild<QCheckBox*>(QStringLiteral("CBFelkover"))->setChecked(true);
        QTest::keyClick(dialog, Qt::Key_F9);
    });
    QTest::mouseClick(canvas, Qt::RightButton, {}, at(0, i, {10, 10}));
    layout::Element expected = original;
    expected.left += 40, expected.top += 20, expected.right += 100, expected.bottom += 20;
    expected.text = QStringLiteral("Számla sorszáma:");
    expected.fontSize = 5;
    expected.size = 5; // a text keeps a copy of its font size
    expected.style = layout::Bold;
    EXPECT_EQ(header.elements[i].e, expected);

    // Saved over the file it was opened from: the old one is kept as ".bak".
    const QByteArray old = testsupport::readFile(path);
    ASSERT_EQ(saveAs(path), path);
    EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/SZLA.bak")), old);

    // Read back: only that element changed, and the print is the one of the expected layout.
    layout::Layout want, got;
    ASSERT_TRUE(layout::load(kShipped, {}, want));
    for (auto& e : want.sections[0].elements)
        if (e == original) e = expected;
    ASSERT_TRUE(layout::load(path, {}, got));
    ASSERT_EQ(got.sections.size(), want.sections.size());
    for (size_t s = 0; s < want.sections.size(); ++s) {
        EXPECT_EQ(got.sections[s].name, want.sections[s].name);
        ASSERT_EQ(got.sections[s].elements.size(), want.sections[s].elements.size());
        for (size_t k = 0; k < want.sections[s].elements.size(); ++k)
            EXPECT_TRUE(got.sections[s].elements[k] == want.sections[s].elements[k])
                << "section " << s << " element " << k << ": " << got.sections[s].elements[k].text.toStdString();
    }
    const QString wantPath = folder + QStringLiteral("/VART.FRM");
    ASSERT_TRUE(layout::save(want, wantPath, {}));
    const auto printed = printedPages(path), expectedPages = printedPages(wantPath), shipped = printedPages(kShipped);
    ASSERT_EQ(printed.size(), expectedPages.size());
    EXPECT_TRUE(printed[0] == expectedPages[0]);
    EXPECT_FALSE(printed[0] == shipped[0]);
}

TEST_F(DesignerWindow, ToolsSelectionGroupMoveClipboardAndDelete) {
    auto& items = window->design().sections[1];
    const size_t count = items.elements.size();
    const QPoint bandTop(0, window->design().bandTop(1));
    // The item band is made higher, so that the new elements stand on free ground below its own.
    const QPoint edge = bandTop + QPoint(20, items.height - 2);
    drag(edge, edge + QPoint(0, 60));
    ASSERT_GE(items.height, 70);

    // "Fix szöveg" places an 80 x 20 text where the band is clicked, then no tool is chosen.
    window->action(QStringLiteral("FixSzoveg"))->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, bandTop + QPoint(900, 30));
    ASSERT_EQ(items.elements.size(), count + 1);
    EXPECT_EQ(items.elements[0].box(), QRect(900, 30, 80, 20));
    EXPECT_TRUE(items.elements[0].e.text.startsWith("TXT"));
    EXPECT_FALSE(canvas->tool().has_value());
    EXPECT_TRUE(window->action(QStringLiteral("Semmi"))->isChecked());
    window->action(QStringLiteral("Adat"))->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, bandTop + QPoint(800, 30));
    ASSERT_EQ(items.elements.size(), count + 2);
    EXPECT_EQ(items.elements[0].caption(), "[M1]");

    // Shift+click selects both; Ctrl+drag of one moves both.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, at(1, 0, {40, 10}));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, at(1, 1, {40, 10}));
    EXPECT_TRUE(items.elements[0].selected && items.elements[1].selected);
    drag(at(1, 0, {40, 10}), at(1, 0, {30, 15}), Qt::ControlModifier);
    EXPECT_EQ(items.elements[0].box(), QRect(790, 35, 80, 20));
    EXPECT_EQ(items.elements[1].box(), QRect(890, 35, 80, 20));
    // A plain drag of a selected element moves it alone.
    drag(at(1, 1, {40, 10}), at(1, 1, {40, 12}));
    EXPECT_EQ(items.elements[0].box(), QRect(790, 35, 80, 20));
    EXPECT_EQ(items.elements[1].box(), QRect(890, 37, 80, 20));

    // "Másolás" in the field's dialog, "Beillesztés" in the text's: caption, size and font come
    // over, the position stays.
    onNextDialog([](QWidget* w) {
        auto* dialog = qobject_cast<TFormAdatMezo*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->nameBox()->setCurrentText(QStringLiteral("[SZLASZAM]"));
        dialog->maskEdit()->setText(QStringLiteral("$"));
        dialog->findChild<QSpinBox*>(QStringLiteral("SESzelesseg"))->setValue(120);
        dialog->findChild<QPushButton*>(QStringLiteral("BtnMasolas"))->click();
    });
    QTest::mouseClick(canvas, Qt::RightButton, {}, at(1, 0, {40, 10}));
    EXPECT_EQ(items.elements[0].e.name, "SZLASZAM");
    EXPECT_EQ(items.elements[0].box(), QRect(790, 35, 120, 20));
    ASSERT_FALSE(window->clipboard().empty());
    onNextDialog([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("BtnBeillesztes"))->click(); });
    QTest::mouseClick(canvas, Qt::RightButton, {}, at(1, 1, {40, 10}));
    EXPECT_EQ(items.elements[1].box(), QRect(890, 37, 120, 20));
    EXPECT_EQ(items.elements[1].e.text, "[SZLASZAM]$");

    // The delete button removes the element; "Mégsem" changes nothing.
    onNextDialog([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("BitBtnMegsem"))->click(); });
    QTest::mouseClick(canvas, Qt::RightButton, {}, at(1, 1, {40, 10}));
    EXPECT_EQ(items.elements.size(), count + 2);
    onNextDialog([](QWidget* w) {
        auto* del = w->findChild<QPushButton*>(QStringLiteral("BtnTorles"));
        EXPECT_EQ(del->text(), "TXT elem törlése");
        del->click();
    });
    QTest::mouseClick(canvas, Qt::RightButton, {}, at(1, 1, {40, 10}));
    EXPECT_EQ(items.elements.size(), count + 1);
}

TEST_F(DesignerWindow, BandHeightDragAndTheLastBandIsKept) {
    auto& design = window->design();
    const int height = design.sections[1].height;
    const int below = design.bandTop(2);
    const QPoint edge(20, design.bandTop(1) + height - 2);
    drag(edge, edge + QPoint(0, 40));
    EXPECT_EQ(design.sections[1].height, height + 40);
    EXPECT_EQ(design.bandTop(2), below + 40);

    TFormfejezetek chapters(design, {});
    for (int i = 0; i < 3; ++i) chapters.removeCurrent();
    ASSERT_EQ(design.sections.size(), 1u);
    chapters.removeCurrent();
    EXPECT_EQ(design.sections.size(), 1u);
    EXPECT_TRUE(prompts.wasAsked(QStringLiteral("nem törölhető")));
    prompts.answer(prompt::Button::Ok, QStringLiteral("Új"));
    chapters.insertAt(1);
    ASSERT_EQ(design.sections.size(), 2u);
    EXPECT_EQ(design.sections[1].name, "Új");
    EXPECT_EQ(design.sections[1].width, 645);
}

// A file the designer cannot read opens nothing under its name: the designer keeps what it
// showed, and no save proposed to the user replaces the unreadable file or its backup.
TEST_F(DesignerWindow, AFileThatCannotBeReadIsNeverReplacedByASave) {
    const QString bad = folder + QStringLiteral("/ROSSZ.FRM");
    const QByteArray badBytes = "nem nyomtatási kép\n";
    testsupport::writeFile(bad, badBytes);
    EXPECT_FALSE(window->open(bad));
    EXPECT_TRUE(prompts.wasAsked(QStringLiteral("ROSSZ.FRM\" nyomtatási kép hibás")));
    EXPECT_EQ(window->fileName(), "SZLA.FRM");
    EXPECT_EQ(window->design().sections.size(), 4u) << "the layout shown before stays";

    // A designer that had nothing open is left with an untitled layout.
    TFormLayout fresh(settings);
    EXPECT_FALSE(fresh.open(bad));
    EXPECT_TRUE(fresh.fileName().isEmpty());
    EXPECT_EQ(fresh.design().sections.size(), 3u);
    for (TFormLayout* w : {window.get(), &fresh}) {
        // What the save dialog proposes, accepted twice.
        w->action(QStringLiteral("Mentes"))->trigger();
        ASSERT_EQ(prompts.asked.back().kind, prompt::Kind::SaveFile);
        const QString proposed = prompts.asked.back().value;
        EXPECT_NE(QFileInfo(proposed).fileName().toUpper(), "ROSSZ.FRM");
        for (int i = 0; i < 2; ++i) {
            prompts.answer(prompt::Button::Ok, proposed);
            w->action(QStringLiteral("Mentes"))->trigger();
        }
    }
    EXPECT_EQ(testsupport::readFile(bad), badBytes);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/ROSSZ.bak")));
}

// Enter and F9 never close the designer; closing with unsaved edits asks to save them, throw
// them away or go back to them.
TEST_F(DesignerWindow, ClosingWithUnsavedEditsAsks) {
    const QByteArray original = testsupport::readFile(path);
    // Unchanged: Escape closes without a question.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(prompts.asked.isEmpty());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    auto& header = window->design().sections[0];
    const int i = findText(header, QStringLiteral("Sorszám:"));
    ASSERT_GE(i, 0);
    const int top = header.elements[i].e.top;
    drag(at(0, i, {39, 10}), at(0, i, {39, 20}));
    ASSERT_EQ(header.elements[i].e.top, top + 20);
    ASSERT_TRUE(window->isModified());

    for (auto key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F9}) {
        QTest::keyClick(window.get(), key);
        EXPECT_TRUE(window->isVisible()) << key;
    }
    EXPECT_TRUE(prompts.asked.isEmpty());

    // "Mégsem": the designer stays with the edit.
    prompts.answer(prompt::Button::Cancel);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].kind, prompt::Kind::Question);
    EXPECT_EQ(prompts.asked[0].buttons,
              (QList<prompt::Button>{prompt::Button::Yes, prompt::Button::No, prompt::Button::Cancel}));
    EXPECT_TRUE(prompts.asked[0].text.contains(QStringLiteral("nincsenek elmentve")));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(header.elements[i].e.top, top + 20);

    // "Igen" with the save dialog cancelled: still open, nothing written.
    prompts.answer(prompt::Button::Yes);
    prompts.answer(prompt::Button::Cancel, QString());
    window->action(QStringLiteral("TBKilepes"))->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(testsupport::readFile(path), original);

    // "Igen" and the file chosen: saved, then closed.
    prompts.answer(prompt::Button::Yes);
    prompts.answer(prompt::Button::Ok, path);
    window->close();
    EXPECT_FALSE(window->isVisible());
    layout::Layout saved;
    ASSERT_TRUE(layout::load(path, {}, saved));
    EXPECT_EQ(saved.sections, window->design().toLayout().sections);

    // "Nem": closed, the edit thrown away, the file as it was.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QByteArray before = testsupport::readFile(path);
    drag(at(0, i, {39, 10}), at(0, i, {39, 20}));
    ASSERT_TRUE(window->isModified());
    prompts.answer(prompt::Button::No);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(testsupport::readFile(path), before);
}

// The first-page footer "LAB" holds positions near the bottom of the page: it is shown 700
// units (350 pixels) higher, so its band is no higher than its elements, and they are taken
// with the mouse where they are shown; a move keeps their true positions.
TEST_F(DesignerWindow, TheFooterBandIsShownShiftedUp) {
    auto& design = window->design();
    ASSERT_EQ(design.sections[3].name, "LAB");
    auto& footer = design.sections[3];
    ASSERT_FALSE(footer.elements.empty());
    int lowest = 0;
    for (const auto& d : footer.elements) lowest = std::max(lowest, std::max(d.e.top, d.e.bottom));
    ASSERT_GT(lowest, 2 * 700);
    EXPECT_EQ(footer.height, std::max(10, render::roundEven(lowest / 2.0) - 350));
    for (int k = 0; k < static_cast<int>(footer.elements.size()); ++k)
        EXPECT_EQ(canvas->elementPos(3, k).y(), design.bandTop(3) + footer.elements[k].box().y() - 350);

    int k = 0;
    while (k < static_cast<int>(footer.elements.size()) && footer.elements[k].e.kind != Kind::Field) ++k;
    ASSERT_LT(k, static_cast<int>(footer.elements.size()));
    const layout::Element before = footer.elements[k].e;
    drag(at(3, k, {100, 7}), at(3, k, {110, 10}));
    EXPECT_EQ(footer.elements[k].e.left, before.left + 20);
    EXPECT_EQ(footer.elements[k].e.top, before.top + 6);
}
