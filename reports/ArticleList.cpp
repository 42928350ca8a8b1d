/*
 * Builds the article list from the CIKK table, ordered by article number. A report tree is built
 * from one group holding a header and a detail band bound to the query, and writeListReport writes
 * it as Cikk_Lista.xml. The command wrapper rejects any option and turns a database error into
 * exit code 1.
 */
#include "ArticleList.h"

#include "DatabaseError.h"
#include "ReportComponents.h"
#include "TUniSQLQuery.h"

namespace reports {

ListRun writeArticleList(TUniSQLDatabase& db, const QString& folder, const QDate& madeOn) {
    TUniSQLQuery query;
    query.setDatabase(&db);
    query.setSQL(QStringLiteral("select CIKKSZ, MEGN, TERMJELZ, MEEGYS, AFA, MSZ, EGYSAR1, KEREKITES from CIKK order by CIKKSZ"));
    query.open();
    // No articles means no file is written; the NoRows status and message come back instead.
    if (query.isEmpty()) return {ListRun::Status::NoRows, noRowsMessage(), {}};
    DataSource src;
    // The report refers to the local query through src, so both must outlive writeListReport
    // below.
    src.dataset = &query;

    Report report(QStringLiteral("Cikk_lista"), &src);
    Component& group = report.root().add(Tag::Group, QStringLiteral("WGroup1"));
    Component& head = group.add(Tag::Header, QStringLiteral("WHeader1"));
    head.width = 760, head.height = 50;
    head.addLabel(QStringLiteral("WLabel1"), QStringLiteral("Készült:"), 4, 2, 60, 16);
    head.addHintField(QStringLiteral("WFKeszult"), madeOn.toString(QStringLiteral("yyyy.MM.dd")), 66, 2, 90, 16);
    Component& title = head.addLabel(QStringLiteral("WLabel2"), QStringLiteral("Cikk Lista"), 280, 2, 200, 20);
    title.font.size = 14, title.font.bold = true, title.alignment = Alignment::Center;
    Component& page = head.add(Tag::PageNo, QStringLiteral("WPageNo1"));
    page.left = 660, page.top = 2, page.width = 36, page.height = 16, page.alignment = Alignment::Right;
    head.addLabel(QStringLiteral("WLabel3"), QStringLiteral(".lap"), 700, 2, 40, 16);

    // The columns: label caption, field, left, width; the last two numbers right-aligned.
    struct Column { const char* caption; const char* field; int left, width; };
    const Column columns[] = {{"Cikk", "CIKKSZ", 4, 100},        {"Megnevezés", "MEGN", 106, 210},
                              {"Termék j.szám", "TERMJELZ", 318, 90}, {"Meny.egys.", "MEEGYS", 410, 60},
                              {"ÁFA", "AFA", 472, 36},           {"Munka szám", "MSZ", 510, 80},
                              {nullptr, "EGYSAR1", 592, 90},     {nullptr, "KEREKITES", 684, 60}};
    Component& detail = group.add(Tag::Detail, QStringLiteral("WDetail1"));
    detail.width = 760, detail.height = 18;
    // n and l number the field and label names. Fields start at WField2, and header labels
    // continue after WLabel3.
    int n = 2, l = 4;
    for (const Column& c : columns) {
        if (c.caption)
            head.addLabel(QStringLiteral("WLabel%1").arg(l++), QString::fromUtf8(c.caption), c.left, 30, c.width, 16).font.bold = true;
        Component& f = detail.addField(QStringLiteral("WField%1").arg(n++), &src, QLatin1String(c.field), c.left, 1, c.width, 16);
        // n is already incremented here, so for the column with index i it equals 3 + i. Only i =
        // 6 and 7, the two price columns, make it exceed 8.
        if (n > 8) f.alignment = Alignment::Right;
    }
    // Six captioned columns use WLabel4 to WLabel9, so l is 10 here. This one label, from 592 to
    // 744, covers both uncaptioned columns (592+90 and 684+60).
    head.addLabel(QStringLiteral("WLabel%1").arg(l), QStringLiteral("Egységár  Kerekítés"), 592, 30, 152, 16).font.bold = true;
    return writeListReport(report, folder, QStringLiteral("Cikk_Lista.xml"));
}

CommandResult articleListCommand(const QMap<QString, QString>& options, TUniSQLDatabase& db, const QString& folder) {
    // Any option is an error. QMap keeps its keys sorted, so the first key in sorted order is the
    // one reported.
    if (!options.isEmpty())
        return {2, QStringLiteral("Hibás paraméter: ") + options.firstKey() + QStringLiteral("\nHasználat: Bilvora --report cikk")};
    try {
        // A database error from opening the query becomes exit code 1.
        return commandResult(writeArticleList(db, folder));
    } catch (const EDatabaseError& e) {
        return {1, QStringLiteral("HIBA! ") + e.message()};
    }
}

} // namespace reports
