#pragma once
// The data window: the company connection DB1, the server connection DB0 (used only to test the
// server) and the configured table names that windows give their table components.
#include "TUniSQLDatabase.h"
#include "TUniSQLTable.h"

#include <QObject>
#include <QString>

class TFormDB : public QObject {
    Q_OBJECT
public:
    explicit TFormDB(QObject* parent = nullptr);

    TUniSQLDatabase DB1;  // the company database
    TUniSQLDatabase DB0;  // the database "mysql", to test the server
    QString companyDatabase;

    // Configured table names (each at most 20 characters).
    QString szlafej = QStringLiteral("szlafej");
    QString szlatet = QStringLiteral("szlatet");
    QString szlapld = QStringLiteral("szlapld");
    QString partner = QStringLiteral("partner");
    QString cikk = QStringLiteral("cikk");
    QString szorzo = QStringLiteral("szorzo");
    QString fizmod = QStringLiteral("fizmod");
    QString cikkjel = QStringLiteral("cikkjel");
    QString szlakat = QStringLiteral("szlakat");
    QString cszkont = QStringLiteral("cszkont");
    QString fmkont = QStringLiteral("fmkont");
    QString afakont = QStringLiteral("afakont");
    QString levonas = QStringLiteral("levonas");

    /// Opens the table; when that fails shows "Hiba az adattábla megnyitása közben." and the
    /// table name in a box titled "HIBA" and carries on with the table closed. True when open.
    bool openTable(TUniSQLTable& table);
};
