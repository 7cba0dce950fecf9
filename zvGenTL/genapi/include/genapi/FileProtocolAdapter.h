#pragma once

#include <genapi/Interfaces.h>

#include <cstdint>
#include <ios>
#include <string>

namespace zv::GenApi {

// Device files through the file access features of a node map: FileSelector, FileOperationSelector,
// FileOperationExecute, FileOpenMode, FileAccessOffset, FileAccessLength, FileAccessBuffer, FileOperationStatus and
// FileOperationResult. Data moves in pieces of FileAccessBuffer's length. An operation has failed unless the device
// finished it in time with FileOperationStatus "Success"; a device that reports more bytes than asked for has failed
// too. No call throws: failures are false or -1. One thread at a time.
class FileProtocolAdapter
{
public:
    // The longest FileAccessBuffer the adapter uses; a longer one fails every transfer.
    static constexpr int64_t kMaxPieceBytes = 16 * 1024 * 1024;

    // False when the node map lacks a file access feature.
    bool attach(INodeMap* pNodeMap);
    bool isAttached() const { return m_pNodeMap != nullptr; }

    // Opens the file: std::ios::in for reading, std::ios::out (with or without trunc) for writing, which truncates
    // it (FileOpenMode "Write"). Other modes are refused.
    bool openFile(const char* pFileName, std::ios_base::openmode mode);
    bool closeFile(const char* pFileName);
    // Bytes written from offset on, or -1 when an operation failed.
    std::streamsize write(const char* pBuffer, std::streampos offset, std::streamsize length, const char* pFileName);
    // Bytes read from offset on (fewer at the file's end), or -1 when an operation failed.
    std::streamsize read(char* pBuffer, std::streampos offset, std::streamsize length, const char* pFileName);
    // The piece size of the file, 1..kMaxPieceBytes, or -1.
    int64_t getBufSize(const char* pFileName, std::ios_base::openmode mode);

private:
    // Selects the file and the operation; false when the device lacks either.
    bool select(const char* pFileName, const char* pOperation);
    // Executes the selected operation; false unless it finished with "Success".
    bool execute();
    int64_t pieceBytes();

    INodeMap* m_pNodeMap{nullptr};
};

} // namespace zv::GenApi
