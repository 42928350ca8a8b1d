/*
 * Builds either the backup window or the restore window in one class, choosing labels and list
 * boxes by Mode. prepare must run before exec: it readies the work folder, connects, fills the
 * data directory and process list, and asks for the archive. In restore mode it also lists the
 * current and archived contents. confirm then runs mentvis::Backup or mentvis::Restore with the
 * callbacks from callbacks(), which update the step labels, progress line, progress bar and zip
 * line. Failures arrive as mentvis::Failure and are shown as warnings.
 */
#include "TFormMentesToltes.h"

#include "Prompt.h"
#include "TFormFloppy.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QListWidget* listBox(QWidget* parent, const char* name) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumHeight(70);
    return l;
}

} // namespace

TFormMentesToltes::TFormMentesToltes(Mode mode, mentvis::Session& session, const QString& proposedName,
                                     const QString& description, QWidget* parent)
    : BaseDialog(parent), mode_(mode), session_(session), proposedName_(proposedName) {
    const bool backup = mode == Mode::Backup;
    setObjectName(backup ? QStringLiteral("TFormMentes") : QStringLiteral("TFormToltes"));
    setWindowTitle(backup ? QStringLiteral("Adatbázis mentés") : QStringLiteral("Adatbázis visszaállítás"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    dataDir_ = new QLineEdit(this);
    dataDir_->setObjectName(QStringLiteral("EditDatadir"));
    dataDir_->setReadOnly(true);
    form->addRow(QStringLiteral("Adatbázis könyvtár:"), dataDir_);
    processes_ = listBox(this, "ListBoxProcess");
    auto* refresh = new QPushButton(QStringLiteral("&Frissítés"), this);
    refresh->setObjectName(QStringLiteral("BtnFrissites"));
    auto* procRow = new QHBoxLayout;
    procRow->addWidget(processes_, 1);
    procRow->addWidget(refresh, 0, Qt::AlignTop);
    form->addRow(backup ? QStringLiteral("Aktiv folyamatok:") : QStringLiteral("Jelenleg aktiv folyamatok:"), procRow);
    description_ = new QLineEdit(description, this);
    description_->setObjectName(QStringLiteral("EditLeiras"));
    // Only a backup lets the user edit the description. The restore window creates the field but
    // hides it.
    description_->setReadOnly(!backup);
    if (backup) form->addRow(QStringLiteral("Adatbázis:"), description_);
    else description_->hide();
    archiveContent_ = listBox(this, "ListBoxZipinfo");
    form->addRow(backup ? QStringLiteral("Mentő fájl jelenlegi tartalma:") : QStringLiteral("Mentõ fájl  tartalma:"), archiveContent_);
    if (!backup) {
        currentContent_ = listBox(this, "ListBoxJelenlegi");
        form->addRow(QStringLiteral("Adatbázis jelenlegi tartalma:"), currentContent_);
    }
    layout->addLayout(form);

    const QStringList labels = backup ? QStringList{QStringLiteral("Elõkészités"), QStringLiteral("Tömörités -> work.zip"),
                                                    QStringLiteral("Táblák felszabadítása"), QStringLiteral("Tömöritett fájl másolása")}
                                      : QStringList{QStringLiteral("Elõkészités"), QStringLiteral("zip teszteléselása"),
                                                    QStringLiteral("zip kicsomagolása"), QStringLiteral("Táblák felszabadítása")};
    auto* stepBox = new QGridLayout;
    for (int i = 0; i < labels.size(); ++i) {
        auto* l = new QLabel(QStringLiteral("    ") + labels[i], this);
        l->setObjectName(QStringLiteral("LabelLepes%1").arg(i + 1));
        // The bare caption is kept in a property so setStep can rebuild the text with a mark in
        // front.
        l->setProperty("caption", labels[i]);
        steps_ << l;
        // Two steps per row: with four labels, indexes 0 to 3 land at (0,0), (0,1), (1,0) and
        // (1,1).
        stepBox->addWidget(l, i / 2, i % 2);
    }
    layout->addLayout(stepBox);
    progressLine_ = new QLabel(this);
    progressLine_->setObjectName(QStringLiteral("LabelProgress"));
    layout->addWidget(progressLine_);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    layout->addWidget(progressBar_);
    zipLine_ = new QLabel(this);
    zipLine_->setObjectName(QStringLiteral("LabelZip"));
    layout->addWidget(zipLine_);
    // The comparison ignores case, so "localhost" and "LocalHost" also hide the warning. A host
    // given as an IP address still shows it.
    if (session.settings().host.toUpper() != QLatin1String("LOCALHOST")) {
        auto* warn = new QLabel(QStringLiteral("Hálozati környezetben, ezt a funkciót célszerû az SQL szerver gépen használni."), this);
        warn->setObjectName(QStringLiteral("LabelHalozat"));
        warn->setStyleSheet(QStringLiteral("color: red"));
        warn->setWordWrap(true);
        layout->addWidget(warn);
    }
    // ok_ and cancel_ are handed to confirmRow here; prepare and confirm disable them later.
    layout->addLayout(confirmRow(ok_, cancel_, [this] { confirm(); }));
    connect(refresh, &QPushButton::clicked, this, &TFormMentesToltes::refreshProcesses);
    resize(620, 560);
}

bool TFormMentesToltes::prepare() {
    const bool backup = mode_ == Mode::Backup;
    // The order matters: the data directory and process list can only be read after
    // session_.connect() has succeeded.
    try {
        session_.prepareWorkFolder();
        session_.connect();
        dataDir_->setText(session_.dataDir());
        processes_->addItems(session_.processList());
    } catch (const mentvis::Failure& f) {
        prompt::message(f.caption, f.text, prompt::Icon::Warning);
        return false;
    }
    const QString proposed = QDir(session_.programFolder()).filePath(proposedName_ + QStringLiteral(".zip"));
    if (backup) {
        archive_ = prompt::saveFile(QStringLiteral("Mentés"), proposed, QStringLiteral("zip fájlok (*.zip);;spl fájlok (*.spl)"));
        if (archive_.isEmpty()) return false;
        // A name without an extension gets ".zip", so "mentes" becomes "mentes.zip", while "x.spl"
        // keeps its extension.
        if (QFileInfo(archive_).suffix().isEmpty()) archive_ += QStringLiteral(".zip");
        // This job has empty callbacks; it is used only to read the description already stored in
        // the chosen archive.
        mentvis::Backup job(session_, {});
        archiveContent_->addItems(job.loadDescription(archive_));
        return true;
    }
    prompt::Request r;
    r.kind = prompt::Kind::OpenFile;
    r.caption = QStringLiteral("Töltés");
    // The last backup made here is the likeliest one to load back.
    const QString last = mentvis::lastBackup(session_.programFolder(), session_.database());
    r.value = last;
    r.folder = last.isEmpty() ? session_.programFolder() : QFileInfo(last).absolutePath();
    r.filter = QStringLiteral("zip fájlok (*.zip);;SPL fájlok (*.spl)");
    // An empty answer means the file dialog was cancelled.
    archive_ = prompt::current().ask(r).text;
    if (archive_.isEmpty()) return false;
    mentvis::Restore job(session_, callbacks());
    try {
        currentContent_->addItems(job.currentContent());
        archiveContent_->addItems(job.open(archive_));
    } catch (const mentvis::Failure& f) {
        prompt::message(f.caption, f.text, prompt::Icon::Warning);
        ok_->setEnabled(false);
    }
    return true;
}

void TFormMentesToltes::refreshProcesses() {
    processes_->clear();
    try {
        // Connects again before listing, so the button also works after the connection was lost.
        session_.connect();
        processes_->addItems(session_.processList());
    } catch (const mentvis::Failure& f) {
        prompt::message(f.caption, f.text, prompt::Icon::Warning);
    }
}

void TFormMentesToltes::setStep(int index, bool done) {
    if (index < 0 || index >= steps_.size()) return;
    QLabel* l = steps_[index];
    l->setText((done ? QStringLiteral("✔  ") : QStringLiteral("➜  ")) + l->property("caption").toString());
    l->setStyleSheet(done ? QStringLiteral("color: green; font-weight: bold") : QStringLiteral("color: red; font-weight: bold"));
    // Events are processed here so the label is repainted while the job keeps the GUI thread busy.
    QApplication::processEvents();
}

mentvis::Callbacks TFormMentesToltes::callbacks() {
    mentvis::Callbacks cb;
    cb.progressLine = [this](const QString& t) {
        progressLine_->setText(t);
        QApplication::processEvents();
    };
    cb.progressBar = [this](int p) {
        // A negative percentage switches the bar to the busy indicator with range (0,0); the next
        // value of 0 or more turns it back into a 0 to 100 bar.
        if (p < 0) {
            progressBar_->setRange(0, 0);
        } else {
            progressBar_->setRange(0, 100);
            progressBar_->setValue(p);
        }
    };
    cb.step = [this](int i, bool done) { setStep(i, done); };
    cb.zipMessage = [this](const QString& t) { zipLine_->setText(t); };
    // Returns true only when the user pressed "ÚJ lemez" in TFormFloppy.
    cb.noRoom = [this](const QString& folder, qint64 needed) {
        TFormFloppy floppy(folder, needed, this);
        return floppy.exec() == QDialog::Accepted;
    };
    return cb;
}

void TFormMentesToltes::confirm() {
    // Both buttons are disabled first, so the job cannot be started twice or cancelled halfway.
    ok_->setEnabled(false);
    cancel_->setEnabled(false);
    try {
        if (mode_ == Mode::Backup) {
            mentvis::Backup job(session_, callbacks());
            // The success message appears only for Result::Done; any other result closes the
            // window without a message.
            if (job.run(archive_, description_->text()) == mentvis::Backup::Result::Done)
                prompt::message(QStringLiteral("ÜZENET"), QStringLiteral("Mentés elkészült."));
        } else {
            mentvis::Restore job(session_, callbacks());
            job.run();
            prompt::message(QStringLiteral("ÜZENET"), QStringLiteral("Visszatöltés kész."));
        }
    } catch (const mentvis::Failure& f) {
        prompt::message(f.caption, f.text, prompt::Icon::Warning);
    }
    // The window closes after the run whatever happened, including after a reported Failure.
    accept();
}
