#pragma once
// "DB mentés" and "DB töltés" of the main window: the target dialog, the comparison panel, the
// copy dialog and the progress panel around filebackup::backup and filebackup::restore.
namespace dbkarban {

class TFoKepernyo;

/// Wires "Eszközök" / "DB mentés" and "DB töltés" of `window`.
void wireFileBackup(TFoKepernyo& window);

/// "DB mentés": true when the backup was written.
bool runBackup(TFoKepernyo& window);
/// "DB töltés": true when the database was restored.
bool runRestore(TFoKepernyo& window);

} // namespace dbkarban
