/*
 * Builds the form rows that both invoice list windows share and runs the write-then-preview step
 * they both end with. addCommon creates the range boxes, the order combo and the date edit as
 * children of `owner` and adds them to `form`; the windows read them back through `number` and the
 * combo's index. writeAndPreview connects the database, calls the window's own writer and turns
 * the result's status into a prompt or a previewer start. Its return value decides whether the
 * window closes.
 */
#include "ListControls.h"

#include "DatabaseError.h"
#include "InvoiceLists.h"
#include "Previewer.h"
#include "Prompt.h"
#include "TUniSQLDatabase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace listcontrols {

Common addCommon(QWidget* owner, QFormLayout* form) {
    Common c;
    // Each range box starts at "0" and its validator, owned by the box, lets through at most 15
    // digits. So the largest value is 999999999999999, far below the qint64 limit of about 9.2e18,
    // and `number` cannot overflow.
    const auto numberBox = [owner](const char* name) {
        auto* e = new QLineEdit(QStringLiteral("0"), owner);
        e->setObjectName(QLatin1String(name));
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,15}")), e));
        e->setMaximumWidth(140);
        return e;
    };
    c.from = numberBox("EditTol");
    c.to = numberBox("EditIg");
    c.order = new QComboBox(owner);
    c.order->setObjectName(QStringLiteral("ComboSorrend"));
    c.order->addItems(reports::listOrderTexts());
    // The windows turn the current index back into ListOrder with a plain cast, so item n of
    // listOrderTexts stands for enum value n.
    c.order->setCurrentIndex(int(reports::ListOrder::Number));
    c.date = new QDateEdit(QDate::currentDate(), owner);
    c.date->setObjectName(QStringLiteral("DateKelte"));
    c.date->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    c.date->setCalendarPopup(true);
    form->addRow(QStringLiteral("Számla számtól:"), c.from);
    form->addRow(QStringLiteral("Számla számig:"), c.to);
    form->addRow(QStringLiteral("Lista sorrend:"), c.order);
    form->addRow(QStringLiteral("Lista kelte:"), c.date);
    return c;
}

// toLongLong gives 0 for a text it cannot read, so "" reads as 0, and "000123" reads as 123.
qint64 number(const QLineEdit* box) { return box->text().toLongLong(); }

bool writeAndPreview(TUniSQLDatabase& db, const std::function<reports::ListResult()>& write, const QString& folder) {
    // A connection failure is shown, and false keeps the window open; `write` is then never
    // called.
    try {
        if (!db.Connected()) db.setConnected(true);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    const reports::ListResult r = write();
    // An empty list is a plain message rather than an error, but it still keeps the window open so
    // the range can be changed.
    if (r.status == reports::ListResult::Status::NoRows) {
        prompt::message(QStringLiteral("Üzenet"), r.message);
        return false;
    }
    if (r.status == reports::ListResult::Status::Failed) {
        prompt::error(QStringLiteral("HIBA!"), r.message);
        return false;
    }
    // A previewer that is missing or fails has shown its message; the files stay written.
    reports::runPreviewer(r.dataFile, folder);
    // True as soon as the files are written, whatever the previewer did.
    return true;
}

} // namespace listcontrols
