#pragma once
// The state of the running program that every window reaches: the start-up's result (program
// and company folders, connections, settings record, VAT key register, handling style, scale).
#include "StartUp.h"

/// The running program's context; nullptr before the start-up finished (and in tests that did
/// not install one).
StartUpResult* appContext();
/// Installs the context (not owned); main() and tests call it.
void setAppContext(StartUpResult* context);
