#pragma once

// How the lens control wizard drives a motor: one click moves it for a total duration, sent as commands of at most
// the duration feature's maximum each.

#include <vector>

// Whether a zvDriveDuration maximum lets a duration be split: at least 1.
bool isValidDriveDurationMaximum(long long maximum);
// The durations of the commands for total: maximum each, the last one the rest. None for a total below 1 or an
// invalid maximum.
std::vector<long long> driveDurationCommands(long long total, long long maximum);
