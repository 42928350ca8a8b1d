#pragma once
// What the list screens do once a list is written or found empty.
#include "ListRun.h"

class TUniSQLDatabase;

namespace reportscreens {

/// A written list is shown in the previewer (started from the program folder and waited for);
/// an empty one gives "Nincs listázandó adat!" (caption "Üzenet"), a failed one its error.
void finishList(const reports::ListRun& run, const QString& programFolder);

} // namespace reportscreens
