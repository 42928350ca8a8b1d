/*
 * Explains why the database server could not be reached, quoting the failed connection's host,
 * port and user, and offers two ways out besides exiting. The settings button runs the server
 * settings dialog on the stored copy of the connection settings, with no live connections to
 * update. The install button sets up a local server under the program folder and asks for its root
 * password through choosePassword. Both paths end by accepting this dialog whatever their outcome,
 * while the exit button rejects it.
 */
#include "TFormServerProblem.h"

#include "LocalServer.h"
#include "Prompt.h"
#include "TFormServerSettings.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormServerProblem::TFormServerProblem(const QString& programFolder, const ConnectionSettings& settings, QWidget* parent)
    : BaseDialog(parent, WindowKind::Message), folder_(programFolder), settings_(settings) {
    setWindowTitle(QStringLiteral("ADATBÁZIS KEZELŐ"));
    setObjectName(QStringLiteral("TFormServerProblem"));
    setHelpTopic(QStringLiteral("inditas"));
    // The text is built from the settings passed in. The copy kept in settings_ is what the
    // settings dialog later starts from.
    text_ = new QPlainTextEdit(explanation(settings), this);
    text_->setReadOnly(true);
    text_->setMinimumSize(560, 300);
    settingsButton_ = new QPushButton(QStringLiteral("Mysql Szerver &beállítások"), this);
    settingsButton_->setObjectName(QStringLiteral("BtnBeallitasok"));
    installButton_ = new QPushButton(QStringLiteral("Mysql Szerver &Telepítése"), this);
    installButton_->setObjectName(QStringLiteral("BtnTelepites"));
    exitButton_ = new QPushButton(QStringLiteral("&Kilépés"), this);
    exitButton_->setObjectName(QStringLiteral("BtnKilepes"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(settingsButton_);
    buttons->addWidget(installButton_);
    buttons->addStretch();
    buttons->addWidget(exitButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(buttons);
    connect(settingsButton_, &QPushButton::clicked, this, &TFormServerProblem::openSettings);
    connect(installButton_, &QPushButton::clicked, this, &TFormServerProblem::installServer);
    connect(exitButton_, &QPushButton::clicked, this, &QDialog::reject);
    exitButton_->setFocus();
}

QString TFormServerProblem::explanation(const ConnectionSettings& s) {
    // The port is joined as text, so it appears exactly as stored, e.g. "(db1, 3306, root)".
    return QStringLiteral("A program használatához szükséges Mysql adatbázis szerver (") + s.host + QStringLiteral(", ") + s.port +
           QStringLiteral(", ") + s.user + QStringLiteral(") jelenleg nem elérhető! ") +
           QStringLiteral(
               "\n\nA lehetséges okok és teendők:\n\n"
               "1. Az adatbázis szervert futtató gép átmenetileg nem működik, vagy a hálózati kapcsolat megszakadt. "
               "Ellenőrizze, hogy a szerver gép be van-e kapcsolva és elérhető-e a hálózaton, majd indítsa újra a programot.\n\n"
               "2. Tűzfal tiltja a szerver portjának (ez alapesetben: 3306) elérését. Engedélyezze a port használatát a "
               "szerver gépen és ezen a gépen futó tűzfalban.\n\n"
               "3. A szerver paraméterei (neve, portja, a felhasználó neve vagy jelszava) hibásak vagy megváltoztak. "
               "A \"Mysql szerver beállítások\" gombbal adhatja meg az érvényes adatokat.\n\n"
               "4. Az adatbázis szerver nincs telepítve. A \"Mysql szerver telepítése\" gombbal ezen a gépen létrehozható "
               "és elindítható a program saját adatbázis szervere.");
}

void TFormServerProblem::openSettings() {
    // The empty connection list means no open connection is changed. Only "ABNEV.INI" can be
    // rewritten, which is why that dialog ends by asking for a restart.
    TFormServerSettings dialog(folder_, settings_, {}, this);
    dialog.exec();
    // Accepts even when the settings dialog was cancelled, so the caller cannot tell from the
    // result whether anything changed.
    accept();
}

void TFormServerProblem::installServer() {
    const QString dataFolder = QDir(folder_).filePath(QStringLiteral("mysql"));
    // An existing "mysql/data/mysql" folder under the program folder is taken as a sign of an
    // earlier install. Only then is the user asked. Answering no returns with nothing done and
    // this dialog still open.
    if (QFile::exists(dataFolder + QStringLiteral("/data/mysql"))) {
        const QString text = QStringLiteral("A \"") + QDir::toNativeSeparators(dataFolder) +
                             QStringLiteral("\" könyvtárban már található egy előzöleg telepített Mysql adatbázis kezelő rendszer!\n\n"
                                            "Egy meggondolatlan újratelepítés a meglévő adatok elvesztésével járhat.\n\n"
                                            "Indulhat a telepítés?");
        if (!prompt::question(QStringLiteral("FIGYELEM!"), text)) return;
    }
    localserver::Options options;
    options.forceLocal = true;
    // The callback lets localserver::ensureRunning ask the user for the root password through
    // choosePassword, bound to this dialog's program folder.
    options.choosePassword = [this](QString& password) { return choosePassword(folder_, password); };
    const localserver::Result r = localserver::ensureRunning(folder_, options);
    // Success or failure, the message comes from the setup result. A restart is requested only on
    // success.
    if (r.ok) prompt::message(QStringLiteral("FIGYELEM!"), r.message + QStringLiteral("\n\nIndítsa újra a programot!"));
    else prompt::error(QStringLiteral("HIBA!"), r.message);
    accept();
}

bool TFormServerProblem::choosePassword(const QString& programFolder, QString& password) {
    const QString label =
        QStringLiteral("A helyi adatbázis szerver root jelszava. Megtarthatja a javasolt jelszót, vagy megadhat "
                       "egy legalább %1 karakteres sajátot.\n\n")
            .arg(kMinPasswordLength) +
        localserver::passwordNotice(programFolder);
    for (;;) {
        // Each round starts again from the proposed password, so a refused entry is not shown back
        // to the user.
        QString typed = password;
        if (!prompt::input(QStringLiteral("Mysql Szerver jelszó"), label, typed)) return false;
        // Accepts at least kMinPasswordLength (8) characters with no leading or trailing
        // whitespace. "secret12" passes, while " secret12" and "short" bring the error and another
        // round. Cancelling in any round returns false and leaves `password` unchanged.
        if (typed.size() >= kMinPasswordLength && typed.trimmed() == typed) {
            password = typed;
            return true;
        }
        prompt::error(QStringLiteral("Hibás kitöltés"),
                      QStringLiteral("A jelszó legalább %1 karakter legyen, és ne kezdődjön vagy végződjön szóközzel.")
                          .arg(kMinPasswordLength));
    }
}
