// The print command's plan and run against a real company database: the copy counter over
// successive prints, the captions and totals of every copy as the print hook receives its pages,
// the printer setting of each document, the extra Hungarian copies, the e-mail copy and the
// settings remembered in [PRNINI].
#include "InvoicingFixture.h"
#include "IniFile.h"
#include "LayoutWriter.h"
#include "PrintRun.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace printing;

namespace {

// Every element gets the same horizontal span (100 to 900) and a height of 40 below `top`, so
// callers only choose the kind, name, text and vertical place; a Field element is created with
// empty text, and its value comes from the print.
layout::Element element(layout::Kind kind, const QString& name, const QString& text, int top) {
    layout::Element e;
    e.kind = kind;
    e.left = 100;
    e.top = top;
    e.right = 900;
    e.bottom = top + 40;
    e.fontName = QStringLiteral("Arial");
    e.fontSize = 4;
    e.name = name;
    e.text = text;
    return e;
}

/// What one rendered copy showed when its first page reached the printer (or the e-mail step).
struct Seen {
    // The copy number as the holder's PLD variable gives it, right-justified to three characters,
    // e.g. "  1" for the first counted copy and "  0" for a draft.
    QString pld;
    QString caption;
    QString total;
    QString title;
    QString layout; ///< the text of the layout's TXT element "JEL": which layout printed it
    int setting = 0; ///< printer setting of its first page; 0: not printed (e-mailed)
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of Seen, field by field.
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this overload by name and uses it to print a Seen in failure messages, so a
// mismatch shows all six fields instead of raw bytes.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << '{' << s.pld.toStdString() << '|' << s.caption.toStdString() << '|' << s.total.toStdString() << '|'
        << s.title.toStdString() << '|' << s.layout.toStdString() << '|' << s.setting << '}';
}

struct PrintRunTest : invtest::InvoicingTest {
    render::LayoutHolder holder;
    // holder is declared above ctx, so it is constructed before ctx is built from it; the three
    // trailing braces leave the remaining context members empty.
    PrintContext ctx{db(), ini, *afak, programFolder, companyFolder, holder, {}, {}, {}};
    // One entry per rendered copy that reached the print hook, taken when that copy's first
    // document is printed.
    std::vector<Seen> seen;
    std::vector<int> settings; ///< every document printed, in order
    std::vector<int> emailed;  ///< copy indexes handed to the e-mail step
    // How many times the run called the wait hook; a run that stops at a failing printer must
    // leave it at 0.
    int waits = 0;

    // Two layouts are written, one marked ALAP and one marked MAGYAR, along with two language
    // files whose SZLA_STR differ; the `layout` and `title` fields of a Seen then show which
    // layout and language a copy was printed with.
    PrintRunTest() {
        saveLayout(QStringLiteral("SZLA.FRM"), QStringLiteral("ALAP"));
        saveLayout(QStringLiteral("SZLA_MAGYAR.FRM"), QStringLiteral("MAGYAR"));
        writeLanguage(QStringLiteral("ANGOL.INI"), QStringLiteral("INVOICE"));
        writeLanguage(QStringLiteral("MAGYAR.INI"), QStringLiteral("SZÁMLA"));
    }

    /// A layout whose header shows `mark` and the copy caption; with `lines` its item band prints
    /// every line's article code (a long invoice then takes several pages); with `picture` the
    /// header shows that picture file.
    void saveLayout(const QString& file, const QString& mark, bool lines = false, const QString& picture = {}) {
        layout::Layout l;
        // Three sections: header, item band and closing. The header carries the JEL mark at 100
        // and the PLDSTR caption field at 200; the item band stays empty unless `lines` is set.
        l.sections = {layout::Section{QStringLiteral("Fejléc"),
                                      {element(layout::Kind::Text, QStringLiteral("JEL"), mark, 100),
                                       element(layout::Kind::Field, QStringLiteral("PLDSTR"), {}, 200)}},
                      layout::Section{QStringLiteral("Tétel"), {}}, layout::Section{QStringLiteral("Záró"), {}}};
        if (lines) l.sections[1].elements.push_back(element(layout::Kind::Field, QStringLiteral("CIKKSZ"), {}, 0));
        if (!picture.isEmpty()) l.sections[0].elements.push_back(element(layout::Kind::Bitmap, {}, picture, 400));
        QString error;
        // An ASSERT inside a helper returns only from the helper, not from the test, so a failed
        // save is reported while the test goes on running.
        ASSERT_TRUE(layout::save(l, companyFolder + QLatin1Char('/') + file, layout::FontScale{}, &error))
            << error.toStdString();
    }
    void writeLanguage(const QString& file, const QString& title) {
        IniFile f(companyFolder + QLatin1Char('/') + file);
        f.writeString(QStringLiteral("INI"), QStringLiteral("SZLA_STR"), title);
        ASSERT_TRUE(f.save());
    }

