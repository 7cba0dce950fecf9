// The GenTL buffer functions: DSGetBufferInfo, DSGetBufferChunkData, DSGetNumBufferParts, DSGetBufferPartInfo,
// DSAnnounceCompositeBuffer, DSGetBufferInfoStacked, DSGetBufferPartInfoStacked, DSGetNumBufferSegments and
// DSGetBufferSegmentInfo.
#include "praxen/DataStreamModule.h"
#include "praxen/GenTLBuffer.h"
#include "praxen/gentlFrame.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/genTLHelpers.h"

namespace {

// The stream check, then the buffer among the stream's announced ones.
zv::GenTLBuffer& announcedBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer)
{
    // Every function here that works on an existing buffer comes through this line, so the stream
    // handle is resolved before the buffer handle and a buffer is looked up only within the given
    // stream.
    return *ResolveDataStreamHandle(hDataStream)->FindBuffer(hBuffer);
}

// Both stacked functions run this before they look up the handles, so a call with a null array and
// a bad handle reports the array.
void checkStackedArguments(const void* pInfoStacked, size_t iNumInfos)
{
    if (pInfoStacked == nullptr)
        throw zv::ETLInvalidParameter("pInfoStacked is invalid(NULL)");
    // An empty list counts as an error, not as an empty success, so the loop in answerStacked runs
    // at least once.
    if (iNumInfos == 0)
        throw zv::ETLInvalidParameter("iNumInfos is invalid(0)");
}

// Answers the entries in order until one fails: each answered entry's iResult becomes 0, the failing one's its
// code (then the failure ends the call), the entries after it stay untouched.
template <typename Entry, typename F> void answerStacked(Entry* pEntries, size_t count, F&& query)
{
    // With three entries of which the second fails, entry 0 gets 0, entry 1 gets its error code
    // and entry 2 keeps the iResult the caller put there. A caller that wants to tell the third
    // case apart has to preset iResult.
    for (size_t i = 0; i < count; ++i) {
        try {
            query(pEntries[i]);
        } catch (const zv::ETransportLayer& e) {
            // An exception that is not a zv::ETransportLayer passes by this handler, so the entry
            // it came from keeps its old iResult while the call still ends.
            pEntries[i].iResult = e.getErrorCode();
            throw;
        }
        pEntries[i].iResult = GC_ERR_SUCCESS;
    }
}

} // namespace

GC_API DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                       void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("DSGetBufferInfo", [&] {
        // The output pointers are checked ahead of the look-up, so their error wins over that of a
        // bad handle.
        zv::CheckInfoQueryPointers(piType, piSize);
        announcedBuffer(hDataStream, hBuffer).GetInfo(iInfoCmd, piType, pBuffer, piSize);
    });
}

GC_API DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData,
                            size_t* piNumChunks)
{
    return zv::gentlFrame("DSGetBufferChunkData", [&] {
        // The count pointer is mandatory, while pChunkData is handed on as given, null included.
        if (piNumChunks == nullptr)
            throw zv::ETLInvalidParameter("piNumChunks is invalid(NULL)");
        announcedBuffer(hDataStream, hBuffer).GetChunkData(pChunkData, piNumChunks);
    });
}

GC_API DSGetNumBufferParts(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumParts)
{
    return zv::gentlFrame("DSGetNumBufferParts", [&] {
        if (piNumParts == nullptr)
            throw zv::ETLInvalidParameter("piNumParts is invalid(NULL)");
        // The caller's variable is written last, after the look-up and the query have both
        // succeeded. A failing call leaves its old value in place.
        const uint32_t count = announcedBuffer(hDataStream, hBuffer).GetNumParts();
        *piNumParts = count;
    });
}

GC_API DSGetBufferPartInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iPartIndex,
                           BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("DSGetBufferPartInfo", [&] {
        zv::CheckInfoQueryPointers(piType, piSize);
        announcedBuffer(hDataStream, hBuffer).GetPartInfo(iPartIndex, iInfoCmd, piType, pBuffer, piSize);
    });
}

