/*
 * Edits the company's NAV reporting settings. The constructor builds three groups of line edits
 * from the NavField tables, a combo for the software's operation and a test/production radio pair,
 * then loads and shows the stored settings. Every edit is registered in fields_ under its [NAV]
 * key, and showSettings(), settings(), save() and field() reach the edits only through that list.
 * save() turns the edits back into NavSettings with settings(), checks them with problem() and the
 * rule for unreadable secrets, asks before a switch to production, and writes the file. Only a
 * successful write closes the dialog with accept().
 */
#include "TFormNavBeallit.h"

#include "AppContext.h"
#include "NavClient.h"
#include "Prompt.h"
#include "StartUp.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

using Member = QString nav::NavSettings::*;

// One edit of the dialog. The member pointer lets showSettings() and settings() copy between the
// edit and the matching NavSettings field without per-field code. maxLength limits what can be
// typed, and secret switches the edit to password echo and keeps its text untrimmed when it is
// read back.
struct NavField {
    const char* key;   ///< the key in [NAV], also the editor's object name after "Edit"
    const char* label;
    Member member;
    int maxLength;
    bool secret;
};

// The address rows in screen order. The group builder, showSettings() and settings() each walk
// every table in this same order.
const NavField kAddress[] = {
    {"ORSZAG", "Országkód:", &nav::NavSettings::countryCode, 2, false},
    {"IRSZ", "Irányítószám:", &nav::NavSettings::postalCode, 10, false},
    {"TELEPULES", "Település:", &nav::NavSettings::city, 255, false},
    {"KOZTERULET", "Közterület neve:", &nav::NavSettings::streetName, 255, false},
    {"KOZTERULETJELLEG", "Közterület jellege:", &nav::NavSettings::streetType, 255, false},
    {"HAZSZAM", "Házszám:", &nav::NavSettings::number, 50, false},
    {"EPULET", "Épület:", &nav::NavSettings::building, 50, false},
    {"LEPCSOHAZ", "Lépcsőház:", &nav::NavSettings::staircase, 50, false},
    {"EMELET", "Emelet:", &nav::NavSettings::floor, 50, false},
    {"AJTO", "Ajtó:", &nav::NavSettings::door, 50, false},
};
// The technical user. The three secret rows are the ones save() requires all together when the
// stored secrets could not be read back.
const NavField kUser[] = {
    {"LOGIN", "Felhasználónév:", &nav::NavSettings::login, 15, false},
    {"JELSZO", "Jelszó:", &nav::NavSettings::password, 255, true},
    {"ALAIROKULCS", "Aláírókulcs:", &nav::NavSettings::signingKey, 255, true},
    {"CSEREKULCS", "Cserekulcs:", &nav::NavSettings::exchangeKey, 16, true},
};
const NavField kSoftware[] = {
    {"SOFTWAREID", "Azonosító:", &nav::NavSettings::softwareId, 18, false},
    {"SOFTWARENAME", "Név:", &nav::NavSettings::softwareName, 50, false},
    {"SOFTWAREMAINVERSION", "Verzió:", &nav::NavSettings::softwareMainVersion, 15, false},
    {"SOFTWAREDEVNAME", "Fejlesztő neve:", &nav::NavSettings::softwareDevName, 512, false},
    {"SOFTWAREDEVCONTACT", "Fejlesztő elérhetősége:", &nav::NavSettings::softwareDevContact, 200, false},
    {"SOFTWAREDEVCOUNTRYCODE", "Fejlesztő országkódja:", &nav::NavSettings::softwareDevCountryCode, 2, false},
    {"SOFTWAREDEVTAXNUMBER", "Fejlesztő adószáma:", &nav::NavSettings::softwareDevTaxNumber, 50, false},
};

// The two operation codes in the combo's order: index 0 is the local software and index 1 the
// online service, as showSettings() assumes.
const QString kLocal = QStringLiteral("LOCAL_SOFTWARE");
const QString kOnline = QStringLiteral("ONLINE_SERVICE");

