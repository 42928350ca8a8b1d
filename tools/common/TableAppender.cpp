#include "TableAppender.h"

#include "DatabaseError.h"
#include "TUniSQLDatabase.h"
#include "TUniSQLQuery.h"
#include "TUniSQLTable.h"

namespace {
// Text of the rows sent in one statement: well below the smallest max_allowed_packet a server
// is configured with (1 MB), even when every character takes three bytes.
constexpr qsizetype kSendChars = 256 * 1024;
// Rows of one statement: small enough that the rows of a block are built while the server
// stores the statements before them (the last statement of a block is waited for).
constexpr std::size_t kSendRows = 250;
} // namespace

TableAppender::TableAppender(TUniSQLTable& table)
    : table_(table), tx_(std::make_unique<TUniSQLQuery>()), rowByRow_(!table.AutoIncField.isEmpty()) {
    tx_->setDatabase(table.Database());
    table_.settle();
}

TableAppender::~TableAppender() {
    rollback();
}

void TableAppender::exec(const QString& sql) {
    tx_->setSQL(sql);
    tx_->ExecSQL();
}

void TableAppender::begin() {
    exec(QStringLiteral("START TRANSACTION"));
    inTransaction_ = true;
}

void TableAppender::add(int row) {
    const bool firstOfBlock = blockRows_ == 0;
    if (firstOfBlock) blockFirstRow_ = row;
    const bool blockFull = ++blockRows_ >= kBlockRows;
    if (rowByRow_) {
        if (!inTransaction_) begin();
        try {
            table_.post();
            ++added_;
        } catch (const EDatabaseError& e) {
            table_.cancel();
            checkStillInTransaction(e.message());
            if (OnRefused) OnRefused(row, e.message());
        }
        if (blockFull) {
            commit();
            blockRows_ = 0;
        }
        return;
    }
    if (firstOfBlock) waiting_.startsBlock = true;
    if (!waiting_.empty()) waiting_.rows += QLatin1Char(',');
    waiting_.starts.push_back(waiting_.rows.size());
    waiting_.numbers.push_back(row);
    table_.appendInsertValues(waiting_.rows);
    table_.cancel();
    if (blockFull || waiting_.rows.size() >= kSendChars || waiting_.numbers.size() >= kSendRows)
        send(blockFull);
}

void TableAppender::send(bool endsBlock) {
    settleInFlight();
    if (waiting_.empty()) return;
    TUniSQLDatabase* db = table_.Database();
    if (!db || !db->Connected())
        throw EDatabaseError(QStringLiteral("MySQL Error Nincs kapcsolat az adatbázissal."));
    waiting_.endsBlock = endsBlock;
    std::swap(inFlight_, waiting_);
    waiting_.clear();
    if (inFlight_.startsBlock) inTransaction_ = true;
    if (endsBlock) blockRows_ = 0;
    const DriverOps* ops = &db->driver();
    MYSQL* h = db->handle();
    // The statement text is made here; sending it and the server's answer run beside the
    // building of the next rows.
    result_ = std::async(std::launch::async, [ops, h, start = inFlight_.startsBlock, end = endsBlock,
                                              sql = table_.insertStatement(inFlight_.rows)] {
        Outcome o;
        auto run = [&](const QString& text) {
            if (!ops->Execute(h, text)) {
                o.error = ops->ErrorText(h);
                return false;
            }
            o.affected = ops->AffectedRows(h);
            ops->DiscardResults(h);
            return true;
        };
        if (start) o.started = run(QStringLiteral("START TRANSACTION"));
        if (!o.started) return o;
        o.inserted = run(sql);
        if (o.inserted && end) {
            const qint64 inserted = o.affected;
            o.committed = run(QStringLiteral("COMMIT"));
            o.affected = inserted;
        }
        return o;
    });
}

void TableAppender::settleInFlight() {
    if (!result_.valid()) return;
    const Outcome o = result_.get();
    Chunk rows;
    std::swap(rows, inFlight_);
    const int n = int(rows.numbers.size());
    // The transaction could not begin: nothing of these rows was sent.
    if (!o.started) checkStillInTransaction(o.error);
    QString error = o.error;
    if (o.inserted && o.affected >= 0 && o.affected != n)
        error = QStringLiteral("A szerver %1 sor helyett %2 sort vett fel.").arg(n).arg(o.affected);
    if (o.inserted && (o.affected < 0 || o.affected == n)) {
        added_ += n;
    } else {
        checkStillInTransaction(error);
        // The statement was undone as a whole, the rows sent before it stay: each row is sent
        // again on its own so that only the refused ones are left out.
        for (int i = 0; i < n; ++i) {
            const qsizetype start = rows.starts[std::size_t(i)];
            const qsizetype end = i + 1 < n ? rows.starts[std::size_t(i) + 1] - 1 : rows.rows.size();
            try {
                if (table_.insertRows(rows.rows.mid(start, end - start)) == 0)
                    throw EDatabaseError(QStringLiteral("A szerver nem vette fel a sort."));
                ++added_;
            } catch (const EDatabaseError& one) {
                checkStillInTransaction(one.message());
                if (OnRefused) OnRefused(rows.numbers[std::size_t(i)], one.message());
            }
        }
    }
    if (!rows.endsBlock) return;
    if (o.committed) {
        inTransaction_ = false;
        committed_ = added_;
        return;
    }
    // The COMMIT was not sent (the INSERT was refused) or was refused itself.
    if (o.inserted) checkStillInTransaction(o.error);
    commit();
}

void TableAppender::commit() {
    exec(QStringLiteral("COMMIT"));
    inTransaction_ = false;
    committed_ = added_;
}

void TableAppender::dropRows() {
    if (result_.valid()) result_.wait();
    result_ = {};
    waiting_.clear();
    inFlight_.clear();
}

void TableAppender::checkStillInTransaction(const QString& error) {
    bool open = false;
    try {
        tx_->setSQL(QStringLiteral("SELECT @@in_transaction"));
        tx_->open();
        open = !tx_->isEmpty() && tx_->field(0)->asInteger() != 0;
        tx_->close();
    } catch (const EDatabaseError&) {
        tx_->close();
    }
    if (open) return;
    inTransaction_ = false;
    dropRows();
    added_ = committed_;
    throw EDatabaseError(QStringLiteral("A szerver visszavonta a betöltés tranzakcióját: %1\n"
                                        "A(z) %2. sortól kezdődő blokk egyetlen sora sem került a táblába; "
                                        "az előtte levő %3 sor betöltve.")
                             .arg(error)
                             .arg(blockFirstRow_)
                             .arg(committed_));
}

int TableAppender::finish() {
    if (!waiting_.empty()) send(true);
    settleInFlight();
    if (inTransaction_) commit();
    return added_;
}

void TableAppender::rollback() {
    dropRows();
    if (!inTransaction_) return;
    inTransaction_ = false;
    added_ = committed_;
    blockRows_ = 0;
    try {
        exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
}
