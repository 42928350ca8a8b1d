// The real dialogs of the prompt service speak Hungarian: every button of the message boxes,
// questions, input boxes and file dialogs (the toolkit would otherwise show its English texts).
#include "Prompt.h"
#include "QtPrompts.h"
#include "ToolkitTranslation.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct Shown {
    QString dialogClass;
    QStringList buttons; // texts of the visible push buttons, "&" removed
    QStringList labels;
    QString title;
    int width = 0;
};

/// Runs `ask` with the real dialogs; reads the dialog that opens and closes it with Escape.
Shown shownBy(const std::function<void()>& ask) {
    QtPrompts service;
    prompt::install(&service);
    Shown shown;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (seen || !w || !w->isVisible()) return;
        seen = true;
        poll.stop();
        shown.dialogClass = QString::fromLatin1(w->metaObject()->className());
        shown.title = w->windowTitle();
        shown.width = w->width();
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->isVisible()) shown.buttons << b->text().remove(QLatin1Char('&'));
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty()) shown.labels << l->text().remove(QLatin1Char('&'));
        qobject_cast<QDialog*>(w)->reject();
    });
    poll.start(10);
    ask();
    prompt::install(nullptr);
    EXPECT_TRUE(seen) << "no dialog opened";
    return shown;
}

TEST(QtPrompts, EveryButtonIsHungarian) {
    QTemporaryDir folder;
    struct Case {
        const char* what;
        std::function<void()> ask;
        QStringList buttons;
        QStringList labels; // labels that must be there too
    };
    QString value = QStringLiteral("0");
    const Case cases[] = {
        {"message", [] { prompt::message("FIGYELEM!", "Szöveg"); }, {"OK"}, {}},
        {"question", [] { prompt::question("FIGYELEM!", "Kérdés?"); }, {"Igen", "Nem"}, {}},
        {"input", [&] { prompt::input("BILVORA", "Gépszám:", value); }, {"OK", "Mégsem"}, {"Gépszám:"}},
        {"open file",
         [&] { prompt::openFile("Megnyitás", folder.path(), "Minden fájl (*)"); },
         {"Megnyitás", "Mégsem"},
         {"Hely:", "Fájlnév:", "Fájltípus:"}},
        {"save file",
         [&] { prompt::saveFile("Mentés", folder.filePath("a.pdf"), "PDF (*.pdf)"); },
         {"Mentés", "Mégsem"},
         {"Hely:", "Fájlnév:", "Fájltípus:"}},
        {"folder",
         [&] {
             prompt::Request r;
             r.kind = prompt::Kind::Folder;
             r.caption = "Mappa";
             r.folder = folder.path();
             prompt::current().ask(r);
         },
         {"Kiválasztás", "Mégsem"},
         {"Hely:", "Mappa:"}},
    };
    const QStringList english = {"OK", "Cancel",   "Open",       "Save",           "Choose",    "Yes",
                                 "No", "Look in:", "File name:", "Files of type:", "Directory:"};
    for (const Case& c : cases) {
        const Shown shown = shownBy(c.ask);
        QStringList sortedShown = shown.buttons;
        sortedShown.sort();
        QStringList sortedExpected = c.buttons;
        sortedExpected.sort();
        EXPECT_EQ(sortedShown, sortedExpected) << c.what << ": " << shown.buttons.join(", ").toStdString();
        for (const QString& l : c.labels)
            EXPECT_TRUE(shown.labels.contains(l)) << c.what << ": " << l.toStdString();
        for (const QString& text : shown.buttons + shown.labels)
            EXPECT_FALSE(english.contains(text) && text != "OK") << c.what << ": " << text.toStdString();
    }
    EXPECT_EQ(value, QString("0")) << "a cancelled input box leaves the value";
}

// A short message under a longer caption: the whole caption fits in the title bar beside its
// buttons (a narrow box showed "Hib…és" for "Hibás kitöltés").
TEST(QtPrompts, TheCaptionIsNotCut) {
    for (const QString& caption :
         {QStringLiteral("Hibás kitöltés"), QStringLiteral("Bizonylat nyomtatás - figyelmeztetés")}) {
        const Shown shown = shownBy([&] { prompt::error(caption, "X"); });
        EXPECT_EQ(shown.title, caption);
        QFont bold = QApplication::font();
        bold.setBold(true);
        // Title bars draw an icon and three buttons besides the caption: 120 pixels at least.
        EXPECT_GE(shown.width, QFontMetrics(bold).horizontalAdvance(caption) + 120) << caption.toStdString();
    }
}

// Qt's own dialogs (printer set-up, the file dialog's overwrite question, standard buttons) speak
// Hungarian once the program has installed Qt's translation.
TEST(ToolkitTranslation, StandardTextsAreHungarian) {
    QString warning;
    ASSERT_TRUE(toolkit::installHungarian(&warning)) << warning.toStdString();
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove('&'), QString("Igen"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), QString("Mégse"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().remove('&'), QString("Mentés"));
    const QString replace =
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
    EXPECT_NE(replace, QString("%1 already exists.\nDo you want to replace it?"));
    EXPECT_TRUE(replace.contains("%1")) << replace.toStdString();
    EXPECT_NE(QCoreApplication::translate("QPrintDialog", "Print"), QString("Print"));
}

/// Asks `r` through the real dialogs and hands the file dialog to `look` before closing it.
void withFileDialog(const prompt::Request& r, const std::function<void(QFileDialog&)>& look) {
    QtPrompts service;
    prompt::install(&service);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        poll.stop();
        look(*d);
        d->reject();
    });
    poll.start(10);
    prompt::current().ask(r);
    prompt::install(nullptr);
}

TEST(QtPrompts, OpenDialogShowsTheProposedFile) {
    QTemporaryDir folder;
    const QString file = folder.filePath("hetfo.zip");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    prompt::Request r;
    r.kind = prompt::Kind::OpenFile;
    r.caption = "Töltés";
    r.value = file;
    r.folder = folder.path();
    QStringList selected;
    withFileDialog(r, [&](QFileDialog& d) { selected = d.selectedFiles(); });
    EXPECT_EQ(selected, QStringList{file});
}

TEST(QtPrompts, FileDialogPreselectsTheFilterAndAddsTheDefaultExtension) {
    QTemporaryDir folder;
    prompt::Request r;
    r.kind = prompt::Kind::OpenFile;
    r.caption = "Megnyitás";
    r.folder = folder.path();
    r.filter = prompt::dialogFilter("Merevlemezes mentések|*.zip|Floppy-s mentések|*.spl");
    r.selectedFilter = "Floppy-s mentések (*.spl)";
    r.defaultSuffix = "spl";
    QString filter, suffix;
    withFileDialog(r, [&](QFileDialog& d) {
        filter = d.selectedNameFilter();
        suffix = d.defaultSuffix();
    });
    EXPECT_EQ(filter, QString("Floppy-s mentések (*.spl)"));
    EXPECT_EQ(suffix, QString("spl"));
}

} // namespace
