/*
 * The start window, with one button for backup and one for restore. Each button opens a
 * TFormMentesToltes for the session's database, named after today's date. If the program was
 * started with BACKUP or RESTORE, that action runs once, on the first show. After any run the
 * connection is dropped. When a start word was given, Bilvora is started again and this window
 * closes.
 */
#include "TFormMentvis.h"

#include "Clock.h"
#include "Launcher.h"
#include "OutsidePrograms.h"
#include "Prompt.h"
#include "TFormMentesToltes.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>

TFormMentvis::TFormMentvis(mentvis::Session& session, const QString& argument, QWidget* parent)
    : QWidget(parent), session_(session), argument_(argument) {
    setObjectName(QStringLiteral("TFormMentvis"));
    setWindowTitle(QStringLiteral("Mentés - Töltés"));
    auto* layout = new QHBoxLayout(this);
    auto* backup = new QPushButton(QStringLiteral("Mentés"), this);
    backup->setObjectName(QStringLiteral("BtnMentes"));
    auto* restore = new QPushButton(QStringLiteral("Töltés"), this);
    restore->setObjectName(QStringLiteral("BtnToltes"));
    for (QPushButton* b : {backup, restore}) {
        b->setMinimumSize(140, 48);
        layout->addWidget(b);
    }
    connect(backup, &QPushButton::clicked, this, &TFormMentvis::runBackup);
    connect(restore, &QPushButton::clicked, this, &TFormMentvis::runRestore);
}

void TFormMentvis::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // activated_ limits the automatic run to the first show; later show events do nothing here.
    if (activated_) return;
    activated_ = true;
    // The zero-delay timer runs the action from the event loop after the window is on screen, not
    // inside showEvent.
    if (argument_ == QLatin1String("BACKUP")) QTimer::singleShot(0, this, &TFormMentvis::runBackup);
    else if (argument_ == QLatin1String("RESTORE")) QTimer::singleShot(0, this, &TFormMentvis::runRestore);
}

void TFormMentvis::runBackup() { run(true); }
void TFormMentvis::runRestore() { run(false); }

void TFormMentvis::run(bool backup) {
    setWindowTitle(backup ? QStringLiteral("Mentés") : QStringLiteral("Töltés"));
    const QString db = session_.database();
    // The proposed archive name uses today's date, and the description uses the current time.
    TFormMentesToltes window(backup ? TFormMentesToltes::Mode::Backup : TFormMentesToltes::Mode::Restore, session_,
                             mentvis::proposedArchiveName(db, clock_::today()), mentvis::descriptionText(db, clock_::now()), this);
    // exec runs only when prepare succeeded; a cancelled file dialog or a reported failure skips
    // the window.
    if (window.prepare()) window.exec();
    // The connection is dropped after every run, even when the window was never shown.
    session_.disconnect();
    // A non-empty argument means the program was started with a word, so control goes back to
    // Bilvora. If Bilvora cannot be found or started, an error is shown.
    if (!argument_.isEmpty()) {
        const QString program = outsideprograms::suiteProgram(QStringLiteral("Bilvora"), session_.programFolder());
        if (program.isEmpty() || !launcher::start(program, {}, session_.programFolder()))
            prompt::error(QStringLiteral("HIBA!"), outsideprograms::cannotStart(QStringLiteral("Bilvora"), program, session_.programFolder()));
    }
    close();
}
