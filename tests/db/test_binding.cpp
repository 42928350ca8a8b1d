// The run-time binding of the client library, and connecting.
#include "DatabaseError.h"
#include "MysqlBinding.h"
#include "MysqlDriver.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Returns the message of an EDatabaseError thrown by the action, or a fixed marker when nothing is
// thrown. Other exceptions pass through.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Puts the real client library back, whatever the test did to the binding.
struct RealLibraryBack {
    // Runs as the scope ends, so the real library is bound again even when an ASSERT returns
    // early.
    ~RealLibraryBack() { mysqlbinding::bindLibraries({QStringLiteral("libmariadb.so.3")}, nullptr); }
};

} // namespace

// Binding fails in three ways: the file is missing, the file loads but lacks an entry point, or
// the whole list fails. Each must end in a database error.
TEST(Binding, MissingLibraryOrEntryPointIsADatabaseErrorNeverACrash) {
    TestDatabase t;
    TUniSQLQuery q;
    q.setDatabase(&t.db());
    q.setSQL(QStringLiteral("SELECT 1"));
    {
        RealLibraryBack restore;
        struct Case {
            QStringList libraries;
            QString named;  // what the error must name
        };
        // When several libraries are listed they are tried in turn, and the error names the last
        // one tried, libz.so.1.
        const Case cases[] = {
            {{QStringLiteral("libnonexistent.so")}, QStringLiteral("libnonexistent.so")},
            {{QStringLiteral("libz.so.1")}, QStringLiteral("mysql_init")},
            {{QStringLiteral("libnonexistent.so"), QStringLiteral("libz.so.1")}, QStringLiteral("libz.so.1")},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.libraries.join(QLatin1Char(',')).toStdString());
            QString error;
            EXPECT_EQ(mysqlbinding::bindLibraries(c.libraries, &error), nullptr);
            EXPECT_TRUE(error.contains(c.named)) << error.toStdString();
            // A failed bind leaves no API in place.
            EXPECT_EQ(mysqlbinding::api(), nullptr);

            // Every connection attempt fails with a database error while no library is bound.
            auto db = makeConnection(t.name());
            // The error for a failed connect starts with "MySQL Error " and names the same cause
            // as the bind error.
            const QString connectError = errorOf([&] { db->setConnected(true); });
            EXPECT_TRUE(connectError.startsWith(QLatin1String("MySQL Error "))) << connectError.toStdString();
            EXPECT_TRUE(connectError.contains(c.named)) << connectError.toStdString();
            EXPECT_FALSE(db->Connected());

            // A connection made before the library went away is not used through it.
            EXPECT_TRUE(errorOf([&] { q.open(); }).startsWith(QLatin1String("MySQL Error ")));
            EXPECT_FALSE(q.active());
            EXPECT_TRUE(errorOf([&] { q.ExecSQL(); }).startsWith(QLatin1String("MySQL Error ")));
        }
        QString error;
        // Rebinds explicitly so the failure shows here. The destructor of restore binds again at
        // the end of the scope.
        ASSERT_NE(mysqlbinding::bindLibraries({QStringLiteral("libmariadb.so.3")}, &error), nullptr)
            << error.toStdString();
    }
    // Bound again: the old connection works.
    q.open();
    EXPECT_EQ(q.field(0)->asInteger(), 1);
}

TEST(Binding, TwoConnectionsShareOneBinding) {
    TestDatabase t;
    const MysqlApi* first = mysqlbinding::api();
    ASSERT_NE(first, nullptr);
    auto second = t.connect();
    // Binding again while already bound returns the same API object.
    EXPECT_EQ(mysqlbinding::bind(), first);
    EXPECT_EQ(mysqlbinding::api(), first);
    // Looking up "mysql" gives the very driver that ensureInstalled() set up.
    EXPECT_EQ(mysqldriver::find(QStringLiteral("mysql")), &mysqldriver::ensureInstalled());
    t.exec(QStringLiteral("CREATE TABLE A (N int); INSERT INTO A VALUES (5)"));
    TUniSQLQuery q;
    q.setDatabase(second.get());
    q.setSQL(QStringLiteral("SELECT N FROM A"));
    q.open();
    EXPECT_EQ(q.field(0)->asInteger(), 5);
}

