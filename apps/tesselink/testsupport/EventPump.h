#pragma once

#include <chrono>
#include <functional>

// Runs the GUI thread's events (native ones, pending wx events, idle handlers) until isDone() holds or the timeout
// has passed, waiting for events in between; whether isDone() held.
bool pumpUntil(const std::function<bool()>& isDone, std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Runs what is pending now, including the paints and idle work it causes, and returns.
void pumpPending();
