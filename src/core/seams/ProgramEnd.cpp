/*
 * Runs the installed ending function when one is set; otherwise it quits the Qt application's
 * event loop.
 */
#include "seams/ProgramEnd.h"

#include <QCoreApplication>

namespace {
std::function<void()> installed;
} // namespace

void EndProgram() {
    if (installed)
        installed();
    else
        QCoreApplication::quit();
}

void SetProgramEnd(std::function<void()> end) {
    installed = std::move(end);
}