// True only when the endpoint, ignoring surrounding spaces, is exactly the production address. An
// empty endpoint or any other one counts as the test side.
bool isProduction(const nav::NavSettings& s) { return s.endpoint.trimmed() == QLatin1String(nav::kProductionEndpoint); }

// Anchors the pattern at both ends so the whole text must match: "HUN" fails "[A-Z]{2}" instead of
// matching its first two letters.
bool matches(const QString& text, const char* pattern) {
    return QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(QLatin1String(pattern))).match(text).hasMatch();
}

} // namespace

TFormNavBeallit::TFormNavBeallit(QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("TFormNavBeallit"));
    setWindowTitle(QStringLiteral("NAV adatszolgáltatás beállításai"));
    setHelpTopic(QStringLiteral("navbeallitas"));
    // Without an application context the path stays empty. The fields then show default settings,
    // and save() refuses to write.
    if (const StartUpResult* ctx = appContext()) settingsPath_ = nav::navSettingsPath(ctx->programFolder, ctx->companyFolder);

    // Builds one group box with a form row for each table entry and registers each edit in fields_
    // under its key, which is how field() finds it later. The form is handed back so rows can
    // still be inserted into it.
    const auto group = [this](const char* name, const QString& title, const auto& defs, QFormLayout*& form) {
        auto* box = new QGroupBox(title, this);
        box->setObjectName(QString::fromLatin1(name));
        form = new QFormLayout(box);
        for (const NavField& d : defs) {
            auto* edit = new QLineEdit(box);
            edit->setObjectName(QStringLiteral("Edit") + QLatin1String(d.key));
            edit->setMaxLength(d.maxLength);
            if (d.secret) edit->setEchoMode(QLineEdit::Password);
            auto* label = new QLabel(QString::fromUtf8(d.label), box);
            label->setObjectName(QStringLiteral("Label") + QLatin1String(d.key));
            label->setBuddy(edit);
            form->addRow(label, edit);
            fields_.append({QLatin1String(d.key), edit});
        }
        return box;
    };
    QFormLayout *addressForm = nullptr, *userForm = nullptr, *softwareForm = nullptr;
    QGroupBox* address = group("GroupCim", QStringLiteral("A cég címe"), kAddress, addressForm);
    QGroupBox* user = group("GroupFelhasznalo", QStringLiteral("Technikai felhasználó"), kUser, userForm);
    QGroupBox* software = group("GroupSzoftver", QStringLiteral("Számlázóprogram"), kSoftware, softwareForm);
    // field() returns non-null only after the group builder has registered the key, so this must
    // come after the three group() calls.
    field(QStringLiteral("ORSZAG"))->setPlaceholderText(QStringLiteral("HU"));

    operation_ = new QComboBox(software);
    operation_->setObjectName(QStringLiteral("ComboSOFTWAREOPERATION"));
    operation_->addItems({kLocal, kOnline});
    // The authority's codes, the same in every language.
    windowtreatment::setTextsFromCode(operation_);
    auto* operationLabel = new QLabel(QStringLiteral("Működés:"), software);
    operationLabel->setObjectName(QStringLiteral("LabelSOFTWAREOPERATION"));
    operationLabel->setBuddy(operation_);
    // Row index 2 puts the combo after the identifier and name rows and before the version row.
    softwareForm->insertRow(2, operationLabel, operation_);

    // Only radio buttons in it: translated as one list of items.
    auto* system = new QGroupBox(QStringLiteral("Adatszolgáltatás rendszere"), this);
    system->setObjectName(QStringLiteral("RadioGroupRendszer"));
    test_ = new QRadioButton(QStringLiteral("Teszt"), system);
    test_->setObjectName(QStringLiteral("RadioTeszt"));
    production_ = new QRadioButton(QStringLiteral("Éles"), system);
    production_->setObjectName(QStringLiteral("RadioEles"));
    auto* systemRow = new QHBoxLayout(system);
    systemRow->addWidget(test_);
    systemRow->addWidget(production_);
    systemRow->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addWidget(address);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(user);
    right->addWidget(software);
    right->addWidget(system);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    QPushButton *ok = nullptr, *cancel = nullptr;
    layout->addLayout(confirmRow(ok, cancel, [this] { save(); }));

    // loaded_ is kept as read. settings() starts from it, and save() compares against it for the
    // secrets rule and the production question.
    if (!settingsPath_.isEmpty()) loaded_ = nav::readNavSettings(settingsPath_);
    showSettings(loaded_);
    if (!loaded_.secretsReadable)
        prompt::error(QStringLiteral("HIBA!"),
                      QStringLiteral("A technikai felhasználó tárolt jelszava és kulcsai ezen a gépen nem olvashatók vissza. "
                                     "Adja meg mindhármat újra, vagy hagyja üresen a mezőket: üresen a tárolt értékek megmaradnak."));
    field(QStringLiteral("IRSZ"))->setFocus();
}

