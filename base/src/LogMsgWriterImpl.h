#pragma once

#include "base/FormatBuffer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The data record of one LogMsgWriter.
struct LogMsgWriterImpl
{
    // Lock order: writeMutex, then fileMutex, then the flock on the log file.
    // Held for the whole of each message and while the log-file list is rewritten; guards formatBuffer.
    std::recursive_mutex writeMutex;
    std::string outputFileName;
    std::string loggerName;
    zv::FormatBuffer formatBuffer;
    uint32_t processId{0};
    bool maintainFileList{true};
};
