// The invoice data reporting windows against the test server, driven offscreen: the settings
// window's round trip through [NAV] of BLV.INI with the secrets stored protected, the VAT mapping
// editor over NAVAFA, the queue window over NAVSOR and the menu items that open them.
#include "../masterdata/MasterDataFixture.h"
#include "IniFile.h"
#include "NavClient.h"
#include "NavSettings.h"
#include "NavVatRates.h"
#include "TFoKepernyo.h"
#include "TFormNavAfa.h"
#include "TFormNavBeallit.h"
#include "TFormNavSor.h"
#include "ReportQueue.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

using namespace mdtest;

namespace {

// Fixture for every window test here, built on the master data fixture, whose `ctx`, `prompts` and
// `rows` it uses. Each test starts with a BLV.INI that holds only the [INI] section, so any [NAV]
// section found later was written by the window under test.
struct NavWindowTest : MasterDataTest {
    // Holds the per-user configuration folder for the fixture's life. The environment variable set
    // below points into it, so it must outlive every window the test opens.
    QTemporaryDir config;
    NavWindowTest() {
        // Set before any window exists, so the key that protects the secrets is created and read
        // in this throw-away folder. The sender tests below show that another such folder cannot
        // read the stored secrets.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // The company's own settings file, as every company folder has one.
        IniFile ini(blvIni());
        // Only the [INI] section is written. The tests rely on `sectionExists("NAV")` being false
        // until a save really happens.
        ini.writeString(QStringLiteral("INI"), QStringLiteral("CEGNEV"), QStringLiteral("Próba Kft."));
        EXPECT_TRUE(ini.save()) << ini.errorString().toStdString();
    }
    QString blvIni() const { return ctx.companyFolder + QStringLiteral("/BLV.INI"); }
    // Presses the OK button by its object name, so the click goes through the window's own OK
    // handling, questions included. `save()`, by contrast, is called directly. Afterwards
    // `result()` tells whether the window accepted.
    static void clickOk(QWidget& w) { QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("BitBtnOK")), Qt::LeftButton); }
};

// Contains a non-ASCII letter, so its UTF-8 and Latin-1 bytes differ. The file check searches for
// both.
const QString kPassword = QStringLiteral("Jelszó-titok-77");
const QString kSigningKey = QStringLiteral("ce-8f5e-215119fa7dd621DLMRHRLH2S");
// Sixteen characters long, the length the window demands for the exchange key (see the
// "cserekulcsa 16 karakter" case).
const QString kExchangeKey = QStringLiteral("CE8F5E215119FA7D");

/// Every field the window has, filled as a user would.
void fillAll(TFormNavBeallit& w) {
    // Flat list of key and value pairs, read two at a time by the loop. Each value is chosen to
    // pass the window's checks: the login has 10 letters or digits (6–15 allowed), and the
    // software id has 18 characters. The country is given as "hu", which the round-trip test reads
    // back as "HU".
    const QStringList values{"ORSZAG", "hu", "IRSZ", "1234", "TELEPULES", "Kisváros", "KOZTERULET", "Fő",
                             "KOZTERULETJELLEG", "utca", "HAZSZAM", "12/B", "EPULET", "C", "LEPCSOHAZ", "2",
                             "EMELET", "3", "AJTO", "7", "LOGIN", "techuser01", "SOFTWAREID", "HU12345678-BLV0001",
                             "SOFTWARENAME", "Bilvora", "SOFTWAREMAINVERSION", "3.1", "SOFTWAREDEVNAME", "Fejlesztő Kft.",
                             "SOFTWAREDEVCONTACT", "info@pelda.hu", "SOFTWAREDEVCOUNTRYCODE", "HU",
                             "SOFTWAREDEVTAXNUMBER", "12345678-2-42"};
    for (int i = 0; i < values.size(); i += 2) {
        QLineEdit* e = w.field(values[i]);
        // An ASSERT inside a void helper only returns from `fillAll`. The calling test goes on and
        // fails on its own checks.
        ASSERT_TRUE(e) << values[i].toStdString();
        e->setText(values[i + 1]);
    }
    // The three secrets are filled separately because the tests later search the file for exactly
    // these values.
    w.field(QStringLiteral("JELSZO"))->setText(kPassword);
    w.field(QStringLiteral("ALAIROKULCS"))->setText(kSigningKey);
    w.field(QStringLiteral("CSEREKULCS"))->setText(kExchangeKey);
}

} // namespace

