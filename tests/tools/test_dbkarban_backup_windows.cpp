// Dbkarban's backup windows offscreen: the comparison panel "MENTÉS", the progress panel, the
// overwrite window "Felülirható?", the disk window "QardoZIP" and the copy dialog driving them.
#include "Scripted.h"
#include "TFormFelulir.h"
#include "TFormLemezCsere.h"
#include "TFormMasolas.h"
#include "TFormMentes.h"
#include "TPanelFolyamat.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace testsupport;
using dbkarban::BackupCopy;

namespace {

// Collects the text of each label under `w` that would show once `w` is shown, so a label kept
// hidden counts as absent; the tests check membership, not order.
QStringList labelTexts(const QWidget& w) {
    QStringList t;
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (l->isVisibleTo(&w)) t << l->text();
    return t;
}

// Returns the item texts in row order, for comparison with an expected QStringList.
QStringList listItems(const QListWidget* l) {
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        t << l->item(i)->text();
    return t;
}

// Matches the button text exactly, including any "&" mnemonic marker, and returns the first match;
// nullptr when none matches, so callers assert before clicking.
QPushButton* button(const QWidget& w, const QString& text) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

/// Saves a picture of `w` when DBKARBAN_GRAB names a folder (to look at the windows).
void grab(QWidget& w, const char* name) {
    const QByteArray folder = qgetenv("DBKARBAN_GRAB");
    // An unset or empty variable skips the picture, so ordinary runs write no files.
    if (!folder.isEmpty())
        w.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + ".png");
}

/// Answers the modal windows as they come up: `handle` gets each one once and answers it.
class ModalAnswers {
public:
    // A modal window runs its own event loop, so this timer still fires while the code under test
    // waits in exec(); the object must therefore exist before the call that opens the window, and
    // polling ends when it goes out of scope.
    explicit ModalAnswers(std::function<void(QDialog&)> handle) : handle_(std::move(handle)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            // Only a QDialog that is the active modal widget is handled; each tick sees at most
            // one window.
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A new window may take the address of the one before: each is marked once answered.
            if (!d || d->property("answered").toBool()) return;
            // Marking before the handler runs keeps a tick that comes during `handle_` from
            // answering the same window twice.
            d->setProperty("answered", true);
            titles << d->windowTitle();
            handle_(*d);
        });
        poll_.start(10);
    }
    // Titles of the windows answered, in the order they came up, so a test can check which windows
    // a call opened and how many.
    QStringList titles;

private:
    std::function<void(QDialog&)> handle_;
    QTimer poll_;
};