TEST(Connection, RefusedConnectionsRaiseAndStayDisconnected) {
    TestDatabase t;
    const ServerSettings s = server();
    struct Case {
        const char* what;
        std::function<void(TUniSQLDatabase&)> spoil;
        QString inMessage;
    };
    // Each case spoils one connection setting. The error must name the cause, compared without
    // regard to case.
    const Case cases[] = {
        {"wrong password", [](TUniSQLDatabase& db) { db.password += QStringLiteral("x"); }, QStringLiteral("Access denied")},
        {"unknown database", [](TUniSQLDatabase& db) { db.Databasename = QStringLiteral("nincs_ilyen_db"); },
         QStringLiteral("nincs_ilyen_db")},
        {"nothing listening", [](TUniSQLDatabase& db) { db.Port = QStringLiteral("1"); }, QStringLiteral("connect")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto db = makeConnection(t.name());
        c.spoil(*db);
        const QString error = errorOf([&] { db->setConnected(true); });
        EXPECT_TRUE(error.startsWith(QLatin1String("MySQL Error "))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.inMessage, Qt::CaseInsensitive)) << error.toStdString();
        EXPECT_FALSE(db->Connected());
        // A refused connection keeps no client handle.
        EXPECT_EQ(db->handle(), nullptr);
    }
}

TEST(Connection, ConnectedProperty) {
    TestDatabase t;
    // No database name: nothing is connected, and that is no error.
    auto none = makeConnection(QString());
    // With no database name, connecting does nothing and raises no error.
    none->setConnected(true);
    EXPECT_FALSE(none->Connected());

    auto db = makeConnection(t.name());
    db->setConnected(true);
    ASSERT_TRUE(db->Connected());
    MYSQL* handle = db->handle();
    db->setConnected(true);  // already connected: nothing happens
    // Connecting again keeps the same handle, so no new session is opened.
    EXPECT_EQ(db->handle(), handle);

    TUniSQLQuery q;
    q.setDatabase(db.get());
    q.setSQL(QStringLiteral("SELECT 1"));
    db->setConnected(false);
    EXPECT_FALSE(db->Connected());
    EXPECT_TRUE(errorOf([&] { q.open(); }).startsWith(QLatin1String("MySQL Error ")));
    // Disconnecting twice is harmless. Connecting again lets the same query open.
    db->setConnected(false);
    db->setConnected(true);
    q.open();
    EXPECT_EQ(q.field(0)->asInteger(), 1);
}

TEST(Connection, SessionSettings) {
    TestDatabase t;
    TUniSQLQuery q;
    q.setDatabase(&t.db());
    q.setSQL(QStringLiteral("SELECT @@SESSION.sql_mode M, @@character_set_client C, @@character_set_results R, "
                            "@@character_set_connection N"));
    q.open();
    const QString mode = q.fieldByName(QStringLiteral("M"))->asString();
    // Strict mode is on, while backslash escapes and double-quoted identifiers keep their MySQL
    // default meaning.
    EXPECT_TRUE(mode.contains(QLatin1String("STRICT_ALL_TABLES"))) << mode.toStdString();
    EXPECT_FALSE(mode.contains(QLatin1String("NO_BACKSLASH_ESCAPES"))) << mode.toStdString();
    EXPECT_FALSE(mode.contains(QLatin1String("ANSI_QUOTES"))) << mode.toStdString();
    // The client, results and connection character sets are all utf8mb4.
    for (const char* f : {"C", "R", "N"}) EXPECT_EQ(q.fieldByName(QLatin1String(f))->asString(), QStringLiteral("utf8mb4"));
}
