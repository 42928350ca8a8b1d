#include "TUniSQLTable.h"

#include "DatabaseError.h"
#include "SqlText.h"
#include "TUniSQLQuery.h"

#include <algorithm>
#include <charconv>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QDate kEmptyDate(1900, 1, 1);
const QString kEmptyDateText = QStringLiteral("1900.01.01");

QString firstCommaToPoint(QString s) {
    const qsizetype c = s.indexOf(QLatin1Char(','));
    if (c >= 0) s[c] = QLatin1Char('.');
    return s;
}

/// A float as SQL: the shortest text that reads back as the same double, so that a row holding
/// any double (1/3 written by SQL arithmetic, 0.1+0.2) is found again by its value and a value
/// is written back unchanged. 15 significant digits would name neither.
QString floatLiteral(const QVariant& v) {
    const double d = v.toDouble();
    if (d == 0) return QStringLiteral("0");  // also -0
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    if (ec != std::errc()) return Field::floatText(d);
    return QString::fromLatin1(buf, end - buf);
}

void appendFloatLiteral(QString& out, const QVariant& v) {
    const double d = v.toDouble();
    if (d == 0) {
        out += QLatin1Char('0');
        return;
    }
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    if (ec != std::errc()) out += Field::floatText(d);
    else out += QLatin1StringView(buf, end - buf);
}

QDate dateOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return v.toDate();
}

} // namespace

TUniSQLTable::TUniSQLTable(QObject* parent) : Tunisqldataset(parent) {}

QString TUniSQLTable::openStatement() const {
    QStringList lines;
    lines << QStringLiteral("SELECT * FROM ") + Tablename;
    if (Filtered && !Filter.isEmpty()) lines << QStringLiteral("WHERE ") + Filter + kCrLf;
    if (!IndexFields.isEmpty()) lines << QStringLiteral("ORDER BY ") + IndexFields;
    return lines.join(kCrLf);
}

QString TUniSQLTable::buildRowCondition() {
    QStringList terms;
    for (const auto& fp : fields()) {
        const Field& f = *fp;
        const QVariant v = f.value();
        const QString name = f.name();
        switch (f.dataType()) {
        case FieldType::String:
            // A NULL text reads as empty: an empty value must find NULL too, or the change of a
            // row with a NULL text (columns added by an upgrade, rows from other tools) would be
            // lost without a word.
            if (v.toString().isEmpty())
                terms << QStringLiteral("(%1='' or %1 is NULL)").arg(name);
            else
                terms << name + QStringLiteral("='") + sqltext::escape(v.toString()) + QLatin1Char('\'');
            break;
        case FieldType::Date:
        case FieldType::DateTime: {
            const QString text = Field::formatValue(f.dataType(), v);
            const QString literal = Database()->driver().DateLiteral(dateOf(v));
            // A date-and-time is compared by its date only: DATETIME is read without its time of
            // day, so a row holding one would never be found again.
            const QString value = f.dataType() == FieldType::DateTime ? QStringLiteral("DATE(%1)").arg(name) : name;
            if (text > kEmptyDateText)
                terms << value + QLatin1Char('=') + literal;
            else
                terms << QStringLiteral("(%1=%2 or %3 is NULL or %1='1900-01-01')").arg(value, literal, name);
            break;
        }
        case FieldType::Time: {
            const QTime t = v.toTime();
            if (t.isValid()) terms << name + QStringLiteral("='") + t.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char('\'');
            else terms << name + QStringLiteral(" is NULL");
            break;
        }
        default: {
            QString text = f.dataType() == FieldType::Float ? floatLiteral(v) : Field::formatValue(f.dataType(), v);
            if (text.isEmpty()) text = QStringLiteral("0");
            QString term;
            if (text == QLatin1String("0") || text == QLatin1String("0.0") || text == QLatin1String("0,0"))
                term = QStringLiteral("(%1=%2 or %1 is NULL)").arg(name, text);
            else
                term = name + QLatin1Char('=') + text;
            terms << firstCommaToPoint(term);
            break;
        }
        }
    }
    return QStringLiteral("WHERE ") + terms.join(QStringLiteral(" and ")) + QLatin1Char(';') + kCrLf;
}

