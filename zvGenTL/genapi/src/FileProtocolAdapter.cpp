/*
 * Moves files to and from a device through the file access features of its node map. attach has to
 * succeed first; without a node map, opening, closing and transferring report failure. An
 * operation selects the file and the kind of access, sets its parameters, executes the command and
 * then checks the status the device gives. read and write repeat the execution in pieces that fit
 * the access register, advancing by the count the device reports. GenICam exceptions raised during
 * these operations are turned into false or -1.
 */
#include <genapi/FileProtocolAdapter.h>

#include "commandHelpers.h"

#include <genapi/CPointer.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zv::GenApi {

namespace {

constexpr const char* kRequiredFeatures[] = {
    "FileSelector",     "FileOperationSelector", "FileOperationExecute", "FileOpenMode",        "FileAccessOffset",
    "FileAccessLength", "FileAccessBuffer",      "FileOperationStatus",  "FileOperationResult",
};

// The entry is looked up before it is written, so a file or operation the device does not list
// gives false without a write being tried.
bool setEnumeration(INodeMap& nodeMap, const char* pFeature, const char* pSymbolic)
{
    CEnumerationPtr enumeration(nodeMap.GetNode(pFeature));
    if (!enumeration || enumeration->GetEntryByName(pSymbolic) == nullptr)
        return false;
    enumeration->FromString(pSymbolic);
    return true;
}

// Throws for a missing or wrongly typed node, unlike setEnumeration. read and write call it inside
// their try blocks, which make -1 of it.
CIntegerPtr integerNamed(INodeMap& nodeMap, const char* pFeature)
{
    CIntegerPtr integer(nodeMap.GetNode(pFeature));
    if (!integer)
        throw GenICam::AccessException(std::string("FileProtocolAdapter: no integer ") + pFeature);
    return integer;
}

} // namespace

bool FileProtocolAdapter::attach(INodeMap* pNodeMap)
{
    // Cleared first, so a failed attach leaves the adapter without a map instead of bound to the
    // previous one.
    m_pNodeMap = nullptr;
    if (pNodeMap == nullptr)
        return false;
    for (const char* pFeature : kRequiredFeatures) {
        if (pNodeMap->GetNode(pFeature) == nullptr)
            return false;
    }
    // The register and the command are dereferenced later without a null test, so a node of
    // another type under these names must be refused here.
    if (!CEnumerationPtr(pNodeMap->GetNode("FileSelector")) || !CRegisterPtr(pNodeMap->GetNode("FileAccessBuffer")) ||
        !CCommandPtr(pNodeMap->GetNode("FileOperationExecute")))
        return false;
    m_pNodeMap = pNodeMap;
    return true;
}

// Needs m_pNodeMap to be set; the callers test that. If the file is not listed, the operation
// selector is left as it was.
bool FileProtocolAdapter::select(const char* pFileName, const char* pOperation)
{
    return pFileName != nullptr && setEnumeration(*m_pNodeMap, "FileSelector", pFileName) &&
           setEnumeration(*m_pNodeMap, "FileOperationSelector", pOperation);
}

bool FileProtocolAdapter::execute()
{
    if (!executeAndWait(*CCommandPtr(m_pNodeMap->GetNode("FileOperationExecute"))))
        return false;
    // A finished command may still have failed, so the status decides. The second argument
    // bypasses the cache: the device changes this value itself, and a cached text could belong to
    // the operation before.
    return CValuePtr(m_pNodeMap->GetNode("FileOperationStatus"))->ToString(false, true) == "Success";
}

int64_t FileProtocolAdapter::pieceBytes()
{
    const int64_t length = CRegisterPtr(m_pNodeMap->GetNode("FileAccessBuffer"))->GetLength();
    // The upper bound also limits the buffers that read and write allocate, whatever length the
    // device description gives.
    return length > 0 && length <= kMaxPieceBytes ? length : -1;
}

bool FileProtocolAdapter::openFile(const char* pFileName, std::ios_base::openmode mode)
{
    const char* pOpenMode = nullptr;
    // The modes are compared exactly. Something like in | binary matches nothing, leaves pOpenMode
    // null and is refused.
    if (mode == std::ios::in)
        pOpenMode = "Read";
    else if (mode == std::ios::out || mode == (std::ios::out | std::ios::trunc))
        pOpenMode = "Write";
    if (m_pNodeMap == nullptr || pOpenMode == nullptr)
        return false;
    try {
        return select(pFileName, "Open") && setEnumeration(*m_pNodeMap, "FileOpenMode", pOpenMode) && execute();
    } catch (const GenICam::GenericException&) {
        return false;
    }
}

bool FileProtocolAdapter::closeFile(const char* pFileName)
{
    if (m_pNodeMap == nullptr)
        return false;
    try {
        return select(pFileName, "Close") && execute();
    } catch (const GenICam::GenericException&) {
        return false;
    }
}

