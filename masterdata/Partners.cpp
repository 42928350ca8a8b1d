/*
 * Holds the window-free partner rules. It turns the last or largest code into a proposed code and
 * maps RELACIO values to names. checkForm gathers every failed form check in one pass, asking the
 * caller's callback whether a code is taken. prepareNameSearch builds one SQL query that returns
 * at most one key, and notFoundMessage words an empty result.
 */
#include "Partners.h"

#include "TUniSQLQuery.h"

namespace partners {

const QStringList& relationNames() {
    static const QStringList names{QStringLiteral("Belföld"), QStringLiteral("Klf. EU"), QStringLiteral("Klf. nem EU")};
    return names;
}

QString relationText(int relacio) {
    // Only 1 and 2 index the list directly; 0, negative values and 3 or more all show "Belföld".
    return relacio == 1 || relacio == 2 ? relationNames()[relacio] : relationNames()[0];
}

bool isDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

namespace {

// v + 1 written with at least `width` digits; empty when the digits do not make a number.
QString nextNumber(const QString& digits, int width) {
    bool ok = false;
    const qulonglong v = digits.isEmpty() ? 0 : digits.toULongLong(&ok);
    if (!digits.isEmpty() && !ok) return {};
    return QStringLiteral("%1").arg(v + 1, width, 10, QLatin1Char('0'));
}

} // namespace

QString proposeCode(const QString& lastCode) {
    QString code = lastCode.trimmed();
    if (code.isEmpty()) code = QStringLiteral("000000");
    QString prefix;
    // Letters sort after '9' and '-' before it. "X-1" keeps prefix X, but "-1" is not digits, so
    // nothing is proposed. A lone "K" leaves an empty rest, which isDigits rejects.
    if (code[0] > QLatin1Char('9')) {
        prefix = code.left(1);
        code = code.mid(1);
    }
    if (!isDigits(code)) return {};
    const QString number = nextNumber(code, int(code.size()));
    return number.isEmpty() ? QString() : prefix + number;
}

QString codeAfterLargest(const QString& largest) {
    const QString code = largest.trimmed();
    // "A0041" is not digits, so it counts as nothing and gives "00001" with width 5. A 25-digit
    // code overflows, and the retry pads 1 to 25 digits.
    QString number = nextNumber(isDigits(code) ? code : QString(), int(code.size()));
    if (number.isEmpty()) number = nextNumber(QString(), int(code.size()));  // too large a number counts as 0
    return number;
}

int paymentTermValue(const QString& text) { return text.trimmed().toInt(); }

QList<Failure> checkForm(const FormInput& input, bool newPartner, const std::function<bool(const QString&)>& codeExists) {
    // The checks do not stop at the first failure, so the form can show every message at once.
    QList<Failure> out;
    if (input.name.trimmed().isEmpty()) out << Failure{Failure::Check::EmptyName, QStringLiteral("Nevet kötelező megadni!")};
    if (input.code.trimmed().isEmpty())
        out << Failure{Failure::Check::EmptyCode, QStringLiteral("Kód jelet kötelező megadni!")};
    const QString term = input.paymentTerm.trimmed();
    bool termOk = false;
    // An empty or blank term fails toInt, so a payment term is required.
    const int days = term.toInt(&termOk);
    if (!termOk || days < 0 || days > 999)
        out << Failure{Failure::Check::PaymentTerm, QStringLiteral("Nem jó szám a fiz.határidő mezőben!")};
    // The taken-code check is skipped for an empty code, which already has its own message. An
    // unset callback also skips it.
    if (newPartner && !input.code.trimmed().isEmpty() && codeExists && codeExists(input.code))
        out << Failure{Failure::Check::CodeTaken, QStringLiteral("Már van ilyen partner kód!")};
    return out;
}

void prepareNameSearch(TUniSQLQuery& query, const NameSearch& s) {
    const QString key = s.keyColumn;
    QStringList sql;
    sql << QStringLiteral("SELECT %1 FROM %2").arg(key, s.table);
    if (s.anywhere && s.ignoreCase) {
        sql << QStringLiteral("WHERE (LOCATE(UPPER(':PSZOVEG'),UPPER(PNEV1))>0 OR LOCATE(UPPER(':PSZOVEG'),UPPER(PNEV2))>0)");
    } else if (s.anywhere) {
        // Byte-wise: a binary operand makes LOCATE compare the bytes, case and accents included.
        sql << QStringLiteral("WHERE (LOCATE(BINARY ':PSZOVEG',PNEV1)>0 OR LOCATE(BINARY ':PSZOVEG',PNEV2)>0)");
    } else {
        // Without `anywhere` this is not a prefix match: it finds the first name at or after the
        // text in upper-case order.
        sql << QStringLiteral("WHERE UPPER(PNEV1)>=UPPER(':PSZOVEG')");
    }
    // Requires a hit strictly after the current row in the same (UPPER(PNEV1), key) order as ORDER
    // BY. Repeated searches therefore step through rows that share a name.
    if (s.afterCurrent)
        sql << QStringLiteral("AND (UPPER(PNEV1)>UPPER(':PAKTNEV') OR (UPPER(PNEV1)=UPPER(':PAKTNEV') AND %1>':PAKTKULCS'))")
                   .arg(key);
    sql << QStringLiteral("ORDER BY UPPER(PNEV1),%1").arg(key) << QStringLiteral("LIMIT 1");
    query.setSQL(sql);
    // All three parameters are set even when the chosen SQL does not use them.
    query.SetParam(QStringLiteral("PSZOVEG"), s.text);
    query.SetParam(QStringLiteral("PAKTNEV"), s.currentName);
    query.SetParam(QStringLiteral("PAKTKULCS"), s.currentKey);
}

QString notFoundMessage(const QString& text) { return QStringLiteral("A szövegrészlet nem található: ") + text; }

} // namespace partners
