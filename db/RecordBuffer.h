#pragma once
#include <QVariant>

#include <vector>

/// One record as the dataset framework holds it. A record read from the stored result points at
/// its typed row; a record that was edited, inserted or kept in the change overlay holds its own
/// values (one per column of the result, unmapped columns left null).
struct RecordBuffer {
    const unsigned char* row = nullptr;
    std::vector<QVariant> values;
    bool materialized = false;
    // Bookmark area: the row index and a flag byte.
    qint32 bookmark = -1;
    quint8 bookmarkFlag = 0;
};
