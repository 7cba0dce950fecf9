/*
 * Splits a total duration into chunks no larger than the maximum, so 2500 with maximum 1000 gives
 * 1000, 1000 and 500; refusing a maximum below 1 guarantees that the loop advances.
 */
#include "wizardLensControlDrive.h"

#include <algorithm>

bool isValidDriveDurationMaximum(long long maximum)
{
    return maximum >= 1;
}

std::vector<long long> driveDurationCommands(long long total, long long maximum)
{
    std::vector<long long> commands;
    if (total < 1 || !isValidDriveDurationMaximum(maximum))
        return commands;
    for (long long done = 0; done < total;) {
        const long long chunk = std::min(total - done, maximum);
        commands.push_back(chunk);
        done += chunk;
    }
    return commands;
}
