#include "StatementLog.h"

#include "Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <unistd.h>

namespace {
constexpr qint64 kTicksPerDay = 10'000'000;
const QDate kDayZero(1899, 12, 30);
} // namespace

bool StatementLog::open(const QString& logDir, const QString& database, QString* error) {
    folder_.clear();
    QString dir = logDir.trimmed();
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('\\')) || dir.endsWith(QLatin1Char('/')))) dir.chop(1);
    if (dir.isEmpty()) return true;
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // The name becomes one folder: nothing in it may lead elsewhere.
    if (database.isEmpty() || database == QLatin1String(".") || database == QLatin1String("..")
        || database.contains(QLatin1Char('/')) || database.contains(QLatin1Char('\\')) || database.contains(QChar(0)))
        return fail(QStringLiteral("A(z) \"%1\" adatbázis nevéből nem képezhető napló mappa.").arg(database));
    if (!QFileInfo(dir).isDir()) return fail(QStringLiteral("A napló mappája nem létezik: %1").arg(dir));
    const QString sub = dir + QLatin1Char('/') + database;
    if (!QFileInfo(sub).isDir() && !QDir().mkdir(sub))
        return fail(QStringLiteral("A napló mappája nem hozható létre: %1").arg(sub));
    folder_ = sub;
    return true;
}

qint64 StatementLog::ticks(const QDateTime& moment) {
    const qint64 days = kDayZero.daysTo(moment.date());
    const qint64 ms = moment.time().msecsSinceStartOfDay();
    // Rounded to the nearest tick, as a day count written with seven decimals is.
    return days * kTicksPerDay + (ms * kTicksPerDay + 43'200'000) / 86'400'000;
}

QString StatementLog::fileStem(qint64 ticks) {
    const QString text = QStringLiteral("%1.%2")
                             .arg(ticks / kTicksPerDay)
                             .arg(ticks % kTicksPerDay, 7, 10, QLatin1Char('0'))
                             .rightJustified(14, QLatin1Char(' '));
    QString stem = text;
    stem[6] = QLatin1Char('-');
    return stem;
}

QString StatementLog::fileStem(const QDateTime& moment) { return fileStem(ticks(moment)); }

bool StatementLog::write(const QString& statement, QString* error) {
    if (!isOpen()) return true;
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QByteArray bytes = statement.toUtf8();
    qint64 tick = std::max(ticks(clock_::now()), lastTick_ + 1);
    // Another run (another workstation on a shared log folder) may take a name between the look
    // and the write: the next tick is tried then, a bounded number of times.
    for (int attempt = 0;; ++tick) {
        const QString base = folder_ + QLatin1Char('/') + fileStem(tick);
        const QString tmp = base + QLatin1String(".tmp");
        const QString done = base + QLatin1String(".sql");
        // A ".tmp" left by a killed run keeps its name: it is never completed or overwritten.
        if (QFileInfo::exists(tmp) || QFileInfo::exists(done)) continue;
        if (++attempt > 100) return fail(QStringLiteral("A napló fájl nem írható: %1").arg(folder_));
        QFile f(tmp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(tmp)) continue;
            return fail(QStringLiteral("A napló fájl nem írható: %1 (%2)").arg(tmp, f.errorString()));
        }
        const bool written = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
        f.close();
        if (!written) {
            QFile::remove(tmp);
            return fail(QStringLiteral("A napló fájl nem írható: %1").arg(tmp));
        }
        // QFile::rename never replaces a file already there: a finished log stays as it is.
        if (!QFile::rename(tmp, done)) {
            QFile::remove(tmp);
            if (QFileInfo::exists(done)) continue;
            return fail(QStringLiteral("A napló fájl nem nevezhető át: %1").arg(done));
        }
        break;
    }
    lastTick_ = tick;
    return true;
}
