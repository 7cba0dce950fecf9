/*
 * Lets a file on the device be read or written as a standard C++ stream. The stream buffer holds
 * one piece of the file, as long as the adapter's transfer size, and passes it to the file
 * protocol adapter. It keeps the file offset itself and moves it on after a successful transfer. A
 * buffer works in one direction per opening: overflow and sync send the put area, underflow
 * refills the get area. A failed transfer sets a flag that lasts until the next open, so close can
 * still report it.
 */
#include <genapi/DevFileStream.h>

namespace zv::GenApi {

CDevFileStreamBuf::~CDevFileStreamBuf()
{
    close();
}

CDevFileStreamBuf* CDevFileStreamBuf::open(INodeMap* pNodeMap, const char* pFileName, std::ios_base::openmode mode)
{
    // The open test comes first: attach clears the adapter's node map, which a file that is still
    // open needs for its close.
    if (m_isOpen || pFileName == nullptr || !m_adapter.attach(pNodeMap))
        return nullptr;
    const bool isWriting = (mode & std::ios::out) != 0;
    const std::ios_base::openmode adapterMode = isWriting ? std::ios::out | std::ios::trunc : std::ios::in;
    // Reading and writing at once, appending and the like are not file access modes.
    if ((mode & ~(std::ios::binary | std::ios::trunc)) != (isWriting ? std::ios::out : std::ios::in))
        return nullptr;
    // The size is asked before the file is opened, so a name the device does not offer ends here
    // with nothing to close.
    const int64_t pieceBytes = m_adapter.getBufSize(pFileName, adapterMode);
    if (pieceBytes <= 0 || !m_adapter.openFile(pFileName, adapterMode))
        return nullptr;
    m_fileName = pFileName;
    m_buffer.assign(static_cast<size_t>(pieceBytes), '\0');
    m_fileOffset = 0;
    m_isWriting = isWriting;
    m_hasFailed = false;
    m_isOpen = true;
    // A writer starts with the whole buffer free. A reader starts with an empty get area, so the
    // first character asked for leads to underflow.
    if (isWriting)
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    else
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
    return this;
}

CDevFileStreamBuf* CDevFileStreamBuf::close()
{
    if (!m_isOpen)
        return nullptr;
    // The flush has to come while the device still has the file open. closeFile is called even
    // after a failed flush.
    const bool isFlushed = !m_isWriting || flushPut();
    const bool isClosed = m_adapter.closeFile(m_fileName.c_str());
    m_isOpen = false;
    setp(nullptr, nullptr);
    setg(nullptr, nullptr, nullptr);
    return isFlushed && isClosed && !m_hasFailed ? this : nullptr;
}

bool CDevFileStreamBuf::flushPut()
{
    // After a failure the offset was not moved and part of the piece may have arrived, so the same
    // bytes are not sent again.
    if (m_hasFailed)
        return false;
    const std::streamsize count = pptr() - pbase();
    if (count == 0)
        return true;
    const std::streamsize written = m_adapter.write(pbase(), m_fileOffset, count, m_fileName.c_str());
    if (written != count) {
        m_hasFailed = true;
        return false;
    }
    m_fileOffset += count;
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return true;
}

CDevFileStreamBuf::int_type CDevFileStreamBuf::overflow(int_type character)
{
    if (!m_isOpen || !m_isWriting || !flushPut())
        return traits_type::eof();
    // A call with eof asks for the flush alone. Any other character becomes the first one of the
    // emptied put area.
    if (traits_type::eq_int_type(character, traits_type::eof()))
        return traits_type::not_eof(character);
    *pptr() = traits_type::to_char_type(character);
    pbump(1);
    return character;
}

int CDevFileStreamBuf::sync()
{
    if (!m_isOpen || !m_isWriting)
        return 0;
    // A flush may send a short piece: with 10 characters waiting, 10 bytes are written and the
    // offset grows by 10.
    return flushPut() ? 0 : -1;
}

CDevFileStreamBuf::int_type CDevFileStreamBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!m_isOpen || m_isWriting || m_hasFailed)
        return traits_type::eof();
    const std::streamsize got = m_adapter.read(m_buffer.data(), m_fileOffset,
                                               static_cast<std::streamsize>(m_buffer.size()), m_fileName.c_str());
    if (got < 0) {
        m_hasFailed = true;
        // The stream turns this into its badbit: a failed read is not the file's end.
        throw GenICam::RuntimeException("CDevFileStreamBuf: reading " + m_fileName + " failed");
    }
    if (got == 0)
        return traits_type::eof();
    m_fileOffset += got;
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + got);
    return traits_type::to_int_type(*gptr());
}

ODevFileStream::ODevFileStream() : std::ostream(&m_buffer) {}

ODevFileStream::ODevFileStream(INodeMap* pNodeMap, const char* pFileName, std::ios_base::openmode mode)
    : std::ostream(&m_buffer)
{
    open(pNodeMap, pFileName, mode);
}

ODevFileStream::~ODevFileStream()
{
    // The result is dropped here. A caller who must know whether the last piece arrived calls
    // close() first and looks at the failbit.
    m_buffer.close();
}

void ODevFileStream::open(INodeMap* pNodeMap, const char* pFileName, std::ios_base::openmode mode)
{
    // Adding out means that a caller's in becomes in | out, which the buffer refuses.
    if (m_buffer.open(pNodeMap, pFileName, mode | std::ios::out) == nullptr)
        setstate(std::ios::failbit);
    else
        clear();
}

void ODevFileStream::close()
{
    // Closing a stream that is not open gives nullptr as well, and so sets the failbit.
    if (m_buffer.close() == nullptr)
        setstate(std::ios::failbit);
}

IDevFileStream::IDevFileStream() : std::istream(&m_buffer) {}

IDevFileStream::IDevFileStream(INodeMap* pNodeMap, const char* pFileName, std::ios_base::openmode mode)
    : std::istream(&m_buffer)
{
    open(pNodeMap, pFileName, mode);
}

IDevFileStream::~IDevFileStream()
{
    m_buffer.close();
}

void IDevFileStream::open(INodeMap* pNodeMap, const char* pFileName, std::ios_base::openmode mode)
{
    if (m_buffer.open(pNodeMap, pFileName, mode | std::ios::in) == nullptr)
        setstate(std::ios::failbit);
    else
        clear();
}

void IDevFileStream::close()
{
    if (m_buffer.close() == nullptr)
        setstate(std::ios::failbit);
}

} // namespace zv::GenApi
