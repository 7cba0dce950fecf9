#pragma once

#include "base/LogMsgWriter.h"

namespace zv {

// The library's log writer: the override when one is set, else the writer "kelvane" while the library is
// started, else a writer that drops everything. Never null; callable from any thread.
ILogMsgWriter* kelvaneLogWriter();

// Creates the writer "kelvane" from the debug-flags file (first library start); a second call does nothing.
void openKelvaneLogWriter();
// Destroys the writer "kelvane" (last library end); the drop-all writer answers afterwards.
void closeKelvaneLogWriter();

// Puts pWriter (not owned; null clears the override) in the place of the library's writer and returns the
// previous override. For tests that check the messages of the library.
ILogMsgWriter* setKelvaneLogWriterOverride(ILogMsgWriter* pWriter);

} // namespace zv
