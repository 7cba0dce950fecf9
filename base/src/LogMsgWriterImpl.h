#pragma once

#include "base/FormatBuffer.h"
#include "base/LogFilePtr.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The data record of one LogMsgWriter.
struct LogMsgWriterImpl
{
    // Lock order: writeMutex, then fileMutex, then the flock on the log file.
    // Guards formatBuffer; held for the whole of each message and while the log-file list is rewritten. Recursive
    // because setting file output rewrites the list under it.
    std::recursive_mutex writeMutex;
    // Guards file: opening against writing.
    std::mutex fileMutex;
    std::unique_ptr<LogFilePtr> file; // null while there is no open file
    std::string outputFileName;
    std::string loggerName;
    zv::FormatBuffer formatBuffer;
    uint32_t processId{0};
    bool maintainFileList{true};
};
