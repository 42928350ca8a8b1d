/*
 * Builds the main window: a large centred label (double the default point size) shows the company
 * database or the connection error, and the status bar holds a version label and the database
 * name. connectCompany copies the connection settings into db1_ before connecting. The destructor
 * unlocks and flushes the tables before disconnecting and ignores database errors, so closing the
 * window never throws.
 */
#include "TFoKepernyo.h"

#include "DatabaseError.h"
#include "TUniSQLQuery.h"

#include <QStatusBar>
#include <QVBoxLayout>

TFoKepernyo::TFoKepernyo(const ConnectionSettings& settings, QWidget* parent)
    : QMainWindow(parent), settings_(settings) {
    setWindowTitle(QStringLiteral("Bilvora"));
    companyLabel_ = new QLabel(this);
    companyLabel_->setAlignment(Qt::AlignCenter);
    companyLabel_->setWordWrap(true);
    QFont f = companyLabel_->font();
    f.setPointSize(f.pointSize() * 2);
    companyLabel_->setFont(f);
    setCentralWidget(companyLabel_);
    databaseButton_ = new QLabel(this);
    statusBar()->addWidget(new QLabel(QStringLiteral("V8.15"), this));
    statusBar()->addWidget(databaseButton_);
    resize(800, 560);
}

TFoKepernyo::~TFoKepernyo() {
    if (db1_.Connected()) {
        try {
            TUniSQLQuery q;
            q.setDatabase(&db1_);
            q.setSQL(QStringLiteral("UNLOCK TABLES;\nFLUSH TABLES;"));
            q.ExecSQL();
        } catch (const EDatabaseError&) {
        }
        db1_.setConnected(false);
    }
}

QString TFoKepernyo::connectCompany() {
    db1_.Host = settings_.host;
    db1_.Port = settings_.port;
    db1_.User = settings_.user;
    db1_.password = settings_.password;
    db1_.Databasename = settings_.abnev;
    QString shown = settings_.abnev;
    // Only the shown name loses the configured prefix, matched case-insensitively. For example,
    // prefix "szla" and database "SZLAceg1" show "ceg1", while db1_ still connects to "SZLAceg1".
    if (shown.startsWith(settings_.beginAbnev, Qt::CaseInsensitive)) shown = shown.mid(settings_.beginAbnev.size());
    databaseButton_->setText(QStringLiteral("Adatbázis:") + shown);
    try {
        db1_.setConnected(true);
    } catch (const EDatabaseError& e) {
        companyLabel_->setText(e.message());
        return e.message();
    }
    companyLabel_->setText(settings_.abnev);
    return {};
}