TEST_F(NavWindowTest, SettingsRoundTripWithTheSecretsProtected) {
    {
        // Scoped so the first window is destroyed before the file is read back from disk.
        TFormNavBeallit w;
        // Nothing saved yet: the authority's test system, the secrets masked.
        EXPECT_TRUE(w.testButton()->isChecked());
        EXPECT_FALSE(w.productionButton()->isChecked());
        // An empty endpoint is how the settings express the test system. The production choice
        // writes the address explicitly into VEGPONT (see below).
        EXPECT_TRUE(w.settings().endpoint.isEmpty()) << "empty: the authority's test system";
        for (const char* key : {"JELSZO", "ALAIROKULCS", "CSEREKULCS"})
            EXPECT_EQ(w.field(QLatin1String(key))->echoMode(), QLineEdit::Password) << key;
        fillAll(w);
        // Operation index 1 is read back below as "ONLINE_SERVICE".
        w.operationBox()->setCurrentIndex(1);
        w.productionButton()->setChecked(true);
        // Switching to the production system is asked; "Nem" keeps the window open, nothing written.
        prompts.no();
        clickOk(w);
        // Answering no leaves the dialog unaccepted, and the missing [NAV] section proves nothing
        // was written.
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_TRUE(prompts.wasAsked(QStringLiteral("Biztosan az éles rendszerbe küldi a számlákat?")));
        EXPECT_FALSE(IniFile(blvIni()).sectionExists(QStringLiteral("NAV")));
        // Cleared so the count after the second click covers only that click.
        prompts.asked.clear();
        prompts.yes();
        clickOk(w);
        EXPECT_EQ(w.result(), QDialog::Accepted);
        // Exactly one question on the second click: the production question again, with no further
        // warning.
        EXPECT_EQ(prompts.asked.size(), 1) << prompts.texts().join(QLatin1Char('|')).toStdString();
    }
    // Raw bytes, so a secret stored in clear would show up whatever the file's encoding.
    const QByteArray bytes = readFile(blvIni());
    for (const QString& secret : {kPassword, kSigningKey, kExchangeKey})
        EXPECT_FALSE(bytes.contains(secret.toUtf8()) || bytes.contains(secret.toLatin1())) << secret.toStdString();
    const IniFile ini(blvIni());
    for (const char* key : {"JELSZO", "ALAIROKULCS", "CSEREKULCS"})
        EXPECT_TRUE(ini.readString(QStringLiteral("NAV"), QLatin1String(key)).startsWith(QLatin1String("ENC1:"))) << key;
    EXPECT_EQ(ini.readString(QStringLiteral("NAV"), QStringLiteral("VEGPONT")), QString::fromLatin1(nav::kProductionEndpoint));

    // Reading through `readNavSettings` decrypts the secrets again and normalises the fields. The
    // "hu" typed into ORSZAG comes back as "HU".
    const nav::NavSettings stored = nav::readNavSettings(blvIni());
    EXPECT_EQ(stored.countryCode, QStringLiteral("HU"));
    EXPECT_EQ(stored.city, QStringLiteral("Kisváros"));
    EXPECT_EQ(stored.streetName, QStringLiteral("Fő"));
    EXPECT_EQ(stored.number, QStringLiteral("12/B"));
    EXPECT_EQ(stored.login, QStringLiteral("techuser01"));
    EXPECT_EQ(stored.password, kPassword);
    EXPECT_EQ(stored.signingKey, kSigningKey);
    EXPECT_EQ(stored.exchangeKey, kExchangeKey);
    EXPECT_EQ(stored.softwareOperation, QStringLiteral("ONLINE_SERVICE"));
    EXPECT_EQ(stored.endpoint, QString::fromLatin1(nav::kProductionEndpoint));

    // Opened again: every field as it was saved; back to the test system.
    TFormNavBeallit again;
    // A fresh window loads exactly what was stored, decrypted secrets included, and selects
    // production because VEGPONT holds the production address.
    EXPECT_EQ(again.settings(), stored);
    EXPECT_TRUE(again.productionButton()->isChecked());
    again.testButton()->setChecked(true);
    // Saving on the test system clears the endpoint but keeps the secrets. The password still
    // reads back after this second write.
    clickOk(again);
    EXPECT_TRUE(nav::readNavSettings(blvIni()).endpoint.isEmpty());
    EXPECT_EQ(nav::readNavSettings(blvIni()).password, kPassword);
}