int64_t FileProtocolAdapter::getBufSize(const char* pFileName, std::ios_base::openmode mode)
{
    if (m_pNodeMap == nullptr)
        return -1;
    try {
        // Just the selectors are set and no command is executed, so the file need not be open.
        // Every mode but plain in counts as writing.
        if (!select(pFileName, mode == std::ios::in ? "Read" : "Write"))
            return -1;
        return pieceBytes();
    } catch (const GenICam::GenericException&) {
        return -1;
    }
}

std::streamsize FileProtocolAdapter::write(const char* pBuffer, std::streampos offset, std::streamsize length,
                                           const char* pFileName)
{
    if (m_pNodeMap == nullptr || pBuffer == nullptr || length < 0 || offset < 0)
        return -1;
    int64_t end = 0;
    // One check of the far end covers the loop: done stays below length there, so offset + done
    // cannot overflow.
    if (__builtin_add_overflow(static_cast<int64_t>(offset), static_cast<int64_t>(length), &end))
        return -1;
    try {
        if (!select(pFileName, "Write"))
            return -1;
        const int64_t piece = pieceBytes();
        if (piece <= 0)
            return -1;
        CRegisterPtr buffer(m_pNodeMap->GetNode("FileAccessBuffer"));
        const int64_t registerLength = buffer->GetLength();
        std::vector<uint8_t> bytes(static_cast<size_t>(registerLength));
        std::streamsize done = 0;
        while (done < length) {
            // With a 512 byte register and 1200 bytes to write, the pieces are 512, 512 and 176 if
            // the device takes each one whole.
            const int64_t count = std::min<int64_t>(piece, length - done);
            std::memcpy(bytes.data(), pBuffer + done, static_cast<size_t>(count));
            // The register is written in full each time. Without the zeros, a short last piece
            // would be followed by bytes of the piece before it.
            std::fill(bytes.begin() + count, bytes.end(), uint8_t{0});
            integerNamed(*m_pNodeMap, "FileAccessOffset")->SetValue(static_cast<int64_t>(offset) + done);
            integerNamed(*m_pNodeMap, "FileAccessLength")->SetValue(count);
            buffer->Set(bytes.data(), registerLength);
            // Offset, length and data must be in place before this. A failure here gives -1 even
            // when earlier pieces were written.
            if (!execute())
                return -1;
            const int64_t written = integerNamed(*m_pNodeMap, "FileOperationResult")->GetValue(false, true);
            // Nothing written would loop for ever; more than asked is a device fault.
            if (written <= 0 || written > count)
                return -1;
            // A piece may be taken in part: if 300 of 512 bytes were written, the next round sends
            // from byte 300 on.
            done += written;
        }
        return done;
    } catch (const GenICam::GenericException&) {
        return -1;
    }
}

std::streamsize FileProtocolAdapter::read(char* pBuffer, std::streampos offset, std::streamsize length,
                                          const char* pFileName)
{
    if (m_pNodeMap == nullptr || pBuffer == nullptr || length < 0 || offset < 0)
        return -1;
    int64_t end = 0;
    if (__builtin_add_overflow(static_cast<int64_t>(offset), static_cast<int64_t>(length), &end))
        return -1;
    try {
        if (!select(pFileName, "Read"))
            return -1;
        const int64_t piece = pieceBytes();
        if (piece <= 0)
            return -1;
        CRegisterPtr buffer(m_pNodeMap->GetNode("FileAccessBuffer"));
        const int64_t registerLength = buffer->GetLength();
        std::vector<uint8_t> bytes(static_cast<size_t>(registerLength));
        std::streamsize done = 0;
        while (done < length) {
            const int64_t count = std::min<int64_t>(piece, length - done);
            integerNamed(*m_pNodeMap, "FileAccessOffset")->SetValue(static_cast<int64_t>(offset) + done);
            integerNamed(*m_pNodeMap, "FileAccessLength")->SetValue(count);
            if (!execute())
                return -1;
            const int64_t got = integerNamed(*m_pNodeMap, "FileOperationResult")->GetValue(false, true);
            if (got < 0 || got > count)
                return -1;
            // Zero bytes mark the end of the file, which is no error: the caller gets the count so
            // far, possibly 0.
            if (got == 0)
                break;
            // The register is fetched after the execution and past the cache, because the device
            // fills it anew for each piece. Of its full length, just the first got bytes belong to
            // the file.
            buffer->Get(bytes.data(), registerLength, false, true);
            std::memcpy(pBuffer + done, bytes.data(), static_cast<size_t>(got));
            done += got;
        }
        return done;
    } catch (const GenICam::GenericException&) {
        return -1;
    }
}

} // namespace zv::GenApi
