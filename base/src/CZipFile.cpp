#include "base/CZipFile.h"

#include <zip.h>

namespace zv {

struct CZipFile::Impl
{
    zip_t* archive = nullptr;
    std::vector<std::string> entryNames;
    // libzip's error code of the opening; ZIP_ER_OK when none.
    int error = ZIP_ER_OK;

    void readEntryNames()
    {
        if (archive == nullptr)
            return;
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t index = 0; index < count; ++index) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
                continue;
            if ((stat.valid & ZIP_STAT_NAME) == 0 || stat.name == nullptr)
                continue;
            entryNames.emplace_back(stat.name);
        }
    }

    uint64_t entrySize(const std::string& name) const
    {
        if (archive == nullptr)
            return 0;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive, name.c_str(), ZIP_FL_UNCHANGED, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
            return 0;
        return stat.size;
    }

    // Reads the whole entry, its first capacity bytes into buffer (copied receives their count). Only the read up to
    // the end lets libzip check the CRC, and archives come from outside: false when the entry cannot be opened, a
    // read fails (a CRC mismatch among them) or the entry's length differs from the size it declares.
    bool read(const std::string& name, uint8_t* buffer, uint64_t capacity, uint64_t& copied) const
    {
        if (archive == nullptr)
            return false;
        const uint64_t declared = entrySize(name);
        zip_file_t* file = zip_fopen(archive, name.c_str(), ZIP_FL_UNCHANGED);
        if (file == nullptr)
            return false;
        uint8_t scratch[4096];
        uint64_t total = 0;
        uint64_t inBuffer = 0;
        bool ok = true;
        for (;;) {
            const bool isIntoBuffer = total < capacity;
            uint8_t* target = isIntoBuffer ? buffer + total : scratch;
            const uint64_t room = isIntoBuffer ? capacity - total : sizeof(scratch);
            const zip_int64_t got = zip_fread(file, target, room);
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0)
                break;
            if (isIntoBuffer)
                inBuffer += static_cast<uint64_t>(got);
            total += static_cast<uint64_t>(got);
            if (total > declared) {
                ok = false;
                break;
            }
        }
        if (zip_fclose(file) != 0)
            ok = false;
        if (!ok || total != declared)
            return false;
        copied = inBuffer;
        return true;
    }
};

CZipFile::CZipFile(const std::string& path) : m_impl(std::make_unique<Impl>())
{
    if (path.empty())
        return;
    int error = ZIP_ER_OK;
    m_impl->archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    m_impl->error = (m_impl->archive == nullptr) ? error : ZIP_ER_OK;
    m_impl->readEntryNames();
}

CZipFile::CZipFile(const void* data, size_t length) : m_impl(std::make_unique<Impl>())
{
    if (data == nullptr || length == 0)
        return;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, length, 0, &error);
    if (source != nullptr) {
        m_impl->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (m_impl->archive == nullptr)
            zip_source_free(source);
    }
    m_impl->error = (m_impl->archive == nullptr) ? zip_error_code_zip(&error) : ZIP_ER_OK;
    zip_error_fini(&error);
    m_impl->readEntryNames();
}

CZipFile::~CZipFile()
{
    // Read-only: closing writes nothing; discard frees the handle should closing fail.
    if (m_impl->archive != nullptr && zip_close(m_impl->archive) != 0)
        zip_discard(m_impl->archive);
}

bool CZipFile::isOpen() const
{
    if (m_impl->error != ZIP_ER_OK || m_impl->archive == nullptr)
        return false;
    return zip_error_code_zip(zip_get_error(m_impl->archive)) == ZIP_ER_OK;
}

const std::vector<std::string>& CZipFile::getEntryNames() const
{
    return m_impl->entryNames;
}

uint64_t CZipFile::getEntrySize(const std::string& name) const
{
    return m_impl->entrySize(name);
}

bool CZipFile::readEntry(const std::string& name, uint8_t* buffer, uint64_t* size) const
{
    if (buffer == nullptr || size == nullptr)
        return false;
    uint64_t bytesRead = 0;
    if (!m_impl->read(name, buffer, *size, bytesRead))
        return false;
    *size = bytesRead;
    return true;
}

bool CZipFile::readEntryToNewArray(const std::string& name, uint8_t*& buffer, uint64_t* size) const
{
    const uint64_t declared = m_impl->entrySize(name);
    const bool refused = declared > kMaxEntrySizeBytes;
    const uint64_t allocated = refused ? 0 : declared;
    delete[] buffer;
    buffer = nullptr;
    buffer = new uint8_t[allocated]();
    uint64_t bytesRead = 0;
    // A successful read fills exactly the declared size.
    const bool ok = !refused && m_impl->read(name, buffer, allocated, bytesRead);
    if (size != nullptr)
        *size = allocated;
    return ok;
}

bool CZipFile::readEntry(const std::string& name, std::string& content) const
{
    const uint64_t declared = m_impl->entrySize(name);
    if (declared > kMaxEntrySizeBytes) {
        content.clear();
        return false;
    }
    content.resize(declared);
    uint64_t bytesRead = 0;
    // A successful read fills exactly the declared size.
    if (!m_impl->read(name, reinterpret_cast<uint8_t*>(content.data()), declared, bytesRead)) {
        content.clear();
        return false;
    }
    return true;
}

bool isZipArchiveSignature(const std::string& text, int* kind)
{
    return isZipArchiveSignature(reinterpret_cast<const uint8_t*>(text.data()), text.size(), kind);
}

bool isZipArchiveSignature(const uint8_t* data, size_t length, int* kind)
{
    if (kind != nullptr)
        *kind = kZipSignatureNone;
    if (data == nullptr || length < 4 || data[0] != 'P' || data[1] != 'K')
        return false;
    int found = kZipSignatureNone;
    if (data[2] == 3 && data[3] == 4)
        found = kZipSignatureLocalFileHeader;
    else if (data[2] == 5 && data[3] == 6)
        found = kZipSignatureEmptyArchive;
    else if (data[2] == 7 && data[3] == 8)
        found = kZipSignatureSpanned;
    if (found == kZipSignatureNone)
        return false;
    if (kind != nullptr)
        *kind = found;
    return true;
}

} // namespace zv
