#pragma once

#include <genapi/FileProtocolAdapter.h>

#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace zv::GenApi {

// The stream buffer of a device file: data moves in pieces of the file's buffer size. A failed operation makes
// every later transfer fail: the stream's badbit.
class CDevFileStreamBuf : public std::streambuf
{
public:
    CDevFileStreamBuf() = default;
    ~CDevFileStreamBuf() override;
    CDevFileStreamBuf(const CDevFileStreamBuf&) = delete;
    CDevFileStreamBuf& operator=(const CDevFileStreamBuf&) = delete;

    // Opens the file for reading (in) or truncated for writing (out); null on failure.
    CDevFileStreamBuf* open(INodeMap* pNodeMap, const char* pFileName, std::ios_base::openmode mode);
    // Writes what is buffered and closes the file; null when either failed or nothing was open.
    CDevFileStreamBuf* close();
    bool is_open() const { return m_isOpen; }

protected:
    int_type overflow(int_type character) override;
    int sync() override;
    int_type underflow() override;

private:
    bool flushPut();

    FileProtocolAdapter m_adapter;
    std::string m_fileName;
    std::vector<char> m_buffer;
    // Where the next piece goes in the file.
    std::streamoff m_fileOffset{0};
    bool m_isOpen{false};
    bool m_isWriting{false};
    bool m_hasFailed{false};
};

// A device file written through the file access features.
class ODevFileStream : public std::ostream
{
public:
    ODevFileStream();
    ODevFileStream(INodeMap* pNodeMap, const char* pFileName,
                   std::ios_base::openmode mode = std::ios::out | std::ios::trunc);
    ~ODevFileStream() override;

    // Sets failbit when the file does not open.
    void open(INodeMap* pNodeMap, const char* pFileName,
              std::ios_base::openmode mode = std::ios::out | std::ios::trunc);
    bool is_open() const { return m_buffer.is_open(); }
    // Sets failbit when the rest could not be written or the file not closed.
    void close();

private:
    CDevFileStreamBuf m_buffer;
};

// A device file read through the file access features.
class IDevFileStream : public std::istream
{
public:
    IDevFileStream();
    IDevFileStream(INodeMap* pNodeMap, const char* pFileName, std::ios_base::openmode mode = std::ios::in);
    ~IDevFileStream() override;

    void open(INodeMap* pNodeMap, const char* pFileName, std::ios_base::openmode mode = std::ios::in);
    bool is_open() const { return m_buffer.is_open(); }
    void close();

private:
    CDevFileStreamBuf m_buffer;
};

} // namespace zv::GenApi