// Each case starts from a fully valid form and spoils one field. A refusal must name the problem,
// put the focus on that field and leave [NAV] absent. The cases are: "H1" is not two capitals;
// "abc" is too short; "tech user 1" has spaces; "rovid" is not 16 characters; "BILVORA" is not 18.
TEST_F(NavWindowTest, WrongFieldsAreRefusedAndNothingIsWritten) {
    struct Case {
        const char* key;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {"ORSZAG", "H1", "Az országkód két nagybetű"},
        {"LOGIN", "abc", "6–15 betű vagy számjegy"},
        {"LOGIN", "tech user 1", "6–15 betű vagy számjegy"},
        {"CSEREKULCS", "rovid", "cserekulcsa 16 karakter"},
        {"SOFTWAREID", "BILVORA", "18 karakter"},
    };
    for (const Case& c : cases) {
        prompts.asked.clear();
        // A new window per case, so focus and prompts from the previous case cannot leak in.
        TFormNavBeallit w;
        fillAll(w);
        w.field(QLatin1String(c.key))->setText(QString::fromUtf8(c.value));
        // Shown so the focus moved to the faulty field can be checked through `focusWidget()`.
        w.show();
        EXPECT_FALSE(w.save()) << c.key;
        EXPECT_TRUE(prompts.wasAsked(QString::fromUtf8(c.message))) << c.key << ": " << prompts.texts().join('|').toStdString();
        EXPECT_EQ(w.focusWidget(), w.field(QLatin1String(c.key))) << c.key;
        EXPECT_FALSE(IniFile(blvIni()).sectionExists(QStringLiteral("NAV"))) << c.key;
    }
}

TEST_F(NavWindowTest, AStoredSecretThatDoesNotDecryptIsKeptWhenLeftEmpty) {
    // Protected with another user's key (or altered): it cannot be shown, and a save of the other
    // fields must not wipe it for the user who can read it.
    const QString foreign = QStringLiteral("ENC1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    {
        IniFile ini(blvIni());
        ini.writeString(QStringLiteral("NAV"), QStringLiteral("JELSZO"), foreign);
        ASSERT_TRUE(ini.save());
    }
    TFormNavBeallit w;
    // Opening the window already warns that the stored secrets cannot be read back.
    EXPECT_TRUE(prompts.wasAsked(QStringLiteral("nem olvashatók vissza"))) << prompts.texts().join('|').toStdString();
    EXPECT_TRUE(w.field(QStringLiteral("JELSZO"))->text().isEmpty());
    w.field(QStringLiteral("TELEPULES"))->setText(QStringLiteral("Kisváros"));
    // The password field is left empty. The OK path must then keep the stored form byte for byte,
    // and write only the changed TELEPULES.
    clickOk(w);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    const IniFile ini(blvIni());
    EXPECT_EQ(ini.readString(QStringLiteral("NAV"), QStringLiteral("JELSZO")), foreign);
    EXPECT_EQ(ini.readString(QStringLiteral("NAV"), QStringLiteral("TELEPULES")), QStringLiteral("Kisváros"));

    // Replaced only all three together: one alone would leave the others lost.
    prompts.asked.clear();
    TFormNavBeallit again;
    again.field(QStringLiteral("JELSZO"))->setText(kPassword);
    // Only one secret entered: refused, because replacing one would leave the other two
    // unreadable. The file keeps its old value.
    EXPECT_FALSE(again.save());
    EXPECT_TRUE(prompts.wasAsked(QStringLiteral("mindhármat meg kell adni"))) << prompts.texts().join('|').toStdString();
    EXPECT_EQ(IniFile(blvIni()).readString(QStringLiteral("NAV"), QStringLiteral("JELSZO")), foreign);
    again.field(QStringLiteral("ALAIROKULCS"))->setText(kSigningKey);
    again.field(QStringLiteral("CSEREKULCS"))->setText(kExchangeKey);
    // With all three given, the save succeeds and everything is readable again.
    EXPECT_TRUE(again.save());
    const nav::NavSettings stored = nav::readNavSettings(blvIni());
    EXPECT_TRUE(stored.secretsReadable);
    EXPECT_EQ(stored.password, kPassword);
    EXPECT_EQ(stored.exchangeKey, kExchangeKey);
}

