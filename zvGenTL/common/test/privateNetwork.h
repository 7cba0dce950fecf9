#pragma once

namespace zvtest {

// Whether this test program runs in a network namespace of its own with only the loopback interface up. The
// program enters it before main: as root directly, otherwise inside a user namespace of its own. Tests that
// broadcast, or that start peers on fixed ports, skip without it.
bool isInPrivateNetwork();

} // namespace zvtest
