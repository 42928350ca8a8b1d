#pragma once
// The shared-file lock data source. Workstations that share a folder (DBPath) serialise their
// writes through a whole-database lock there: the lock is free while the file "DB.ulk" exists and
// taken by renaming it to "DB.lck". Network mode is switched on by "/net" in the program's first
// command-line parameter; without it every operation is the plain dataset operation.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Dataset;

/// The whole-database lock in a shared folder, held for the lifetime of the object. Taking it
/// renames "DB.ulk" to "DB.lck", retrying (and processing events through eventpump) until the
/// wait limit; then it shows "waitLock time-limit" and forces the lock by writing "DB.lck" with
/// the line "DB Lock - unlock". Releasing renames "DB.lck" back to "DB.ulk".
class DbFileLock {
public:
    static constexpr const char* kFree = "DB.ulk";
    static constexpr const char* kTaken = "DB.lck";
    static constexpr int kWaitLimitMs = 30000;

    /// Takes the lock; throws EDatabaseError when "DB.lck" cannot even be forced.
    explicit DbFileLock(const QString& folder, int waitLimitMs = kWaitLimitMs);
    /// Releases the lock (also when the work under it failed).
    ~DbFileLock();
    DbFileLock(const DbFileLock&) = delete;
    DbFileLock& operator=(const DbFileLock&) = delete;

    /// True when the wait ran out and the lock was forced.
    bool forced() const { return forced_; }
    /// Releases the lock now; false when "DB.lck" could not be turned back into "DB.ulk".
    bool release();

private:
    QString folder_;
    bool held_ = false;
    bool forced_ = false;
};

class TNetTbl : public QObject {
    Q_OBJECT
public:
    explicit TNetTbl(QObject* parent = nullptr);
    ~TNetTbl() override;

    /// Network mode of the running program (off until the program switches it on).
    static bool networkMode();
    static void setNetworkMode(bool on);
    /// True when the program's first command-line parameter asks for network mode.
    static bool networkParameter(const QString& firstParameter);

    Dataset* DataSet() const { return dataset_; }
    /// The dataset the operations go to; its scrolling calls DataSetScroll().
    void setDataSet(Dataset* dataset);

    /// The shared folder of the lock file and the tables' time stamps.
    QString DBPath;
    /// Called after the dataset was reopened by a network operation (its fields are new then).
    std::function<void(TNetTbl&)> onReOpen;
    /// How long Post and Delete wait for the lock before forcing it.
    int waitLimitMs = DbFileLock::kWaitLimitMs;

    void Edit();
    void Insert();
    void Append();
    void Cancel();
    /// In network mode: under the lock the dataset is reopened, positioned on the edited record
    /// (for an insert, appended), the values entered are written back as text and posted. A
    /// record that another workstation changed or deleted meanwhile is not overwritten: the post
    /// is refused. When the post fails the dataset stays in its edit or insert state with the
    /// values entered. The lock is released on every path.
    void Post();
    /// In network mode: under the lock the dataset is reopened and the record deleted, unless
    /// another workstation changed or deleted it meanwhile.
    void Delete();
    /// Removes every row of the dataset's table.
    void Emptytable();
    /// Appends every record of `source` to the dataset, fields taken by name.
    void BatchMove(Dataset& source);
    /// In network mode: when the time stamp of the table's file in DBPath changed since it was
    /// last seen, reopens the dataset on the current record.
    void DataSetScroll();

    /// The file in DBPath whose time stamp tells other workstations that the table changed
    /// (empty when the dataset is not a table).
    QString stampFile() const;

private:
    struct FieldState {
        QString name;
        bool hasValue;
        QString text;
    };
    struct FieldLook {
        QString name;
        QString label;
        bool visible;
    };
    Dataset& requireDataSet() const;
    static QList<FieldState> capture(Dataset& ds);
    static bool matches(Dataset& ds, const QList<FieldState>& values);
    /// Moves to the record holding `values`, trying `bookmark` first; throws when none does.
    static void locate(Dataset& ds, const QList<FieldState>& values, int bookmark);
    QList<FieldLook> looks() const;
    void restore(const QList<FieldLook>& looks);
    /// Runs `change` under the whole-database lock, then stamps the table and gives the lock back
    /// (saying `notReleased` and the lock file's name when it cannot); the fields' looks are
    /// restored on every path.
    void underLock(const QList<FieldLook>& look, const QString& notReleased, const std::function<void()>& change);
    /// Runs `work` (which reopens the dataset) with the scroll check held off; the fields' looks
    /// are restored and onReOpen called on every path.
    void reopening(const QList<FieldLook>& look, const std::function<void()>& work);
    void touchStamp();
    QDateTime stampTime() const;

    QPointer<Dataset> dataset_;
    QMetaObject::Connection scrollConnection_;
    QDateTime seenStamp_;
    bool busy_ = false;
};
