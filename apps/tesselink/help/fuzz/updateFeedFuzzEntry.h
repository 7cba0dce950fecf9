#pragma once

#include <cstddef>
#include <cstdint>

// One input of the release feed fuzz target: the feed text (bytes read as Latin-1). Extracts the feed's items and
// aborts unless the version, the date and every package name are substrings of the text and the what's-new text is
// no longer than the text and holds no "<br>". 0.
int updateFeedFuzzEntry(const uint8_t* data, size_t size);
