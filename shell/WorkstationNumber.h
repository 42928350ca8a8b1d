#pragma once
// The workstation number: a small integer per machine, kept outside the database in a small INI
// file of the machine ([QARDOBT] BILVORA_GEPSZAM). It forms the temporary invoice number and the
// names of the per-workstation work tables, and is stored in every invoice.
#include <QString>

namespace workstationnumber {

/// The machine-wide file "/etc/bilvora/gepszam.ini".
QString machineFile();
/// The file the number is written to: BILVORA_MACHINE_CONFIG when set (tests and simulated
/// workstations each have their own); else the machine-wide file when it can be written (or
/// created); else "bilvora/gepszam.ini" in the user's configuration folder.
QString configPath();

/// The stored number; 0 when there is none. When configPath() is the user's file and it holds no
/// number, the machine-wide file is read.
int read();
/// Stores the number in configPath() (its folder is created). False, with `error`, on failure.
bool write(int number, QString* error = nullptr);

/// Asks for a new number through the prompt service (caption "BILVORA", prompt "Gépszám:",
/// proposing `current`). True with `chosen` set when the user confirmed a whole number from 0 to
/// 999999999; anything else leaves the number as it is.
bool ask(int current, int* chosen);

} // namespace workstationnumber