    // Called from inside the print hook while the copy is still loaded in the holder, so the
    // lookups return the values of the copy being printed. The JEL text is found by scanning every
    // element of the loaded layout.
    Seen current(int setting) const {
        QString mark;
        holder.layout().forEachElement([&](const layout::Element& e) {
            if (e.name == QLatin1String("JEL")) mark = e.text;
        });
        return Seen{holder.lookup(QStringLiteral("PLD")), holder.lookup(QStringLiteral("PLDSTR")),
                    holder.lookup(QStringLiteral("OSSZPLD")), holder.lookup(QStringLiteral("FOCIM")), mark, setting};
    }

    RunHooks hooks() {
        RunHooks h;
        // Each document's setting is logged, but only document 1 adds a Seen, so a copy spread
        // over several documents still gives exactly one entry. Returning true tells the run that
        // the printer took the job.
        h.print = [this](const render::RecordedDocument& d, int setting, QString*) {
            EXPECT_FALSE(d.pages.empty());
            settings.push_back(setting);
            if (d.number == 1) seen.push_back(current(setting));
            return true;
        };
        h.wait = [this](int) { ++waits; };
        // The default e-mail hook only checks that the copy carries documents and logs its index.
        // The e-mail-only case replaces it.
        h.email = [this](const EmailCopy& c) {
            EXPECT_TRUE(c.documents && !c.documents->empty());
            emailed.push_back(c.copyIndex);
        };
        return h;
    }