// A linear search over the registered edits. It returns nullptr for a key no table defines;
// callers passing a fixed key from the tables do not check for it.
QLineEdit* TFormNavBeallit::field(const QString& key) const {
    for (const auto& [k, edit] : fields_)
        if (k == key) return edit;
    return nullptr;
}

// Copies each tabled member into its edit through the member pointer. Any operation other than
// exactly ONLINE_SERVICE, including an empty one, shows the local software, and any endpoint other
// than the production one checks Teszt.
void TFormNavBeallit::showSettings(const nav::NavSettings& s) {
    const auto fill = [this, &s](const auto& defs) {
        for (const NavField& d : defs) field(QLatin1String(d.key))->setText(s.*d.member);
    };
    fill(kAddress);
    fill(kUser);
    fill(kSoftware);
    operation_->setCurrentIndex(s.softwareOperation == kOnline ? 1 : 0);
    (isProduction(s) ? production_ : test_)->setChecked(true);
}

// Reads the edits back: secrets exactly as typed, every other field trimmed. The two country codes
// are upper-cased, so "hu" is stored and checked as "HU".
nav::NavSettings TFormNavBeallit::settings() const {
    nav::NavSettings s = loaded_; // keys the window does not show (the one-line address) stay
    const auto take = [this, &s](const auto& defs) {
        for (const NavField& d : defs) {
            const QString text = field(QLatin1String(d.key))->text();
            s.*d.member = d.secret ? text : text.trimmed();
        }
    };
    take(kAddress);
    take(kUser);
    take(kSoftware);
    s.countryCode = s.countryCode.toUpper();
    s.softwareDevCountryCode = s.softwareDevCountryCode.toUpper();
    s.softwareOperation = operation_->currentText();
    // "Éles" is the production system; "Teszt" the test system, or the address already set when
    // it is another one than the production system's (a local stand-in of the authority).
    if (production_->isChecked()) s.endpoint = QString::fromLatin1(nav::kProductionEndpoint);
    else if (isProduction(s)) s.endpoint.clear();
    // Secrets that could not be read are replaced only all three together (see save()).
    if (!loaded_.secretsReadable && !(s.password.isEmpty() && s.signingKey.isEmpty() && s.exchangeKey.isEmpty()))
        s.secretsReadable = true;
    return s;
}

