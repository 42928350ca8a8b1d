#pragma once
#include "Prompt.h"

/// The prompt service with real dialogs: message boxes, yes/no questions (No preselected unless
/// asked otherwise), input boxes and the file dialogs.
class QtPrompts : public prompt::Service {
public:
    prompt::Answer ask(const prompt::Request& request) override;
};
