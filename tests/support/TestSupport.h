#pragma once
// Helpers shared by the tests: the private test server started by the CTest fixture, a database
// of the test's own on it, and a program folder of the test's own.
#include "TUniSQLDatabase.h"
#include "TUniSQLQuery.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

struct ServerSettings {
    QString host;
    QString port;
    QString user;
    QString password;
    QString socket;
    QString dataDir;
    QString pidFile;
};

/// The settings of the running test server (from the file named by BILVORA_TEST_ENV).
/// Fails the calling test (and returns empty settings) when there is no test server.
ServerSettings server();

/// The settings of another server started by a fixture of its own, from its settings file.
ServerSettings serverFrom(const QString& envFile);

/// True when the test server is available; tests that need it skip otherwise.
bool haveServer();

/// A database created for one test and dropped at the end of it, with a connection to it.
class TestDatabase {
public:
    /// Creates a fresh database whose name starts with `prefix` (made unique per process).
    explicit TestDatabase(const QString& prefix = QStringLiteral("t"));
    ~TestDatabase();

    const QString& name() const { return name_; }
    TUniSQLDatabase& db() { return *db_; }
    /// A new connection to the same database (the caller owns it).
    std::unique_ptr<TUniSQLDatabase> connect() const;
    /// Runs statements (split at semicolons) on the test's connection.
    void exec(const QString& sql);
    /// The first column of the first row of a query, as text.
    QString scalar(const QString& sql);

private:
    QString name_;
    std::unique_ptr<TUniSQLDatabase> db_;
};

/// A connection set up from the test server settings to the given database (not connected).
std::unique_ptr<TUniSQLDatabase> makeConnection(const QString& database);

/// The first column of the first row of a query, as text (empty when there is no row).
QString scalar(TUniSQLDatabase& db, const QString& sql);
/// The rows of a query, the cells of each joined by "|".
QStringList rows(TUniSQLDatabase& db, const QString& sql);
/// The first column of every row of a query.
QStringList column(TUniSQLDatabase& db, const QString& sql);

/// The CREATE TABLE statement of `table` as the program creates a company database
/// (data/create/create.sql of the source tree).
QString createStatement(const QString& table);

/// The bytes of a file, or "<missing>" when it cannot be read.
QByteArray readFile(const QString& path);
/// Writes `bytes` as the whole file; fails the calling test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);

/// A program run to its end: exit status (-1 when it crashed or did not finish), output, errors.
struct ProgramRun {
    int status = -1;
    QString out;
    QString err;
};
/// Runs `program` with `args` and waits up to two minutes (then kills it); BILVORA_HOME is `home`
/// when given, LC_ALL C.UTF-8.
ProgramRun runProgram(const QString& program, const QStringList& args, const QString& home = {});

/// Layout file texts in tests and golden files write the page-sequence element as "@SEQ@";
/// these put the format's element name in its place (and back, for updating a golden file).
QString withPageSequence(QString text);
QByteArray withPageSequence(QByteArray bytes);
QByteArray withPageSequenceToken(QByteArray bytes);

} // namespace testsupport

// Readable QString values in test failure messages.
#include <ostream>
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
