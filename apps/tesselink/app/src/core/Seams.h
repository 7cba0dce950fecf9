#pragma once

#include "Clock.h"
#include "ProcessLauncher.h"
#include "UserPrompt.h"

// Where the viewer meets what a test machine lacks or must not do: the clock, starting programs and modal questions.
// Each seam has a default (the system clock, posix_spawnp, a prompt that refuses every question) until a replacement
// is installed: the application installs wxWidgets' dialogs at start, tests their doubles (testsupport/).
// Installed objects are not owned and must outlive their installation; installing null restores the default. GUI
// thread for installing; the objects themselves may be used from any thread.
class Seams
{
public:
    static Clock& clock();
    static ProcessLauncher& launcher();
    static UserPrompt& prompt();

    // Each returns the object installed before (null for the default).
    static Clock* setClock(Clock* pClock);
    static ProcessLauncher* setLauncher(ProcessLauncher* pLauncher);
    static UserPrompt* setPrompt(UserPrompt* pPrompt);
};
