// The shared-file lock data source: two workstations (two processes: this test binary started
// again as a child) racing for "DB.lck", the lock given back on every path, re-positioning after
// the reopen, the forced lock after the wait limit, and the time-stamp check on scrolling.
#include "DatabaseError.h"
#include "EventPump.h"
#include "Scripted.h"
#include "TNetTbl.h"
#include "TUniSQLTable.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Its presence marks the child process; its value is "connection name|shared folder path".
const char* const kChildVariable = "BILVORA_NET_CHILD";

// Creates or truncates the file at path; a failed ASSERT returns only from touch, so the caller
// carries on.
void touch(const QString& path, const QByteArray& content = {}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Returns an empty array when the file cannot be opened.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens NETT with NAME as its index field; the tests read this as name order, so with rows (1,'b')
// and (2,'d') ID 1 comes first.
std::unique_ptr<TUniSQLTable> openTable(TUniSQLDatabase& db) {
    auto t = std::make_unique<TUniSQLTable>();
    t->setDatabase(&db);
    t->Tablename = QStringLiteral("NETT");
    t->IndexFields = QStringLiteral("NAME");
    t->open();
    return t;
}

/// Moves to the row with `id`.
void gotoId(Dataset& d, int id) {
    // Linear search from the first row; a FAIL returns only from gotoId, and the dataset is left
    // at eof.
    for (d.first(); !d.eof(); d.next())
        if (d.fieldByName(QStringLiteral("ID"))->asInteger() == id) return;
    FAIL() << "no row " << id;
}

/// One test's shared folder and table; network mode and the event hook are reset afterwards.
class NetTable : public ::testing::Test {
protected:
    // The lock is free when DB.ulk exists and taken when DB.lck exists in its place. Network mode
    // is a static switch, so TearDown turns it off, and clears the event hook, before the next
    // test runs.
    void SetUp() override {
        ASSERT_TRUE(shared.isValid());
        t.exec(QStringLiteral("CREATE TABLE NETT (ID int, NAME varchar(5));"
                              "INSERT INTO NETT VALUES (1,'b'),(2,'d')"));
        touch(free());
        TNetTbl::setNetworkMode(true);
    }
    void TearDown() override {
        TNetTbl::setNetworkMode(false);
        eventpump::setHook({});
    }
    QString free() const { return shared.filePath(QStringLiteral("DB.ulk")); }
    QString taken() const { return shared.filePath(QStringLiteral("DB.lck")); }
    QString name(int id) { return t.scalar(QStringLiteral("SELECT NAME FROM NETT WHERE ID=%1").arg(id)); }

    TestDatabase t;
    QTemporaryDir shared;
};

} // namespace

// The first workstation: holds the lock for a while inside its post. Run only as the child of
// the test below.
TEST(NetTableChild, PostsWhileHoldingTheLock) {
    // Without the variable, this test is skipped; the parent sets it and runs the test binary with
    // a filter that selects only this test.
    const QString childArgs = qEnvironmentVariable(kChildVariable);
    if (childArgs.isEmpty()) GTEST_SKIP() << "started by NetTable.TheSecondWorkstationWaitsUntilTheFirstReleasesTheLock";
    const QStringList parts = childArgs.split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 2);
    auto db = makeConnection(parts[0]);
    db->setConnected(true);
    auto table = openTable(*db);
    TNetTbl net;
    net.DBPath = parts[1];
    net.setDataSet(table.get());
    // Network mode is set here because the child process runs SetUp of no fixture.
    TNetTbl::setNetworkMode(true);
    // Runs while the lock is held: the marker file tells the parent that the lock is taken, and
    // the 1.5 s sleep keeps it taken while the parent starts its own post.
    table->BeforePost = [&](Dataset&) {
        // Under the lock, before the row is written.
        touch(QDir(parts[1]).filePath(QStringLiteral("child.holding")));
        QThread::msleep(1500);
    };
    gotoId(*table, 1);
    net.Edit();
    table->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("child"));
    net.Post();
}

