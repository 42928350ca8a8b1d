#pragma once
// A company database made by the schema script with its default rows, a program folder with a
// company folder, the program's context on them (data window, settings, VAT key register), a
// fixed date and the scripted prompts: what the master data windows find when the menu opens them.
#include "AppContext.h"
#include "BaseDialog.h"
#include "Clock.h"
#include "CodePage.h"
#include "CompanyDatabases.h"
#include "Scripted.h"
#include "StartUp.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace mdtest {

/// Acts on the next modal dialog of type T while the code under test runs its event loop.
template <class T>
class OnModal {
public:
    explicit OnModal(std::function<void(T&)> act) : act_(std::move(act)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
                poll_.stop();
                ran_ = true;
                act_(*d);
            }
        });
        poll_.start(5);
    }
    bool ran() const { return ran_; }

private:
    std::function<void(T&)> act_;
    QTimer poll_;
    bool ran_ = false;
};

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct MasterDataTest : ::testing::Test {
    QTemporaryDir home;
    testsupport::TestDatabase tdb{QStringLiteral("md")};
    StartUpResult ctx;
    testsupport::ScriptedPrompts prompts;

    MasterDataTest() {
        clock_::setFixed(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        qputenv("BILVORA_HOME", home.path().toUtf8());
        ctx.programFolder = home.path();
        ctx.companyFolder = home.filePath(QStringLiteral("blvceg"));
        QDir().mkpath(ctx.companyFolder);
        QDir().mkpath(home.filePath(QStringLiteral("create")));
        QFile::copy(QStringLiteral(BILVORA_SOURCE_DIR "/data/create/create.sql"), home.filePath(QStringLiteral("create/create.sql")));
        companydb::runScript(tdb.db(), ctx.programFolder, companydb::kCreateScript);
        companydb::insertDefaultRows(tdb.db());

        ctx.formDB = std::make_unique<TFormDB>();
        const testsupport::ServerSettings s = testsupport::server();
        TUniSQLDatabase& db1 = ctx.formDB->DB1;
        db1.Host = s.host;
        db1.Port = s.port;
        db1.User = s.user;
        db1.password = s.password;
        db1.Databasename = tdb.name();
        db1.setConnected(true);
        ctx.ini.languages = {QStringLiteral("MAGYAR"), QStringLiteral("ANGOL")};
        ctx.afak = std::make_unique<TAfak>(startup::vatSettings(ctx.ini, ctx.programFolder, ctx.companyFolder));
        ctx.afak->Build();
        setAppContext(&ctx);
        BaseDialog::setEnterStyle(2);
    }
    ~MasterDataTest() override {
        setAppContext(nullptr);
        clock_::setFixed({});
    }

    /// The rows of a query, the cells of each joined by "|".
    QStringList rows(const QString& sql) {
        return testsupport::rows(tdb.db(), sql);
    }
};

} // namespace mdtest
