#pragma once

// Files on a GenICam device as standard C++ streams, over the file access features of the device's setting "Base"
// ("FileSelector", "FileOperationSelector", "FileOperationExecute", "FileOpenMode", "FileAccessOffset",
// "FileAccessLength", "FileAccessBuffer", "FileOperationStatus", "FileOperationResult"). A stream moves strictly
// forward from offset 0, in chunks of the device's access buffer; it is used by one thread at a time.
//
//   Vexlor::acquire::GenICam::ODevFileStreamBase<> file;
//   file.open(pDev, "UserFile", std::ios_base::out | std::ios_base::trunc);
//   file.write(data, size);

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ios>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace Vexlor {
namespace acquire {
namespace GenICam {

// Open, close, read and write of one device file through the file access features.
class FileProtocolAdapter
{
public:
    // Binds the file access features of the setting; true when all but "FileSize" exist. Raises for a device that is
    // not in the GenICam layout and for one that cannot be opened.
    bool attach(Device* pDev, const std::string& settingName)
    {
        pDev->validateInterfaceLayout(dilGenICam);
        pDev->open();
        const DeviceComponentLocator locator(pDev, dmltSetting, settingName);
        locator.bindComponent(m_fileSelector, "FileSelector");
        locator.bindComponent(m_fileOperationSelector, "FileOperationSelector");
        locator.bindComponent(m_fileOperationExecute, "FileOperationExecute@i");
        locator.bindComponent(m_fileOpenMode, "FileOpenMode");
        locator.bindComponent(m_fileAccessBuffer, "FileAccessBuffer");
        locator.bindComponent(m_fileAccessOffset, "FileAccessOffset");
        locator.bindComponent(m_fileAccessLength, "FileAccessLength");
        locator.bindComponent(m_fileOperationStatus, "FileOperationStatus");
        locator.bindComponent(m_fileOperationResult, "FileOperationResult");
        locator.bindComponent(m_fileSize, "FileSize");
        const ComponentAccess* required[] = {&m_fileSelector,     &m_fileOperationSelector, &m_fileOperationExecute,
                                             &m_fileOpenMode,     &m_fileAccessBuffer,      &m_fileAccessOffset,
                                             &m_fileAccessLength, &m_fileOperationStatus,   &m_fileOperationResult};
        return std::all_of(std::begin(required), std::end(required),
                           [](const ComponentAccess* pFeature) { return pFeature->isValid(); });
    }
    // Opens the file for writing (a mode with out or trunc) or reading (in); false for another mode, after the file
    // was selected and before anything was executed, and when the device does not report "Success".
    bool openFile(const char* pName, unsigned int mode)
    {
        if (!m_fileSelector.isValid())
            return false;
        m_fileSelector.writeS(pName);
        const char* pOpenMode = openModeText(mode);
        if (pOpenMode == nullptr)
            return false;
        m_fileOpenMode.writeS(pOpenMode);
        m_fileOperationSelector.writeS("Open");
        m_fileOperationExecute.call();
        return isSuccess();
    }
    bool closeFile(const char* pName)
    {
        m_fileSelector.writeS(pName);
        m_fileOperationSelector.writeS("Close");
        m_fileOperationExecute.call();
        return isSuccess();
    }
    // The chunk size of transfers in that mode: the access buffer's capacity rounded down to a multiple of 4 (the
    // chunks written are padded to one); 0 for a rejected mode or a capacity below 4.
    int getBufSize(const char* pName, unsigned int mode)
    {
        m_fileSelector.writeS(pName);
        const char* pOpenMode = openModeText(mode);
        if (pOpenMode == nullptr)
            return 0;
        m_fileOperationSelector.writeS(pOpenMode);
        return static_cast<int>(std::min<int64_t>(chunkLimit(), INT32_MAX & ~int64_t{3}));
    }
    // Reads up to count bytes from offset into pDestination; the bytes read. Ends before count at the offset
    // maximum, at a status other than "Success" and at an operation that delivers nothing.
    int64_t read(char* pDestination, int64_t offset, int64_t count, const char* pName)
    {
        m_fileSelector.writeS(pName);
        m_fileOperationSelector.writeS("Read");
        const int64_t limit = chunkLimit();
        int64_t done = 0;
        while (done < count && limit > 0) {
            const int64_t chunk = std::min(count - done, limit);
            if (m_fileAccessOffset.getMaxValue() < offset + done)
                break;
            m_fileAccessOffset.write(offset + done);
            m_fileAccessLength.write(chunk);
            m_fileOperationExecute.call();
            const int64_t delivered = std::clamp<int64_t>(m_fileOperationResult.read(), 0, chunk);
            // An access buffer left empty by a read of nothing does not read as binary data.
            if (delivered == 0)
                break;
            const std::string bytes = m_fileAccessBuffer.readBinary(0, false);
            std::memcpy(pDestination + done, bytes.data(),
                        static_cast<size_t>(std::min<int64_t>(chunk, static_cast<int64_t>(bytes.size()))));
            done += delivered;
            if (!isSuccess())
                break;
        }
        return done;
    }
    // Writes count bytes of pSource at offset; the bytes written. Each chunk goes with its exact length, padded with
    // zero bytes to a multiple of 4. Ends before count at the offset maximum, at a status other than "Success" and
    // at an operation that writes nothing.
    int64_t write(const char* pSource, int64_t offset, int64_t count, const char* pName)
    {
        m_fileSelector.writeS(pName);
        m_fileOperationSelector.writeS("Write");
        const int64_t limit = chunkLimit();
        int64_t done = 0;
        while (done < count && limit > 0) {
            const int64_t chunk = std::min(count - done, limit);
            if (m_fileAccessOffset.getMaxValue() < offset + done)
                break;
            m_fileAccessOffset.write(offset + done);
            m_fileAccessLength.write(chunk);
            std::string bytes(pSource + done, static_cast<size_t>(chunk));
            bytes.resize((bytes.size() + 3) & ~size_t{3}, '\0');
            m_fileAccessBuffer.writeBinary(bytes);
            m_fileOperationExecute.call();
            const int64_t written = std::clamp<int64_t>(m_fileOperationResult.read(), 0, chunk);
            done += written;
            if (written == 0 || !isSuccess())
                break;
        }
        return done;
    }

    // The size of the selected file as "FileSize" reports it; -1 when the device has no "FileSize".
    int64_t getFileSize() const { return m_fileSize.isValid() ? m_fileSize.read() : -1; }

private:
    // Write for a mode with out or trunc, else read for one with in; null for any other.
    static const char* openModeText(unsigned int mode)
    {
        if ((mode & (std::ios_base::out | std::ios_base::trunc)) != 0)
            return "Write";
        if ((mode & std::ios_base::in) != 0)
            return "Read";
        return nullptr;
    }
    int64_t chunkLimit() const { return static_cast<int64_t>(m_fileAccessBuffer.binaryDataBufferMaxSize()) & ~3; }
    bool isSuccess() const { return m_fileOperationStatus.readS() == "Success"; }

    EnumPropertyI64<long long> m_fileSelector;
    EnumPropertyI64<long long> m_fileOperationSelector;
    Method m_fileOperationExecute;
    EnumPropertyI64<long long> m_fileOpenMode;
    EnumPropertyI64<long long> m_fileAccessOffset;
    EnumPropertyI64<long long> m_fileAccessLength;
    PropertyS m_fileAccessBuffer;
    EnumPropertyI64<long long> m_fileOperationStatus;
    EnumPropertyI64<long long> m_fileOperationResult;
    EnumPropertyI64<long long> m_fileSize;
};

namespace detail {

// A device file opened by a new adapter and the chunk size of its mode in characters; no adapter when a feature is
// missing, the device refuses the file or the access buffer cannot hold one character (the file is closed again).
struct OpenedDeviceFile
{
    std::unique_ptr<FileProtocolAdapter> pAdapter;
    int characters = 0;
};

template <typename TChar> OpenedDeviceFile openDeviceFile(Device* pDev, const char* pFileName, unsigned int mode)
{
    OpenedDeviceFile file{std::make_unique<FileProtocolAdapter>(), 0};
    if (!file.pAdapter->attach(pDev, "Base") || !file.pAdapter->openFile(pFileName, mode))
        return OpenedDeviceFile{};
    file.characters = file.pAdapter->getBufSize(pFileName, mode) / static_cast<int>(sizeof(TChar));
    if (file.characters <= 0) {
        file.pAdapter->closeFile(pFileName);
        return OpenedDeviceFile{};
    }
    return file;
}

// The last steps of a stream buffer on the device file it opened (none for a buffer never opened), then the file's
// close; exceptions of both are swallowed.
template <typename TSteps>
void finishDeviceFile(FileProtocolAdapter* pAdapter, const std::string& fileName, const TSteps& lastSteps) noexcept
{
    if (pAdapter == nullptr || fileName.empty())
        return;
    try {
        lastSteps();
        pAdapter->closeFile(fileName.c_str());
    } catch (...) {
    }
}

// A stream over a device file stream buffer of its own; closed until open.
template <typename TStream, typename TBuffer> class DevFileStream : public TStream
{
public:
    DevFileStream() : TStream(nullptr) { this->rdbuf(&m_buffer); }

    // Opens the device file; failbit when it cannot be opened. Exceptions of the property accesses pass.
    void open(Device* pDev, const char* pFileName, unsigned int mode)
    {
        if (m_buffer.open(pDev, pFileName, mode) == nullptr)
            this->setstate(std::ios_base::failbit);
        else
            this->clear();
    }
    // The adapter of the open device file; null while none is open.
    FileProtocolAdapter* getFileProtocolAdapter() const { return m_buffer.getFileProtocolAdapter(); }

protected:
    TBuffer& buffer() { return m_buffer; }

private:
    TBuffer m_buffer;
};

} // namespace detail

// The write side: characters collect in a buffer of the access buffer's capacity, which goes to the device when it
// is full, at sync and at the end.
template <typename TChar = char, typename TTraits = std::char_traits<TChar>>
class ODevFileStreamBuf : public std::basic_streambuf<TChar, TTraits>
{
public:
    typedef typename TTraits::int_type int_type;

    ODevFileStreamBuf() = default;
    ODevFileStreamBuf(const ODevFileStreamBuf&) = delete;
    ODevFileStreamBuf& operator=(const ODevFileStreamBuf&) = delete;
    // Flushes and closes the device file; errors are swallowed.
    ~ODevFileStreamBuf() override
    {
        detail::finishDeviceFile(m_pAdapter.get(), m_fileName, [this] { flush(); });
    }

    // Opens the device file for writing; this, or null when a feature is missing, the device refuses the file or
    // its access buffer cannot hold a chunk. Exceptions of the property accesses pass.
    ODevFileStreamBuf* open(Device* pDev, const char* pFileName, unsigned int mode)
    {
        m_pAdapter.reset();
        detail::OpenedDeviceFile file = detail::openDeviceFile<TChar>(pDev, pFileName, mode);
        if (!file.pAdapter)
            return nullptr;
        m_pAdapter = std::move(file.pAdapter);
        m_fileName = pFileName;
        m_pBuffer = std::make_unique<TChar[]>(static_cast<size_t>(file.characters));
        this->setp(m_pBuffer.get(), m_pBuffer.get() + file.characters);
        return this;
    }
    // Writes what the buffer holds and closes the device file; this, or null when a byte was not taken, the device
    // refused the close or nothing was open. Exceptions of the property accesses pass; the file counts as closed
    // either way.
    ODevFileStreamBuf* close()
    {
        if (!m_pAdapter || m_fileName.empty())
            return nullptr;
        const bool isFlushed = flush();
        const std::unique_ptr<FileProtocolAdapter> pAdapter = std::move(m_pAdapter);
        const std::string fileName = std::move(m_fileName);
        m_fileName.clear();
        const bool isClosed = pAdapter->closeFile(fileName.c_str());
        return isFlushed && isClosed ? this : nullptr;
    }
    // The adapter of the open file; null while none is open.
    FileProtocolAdapter* getFileProtocolAdapter() const { return m_pAdapter.get(); }

protected:
    int sync() override { return flush() ? 0 : -1; }
    int_type overflow(int_type c) override
    {
        if (!m_pBuffer || !flush())
            return TTraits::eof();
        if (TTraits::eq_int_type(c, TTraits::eof()))
            return TTraits::not_eof(c);
        *this->pptr() = TTraits::to_char_type(c);
        this->pbump(1);
        return c;
    }
    std::streamsize xsputn(const TChar* pCharacters, std::streamsize count) override
    {
        if (count < this->epptr() - this->pptr()) {
            TTraits::copy(this->pptr(), pCharacters, static_cast<size_t>(count));
            this->pbump(static_cast<int>(count));
            return count;
        }
        std::streamsize taken = 0;
        while (taken < count && !TTraits::eq_int_type(this->sputc(pCharacters[taken]), TTraits::eof()))
            ++taken;
        return taken;
    }

private:
    // Writes the put area and empties it whatever the device took; whether it took everything.
    bool flush()
    {
        const std::streamsize pending = this->pptr() - this->pbase();
        if (pending == 0 || !m_pAdapter)
            return pending == 0;
        const int64_t bytes = static_cast<int64_t>(pending) * static_cast<int64_t>(sizeof(TChar));
        const int64_t written =
            m_pAdapter->write(reinterpret_cast<const char*>(this->pbase()), m_position, bytes, m_fileName.c_str());
        m_position += written;
        this->setp(this->pbase(), this->epptr());
        return written == bytes;
    }

    std::unique_ptr<TChar[]> m_pBuffer;
    std::string m_fileName;
    std::unique_ptr<FileProtocolAdapter> m_pAdapter;
    // Byte offset of the next write on the device.
    int64_t m_position = 0;
};

// The read side: the get area holds the last chunk read from the device.
template <typename TChar = char, typename TTraits = std::char_traits<TChar>>
class IDevFileStreamBuf : public std::basic_streambuf<TChar, TTraits>
{
public:
    typedef typename TTraits::int_type int_type;

    IDevFileStreamBuf() = default;
    IDevFileStreamBuf(const IDevFileStreamBuf&) = delete;
    IDevFileStreamBuf& operator=(const IDevFileStreamBuf&) = delete;
    // Closes the device file; errors are swallowed.
    ~IDevFileStreamBuf() override
    {
        detail::finishDeviceFile(m_pAdapter.get(), m_fileName, [] {});
    }

    // Opens the device file for reading; this, or null as ODevFileStreamBuf::open.
    IDevFileStreamBuf* open(Device* pDev, const char* pFileName, unsigned int mode)
    {
        m_pAdapter.reset();
        detail::OpenedDeviceFile file = detail::openDeviceFile<TChar>(pDev, pFileName, mode);
        if (!file.pAdapter)
            return nullptr;
        m_pAdapter = std::move(file.pAdapter);
        m_bufferSize = file.characters;
        m_fileName = pFileName;
        m_pBuffer = std::make_unique<TChar[]>(static_cast<size_t>(m_bufferSize));
        // Empty at the buffer's start: the first read refills it, and nothing can be put back before it.
        this->setg(m_pBuffer.get(), m_pBuffer.get(), m_pBuffer.get());
        return this;
    }
    // The adapter of the open file; null while none is open.
    FileProtocolAdapter* getFileProtocolAdapter() const { return m_pAdapter.get(); }

protected:
    int_type underflow() override
    {
        if (this->gptr() < this->egptr())
            return TTraits::to_int_type(*this->gptr());
        if (!m_pAdapter)
            return TTraits::eof();
        const int64_t bytes = m_pAdapter->read(reinterpret_cast<char*>(m_pBuffer.get()), m_position,
                                               static_cast<int64_t>(m_bufferSize) * sizeof(TChar), m_fileName.c_str());
        const int64_t characters = bytes / static_cast<int64_t>(sizeof(TChar));
        if (characters <= 0) {
            this->setg(nullptr, nullptr, nullptr);
            return TTraits::eof();
        }
        m_position += bytes;
        this->setg(m_pBuffer.get(), m_pBuffer.get(), m_pBuffer.get() + characters);
        return TTraits::to_int_type(*this->gptr());
    }
    int_type pbackfail(int_type c) override
    {
        if (this->gptr() == this->eback())
            return TTraits::eof();
        this->gbump(-1);
        if (TTraits::eq_int_type(c, TTraits::eof()))
            return TTraits::not_eof(c);
        *this->gptr() = TTraits::to_char_type(c);
        return c;
    }

private:
    std::unique_ptr<TChar[]> m_pBuffer;
    int m_bufferSize = 0;
    std::string m_fileName;
    std::unique_ptr<FileProtocolAdapter> m_pAdapter;
    // Byte offset of the next read on the device.
    int64_t m_position = 0;
};

// An output stream to a device file; closed until open.
template <typename TChar = char, typename TTraits = std::char_traits<TChar>>
class ODevFileStreamBase
    : public detail::DevFileStream<std::basic_ostream<TChar, TTraits>, ODevFileStreamBuf<TChar, TTraits>>
{
public:
    // Writes what is buffered and closes the device file; failbit when a byte was not taken or the device refused
    // the close. The destructor then closes nothing.
    void close()
    {
        if (this->buffer().close() == nullptr)
            this->setstate(std::ios_base::failbit);
    }
};

// An input stream from a device file; closed until open.
template <typename TChar = char, typename TTraits = std::char_traits<TChar>>
class IDevFileStreamBase
    : public detail::DevFileStream<std::basic_istream<TChar, TTraits>, IDevFileStreamBuf<TChar, TTraits>>
{
};

} // namespace GenICam
} // namespace acquire
} // namespace Vexlor