    // The EXPECT lets a failed plan return a default-built PrintPlan, so the test reports the
    // error and carries on instead of aborting.
    PrintPlan plan(qint64 number, const PrintSettings& s = {}) {
        PrintPlan p;
        QString error;
        EXPECT_TRUE(planPrint(db(), s, number, &p, &error)) << error.toStdString();
        return p;
    }
    // nextCopyNumber gives the number the next copy would get, so one less is the count so far.
    // For example, after two counted copies it returns 3, and this returns 2.
    int counter(qint64 number) { return nextCopyNumber(db(), number) - 1; }
};

TEST_F(PrintRunTest, CopiesCaptionsAndTheCounterOverSuccessivePrints) {
    // Each case prints one invoice several times; every print is planned from the database as
    // the dialog would be opened, then run with the choice the user made.
    struct Print {
        bool finaliseBefore = false;
        int plannedCopies;
        int plannedPrinted;
        PrintChoice choice;
        std::vector<Seen> seen;
        std::vector<int> emailed;
        int counterAfter;
    };
    struct Case {
        const char* name;
        int method;
        int state; // SZLAJEL
        std::vector<Print> prints;
    };
    // Builds a printer choice with the given copies and extra Hungarian copies; the language
    // defaults to MAGYAR, which picks the MAGYAR-marked layout and the SZÁMLA title.
    auto paper = [](int copies, int extra = 0, const QString& language = QStringLiteral("MAGYAR")) {
        PrintChoice c;
        c.copies = copies;
        c.hungarianCopies = extra;
        c.language = language;
        return c;
    };
    // Printer off and e-mail on, with copy 2 chosen for the e-mail and one copy rendered.
    PrintChoice emailOnly;
    emailOnly.toPrinter = false;
    emailOnly.email = true;
    emailOnly.emailCopy = 2;
    emailOnly.copies = 1;

    // The caption of a first copy is taken from the company settings, while the other captions are
    // fixed literals.
    const QString first = ini.ELSO_PLD_STR;
    const QString second = QStringLiteral("2. Példány ");
    const QString duplicate = QStringLiteral("1. Másolat");
    const QString title = QStringLiteral("SZÁMLA");
    const QString draftTitle = QStringLiteral("SZÁMLA TERVEZET");
    const QString hu = QStringLiteral("MAGYAR");
    const QString en = QStringLiteral("INVOICE");
    const QString base = QStringLiteral("ALAP");
    // In the first case, the first print plans 2 copies with 0 printed and renders "  1" and "  2"
    // with total " 2", leaving the counter at 2. The second print then plans 1 copy with 2
    // printed, and its single copy becomes "  3" under the duplicate caption, leaving the counter
    // at 3.
    const QList<Case> cases = {
        {"final invoice: two copies, then a duplicate",
         2,
         1,
         {{false, 2, 0, paper(2),
           {{"  1", first, " 2", title, hu, 2}, {"  2", second, " 2", title, hu, 2}}, {}, 2},
          {false, 1, 2, paper(1), {{"  3", duplicate, " 1", title, hu, 2}}, {}, 3}}},
        {"postal cheque: the first page of copy 1 goes to the cheque printer",
         4,
         1,
         {{false, 2, 0, paper(2),
           {{"  1", first, " 2", title, hu, 1}, {"  2", second, " 2", title, hu, 2}}, {}, 2}}},
        {"draft: no caption, counter 0; after finalising the first print is the original",
         2,
         0,
         {{false, 1, 0, paper(1), {{"  0", "", " 1", draftTitle, hu, 2}}, {}, 0},
          {false, 1, 0, paper(1), {{"  0", "", " 1", draftTitle, hu, 2}}, {}, 0},
          {true, 2, 0, paper(1), {{"  1", first, " 1", title, hu, 2}}, {}, 1}}},
        {"printer unticked, e-mail only: rendered and sent, not printed, not counted",
         2,
         1,
         {{false, 2, 0, paper(1), {{"  1", first, " 1", title, hu, 2}}, {}, 1},
          {false, 1, 1, emailOnly, {}, {1}, 1}}},
        {"two copies in English and one extra Hungarian copy",
         2,
         1,
         {{false, 2, 0, paper(2, 1, QStringLiteral("ANGOL")),
           {{"  1", first, " 3", en, base, 2}, {"  2", second, " 3", en, base, 2}, {"  3", duplicate, " 3", title, hu, 2}},
           {}, 3}}},
    };
    // Each case gets a fresh invoice number from 501 upward, so copy counters from earlier cases
    // never mix with later ones.
    qint64 number = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        addInvoice(int(number), c.method, 1, false);
        // SZLAJEL 0 makes the invoice a draft and 1 makes it final; the state is set before the
        // first plan of the case.
        tdb.exec(QStringLiteral("UPDATE SZLAFEJ SET SZLAJEL=%1 WHERE SZLASZAM=%2").arg(c.state).arg(number));
        int at = 0;
        for (const Print& p : c.prints) {
            SCOPED_TRACE(++at);
            // Finalising between prints of a draft changes the plan to 2 copies. The counter was
            // never moved by the draft prints, so the next copy is "  1" with the original
            // caption.
            if (p.finaliseBefore) tdb.exec(QStringLiteral("UPDATE SZLAFEJ SET SZLAJEL=1 WHERE SZLASZAM=%1").arg(number));
            const PrintPlan pl = plan(number);
            EXPECT_EQ(pl.copies, p.plannedCopies);
            EXPECT_EQ(pl.printed, p.plannedPrinted);
            seen.clear();
            emailed.clear();
            RunHooks h = hooks();
            // When the printer is unticked, the replacement hook checks that the one-page copy
            // goes to e-mail while the count still shows the copy printed before.
            if (!p.choice.toPrinter) {
                // Nothing reaches the printer: the e-mail step sees the copy.
                h.email = [this](const EmailCopy& copy) {
                    emailed.push_back(copy.copyIndex);
                    EXPECT_EQ(copy.pages, 1);
                    EXPECT_EQ(current(0).pld, "  1") << "the count as it stands";
                };
            }
            QString error;
            RunResult result;
            ASSERT_TRUE(runPrint(ctx, pl, p.choice, h, &result, &error)) << error.toStdString();
            EXPECT_EQ(seen, p.seen);
            EXPECT_EQ(emailed, p.emailed);
            EXPECT_EQ(counter(number), p.counterAfter);
            // Extra Hungarian copies are added only when printing to paper. In the English case 2
            // + 1 = 3 copies are rendered, while the e-mail-only choice renders 1.
            EXPECT_EQ(result.rendered, p.choice.copies + (p.choice.toPrinter ? p.choice.hungarianCopies : 0));
        }
    }
}

