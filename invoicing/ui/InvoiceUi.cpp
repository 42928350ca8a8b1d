/*
 * Implements the shared field helpers, the lookup of configured table names, amount formatting and
 * the statement runner that the invoice screens use, and keeps the process-wide hook set of
 * invoicescreens. Field access goes through findField, so a missing column gives a neutral value
 * (empty text, `def` or 0) and a write to it does nothing. Table names come from the running
 * program's data window when there is one. The hooks live in one function-local static: setHooks
 * replaces the whole set, and hooks() hands it out by reference.
 */
#include "InvoiceUi.h"
#include "InvoiceScreens.h"

#include "AppContext.h"
#include "Dataset.h"
#include "TUniSQLQuery.h"

#include <QPair>
#include <cmath>
#include <utility>

namespace invoiceui {

namespace {
Field* fieldOf(const Dataset& d, const char* name) { return d.findField(QString::fromLatin1(name)); }

// Reads the member through a pointer-to-member of TFormDB, which keeps each table getter below to
// one line. Without a context, or without a data window in it, the plain lowercase name is
// returned instead.
QString configured(QString TFormDB::*member, const char* plain) {
    const StartUpResult* ctx = appContext();
    return ctx && ctx->formDB ? (*ctx->formDB).*member : QString::fromLatin1(plain);
}
} // namespace

QString text(const Dataset& d, const char* name) {
    Field* f = fieldOf(d, name);
    return f ? f->asString() : QString();
}

int integer(const Dataset& d, const char* name, int def) {
    Field* f = fieldOf(d, name);
    return f ? f->asInteger() : def;
}

double number(const Dataset& d, const char* name) {
    Field* f = fieldOf(d, name);
    return f ? f->asFloat() : 0;
}

void setText(Dataset& d, const char* name, const QString& value) {
    if (Field* f = fieldOf(d, name)) f->setAsString(value);
}

void setInteger(Dataset& d, const char* name, int value) {
    if (Field* f = fieldOf(d, name)) f->setAsInteger(value);
}

void setNumber(Dataset& d, const char* name, double value) {
    if (Field* f = fieldOf(d, name)) f->setAsFloat(value);
}

QString headerTable() { return configured(&TFormDB::szlafej, "szlafej"); }
QString lineTable() { return configured(&TFormDB::szlatet, "szlatet"); }
QString articleTable() { return configured(&TFormDB::cikk, "cikk"); }
QString partnerTable() { return configured(&TFormDB::partner, "partner"); }
QString methodTable() { return configured(&TFormDB::fizmod, "fizmod"); }
QString categoryTable() { return configured(&TFormDB::szlakat, "szlakat"); }

QString formatAmount(double value) {
    QString digits = QString::number(std::fabs(value), 'f', 2);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    // Inserts blanks leftwards from the decimal point, every three digits. For example,
    // "1234567.50" has its point at 7, so blanks go in at 4 and then at 1, giving "1 234 567.50".
    // Using fabs keeps a minus sign out of this digit counting.
    for (qsizetype i = point - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(' '));
    // A value that rounds to zero is written without a sign.
    return (value < 0 && digits != QLatin1String("0.00") ? QStringLiteral("-") : QString()) + digits;
}

void exec(TUniSQLDatabase& db, const QString& sql, const QList<QPair<QString, QString>>& params) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(sql);
    for (const auto& p : params) q.SetParam(p.first, p.second);
    q.ExecSQL();
}

} // namespace invoiceui

namespace invoicescreens {

namespace {
// Built on first use, so calling hooks() before setHooks returns a set in which every hook is
// empty.
InvoiceHooks& hookStore() {
    static InvoiceHooks h;
    return h;
}
} // namespace

const InvoiceHooks& hooks() { return hookStore(); }
void setHooks(InvoiceHooks h) { hookStore() = std::move(h); }

} // namespace invoicescreens
