#pragma once

#include <cstddef>
#include <cstdint>

// One input of the command line fuzz target: the bytes are the arguments, one per line (UTF-8, or byte by byte when
// they are no UTF-8). Parses them as the viewer does and aborts when a result leaves its bounds: display counts 1 to
// 6, every message line one of the parser's formats naming one of the tokens, the processed tokens exactly the
// tokens with a name, each followed by a blank, and a device token's serial part starting as its value does. 0.
int commandLineParseFuzzEntry(const uint8_t* data, size_t size);
