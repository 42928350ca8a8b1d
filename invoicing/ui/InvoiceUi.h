#pragma once
// Small helpers the invoice screens share: reading and writing fields by name, the configured
// table names, and amounts written with thousands separators.
#include <QList>
#include <QPair>
#include <QString>

class Dataset;
class TUniSQLDatabase;

namespace invoiceui {

/// The text of the field of the current record; empty when the dataset has no such field.
QString text(const Dataset& d, const char* name);
/// The integer of the field; `def` when the dataset has no such field.
int integer(const Dataset& d, const char* name, int def = 0);
double number(const Dataset& d, const char* name);
/// Sets the field from text when the dataset has it (the dataset is in edit or insert state).
void setText(Dataset& d, const char* name, const QString& value);
void setInteger(Dataset& d, const char* name, int value);
void setNumber(Dataset& d, const char* name, double value);

/// The configured names of the invoice and master tables (the running program's data window;
/// the plain names without one).
QString headerTable();
QString lineTable();
QString articleTable();
QString partnerTable();
QString methodTable();
QString categoryTable();

/// `value` with two decimals, "." as decimal point and a blank between thousands
/// ("1 234 567.50", "-1 000.00").
QString formatAmount(double value);

/// Runs one statement without a result on `db`, with the text parameters `params` (name, value
/// pairs) substituted as values. Returns nothing; throws EDatabaseError.
void exec(TUniSQLDatabase& db, const QString& sql, const QList<QPair<QString, QString>>& params = {});

} // namespace invoiceui