TEST_F(PrintRunTest, DialogPlanFollowsTheInvoiceStateAndTheSettings) {
    addInvoice(601, 2, 1, false);
    addInvoice(602, 2, 1, false);
    tdb.exec("UPDATE SZLAFEJ SET SZLAJEL=0 WHERE SZLASZAM=602");
    // A counter row holding 0 must plan like a missing row: as a final invoice never printed.
    tdb.exec("INSERT INTO SZLAPLD (SZMSZAM, PLD) VALUES ('0000000601', 0)");

    PrintSettings s;
    s.copies = 3;
    s.hungarianCopies = 2;
    s.pdfFolder = QStringLiteral("/tmp/pdf/");
    s.waitSeconds = 4;
    s.hungarianPanel = true;

    // Never printed final invoice (a counter row of 0 counts as never printed): the printer box
    // is ticked and locked, at least one copy, the copies remembered afterwards.
    PrintPlan p = plan(601, s);
    EXPECT_TRUE(p.final);
    EXPECT_EQ(p.copies, 3);
    EXPECT_EQ(p.hungarianCopies, 2);
    EXPECT_TRUE(p.rememberCopies);
    EXPECT_TRUE(p.printerTicked);
    EXPECT_FALSE(p.printerEnabled);
    EXPECT_EQ(p.copiesMinimum, 1);
    // The PDF name is the settings folder followed by SZLA, the invoice number and ".pdf".
    EXPECT_EQ(p.pdfName, "/tmp/pdf/SZLA601.pdf");
    EXPECT_EQ(p.waitSeconds, 4);

    // Printed before: one copy, the box free, copies may be 0.
    tdb.exec("UPDATE SZLAPLD SET PLD=2 WHERE SZMSZAM=601");
    p = plan(601, s);
    EXPECT_EQ(p.copies, 1);
    EXPECT_EQ(p.printed, 2);
    EXPECT_FALSE(p.rememberCopies);
    EXPECT_TRUE(p.printerEnabled);
    EXPECT_EQ(p.copiesMinimum, 0);

    // A draft: one copy, the box free. A hidden panel asks for no extra Hungarian copies.
    s.hungarianPanel = false;
    p = plan(602, s);
    EXPECT_FALSE(p.final);
    EXPECT_EQ(p.copies, 1);
    EXPECT_TRUE(p.printerEnabled);
    EXPECT_EQ(p.hungarianCopies, 0);

    QString error;
    // An unknown invoice number fails the plan and names the number in the message.
    EXPECT_FALSE(planPrint(db(), s, 999, &p, &error));
    EXPECT_EQ(error, "Nem létezik a(z) 999 számú számla.");
}

// The values read here come from the company's BLV.INI as the fixture left it, before anything is
// remembered.
TEST_F(PrintRunTest, SettingsAreReadAndRememberedInPrnini) {
    IniFile f(companyFolder + QStringLiteral("/BLV.INI"));
    PrintSettings s = readPrintSettings(f);
    EXPECT_EQ(s.copies, 2);
    EXPECT_EQ(s.hungarianCopies, 0);
    EXPECT_EQ(s.waitSeconds, 1);
    EXPECT_FALSE(s.hungarianPanel);

    PrintPlan first;
    first.rememberCopies = true;
    PrintChoice c;
    c.copies = 3;
    c.hungarianCopies = 1;
    c.pdf = true;
    // The surrounding spaces are trimmed and the file name is cut off, so the folder remembered is
    // "/srv/szamlak/".
    c.pdfPath = QStringLiteral(" /srv/szamlak/SZLA7.pdf ");
    rememberChoice(f, first, c);
    EXPECT_EQ(f.readString("PRNINI", "PLD"), "3");
    EXPECT_EQ(f.readString("PRNINI", "MAGYARPLD"), "1");
    EXPECT_EQ(f.readString("PRNINI", "PDFDIR"), "/srv/szamlak/");

    // A later print remembers the PDF folder only.
    PrintPlan later;
    c.copies = 5;
    c.pdfPath = QStringLiteral("masik/SZLA8.pdf");
    rememberChoice(f, later, c);
    EXPECT_EQ(f.readString("PRNINI", "PLD"), "3");
    EXPECT_EQ(f.readString("PRNINI", "PDFDIR"), "masik/");
    EXPECT_EQ(readPrintSettings(f).pdfFolder, "masik/");
}