std::vector<QVariant> TUniSQLTable::preparedValues(bool forUpdate) const {
    std::vector<QVariant> out;
    out.reserve(fields().size());
    // A new or changed record holds its values: they are read in place.
    const RecordBuffer& active = activeBuffer();
    for (const auto& fp : fields()) {
        const Field& f = *fp;
        QVariant v = active.materialized ? active.values[std::size_t(f.column())] : f.value();
        switch (f.dataType()) {
        case FieldType::Date:
            if (v.typeId() == QMetaType::QDate) {
                // A date of a four-digit year compares as its "yyyy.MM.dd" text does.
                const QDate d = *static_cast<const QDate*>(v.constData());
                if (!d.isValid() || (d.year() >= 1 && d.year() <= 9999)) {
                    if (!d.isValid() || d < kEmptyDate || (forUpdate && d == kEmptyDate)) v = kEmptyDate;
                    break;
                }
            }
            [[fallthrough]];
        case FieldType::DateTime: {
            const QString text = Field::formatValue(f.dataType(), v);
            if (text < kEmptyDateText || (forUpdate && text == kEmptyDateText)) v = kEmptyDate;
            break;
        }
        case FieldType::Float:
        case FieldType::Integer:
            // Their text is empty only when there is no value.
            if (!v.isValid()) v = f.dataType() == FieldType::Float ? QVariant(0.0) : QVariant(0);
            break;
        default: break;
        }
        out.push_back(std::move(v));
    }
    return out;
}

void TUniSQLTable::appendSqlValue(QString& out, const Field& f, const QVariant& v) const {
    switch (f.dataType()) {
    case FieldType::String:
        out += QLatin1Char('\'');
        if (v.typeId() == QMetaType::QString) sqltext::appendEscaped(out, *static_cast<const QString*>(v.constData()));
        else sqltext::appendEscaped(out, v.toString());
        out += QLatin1Char('\'');
        return;
    case FieldType::Date:
    case FieldType::DateTime: out += Database()->driver().DateLiteral(dateOf(v)); return;
    case FieldType::Float: appendFloatLiteral(out, v); return;
    case FieldType::Integer: {
        char buf[16];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.toInt());
        out += QLatin1StringView(buf, end - buf);
        return;
    }
    case FieldType::Time: {
        const QTime t = v.toTime();
        if (t.isValid()) out += QLatin1Char('\'') + t.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char('\'');
        else out += QLatin1String("NULL");
        return;
    }
    default: out += Field::formatValue(f.dataType(), v); return;
    }
}

const QString& TUniSQLTable::insertPrefix() const {
    if (insertPrefix_.isEmpty() || insertPrefixTable_ != Tablename) {
        QString p = QStringLiteral("INSERT INTO ") + Tablename + kCrLf + QLatin1Char('(');
        bool first = true;
        for (const auto& fp : fields()) {
            if (!first) p += QLatin1Char(',');
            first = false;
            p += fp->name();
        }
        p += QStringLiteral(") VALUES") + kCrLf;
        insertPrefix_ = std::move(p);
        insertPrefixTable_ = Tablename;
    }
    return insertPrefix_;
}

void TUniSQLTable::appendInsertValues(QString& rows) const {
    const std::vector<QVariant> values = preparedValues(false);
    const auto& fs = fields();
    rows += QLatin1Char('(');
    for (std::size_t i = 0; i < fs.size(); ++i) {
        if (i) rows += QLatin1Char(',');
        appendSqlValue(rows, *fs[i], values[i]);
    }
    rows += QLatin1Char(')');
}

QString TUniSQLTable::insertStatement(const QString& rows) const {
    QString sql;
    sql.reserve(insertPrefix().size() + rows.size() + 1);
    sql += insertPrefix();
    sql += rows;
    sql += QLatin1Char(';');
    return sql;
}

qint64 TUniSQLTable::insertRows(const QString& rows) { return execStatement(insertStatement(rows)); }

void TUniSQLTable::internalOpen() {
    insertPrefix_.clear();  // the fields are made again
    Tunisqldataset::internalOpen();
}

QString TUniSQLTable::noRowMatched(const QString& outcome) const {
    // The row condition found no row: someone changed or deleted the row since it was read.
    // Reported, not passed over, or the grid would show a change the server never got.
    return QStringLiteral("MySQL Error A sort (%1 tábla) időközben módosították vagy törölték, %2. "
                          "Olvassa be újra az adatokat.")
        .arg(Tablename, outcome);
}

void TUniSQLTable::internalEdit() {
    rowCondition_ = buildRowCondition();
    editStartDateTimes_.clear();
    const auto& fs = fields();
    if (std::none_of(fs.begin(), fs.end(), [](const auto& f) { return f->dataType() == FieldType::DateTime; })) return;
    editStartDateTimes_ = preparedValues(true);
}