GC_API DSAnnounceCompositeBuffer(DS_HANDLE hDataStream, size_t iNumSegments, void** ppSegments, size_t* piSizes, void*,
                                 BUFFER_HANDLE* phBuffer)
{
    return zv::gentlFrame("DSAnnounceCompositeBuffer", [&] {
        if (phBuffer == nullptr)
            throw zv::ETLInvalidParameter("Invalid phBuffer parameter(NULL)");
        // Null arrays are accepted when the segment count is 0. With a count of 2, one missing
        // array is enough to fail, and the text prints both addresses to show which one it was.
        if (iNumSegments != 0 && (ppSegments == nullptr || piSizes == nullptr))
            throw zv::ETLInvalidParameter(
                zv::sprintf("Invalid segment array passed(NULL)(ppSegments: 0x%p, piSizes: 0x%p) for %zu segments",
                            static_cast<void*>(ppSegments), static_cast<void*>(piSizes), iNumSegments));
        // The segments are checked in order and the first bad one is named by its zero-based
        // index: sizes of 4096, 0 and 0 report segment 1. Within one segment the pointer is judged
        // before the size. The stream handle is resolved after all this, so a bad list is reported
        // first.
        for (size_t i = 0; i < iNumSegments; ++i) {
            if (ppSegments[i] == nullptr)
                throw zv::ETLInvalidParameter(zv::sprintf("Invalid segment pointer passed(NULL) for segment %zu", i));
            if (piSizes[i] == 0)
                throw zv::ETLInvalidParameter(zv::sprintf("Invalid segment size passed(0) for segment %zu", i));
        }
        ResolveDataStreamHandle(hDataStream)->AnnounceCompositeBuffer();
    });
}

GC_API DSGetBufferInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, DS_BUFFER_INFO_STACKED* pInfoStacked,
                              size_t iNumInfos)
{
    return zv::gentlFrame("DSGetBufferInfoStacked", [&] {
        checkStackedArguments(pInfoStacked, iNumInfos);
        // One look-up serves all entries. If it throws, no entry has been touched yet, so every
        // iResult is still the caller's.
        zv::GenTLBuffer& buffer = announcedBuffer(hDataStream, hBuffer);
        answerStacked(pInfoStacked, iNumInfos, [&](DS_BUFFER_INFO_STACKED& entry) {
            INFO_DATATYPE type = static_cast<INFO_DATATYPE>(entry.iType);
            // The size goes both ways: it starts as the value the caller stored in the entry and
            // is replaced below by what the query left in it.
            size_t size = entry.iSize;
            // Through copies: the packed fields may be misaligned.
            try {
                buffer.GetInfo(entry.iInfoCmd, &type, entry.pBuffer, &size);
            } catch (...) {
                // The copies are written back on failure too, because the query may have set them
                // before it threw and the caller would otherwise not see it. The rethrow then lets
                // answerStacked store the error code.
                entry.iType = type;
                entry.iSize = size;
                throw;
            }
            entry.iType = type;
            entry.iSize = size;
        });
    });
}

GC_API DSGetBufferPartInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                  DS_BUFFER_PART_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
    return zv::gentlFrame("DSGetBufferPartInfoStacked", [&] {
        checkStackedArguments(pInfoStacked, iNumInfos);
        zv::GenTLBuffer& buffer = announcedBuffer(hDataStream, hBuffer);
        answerStacked(pInfoStacked, iNumInfos, [&](DS_BUFFER_PART_INFO_STACKED& entry) {
            INFO_DATATYPE type = static_cast<INFO_DATATYPE>(entry.iType);
            size_t size = entry.iSize;
            try {
                // The part index belongs to the entry, so one call can ask about several parts of
                // the same buffer. As in DSGetBufferInfoStacked, the query works on local copies
                // of type and size.
                buffer.GetPartInfo(entry.iPartIndex, entry.iInfoCmd, &type, entry.pBuffer, &size);
            } catch (...) {
                // Both exits copy type and size back. A change to one of them has to be made in
                // the other as well.
                entry.iType = type;
                entry.iSize = size;
                throw;
            }
            entry.iType = type;
            entry.iSize = size;
        });
    });
}

GC_API DSGetNumBufferSegments(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumSegments)
{
    return zv::gentlFrame("DSGetNumBufferSegments", [&] {
        if (piNumSegments == nullptr)
            throw zv::ETLInvalidParameter("piNumSegments is invalid(NULL)");
        // As in DSGetNumBufferParts, the result is held in a local until nothing can throw, then
        // stored.
        const uint32_t count = announcedBuffer(hDataStream, hBuffer).GetNumSegments();
        *piNumSegments = count;
    });
}

GC_API DSGetBufferSegmentInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex,
                              SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("DSGetBufferSegmentInfo", [&] {
        // This function makes no check of its own on the segment index or the output pointers.
        // They reach GetSegmentInfo as the caller gave them.
        announcedBuffer(hDataStream, hBuffer).GetSegmentInfo(iSegmentIndex, iInfoCmd, piType, pBuffer, piSize);
    });
}
