#pragma once

#include <functional>

// Ends the program in order, as its main loop returning would: a dialog that hands the program
// over to something else (an installer, a restart) calls it instead of quitting on its own.
void EndProgram();
// Replaces what EndProgram does; an empty function restores the default
// (QCoreApplication::quit).
void SetProgramEnd(std::function<void()> end);