TEST_F(PrintRunTest, TheEmailCopyRule) {
    struct Case {
        bool email;
        bool toPrinter;
        int emailCopy;
        int printed;
        int copyIndex;
        bool sent;
    };
    // With the printer on, the copy sent in these rows is the one where printed + copyIndex equals
    // emailCopy (0 + 2 = 2, 2 + 2 = 4). With the printer off, the copy at index 1 is sent although
    // 2 + 1 ≠ 2, and with e-mail off nothing is sent.
    const Case cases[] = {
        {true, true, 2, 0, 2, true},  {true, true, 2, 0, 1, false}, {true, true, 4, 2, 2, true},
        {true, true, 4, 2, 4, false}, {true, false, 2, 2, 1, true}, {false, false, 2, 2, 1, false},
    };
    for (const Case& c : cases) {
        PrintChoice choice;
        choice.email = c.email;
        choice.toPrinter = c.toPrinter;
        choice.emailCopy = c.emailCopy;
        EXPECT_EQ(emailsCopy(choice, c.printed, c.copyIndex), c.sent)
            << c.email << c.toPrinter << c.emailCopy << '/' << c.printed << '/' << c.copyIndex;
    }
}

// The first copy is rendered and its print fails. The run returns the printer's own message, makes
// no second copy and never reaches a wait.
TEST_F(PrintRunTest, APrinterThatFailsStopsTheRun) {
    addInvoice(701, 2, 1, false);
    const PrintPlan p = plan(701);
    PrintChoice c;
    c.copies = 2;
    RunHooks h = hooks();
    h.print = [](const render::RecordedDocument&, int, QString* error) {
        *error = QStringLiteral("A nyomtató nem indítható.");
        return false;
    };
    QString error;
    RunResult r;
    EXPECT_FALSE(runPrint(ctx, p, c, h, &r, &error));
    EXPECT_EQ(error, "A nyomtató nem indítható.");
    EXPECT_EQ(r.rendered, 1) << "the second copy is not made";
    EXPECT_EQ(waits, 0);
}

TEST_F(PrintRunTest, ACopyIsCountedOnlyWhenAllItsPagesReachedThePrinter) {
    struct Case {
        const char* name;
        int copies;
        int lines;           ///< 150 lines take three pages: two printer jobs a copy
        QString picture;     ///< a picture file of the layout's header
        int failingJob;      ///< the printer job that fails (1-based over the run); 0: none
        // Expected count of jobs the printer accepted before the failure.
        int printedJobs;
        int counterAfter;
    };
    const Case cases[] = {
        {"the printer refuses the first job", 2, 1, {}, 1, 0, 0},
        {"the printer fails on the second job of a three-page copy", 1, 150, {}, 2, 1, 0},
        {"the printer fails on the second copy", 2, 1, {}, 2, 1, 1},
        {"the logo picture is missing", 2, 1, QStringLiteral("nincs_logo.bmp"), 0, 0, 0},
    };
    qint64 number = 720;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout is saved again for each case, so the item band and the picture apply to that
        // case only.
        saveLayout(QStringLiteral("SZLA_MAGYAR.FRM"), QStringLiteral("MAGYAR"), c.lines > 1, c.picture);
        addInvoice(int(++number), 2, c.lines, false);
        const PrintPlan p = plan(number);
        ASSERT_EQ(p.copies, 2);
        PrintChoice choice;
        choice.copies = c.copies;
        int jobs = 0;
        int printed = 0;
        RunHooks h = hooks();
        // Jobs are numbered from 1 across the whole run, so failingJob 2 is either the second job
        // of the same copy or the first job of the second copy, depending on the case.
        h.print = [&](const render::RecordedDocument&, int, QString* error) {
            if (++jobs == c.failingJob) {
                *error = QStringLiteral("A nyomtatás megszakadt.");
                return false;
            }
            ++printed;
            return true;
        };
        QString error;
        EXPECT_FALSE(runPrint(ctx, p, choice, h, nullptr, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(printed, c.printedJobs);
        // Only whole copies are counted: failing on the second job of a three-page copy leaves 0,
        // while failing on the second copy still counts the first.
        EXPECT_EQ(counter(number), c.counterAfter);

        // Printed again, the copies that never reached the printer whole are made again: with
        // nothing counted the first one is still the original.
        saveLayout(QStringLiteral("SZLA_MAGYAR.FRM"), QStringLiteral("MAGYAR"), c.lines > 1);
        const PrintPlan again = plan(number);
        EXPECT_EQ(again.printed, c.counterAfter);
        seen.clear();
        PrintChoice one;
        one.copies = 1;
        ASSERT_TRUE(runPrint(ctx, again, one, hooks(), nullptr, &error)) << error.toStdString();
        ASSERT_EQ(seen.size(), 1u);
        // The reprinted copy's number is one more than the count so far, right-justified: with
        // counterAfter 1 it is "  2", and with 0 it is "  1".
        EXPECT_EQ(seen[0].pld, QString::number(c.counterAfter + 1).rightJustified(3));
        if (c.counterAfter == 0) {
            EXPECT_EQ(seen[0].caption, ini.ELSO_PLD_STR);
        }
        EXPECT_EQ(counter(number), c.counterAfter + 1);
    }
}

// Of two copies printed with a PDF chosen, the PDF must contain the first copy's caption and no
// "Példány" caption, though the printer still saw the second copy.
TEST_F(PrintRunTest, ThePdfOfATwoCopyPrintHoldsTheOriginal) {
    addInvoice(731, 2, 1, false);
    const PrintPlan p = plan(731);
    PrintChoice choice;
    choice.copies = 2;
    choice.pdf = true;
    choice.pdfPath = companyFolder + QStringLiteral("/SZLA731.pdf");
    QString error;
    ASSERT_TRUE(runPrint(ctx, p, choice, hooks(), nullptr, &error)) << error.toStdString();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].caption, QStringLiteral("2. Példány "));
    QProcess text;
    // Requires pdftotext on the test machine; its output goes to standard output because of the
    // "-" argument.
    text.start(QStringLiteral("pdftotext"), {choice.pdfPath, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(pdf.contains(ini.ELSO_PLD_STR)) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("Példány"))) << pdf.toStdString();
}

