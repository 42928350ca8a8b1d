// The shipped user guide covers the daily work: a new user finds invoice entry, storno, printing,
// e-mail, cash vouchers, posting and backup through the help window's search, and every topic a
// window opens with F1 is a chapter of the guide.
#include "TFormSugo.h"

#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTextBrowser>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

const QString kGuide = QStringLiteral(BILVORA_SOURCE_DIR "/data/help/bilvora.html");

QString guideText() {
    QFile f(kGuide);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(HelpGuide, SearchFindsTheDailyWork) {
    TFormSugo help;
    help.setGuide(kGuide, {});
    ASSERT_FALSE(help.browser()->toPlainText().isEmpty());
    for (const char* word : {"storno", "sztornó", "Stornó", "Partner böngésző", "Rögzítés", "Véglegesit", "PDF",
                             "E-Mail küldés", "SMTP", "Pénztár bizonylat", "Cikklista importálása", "Könyvelési feladás", "Mentés",
                             "Visszatöltés", "Tételsorok", "Nyomtatás", "Számla lista", "Napi összesítő", "Cikk lista"}) {
        help.searchField()->setText(QString::fromUtf8(word));
        EXPECT_TRUE(help.findNext()) << word;
    }
}

TEST(HelpGuide, EveryTopicAndLinkHasItsChapter) {
    const QString html = guideText();
    ASSERT_FALSE(html.isEmpty());
    QSet<QString> ids;
    static const QRegularExpression id(QStringLiteral("id=\"([^\"]+)\""));
    for (auto m = id.globalMatch(html); m.hasNext();) ids << m.next().captured(1);
    // The topics the program's windows open with F1.
    for (const char* topic : {"tartalom", "inditas", "fokepernyo", "cegek", "partnerek", "torzsadatok", "2010", "cikkimport",
                              "szamlak", "szamlafej", "tetelsorok", "veglegesites", "storno", "nyomtatas", "email",
                              "penztar", "etiket", "listak", "napi", "kiegyenlites", "feladas", "mentes", "beallitasok", "billentyuk",
                              "navadat", "navbeallitas", "navafa", "navsor"})
        EXPECT_TRUE(ids.contains(QString::fromLatin1(topic))) << topic;
    static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    for (auto m = link.globalMatch(html); m.hasNext();) {
        const QString target = m.next().captured(1);
        EXPECT_TRUE(ids.contains(target)) << "a link to a missing chapter: " << target.toStdString();
    }

    // F1 on the invoice browser's storno opens the guide there, not at its beginning.
    TFormSugo help;
    help.resize(700, 500);
    help.show();
    help.setGuide(kGuide, QStringLiteral("storno"));
    EXPECT_GT(help.browser()->verticalScrollBar()->value(), 0);
}

} // namespace
