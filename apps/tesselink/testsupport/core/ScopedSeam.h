/*
 * Each guard passes its double to the matching Seams setter, keeps the pointer that call returns
 * and hands it back on destruction. Guards on the same seam must therefore end in the reverse
 * order of their creation, and a double must outlive its guard.
 */
#pragma once

#include "Seams.h"

// Installs a test double in one seam for the scope and puts back what was installed before.
class ScopedClock
{
public:
    explicit ScopedClock(Clock& clock) : m_pPrevious(Seams::setClock(&clock)) {}
    ~ScopedClock() { Seams::setClock(m_pPrevious); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    // Not owned, only given back to the seam.
    Clock* m_pPrevious;
};

class ScopedLauncher
{
public:
    explicit ScopedLauncher(ProcessLauncher& launcher) : m_pPrevious(Seams::setLauncher(&launcher)) {}
    ~ScopedLauncher() { Seams::setLauncher(m_pPrevious); }
    ScopedLauncher(const ScopedLauncher&) = delete;
    ScopedLauncher& operator=(const ScopedLauncher&) = delete;

private:
    ProcessLauncher* m_pPrevious;
};

class ScopedPrompt
{
public:
    explicit ScopedPrompt(UserPrompt& prompt) : m_pPrevious(Seams::setPrompt(&prompt)) {}
    ~ScopedPrompt() { Seams::setPrompt(m_pPrevious); }
    ScopedPrompt(const ScopedPrompt&) = delete;
    ScopedPrompt& operator=(const ScopedPrompt&) = delete;

private:
    UserPrompt* m_pPrevious;
};
