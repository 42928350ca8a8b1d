#pragma once
// Rules of the partner screens without windows: code proposals, the relation names, the checks
// of the partner form and the name search that the partner and invoice browsers share.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TUniSQLQuery;

namespace partners {

/// The names of the RELACIO values in list order: "Belföld", "Klf. EU", "Klf. nem EU".
const QStringList& relationNames();
/// The name shown for a RELACIO value: 1 "Klf. EU", 2 "Klf. nem EU", anything else "Belföld".
QString relationText(int relacio);

/// The code proposed for a new partner after the last code in code order (trimmed; empty counts
/// as "000000"). A first character sorting after "9" is a prefix that is kept; when the rest is a
/// number, the result is the prefix and the number + 1 padded with zeros to the rest's length
/// (A0041 -> A0042, 000099 -> 000100, K12 -> K13); otherwise nothing is proposed (an empty
/// string: X-1, a lone letter).
QString proposeCode(const QString& lastCode);

/// The code "&Új kódot kér" gives from the largest code: its value + 1 (0 when it is not a
/// number) padded with zeros to its length (A0041 -> 00001, 000041 -> 000042).
QString codeAfterLargest(const QString& largest);

/// True for a non-empty run of the digits 0-9 (no sign, no blanks).
bool isDigits(const QString& text);

/// The fields of the partner form that its checks look at.
struct FormInput {
    QString code;       // PKOD
    QString name;       // PNEV1
    QString paymentTerm; // MFIZHAT as typed
};

/// A failed check of the partner form and its message.
struct Failure {
    enum class Check { EmptyName, EmptyCode, PaymentTerm, CodeTaken };
    Check check;
    QString message;
};

/// The checks made when the partner form is closed with OK, all of them, in order: empty name,
/// empty code, a payment term that is not a whole number from 0 to 999, and for a new partner a
/// code already present (`codeExists` asks the table). An empty list: the form may close.
QList<Failure> checkForm(const FormInput& input, bool newPartner, const std::function<bool(const QString&)>& codeExists);

/// The payment term as stored (the text is checked by checkForm first).
int paymentTermValue(const QString& text);

/// A name search of a browser: in `table` (a configured table name), by PNEV1 and PNEV2, the
/// rows of which are told apart by `keyColumn` (PKOD; SZLASZAM in the invoice browser).
struct NameSearch {
    QString table;
    QString keyColumn;
    QString text;
    bool anywhere = false;      // "Szöveg részlet bárhol"
    bool ignoreCase = true;     // upper and lower case alike (with `anywhere`)
    bool afterCurrent = false;  // "Keresés az adott pozició után"
    QString currentName;        // PNEV1 of the current row (after-current mode)
    QString currentKey;         // key of the current row (after-current mode)
};

/// Sets up the query that finds the first hit in name order (upper(PNEV1), key): its key in the
/// first column, no row when there is none. The searched text and the current row reach the
/// server only as parameter values inside quotes, never as SQL.
void prepareNameSearch(TUniSQLQuery& query, const NameSearch& search);

/// The message of a search with text anywhere that found nothing (caption "KERESÉS").
QString notFoundMessage(const QString& text);

} // namespace partners
