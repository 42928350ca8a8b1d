#pragma once
// Appending many rows to a table (the CSV and XML imports): the rows go to the server as
// multi-row INSERTs built by the table component, each block of kBlockRows rows in one
// transaction on the table's connection. QtCore and the db layer only.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TUniSQLQuery;
class TUniSQLTable;

class TableAppender {
public:
    /// Rows sent in one transaction.
    static constexpr int kBlockRows = 2000;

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
    /// Ends an unfinished block without keeping its rows (a caller gives up).
    void rollback();
    int added() const { return added_; }

private:
    void begin();
    void send();
    void commit();
    /// After a refused statement: the server may have ended the transaction (deadlock, lost
    /// connection), taking the block's earlier rows with it; that is never passed over.
    void checkStillInTransaction(const QString& error);
    void exec(const QString& sql);

    TUniSQLTable& table_;
    std::unique_ptr<TUniSQLQuery> tx_;
    bool inTransaction_ = false;
    bool rowByRow_ = false;   // AutoIncField: every row posted by the table itself
    int blockRows_ = 0;       // rows taken into the current block
    int blockFirstRow_ = 0;   // the number of its first row, for messages
    int added_ = 0;
    int committed_ = 0;       // rows of completed blocks
    QString waiting_;         // rows of the block not yet sent, comma separated
    std::vector<int> waitingRows_;
    std::vector<qsizetype> waitingStarts_;  // where each waiting row's text begins in waiting_
};