TEST_F(NavWindowTest, AnotherAddressThanTheProductionOneIsKeptUnderTeszt) {
    // A local stand-in of the authority set in the file stays while "Teszt" is left chosen.
    const QString local = QStringLiteral("https://127.0.0.1:8443/invoiceService/v3");
    {
        IniFile ini(blvIni());
        ini.writeString(QStringLiteral("NAV"), QStringLiteral("VEGPONT"), local);
        ASSERT_TRUE(ini.save());
    }
    TFormNavBeallit w;
    // "Teszt" is selected because the stored address is not the production one.
    EXPECT_TRUE(w.testButton()->isChecked());
    // A save with nothing changed keeps that address instead of clearing it, as happens when
    // "Teszt" is chosen after production.
    EXPECT_TRUE(w.save());
    EXPECT_EQ(nav::readNavSettings(blvIni()).endpoint, local);
}

TEST_F(NavWindowTest, VatMappingEditStoredAndAWrongCaseRefused) {
    TFormNavAfa w;
    w.show();
    // Every VAT key of the register has its row, with its default.
    ASSERT_FALSE(rows(QStringLiteral("select AFA from NAVAFA")).isEmpty());
    // The smallest exemption key gives one fixed row to edit. An empty result would mean there is
    // no such row.
    const QString exemptKey = rows(QStringLiteral("select min(AFA) from NAVAFA where TIPUS = 'EXEMPTION'")).value(0);
    ASSERT_FALSE(exemptKey.isEmpty());
    // Selects the grid row whose first column, trimmed, equals the key. Returns false when no row
    // matches, which the ASSERT turns into a stopped test.
    const auto goTo = [&](const QString& key) {
        for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
            if (w.grid()->model()->index(r, 0).data().toString().trimmed() == key) {
                w.grid()->setCurrentIndex(w.grid()->model()->index(r, 0));
                return true;
            }
        return false;
    };
    ASSERT_TRUE(goTo(exemptKey));
    // Snapshot of the row, with columns joined by '|', compared after each refused case to prove
    // nothing reached the database.
    const QString before = rows(QStringLiteral("select TIPUS, ESET, INDOK from NAVAFA where AFA = ") + exemptKey).value(0);

    struct Case {
        int kind;  // position in the kind list: 0 percentage, 1 exemption, 2 out of scope, 3 reverse, 4 margin
        const char* caseCode;
        const char* reason;
        const char* message;
    };
    const Case refused[] = {
        {1, "XYZ", "Alanyi adómentes", "adómentesség esetkódja nem „XYZ”"},
        {2, "AAM", "Hatályon kívül", "hatályán kívüli ügylet esetkódja nem „AAM”"},
        {1, "TAM", "", "indoklását meg kell adni"},
        {4, "USED", "", "különbözet szerinti szabályozás esete"},
    };
    // Each refused case opens the edit panel, sets kind, case and reason, and expects save() to
    // fail with its message while the panel stays open. `abandon()` then discards the edit, and
    // the row must equal the snapshot. The cases are: an unknown exemption code; a code not
    // accepted for out of scope; an exemption without a reason; a margin case code refused.
    for (const Case& c : refused) {
        prompts.asked.clear();
        w.startModify();
        ASSERT_TRUE(w.editing());
        w.kindBox()->setCurrentIndex(c.kind);
        w.caseBox()->setCurrentText(QString::fromUtf8(c.caseCode));
        w.reasonEdit()->setText(QString::fromUtf8(c.reason));
        EXPECT_FALSE(w.save()) << c.caseCode;
        EXPECT_TRUE(prompts.wasAsked(QString::fromUtf8(c.message))) << c.caseCode << ": " << prompts.texts().join('|').toStdString();
        EXPECT_TRUE(w.editing()) << "the panel stays open to put it right";
        w.abandon();
        EXPECT_EQ(rows(QStringLiteral("select TIPUS, ESET, INDOK from NAVAFA where AFA = ") + exemptKey).value(0), before);
    }

    // A case of the authority's list is stored, and the other kinds drop what they do not use.
    prompts.asked.clear();
    w.startModify();
    w.kindBox()->setCurrentIndex(2);
    // Entered in lower case and stored as "EUFAD37".
    w.caseBox()->setCurrentText(QStringLiteral("eufad37"));
    w.reasonEdit()->setText(QStringLiteral("Szolgáltatás másik tagállamba"));
    EXPECT_TRUE(w.save()) << prompts.texts().join('|').toStdString();
    EXPECT_FALSE(w.editing());
    EXPECT_EQ(rows(QStringLiteral("select TIPUS, ESET, INDOK from NAVAFA where AFA = ") + exemptKey).value(0),
              QStringLiteral("OUT_OF_SCOPE|EUFAD37|Szolgáltatás másik tagállamba"));
    // The stored row is what the VAT rules read: keyed by the integer VAT key, it now has the
    // OutOfScope kind.
    EXPECT_EQ(nav::readVatRules(tdb.db()).at(exemptKey.toInt()).kind, nav::VatKind::OutOfScope);

    w.startModify();
    // Switching to the percentage kind with "5" stores the fraction 0.05 and empties the case code
    // and reason the out-of-scope kind had used.
    w.kindBox()->setCurrentIndex(0);
    w.percentageEdit()->setText(QStringLiteral("5"));
    EXPECT_TRUE(w.save()) << prompts.texts().join('|').toStdString();
    EXPECT_EQ(rows(QStringLiteral("select TIPUS, SZAZALEK, ESET, INDOK from NAVAFA where AFA = ") + exemptKey).value(0),
              QStringLiteral("PERCENTAGE|0.05||"));
}

