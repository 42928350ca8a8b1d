#pragma once
// Appending many rows to a table (the CSV and XML imports): the rows go to the server as
// multi-row INSERTs built by the table component, each block of kBlockRows rows in one
// transaction on the table's connection. While the server stores one statement the next one is
// built: one statement is in flight at a time (with the START TRANSACTION before it or the COMMIT
// after it), and nothing else uses the connection meanwhile.
// QtCore and the db layer only.
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <vector>

class TUniSQLQuery;
class TUniSQLTable;

class TableAppender {
public:
    /// Rows sent in one transaction.
    static constexpr int kBlockRows = 2000;

    /// Carries out a re-read the table has put off, so that appending never reads from the
    /// connection while a statement is in flight.
    explicit TableAppender(TUniSQLTable& table);
    /// An unfinished block is rolled back (an exception is on its way).
    ~TableAppender();
    TableAppender(const TableAppender&) = delete;
    TableAppender& operator=(const TableAppender&) = delete;

    /// Called for a row the server refused, with the number given to add() and the server's
    /// message; the other rows of its block go in.
    std::function<void(int row, const QString& error)> OnRefused;

    /// Takes the table's record in insert state as row `row` of the current block and ends the
    /// insert. Sends the collected rows when enough are waiting; commits when the block is full.
    void add(int row);
    /// Sends and commits what is still waiting. Returns the rows added in all.
    int finish();
    /// Waits until the statement in flight is stored (its refused rows reported), so that the
    /// connection is free: before a message box, whose event loop may let other parts of the
    /// program use the connection.
    void waitForServer() { settleInFlight(); }
    /// Ends an unfinished block without keeping its rows (a caller gives up).
    void rollback();
    int added() const { return added_; }

private:
    struct Chunk {
        QString rows;                  // "(...),(...)": the rows' values, comma separated
        std::vector<int> numbers;      // each row's number, for messages
        std::vector<qsizetype> starts; // where each row's text begins in `rows`
        bool startsBlock = false;      // START TRANSACTION goes before the rows
        bool endsBlock = false;        // COMMIT follows them
        bool empty() const { return numbers.empty(); }
        void clear() {
            rows.clear();
            numbers.clear();
            starts.clear();
            startsBlock = endsBlock = false;
        }
    };
    struct Outcome {
        bool started = true;    // START TRANSACTION accepted (or not asked for)
        bool inserted = false;  // the INSERT accepted
        bool committed = false; // COMMIT accepted
        qint64 affected = -1;
        QString error; // of the step that was refused
    };

    void begin();
    /// Puts the waiting rows in flight, after settling the statement before them; `endsBlock`
    /// commits the block after them.
    void send(bool endsBlock);
    /// Waits for the statements in flight and settles them: the rows are counted, or, when the
    /// server refused the INSERT, sent again one by one; the block is committed when due.
    void settleInFlight();
    void commit();
    /// After a refused statement: the server may have ended the transaction (deadlock, lost
    /// connection), taking the block's earlier rows with it; that is never passed over.
    void checkStillInTransaction(const QString& error);
    void exec(const QString& sql);
    void dropRows();

    TUniSQLTable& table_;
    std::unique_ptr<TUniSQLQuery> tx_;
    bool inTransaction_ = false; // a transaction may be open on the server
    bool rowByRow_ = false;      // AutoIncField: every row posted by the table itself
    int blockRows_ = 0;          // rows taken into the current block
    int blockFirstRow_ = 0;      // the number of its first row, for messages
    int added_ = 0;
    int committed_ = 0; // rows of completed blocks
    Chunk waiting_;     // rows not yet sent
    Chunk inFlight_;    // rows of the statement the server is storing
    std::future<Outcome> result_;
};