// Runs twice on fresh windows: clicking "Mehet" must end exec() with Accepted, closing the window
// with Rejected.
TEST(DbkarbanBackupWindows, ComparisonPanelGoesOnOnlyWithMehet) {
    for (const bool go : {true, false}) {
        TFormMentes w({"Kovács Bt. 2024", "havi zárás előtt"}, {"Kovács Bt. 2023"});
        w.show();
        EXPECT_EQ(w.windowTitle(), QString("MENTÉS"));
        EXPECT_TRUE(labelTexts(w).contains("Adatbázis tartalma:"));
        EXPECT_TRUE(labelTexts(w).contains("Mentő fájl jelenlegi tartalma:"));
        EXPECT_EQ(listItems(w.findChild<QListWidget*>("ListBoxAdatbazis")),
                  (QStringList{"Kovács Bt. 2024", "havi zárás előtt"}));
        EXPECT_EQ(listItems(w.findChild<QListWidget*>("ListBoxMentoFajl")), (QStringList{"Kovács Bt. 2023"}));
        grab(w, "mentes");
        QPushButton* mehet = button(w, "Mehet");
        ASSERT_TRUE(mehet);
        // The zero-delay shot runs only after exec() has started its event loop, so the click or
        // close reaches a window that is already modal.
        QTimer::singleShot(0, &w, [&] { go ? mehet->click() : (void)w.close(); });
        EXPECT_EQ(w.exec(), go ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST(DbkarbanBackupWindows, ProgressPanelShowsStepFileAndBar) {
    TPanelFolyamat p;
    p.show();
    p.setStep("Adatbázis mentés, Tömörités...");
    p.setFileName("/var/lib/mysql/ceg/SZLAFEJ.ibd");
    p.setProgress(40);
    EXPECT_EQ(p.step(), QString("Adatbázis mentés, Tömörités..."));
    EXPECT_EQ(p.fileName(), QString("/var/lib/mysql/ceg/SZLAFEJ.ibd"));
    EXPECT_EQ(p.findChild<QProgressBar*>()->value(), 40);
    grab(p, "folyamat");
    // A new step starts with no file and an empty bar.
    p.setStep("Adatbázis mentés, ZIP Tesztelés...");
    EXPECT_TRUE(p.fileName().isEmpty());
    EXPECT_EQ(p.findChild<QProgressBar*>()->value(), 0);
}

// The new companion is written as UTF-8 and the old one in Windows-1250; both memos must still
// show the same readable Hungarian text.
TEST(DbkarbanBackupWindows, OverwriteWindowShowsBothCompanions) {
    QTemporaryDir dir;
    writeFile(dir.filePath("uj.inf"), "Kovács Bt. május");
    writeFile(dir.filePath("regi.inf"), "Kov\xe1"
                                        "cs Bt. \xe1prilis"); // Windows-1250
    for (const bool yes : {true, false}) {
        TFormFelulir w(dir.filePath("uj.inf"), dir.filePath("regi.inf"));
        w.show();
        EXPECT_TRUE(labelTexts(w).contains("Felülirható?"));
        EXPECT_EQ(w.findChild<QPlainTextEdit*>("MemoForras")->toPlainText(), QString("Kovács Bt. május"));
        EXPECT_EQ(w.findChild<QPlainTextEdit*>("MemoCel")->toPlainText(), QString("Kovács Bt. április"));
        QPushButton* ok = button(w, "&Rendben, Felülirható");
        QPushButton* no = button(w, "&Mégsem, nem irható felül");
        ASSERT_TRUE(ok && no);
        grab(w, "felulir");
        QTimer::singleShot(0, &w, [&] { (yes ? ok : no)->click(); });
        EXPECT_EQ(w.exec(), yes ? QDialog::Accepted : QDialog::Rejected);
    }
}

// Each case gives the disk number, the total, whether the wipe option is offered, the button
// clicked, whether its tick is removed, and the expected return and wipe; e.g. the third case
// clicks "Rendben" with the option ticked but not offered, so ask() returns true with wipe false.
TEST(DbkarbanBackupWindows, DiskWindowAsksForTheDisk) {
    const struct {
        int disk, count;
        bool offered;
        const char* clicked;
        bool untick;
        bool go, wipe;
    } cases[] = {
        {2, 3, true, "Rendben", false, true, true},
        {2, 3, true, "Rendben", true, true, false},
        {1, 0, false, "Rendben", false, true, false},
        {3, 3, true, "Megszakitás", false, false, false},
    };
    for (const auto& c : cases) {
        TFormLemezCsere w(c.disk, c.count, c.offered);
        w.show();
        EXPECT_EQ(w.windowTitle(), QString("QardoZIP"));
        // The window carries no close, system menu or min/max buttons, so it can only be left
        // through its own buttons.
        EXPECT_FALSE(w.windowFlags() &
                     (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint));
        EXPECT_TRUE(labelTexts(w).contains(QStringLiteral("Kérem a %1.Lemezt").arg(c.disk)));
        // With a count of 0 the total is unknown and "(összesen …)" must not be visible;
        // labelTexts ignores hidden labels.
        EXPECT_EQ(labelTexts(w).contains(QStringLiteral("(összesen %1)").arg(c.count)), c.count > 0);
        auto* option = w.findChild<QCheckBox*>();
        ASSERT_TRUE(option);
        EXPECT_EQ(option->text(), QString("Floppyn lévő minden eddigi adat törlése"));
        EXPECT_EQ(option->isVisible(), c.offered);
        EXPECT_TRUE(option->isChecked());
        if (c.disk == 2 && !c.untick) grab(w, "lemezcsere");
        // The window above is only inspected; hiding it leaves ask()'s own window as the only
        // active modal one for the poller.
        w.hide();
        // Starts false, so a true result proves ask() wrote it.
        bool wipe = false;
        ModalAnswers answers([&](QDialog& d) {
            if (c.untick) d.findChild<QCheckBox*>()->setChecked(false);
            button(d, c.clicked)->click();
        });
        EXPECT_EQ(TFormLemezCsere::ask(c.disk, c.count, c.offered, wipe, nullptr), c.go);
        EXPECT_EQ(wipe, c.wipe);
    }
}

// Drive A: is mapped to a temporary folder; prompts the copy raises are recorded in
// `prompts.asked`, which the tests expect to stay empty when all goes well.
struct CopyDialog : ::testing::Test {
    QTemporaryDir dir;
    FloppyDrives drives;
    ScriptedPrompts prompts;
    QString hd, floppy;
    void SetUp() override {
        hd = dir.filePath("hd");
        floppy = dir.filePath("A");
        QDir().mkpath(hd);
        QDir().mkpath(floppy);
        drives.setFolder('A', floppy);
    }
};

TEST_F(CopyDialog, CopiesThroughTheDiskWindowsAndShowsTheDisks) {
    QByteArray data(2000000, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 7919) >> 3);
    writeFile(hd + "/ceg.zip", data);
    writeFile(hd + "/ceg.inf", "leiras");
    TFormMasolas w("betöltés ceg mentő fájlból", drives);
    QStringList seenWhileCopying;
    ModalAnswers answers([&](QDialog& d) {
        // The labels are read at the first disk window, while the copy is still running, since the
        // progress window is hidden once it ends.
        if (seenWhileCopying.isEmpty()) {
            seenWhileCopying = labelTexts(w);
            grab(w, "masolas");
            grab(d, "lemezcsere_masolas");
        }
        // Both pieces land in one folder here: the wipe would take the first.
        d.findChild<QCheckBox*>()->setChecked(false);
        button(d, "Rendben")->click();
    });
    // "A:\\MENTES" has no extension, so the split target becomes "A:\\MENTES.spl", as checked
    // below.
    EXPECT_EQ(w.copy(hd + "/ceg.zip", "A:\\MENTES"), BackupCopy::Result::Done);
    EXPECT_EQ(w.windowTitle(), QString("betöltés ceg mentő fájlból"));
    EXPECT_EQ(answers.titles, (QStringList{"QardoZIP", "QardoZIP"}));
    EXPECT_TRUE(seenWhileCopying.contains("Most használt lemez"));
    EXPECT_TRUE(seenWhileCopying.contains("Összesen"));
    EXPECT_EQ(w.target(), QString("A:\\MENTES.spl"));
    EXPECT_EQ(QDir(floppy).entryList(QDir::Files, QDir::Name),
              (QStringList{"MENTES.001", "MENTES.inf", "MENTES.spl"}));
    // The overall bar ends at 2, one step per disk written.
    EXPECT_EQ(w.findChild<QProgressBar*>("ProgressBarOsszesen")->value(), 2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(prompts.asked.isEmpty());
}

// Both the source and the target have a companion ".inf", which brings up the overwrite window;
// refusing it returns Cancelled and leaves both old files byte for byte.
TEST_F(CopyDialog, RefusedOverwriteCopiesNothing) {
    writeFile(hd + "/ceg.zip", "new");
    writeFile(hd + "/ceg.inf", "new description");
    writeFile(hd + "/_temp.zip", "old");
    writeFile(hd + "/_temp.inf", "old description");
    TFormMasolas w("betöltés ceg mentő fájlból", drives);
    ModalAnswers answers([&](QDialog& d) { button(d, "&Mégsem, nem irható felül")->click(); });
    EXPECT_EQ(w.copy(hd + "/ceg.zip", hd + "/_temp.zip"), BackupCopy::Result::Cancelled);
    EXPECT_EQ(answers.titles, QStringList{"Felülirható?"});
    EXPECT_EQ(readFile(hd + "/_temp.zip"), QByteArray("old"));
    EXPECT_EQ(readFile(hd + "/_temp.inf"), QByteArray("old description"));
}

} // namespace