TEST_F(PrintRunTest, PagesBreakOnThePaperOfThePrinter) {
    saveLayout(QStringLiteral("SZLA_MAGYAR.FRM"), QStringLiteral("MAGYAR"), true);
    addInvoice(741, 4, 100, false);
    struct Case {
        const char* name;
        QSize cheque;
        QSize plain;
        bool pdf;
        int pages;
    };
    // 100 lines: two A4 pages, or three A5 ones; a PDF does not change where the paper breaks.
    const Case cases[] = {
        {"A4", {2100, 2970}, {2100, 2970}, false, 2},
        {"A4 with a PDF", {2100, 2970}, {2100, 2970}, true, 2},
        {"A5 cheque form, A4 plain paper", {1480, 2100}, {2100, 2970}, false, 3},
        {"A5 plain paper, the cheque form's paper decides", {2100, 2970}, {1480, 2100}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the counters makes every case plan the invoice as never printed, so the same
        // plan is made each time.
        tdb.exec("DELETE FROM SZLAPLD");
        const PrintPlan p = plan(741);
        PrintChoice choice;
        choice.copies = 1;
        choice.pdf = c.pdf;
        choice.pdfPath = companyFolder + QStringLiteral("/SZLA741.pdf");
        RunHooks h = hooks();
        std::vector<int> asked;
        // The hook answers with the cheque paper for setting 1 and the plain paper otherwise, and
        // records each setting it is asked about.
        h.paper = [&](int setting) {
            asked.push_back(setting);
            return setting == 1 ? c.cheque : c.plain;
        };
        RunResult r;
        QString error;
        ASSERT_TRUE(runPrint(ctx, p, choice, h, &r, &error)) << error.toStdString();
        EXPECT_EQ(asked, std::vector<int>{1}) << "copy 1 of a postal cheque invoice starts on the cheque form";
        EXPECT_EQ(holder.pageCount(), c.pages);
        // The one copy reaches the printer as two documents.
        EXPECT_EQ(r.printedDocuments, 2);
    }
}

// Only the Hungarian layout of method 2 is written with a SZLASZAM field, under a lowercase name.
TEST_F(PrintRunTest, LayoutNumberFormatOfThePaymentMethod) {
    // Method 2 has its own Hungarian layout whose SZLASZAM field shows the number in a frame of text.
    layout::Layout l;
    l.sections = {layout::Section{QStringLiteral("Fejléc"),
                                  {element(layout::Kind::Field, QStringLiteral("szlaszam"), QStringLiteral("{TXT}Sz: {MEZO}"), 100)}}};
    QString error;
    ASSERT_TRUE(layout::save(l, companyFolder + QStringLiteral("/SZLA2_MAGYAR.FRM"), layout::FontScale{}, &error));
    // The {TXT} part supplies "Sz: " and {MEZO} takes the number, giving "Sz: 0000123".
    EXPECT_EQ(layoutNumberFormat(programFolder, companyFolder, 2, QStringLiteral("0000123")), "Sz: 0000123");
    // Method 3 falls back to SZLA_MAGYAR.FRM, which has no SZLASZAM field: the number as it is.
    EXPECT_EQ(layoutNumberFormat(programFolder, companyFolder, 3, QStringLiteral("0000123")), "0000123");
}

} // namespace
