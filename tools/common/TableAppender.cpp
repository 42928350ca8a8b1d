#include "TableAppender.h"

#include "DatabaseError.h"
#include "TUniSQLQuery.h"
#include "TUniSQLTable.h"

namespace {
// Text of the rows sent in one statement: well below the smallest max_allowed_packet a server
// is configured with (1 MB), even when every character takes three bytes.
constexpr qsizetype kSendChars = 256 * 1024;
} // namespace

TableAppender::TableAppender(TUniSQLTable& table)
    : table_(table), tx_(std::make_unique<TUniSQLQuery>()), rowByRow_(!table.AutoIncField.isEmpty()) {
    tx_->setDatabase(table.Database());
}

TableAppender::~TableAppender() { rollback(); }

void TableAppender::exec(const QString& sql) {
    tx_->setSQL(sql);
    tx_->ExecSQL();
}

void TableAppender::begin() {
    exec(QStringLiteral("START TRANSACTION"));
    inTransaction_ = true;
}

void TableAppender::add(int row) {
    if (!inTransaction_) {
        begin();
        blockFirstRow_ = row;
    }
    if (rowByRow_) {
        try {
            table_.post();
            ++added_;
        } catch (const EDatabaseError& e) {
            table_.cancel();
            checkStillInTransaction(e.message());
            if (OnRefused) OnRefused(row, e.message());
        }
    } else {
        if (!waitingRows_.empty()) waiting_ += QLatin1Char(',');
        waitingStarts_.push_back(waiting_.size());
        waitingRows_.push_back(row);
        table_.appendInsertValues(waiting_);
        table_.cancel();
        if (waiting_.size() >= kSendChars) send();
    }
    if (++blockRows_ >= kBlockRows) {
        send();
        commit();
    }
}

void TableAppender::send() {
    if (waitingRows_.empty()) return;
    const int n = int(waitingRows_.size());
    try {
        const qint64 affected = table_.insertRows(waiting_);
        if (affected >= 0 && affected != n)
            throw EDatabaseError(QStringLiteral("A szerver %1 sor helyett %2 sort vett fel.").arg(n).arg(affected));
        added_ += n;
    } catch (const EDatabaseError& e) {
        checkStillInTransaction(e.message());
        // The statement was undone as a whole, the rows sent before it stay: each row is sent
        // again on its own so that only the refused ones are left out.
        for (int i = 0; i < n; ++i) {
            const qsizetype start = waitingStarts_[std::size_t(i)];
            const qsizetype end = i + 1 < n ? waitingStarts_[std::size_t(i) + 1] - 1 : waiting_.size();
            try {
                if (table_.insertRows(waiting_.mid(start, end - start)) == 0)
                    throw EDatabaseError(QStringLiteral("A szerver nem vette fel a sort."));
                ++added_;
            } catch (const EDatabaseError& one) {
                checkStillInTransaction(one.message());
                if (OnRefused) OnRefused(waitingRows_[std::size_t(i)], one.message());
            }
        }
    }
    waiting_.clear();
    waitingRows_.clear();
    waitingStarts_.clear();
}

void TableAppender::commit() {
    exec(QStringLiteral("COMMIT"));
    inTransaction_ = false;
    committed_ = added_;
    blockRows_ = 0;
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
    waiting_.clear();
    waitingRows_.clear();
    waitingStarts_.clear();
    added_ = committed_;
    throw EDatabaseError(QStringLiteral("A szerver visszavonta a betöltés tranzakcióját: %1\n"
                                        "A(z) %2. sortól kezdődő blokk egyetlen sora sem került a táblába; "
                                        "az előtte levő %3 sor betöltve.")
                             .arg(error)
                             .arg(blockFirstRow_)
                             .arg(committed_));
}

int TableAppender::finish() {
    send();
    if (inTransaction_) commit();
    return added_;
}

void TableAppender::rollback() {
    waiting_.clear();
    waitingRows_.clear();
    waitingStarts_.clear();
    if (!inTransaction_) return;
    inTransaction_ = false;
    added_ = committed_;
    blockRows_ = 0;
    try {
        exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
}
