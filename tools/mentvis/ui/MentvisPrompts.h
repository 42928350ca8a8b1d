#pragma once
#include "QtPrompts.h"

/// The real dialogs, and the "Floppy csere" question of a split archive as a window of its own:
/// its text, the folder of the piece (proposed: the folder of the one before) and "Tallózás...".
class MentvisPrompts : public QtPrompts {
public:
    prompt::Answer ask(const prompt::Request& request) override;
};