// Checks the rules in a fixed order and reports only the first failure, setting its key through
// the optional out pointer. Each rule is skipped when its field is empty. Example: the login
// "abc12" fails the 6–15 rule, while "abc123" passes.
QString TFormNavBeallit::problem(const nav::NavSettings& s, QString* key) {
    const auto fail = [key](const char* k, const QString& text) {
        if (key) *key = QLatin1String(k);
        return text;
    };
    if (!s.countryCode.isEmpty() && !matches(s.countryCode, "[A-Z]{2}"))
        return fail("ORSZAG", QStringLiteral("Az országkód két nagybetű (például HU)."));
    // The first and last characters must be capital letters or digits, with 1–8 capitals, digits,
    // spaces or hyphens between them. "1051" and "H-1051" pass; "hu-1051" and "12" do not.
    if (!s.postalCode.isEmpty() && !matches(s.postalCode, "[A-Z0-9][A-Z0-9\\s\\-]{1,8}[A-Z0-9]"))
        return fail("IRSZ", QStringLiteral("Az irányítószám 3–10 betű vagy számjegy lehet."));
    if (!s.login.isEmpty() && !matches(s.login, "[a-zA-Z0-9]{6,15}"))
        return fail("LOGIN", QStringLiteral("A technikai felhasználó neve 6–15 betű vagy számjegy lehet."));
    // The length is counted in UTF-8 bytes, not characters: a 16-character key holding one
    // accented letter is 17 bytes and is refused.
    if (!s.exchangeKey.isEmpty() && s.exchangeKey.toUtf8().size() != 16)
        return fail("CSEREKULCS", QStringLiteral("A technikai felhasználó cserekulcsa 16 karakter hosszú."));
    if (!s.softwareId.isEmpty() && !matches(s.softwareId, "[0-9A-Z\\-]{18}"))
        return fail("SOFTWAREID", QStringLiteral("A számlázóprogram azonosítója 18 karakter: számjegy, nagybetű vagy kötőjel."));
    if (!s.softwareDevCountryCode.isEmpty() && !matches(s.softwareDevCountryCode, "[A-Z]{2}"))
        return fail("SOFTWAREDEVCOUNTRYCODE", QStringLiteral("A fejlesztő országkódja két nagybetű (például HU)."));
    return {};
}

// Validation comes before the path check and the production question, so a wrong field is reported
// even when nothing could be written. Each refusal returns false and leaves the dialog open.
bool TFormNavBeallit::save() {
    const nav::NavSettings s = settings();
    QString key;
    const QString wrong = problem(s, &key);
    if (!wrong.isEmpty()) {
        prompt::error(QStringLiteral("HIBA!"), wrong);
        if (QLineEdit* e = field(key)) e->setFocus();
        return false;
    }
    // Reached only when the stored secrets were unreadable and at least one of the three was
    // typed, because settings() then sets secretsReadable. A partial replacement is refused.
    // Leaving all three empty keeps secretsReadable false and skips this check.
    if (!loaded_.secretsReadable && s.secretsReadable &&
        (s.password.isEmpty() || s.signingKey.isEmpty() || s.exchangeKey.isEmpty())) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("A tárolt jelszó és kulcsok helyett mindhármat meg kell adni."));
        for (const char* k : {"JELSZO", "ALAIROKULCS", "CSEREKULCS"})
            if (field(QLatin1String(k))->text().isEmpty()) {
                field(QLatin1String(k))->setFocus();
                break;
            }
        return false;
    }
    if (settingsPath_.isEmpty()) return false;
    // Reports to the production system are the company's real tax data: switching to it is asked.
    if (isProduction(s) && !isProduction(loaded_) &&
        !prompt::question(QStringLiteral("NAV adatszolgáltatás"),
                          QStringLiteral("Az éles rendszerbe küldött számla adatszolgáltatás a NAV felé hivatalos "
                                         "adatszolgáltatás. Biztosan az éles rendszerbe küldi a számlákat?"),
                          false)) {
        // Asked only when switching to production: settings already stored as production are
        // written again without the question. Declining leaves the file untouched.
        production_->setFocus();
        return false;
    }
    QString error;
    if (!nav::writeNavSettings(settingsPath_, s, &error)) {
        // The path is prefixed unless the error text already contains it, so it appears only once.
        prompt::error(QStringLiteral("HIBA!"), error.contains(settingsPath_) ? error : settingsPath_ + QStringLiteral(": ") + error);
        return false;
    }
    accept();
    return true;
}