TEST_F(NetTable, TheSecondWorkstationWaitsUntilTheFirstReleasesTheLock) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), t.name() + QLatin1Char('|') + shared.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The parent waits up to 30 s for the marker, stopping early if the child exits, then checks
    // that DB.lck exists and DB.ulk does not.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=NetTableChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(shared.filePath(QStringLiteral("child.holding"))) && waited.elapsed() < 30000 &&
           child.state() == QProcess::Running)
        QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(shared.filePath(QStringLiteral("child.holding")))) << child.readAll().toStdString();
    EXPECT_TRUE(QFile::exists(taken()));
    EXPECT_FALSE(QFile::exists(free()));

    // The second workstation changes the other row meanwhile.
    auto db = t.connect();
    auto table = openTable(*db);
    TNetTbl net;
    net.DBPath = shared.path();
    net.setDataSet(table.get());
    int rounds = 0;
    // Counts the event-pump rounds made while waiting for the lock; more than zero shows the post
    // waited and pumped events instead of writing at once.
    eventpump::setHook([&] { ++rounds; });
    QString firstRowUnderLock;
    // Reads row 1 from the server just before the parent's write; seeing "child" there proves the
    // write came after the child's commit.
    table->BeforePost = [&](Dataset&) { firstRowUnderLock = name(1); };
    gotoId(*table, 2);
    net.Edit();
    table->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("par"));
    net.Post();

    // It wrote only after the first workstation had written and given the lock back.
    EXPECT_EQ(firstRowUnderLock, QStringLiteral("child"));
    EXPECT_GT(rounds, 0);
    ASSERT_TRUE(child.waitForFinished(30000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Checks the gtest summary as well as the exit code, since a skipped child would also exit
    // with 0.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_EQ(name(1), QStringLiteral("child"));
    EXPECT_EQ(name(2), QStringLiteral("par"));
    EXPECT_TRUE(QFile::exists(free()));
    EXPECT_FALSE(QFile::exists(taken()));
}

// Each case makes a write fail in a different way; every case must report an error containing the
// expected text and leave the lock free.
TEST_F(NetTable, TheLockIsGivenBackWhenTheWriteFails) {
    struct Case {
        const char* what;
        std::function<void(TNetTbl&, TUniSQLTable&)> action;
        const char* error;  // part of the error text
    };
    const Case cases[] = {
        {"a post the server refuses",
         [](TNetTbl& net, TUniSQLTable& table) {
             gotoId(table, 1);
             net.Edit();
             // A value longer than varchar(5), which the server refuses.
             table.fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("far too long"));
             net.Post();
         },
         "MySQL Error"},
        {"a delete of a row deleted elsewhere",
         [this](TNetTbl& net, TUniSQLTable& table) {
             gotoId(table, 2);
             // The row is deleted on the server after the cursor reached it, so the Delete finds
             // it gone.
             t.exec(QStringLiteral("DELETE FROM NETT WHERE ID=2"));
             net.Delete();
         },
         "másik munkahely"},
        {"a post of a row changed elsewhere",
         [this](TNetTbl& net, TUniSQLTable& table) {
             gotoId(table, 1);
             net.Edit();
             table.fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("mine"));
             // The row is changed on the server between Edit and Post.
             t.exec(QStringLiteral("UPDATE NETT SET NAME='other' WHERE ID=1"));
             net.Post();
         },
         "másik munkahely"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case restores the rows and uses its own connection, table and lock handler.
        t.exec(QStringLiteral("DELETE FROM NETT; INSERT INTO NETT VALUES (1,'b'),(2,'d')"));
        auto db = t.connect();
        auto table = openTable(*db);
        TNetTbl net;
        net.DBPath = shared.path();
        net.setDataSet(table.get());
        // The placeholder keeps a missing exception visible in the failure message.
        QString error = QStringLiteral("<no error>");
        try {
            c.action(net, *table);
        } catch (const EDatabaseError& e) {
            error = e.message();
        }
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        EXPECT_TRUE(QFile::exists(free()));
        EXPECT_FALSE(QFile::exists(taken()));
    }
    // After the last case, row 1 keeps the value written outside.
    EXPECT_EQ(name(1), QStringLiteral("other"));  // the last case: not overwritten by the refused post
}

// A refused insert keeps Insert state, the values entered and the display label; onReOpen counts
// one reopen for each post, failed or not: 1, then 2.
TEST_F(NetTable, ARefusedPostKeepsTheValuesEntered) {
    auto db = t.connect();
    auto table = openTable(*db);
    TNetTbl net;
    net.DBPath = shared.path();
    net.setDataSet(table.get());
    table->fieldByName(QStringLiteral("NAME"))->setDisplayLabel(QStringLiteral("Név"));
    int reopened = 0;
    net.onReOpen = [&](TNetTbl&) { ++reopened; };
    net.Append();
    table->fieldByName(QStringLiteral("ID"))->setAsInteger(3);
    table->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("far too long"));
    EXPECT_THROW(net.Post(), EDatabaseError);
    EXPECT_EQ(table->state(), DatasetState::Insert);
    EXPECT_EQ(table->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("far too long"));
    EXPECT_EQ(table->fieldByName(QStringLiteral("NAME"))->displayLabel(), QStringLiteral("Név"));
    EXPECT_EQ(reopened, 1);

    // Corrected, it goes in.
    table->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("e"));
    net.Post();
    EXPECT_EQ(name(3), QStringLiteral("e"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM NETT")), QStringLiteral("3"));
    EXPECT_EQ(reopened, 2);
    EXPECT_TRUE(QFile::exists(free()));
}

// The post finds the edited row by its data rather than by position: row 2 gets 'x', the new row 9
// and row 1 stay untouched, and the cursor stays on ID 2.
TEST_F(NetTable, ThePostFindsItsRowAgainAfterRowsMovedElsewhere) {
    auto db = t.connect();
    auto table = openTable(*db);
    TNetTbl net;
    net.DBPath = shared.path();
    net.setDataSet(table.get());
    gotoId(*table, 2);  // second in name order
    net.Edit();
    table->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("x"));
    // Another workstation adds a row that sorts first: the edited row is third now.
    t.exec(QStringLiteral("INSERT INTO NETT VALUES (9,'a')"));
    net.Post();
    EXPECT_EQ(name(2), QStringLiteral("x"));
    EXPECT_EQ(name(1), QStringLiteral("b"));
    EXPECT_EQ(name(9), QStringLiteral("a"));
    EXPECT_EQ(table->fieldByName(QStringLiteral("ID"))->asInteger(), 2);
}