void TUniSQLTable::internalPost() {
    const bool inserting = state() == DatasetState::Insert;
    std::vector<QVariant> values = preparedValues(!inserting);
    const auto& fs = fields();
    if (inserting) {
        std::unique_ptr<TUniSQLQuery> lock;
        Field* autoField = AutoIncField.isEmpty() ? nullptr : findField(AutoIncField);
        try {
            if (!AutoIncField.isEmpty()) {
                lock = std::make_unique<TUniSQLQuery>();
                lock->setDatabase(Database());
                lock->setSQL(QStringLiteral("LOCK TABLES ") + Tablename + QStringLiteral(" WRITE"));
                lock->ExecSQL();
                lock->setSQL(QStringLiteral("SELECT MAX(") + AutoIncField + QStringLiteral(") UTOLSO FROM ") + Tablename);
                lock->open();
                const int number = (lock->isEmpty() ? 0 : lock->field(0)->asInteger()) + 1;
                lock->close();
                if (autoField) values[std::size_t(autoField->index())] = number;
            }
            // Written into the previous statement's buffer: no allocation per post.
            QString sql = std::move(lastChange_);
            sql.truncate(0);
            sql += insertPrefix();
            sql += QLatin1Char('(');
            for (std::size_t i = 0; i < fs.size(); ++i) {
                if (i) sql += QLatin1Char(',');
                appendSqlValue(sql, *fs[i], values[i]);
            }
            sql += QLatin1String(");");
            lastChange_ = std::move(sql);
            execStatement(lastChange_);
            ++recordCount_;
            if (OnCommand) OnCommand(lastChange_);
        } catch (...) {
            if (lock) {
                try {
                    lock->setSQL(QStringLiteral("UNLOCK TABLES"));
                    lock->ExecSQL();
                } catch (...) {
                }
            }
            throw;
        }
        if (lock) {
            lock->setSQL(QStringLiteral("UNLOCK TABLES"));
            lock->ExecSQL();
        }
    } else {
        // A date-and-time is read without its time of day: written back unchanged it would lose
        // that time on the server. So one the edit left as it was stays out of the SET list
        // (unless nothing else is left to set).
        std::vector<bool> skip(fs.size(), false);
        if (editStartDateTimes_.size() == fs.size()) {
            bool anyOther = false;
            for (std::size_t i = 0; i < fs.size(); ++i) {
                skip[i] = fs[i]->dataType() == FieldType::DateTime && values[i] == editStartDateTimes_[i];
                anyOther = anyOther || !skip[i];
            }
            if (!anyOther) std::fill(skip.begin(), skip.end(), false);
        }
        QString sql = QStringLiteral("UPDATE ") + Tablename + QStringLiteral(" SET") + kCrLf;
        bool first = true;
        for (std::size_t i = 0; i < fs.size(); ++i) {
            if (skip[i]) continue;
            if (!first) sql += QLatin1Char(',');
            first = false;
            sql += fs[i]->name();
            sql += QLatin1Char('=');
            appendSqlValue(sql, *fs[i], values[i]);
        }
        sql += kCrLf;
        sql += rowCondition_;
        lastChange_ = std::move(sql);
        if (execStatement(lastChange_) == 0) throw EDatabaseError(noRowMatched(QStringLiteral("a módosítás nem került mentésre")));
        if (OnCommand) OnCommand(lastChange_);
    }

    // The overlay shows the row as the server now has it (and as reading it again would show
    // it): the generated number, 0 for empty numbers, no date for the empty date; a
    // date-and-time keeps its date only (at midnight, 1900-01-01 included: it has no year rule).
    auto posted = std::make_unique<RecordBuffer>();
    posted->materialized = true;
    posted->values.resize(result()->columns().size());  // unmapped columns stay null
    for (std::size_t i = 0; i < fs.size(); ++i) {
        QVariant& v = values[i];
        if (fs[i]->dataType() == FieldType::Date && dateOf(v) <= kEmptyDate)
            v = QDate();
        else if (fs[i]->dataType() == FieldType::DateTime)
            v = dateOf(v).isValid() ? QDateTime(dateOf(v), QTime(0, 0)) : QDateTime();
        else if (!v.isValid())  // a cleared text or time
            v = fs[i]->dataType() == FieldType::Time ? QVariant(QTime()) : QVariant(QString());
        posted->values[std::size_t(fs[i]->column())] = std::move(v);
    }
    rememberPosted(std::move(posted));
}

void TUniSQLTable::rememberPosted(std::unique_ptr<RecordBuffer> copy) {
    copy->bookmark = currentRow_;
    if (OverlayEntry* e = findOverlay(currentRow_)) e->buffer = std::move(copy);
    else overlay_.push_back({currentRow_, std::move(copy)});
}

void TUniSQLTable::internalDelete() {
    lastChange_ = QStringLiteral("DELETE FROM ") + Tablename + kCrLf + buildRowCondition();
    if (execStatement(lastChange_) == 0) throw EDatabaseError(noRowMatched(QStringLiteral("a törlés nem történt meg")));
    if (OnCommand) OnCommand(lastChange_);
    if (OverlayEntry* e = findOverlay(currentRow_)) e->buffer.reset();
    else overlay_.push_back({currentRow_, nullptr});
}

void TUniSQLTable::internalAfterChange() {
    // Re-read when the rows are next looked at, not now: a run of posts re-reads the table once
    // at its end instead of after every hundred.
    if (int(overlay_.size()) >= kOverlayLimit) dropOverlayAndDeferReread();
}