TEST_F(NavWindowTest, MenuItemsOpenTheWindows) {
    TFoKepernyo main(ctx);
    // For each main-window action: its object name, the object name of the dialog it should open,
    // and that dialog's title.
    const struct {
        const char* action;
        const char* window;
        const char* title;
    } cases[] = {
        {"NavBeallitasok1", "TFormNavBeallit", "NAV adatszolgáltatás beállításai"},
        {"NavAfa1", "TFormNavAfa", "NAV ÁFA besorolás"},
        {"NavSor1", "TFormNavSor", "NAV adatszolgáltatás"},
    };
    for (const auto& c : cases) {
        QAction* a = main.action(c.action);
        ASSERT_TRUE(a) << c.action;
        EXPECT_TRUE(a->isEnabled()) << c.action;
        QString name, title;
        // The handler records the modal dialog and rejects it, so `trigger()` can return. If no
        // dialog opened, name and title stay empty and the checks fail.
        OnModal<QDialog> onWindow([&](QDialog& d) {
            name = d.objectName();
            title = d.windowTitle();
            d.reject();
        });
        a->trigger();
        EXPECT_EQ(name, QString(c.window)) << c.action;
        EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.action;
    }
}

TEST_F(NavWindowTest, QueueWindowListsEveryEntryAndResendsOnlyRefusedOnes) {
    // Creates the NAVSOR table if it is missing before the rows are inserted.
    reportqueue::ensureTable(tdb.db());
    // Two lines long, so the messages view can be checked to show the whole text, not just the
    // first line.
    const QString refusal = QStringLiteral("ERROR INVALID_INVOICE_REFERENCE: A módosított számla nem létezik.\n"
                                           "WARNING: a második üzenet is látszik teljes terjedelmében.");
    // Three entries, one per state: 101 accepted with a transaction, 102 refused with a
    // transaction and the two-line message, 103 waiting to retry with a next-try time and no
    // transaction.
    tdb.exec(QStringLiteral("insert into NAVSOR (SZLASZAM, MUVELET, MODINDEX, ALLAPOT, PROBAK, KOVETKEZO, TRANZAKCIO, UZENET, "
                            "LETREHOZVA, MODOSITVA) values "
                            "(101, 'CREATE', 0, 'OK', 1, null, '4Q1FJZ5XLCLCDGAU', 'DONE', now(), now()), "
                            "(102, 'CREATE', 0, 'HIBA', 2, null, '4Q1FJZ5XLCLCDGAV', '") + refusal + QStringLiteral("', now(), now()), "
                            "(103, 'STORNO', 1, 'UJRA', 3, '2026-03-02 10:15:00', null, 'HTTP 500', now(), now())"));
    QList<qint64> woken;
    // The hook records every invoice number the queue is woken for. Resending 102 must record it
    // exactly once, and the refused resend of 101 must record nothing.
    reportqueue::setQueuedHook([&](qint64 number) { woken << number; });
    // Resets the hook even when an ASSERT leaves the test early, so the lambda capturing `woken`
    // cannot outlive it.
    const auto unhook = qScopeGuard([] { reportqueue::setQueuedHook({}); });

    TFormNavSor w(tdb.db());
    w.show();
    QAbstractItemModel* m = w.grid()->model();
    // Joins the first six columns with '|': invoice number, operation, state text, tries, next
    // try, transaction.
    const auto rowText = [m](int r) {
        QStringList cells;
        for (int c = 0; c < 6; ++c) cells << m->index(r, c).data().toString();
        return cells.join(QLatin1Char('|'));
    };
    using reportqueue::State;
    // Newest first, each with its state text, tries, next try (only while it waits) and transaction.
    ASSERT_EQ(m->rowCount(), 3);
    // Compared only up to the first space, which cuts the next-try column after its date
    // "2026.03.02", so the time format does not matter.
    EXPECT_EQ(rowText(0).section(QLatin1Char(' '), 0, 0), QStringLiteral("103|STORNO|%1|3|2026.03.02").arg(reportqueue::stateText(State::Retry)));
    EXPECT_TRUE(rowText(0).endsWith(QLatin1Char('|'))) << "no transaction yet";
    EXPECT_EQ(rowText(1), QStringLiteral("102|CREATE|%1|2||4Q1FJZ5XLCLCDGAV").arg(reportqueue::stateText(State::Refused)));
    EXPECT_EQ(rowText(2), QStringLiteral("101|CREATE|%1|1||4Q1FJZ5XLCLCDGAU").arg(reportqueue::stateText(State::Accepted)));

    // The refused entry: its messages in full, and "Újraküldés" puts it back in line.
    w.grid()->setCurrentIndex(m->index(1, 0));
    EXPECT_EQ(w.messagesView()->toPlainText(), refusal);
    EXPECT_TRUE(w.resendButton()->isEnabled());
    // Resending a refused entry asks nothing. It sets ALLAPOT to VAR, which the grid shows as the
    // Waiting state text, and calls the hook with 102.
    QTest::mouseClick(w.resendButton(), Qt::LeftButton);
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join('|').toStdString();
    EXPECT_EQ(rows(QStringLiteral("select ALLAPOT from NAVSOR where SZLASZAM = 102")).value(0), QStringLiteral("VAR"));
    EXPECT_EQ(woken, QList<qint64>{102});
    EXPECT_EQ(w.selected()->invoiceNumber, 102) << "the same entry stays selected";
    EXPECT_EQ(m->index(1, 2).data().toString(), reportqueue::stateText(State::Waiting));

    // The accepted entry cannot be sent again: the button is off, and the call says why.
    w.grid()->setCurrentIndex(m->index(2, 0));
    EXPECT_FALSE(w.resendButton()->isEnabled());
    // Called directly, the refused resend explains itself in a message, leaves the row OK and does
    // not wake the queue.
    EXPECT_FALSE(w.resendSelected());
    EXPECT_TRUE(prompts.wasAsked(QStringLiteral("101 számú számla adatszolgáltatása nem küldhető újra"))) << prompts.texts().join('|').toStdString();
    EXPECT_EQ(rows(QStringLiteral("select ALLAPOT from NAVSOR where SZLASZAM = 101")).value(0), QStringLiteral("OK"));
    EXPECT_EQ(woken, QList<qint64>{102});

    // "&Frissítés" shows what the sender did meanwhile.
    tdb.exec(QStringLiteral("update NAVSOR set ALLAPOT = 'OK', UZENET = 'DONE' where SZLASZAM = 103"));
    w.findChild<QPushButton*>(QStringLiteral("BtnFrissites"))->click();
    EXPECT_EQ(m->index(0, 2).data().toString(), reportqueue::stateText(State::Accepted));
    EXPECT_EQ(w.selected()->invoiceNumber, 101);
}