TEST_F(NetTable, AfterTheWaitLimitTheLockIsForced) {
    // A lock left taken with no holder.
    ASSERT_TRUE(QFile::rename(free(), taken()));  // left behind by a workstation that died
    ScriptedPrompts prompts;
    auto db = t.connect();
    auto table = openTable(*db);
    TNetTbl net;
    net.DBPath = shared.path();
    // After 300 ms of waiting, the prompt shown is recorded by ScriptedPrompts, the delete goes
    // ahead, and DB.ulk is written with the unlock text.
    net.waitLimitMs = 300;
    net.setDataSet(table.get());
    gotoId(*table, 1);
    net.Delete();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("waitLock time-limit")});
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM NETT")), QStringLiteral("1"));
    EXPECT_EQ(contents(free()), QByteArray("DB Lock - unlock\r\n"));
    EXPECT_FALSE(QFile::exists(taken()));
}

TEST_F(NetTable, WithoutNetworkModeTheLockFileIsNotTouched) {
    // Network mode is switched off, and the lock is left taken.
    TNetTbl::setNetworkMode(false);
    ASSERT_TRUE(QFile::rename(free(), taken()));  // held by someone: a networked post would wait
    auto db = t.connect();
    auto table = openTable(*db);
    TNetTbl net;
    net.DBPath = shared.path();
    // The long wait limit would make a networked post stall; the post here succeeds at once,
    // leaves the lock files as they were, and writes no stamp file.
    net.waitLimitMs = 60000;
    net.setDataSet(table.get());
    gotoId(*table, 1);
    net.Edit();
    table->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("z"));
    net.Post();
    EXPECT_EQ(name(1), QStringLiteral("z"));
    EXPECT_TRUE(QFile::exists(taken()));
    EXPECT_FALSE(QFile::exists(free()));
    EXPECT_TRUE(net.stampFile().isEmpty() || !QFile::exists(net.stampFile()));
}

// True when the argument contains "/net" anywhere, as in "x/netx"; false for an empty text or
// "net" without the slash.
TEST(NetTableParameter, NetworkModeComesFromTheFirstParameter) {
    EXPECT_TRUE(TNetTbl::networkParameter(QStringLiteral("/net")));
    EXPECT_TRUE(TNetTbl::networkParameter(QStringLiteral("x/netx")));
    EXPECT_FALSE(TNetTbl::networkParameter(QStringLiteral("")));
    EXPECT_FALSE(TNetTbl::networkParameter(QStringLiteral("net")));
}

// Workstation B reopens on scrolling only after A has written the table, signalled through A's
// stamp file.
TEST_F(NetTable, ScrollingReopensWhenAnotherWorkstationWroteTheTable) {
    auto dbA = t.connect();
    auto dbB = t.connect();
    auto a = openTable(*dbA);
    auto b = openTable(*dbB);
    TNetTbl netA, netB;
    netA.DBPath = netB.DBPath = shared.path();
    netA.setDataSet(a.get());
    netB.setDataSet(b.get());
    b->fieldByName(QStringLiteral("NAME"))->setDisplayLabel(QStringLiteral("Név"));
    int reopenedB = 0;
    netB.onReOpen = [&](TNetTbl&) { ++reopenedB; };

    // B's first scroll comes before any write, so B does not reopen.
    b->first();
    EXPECT_EQ(reopenedB, 0);  // nothing written yet
    gotoId(*a, 2);
    netA.Edit();
    a->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("c"));
    netA.Post();
    ASSERT_TRUE(QFile::exists(netA.stampFile()));

    // B's next scroll sees A's stamp, reopens once, shows A's 'c' and keeps its own display label;
    // a later scroll does not reopen again.
    b->last();
    EXPECT_EQ(reopenedB, 1);
    EXPECT_EQ(b->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("c"));
    EXPECT_EQ(b->fieldByName(QStringLiteral("NAME"))->displayLabel(), QStringLiteral("Név"));
    b->first();
    EXPECT_EQ(reopenedB, 1);  // seen already
}
