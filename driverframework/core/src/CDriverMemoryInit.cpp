// Buffer installation and the memory init feature of the driver object.
#include "driverframework/CDriver.h"

#include <string>
#include <vector>

#include "base/LogMsgWriter.h"
#include "base/propertyTreeValues.h"
#include "base/textHelpers.h"
#include "driverframework/BufferAllocator.h"
#include "driverframework/CUserSuppliedBuffer.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

// Entries of "MemoryInit".
constexpr uint32_t kMemoryInitEnable = 0;
constexpr uint32_t kMemoryInitMode = 1;
constexpr uint32_t kMemoryInitValue = 2;
constexpr uint32_t kMemoryInitPattern = 3;
constexpr uint32_t kMemoryInitPatternFileName = 4;
constexpr uint32_t kMemoryInitPatternLoad = 5;

// Entry index of the list that hInList lies in, or INVALID_ID when none is there (a read of it fails then).
HOBJ memoryInitEntry(HOBJ hInList, uint32_t index)
{
    const HOBJ hEntry = entryOf(hInList, index);
    return hasComponentAt(hEntry) ? hEntry : INVALID_ID;
}

std::vector<uint8_t> readBinaryValue(HOBJ hProp)
{
    ParamRecord valueIndex{};
    valueIndex.type = prtInt;
    valueIndex.value.intRep = 0;
    ParamRecord size{};
    check(hProp, zvCompGetParam(hProp, pidBinaryDataSize, &valueIndex, 1, &size, 1, kCallerFlag));
    std::vector<uint8_t> bytes(size.value.uintRep);
    if (!bytes.empty()) {
        check(hProp,
              zvPropGetValAsBinaryData(hProp, bytes.data(), static_cast<uint32_t>(bytes.size()), 0, kCallerFlag));
    }
    return bytes;
}

void writeBinaryValue(HOBJ hProp, const std::vector<uint8_t>& bytes)
{
    ZvValSlot slot{};
    slot.ptrVal = const_cast<uint8_t*>(bytes.data());
    ZvValBufferView view{kTypeString, 1, &slot};
    ParamRecord size{};
    size.type = prtUInt;
    size.value.uintRep = static_cast<uint32_t>(bytes.size());
    check(hProp, zvPropSetVal(hProp, &view, 0, 2, &size, 1, kCallerFlag));
}

// The steps both forms of the prologue share. sizeImage sets the layout's image size and, when the layout holds a
// buffer, sizes it; it answers whether memory was (re)allocated.
template <typename SizeImage>
int installIntoLayout(CImageLayout2D& layout, const CMemMGR& memMGR, const CMemoryInit& memoryInit,
                      BufferAllocator* pAllocator, bool autoDelete, int32_t memoryMode, int32_t dataOffset,
                      int32_t additionalSize, bool lock, SizeImage sizeImage)
{
    if (additionalSize < 0) {
        throw EInternalError(sprintf("InstallBuffer_Prologue: negative additional size(%d)", additionalSize));
    }
    layout.SetFooterSize(static_cast<uint64_t>(additionalSize));
    bool isAllocated = false;
    if (CBuffer* const pBuffer = layout.GetBuffer()) {
        pBuffer->SetDataOffset(dataOffset);
        isAllocated = sizeImage();
        // Locked only once sized: a failed sizing must not leave a lock that no release follows.
        if (lock) {
            pBuffer->Lock();
        }
    } else {
        std::unique_ptr<CBuffer> pNew =
            pAllocator ? pAllocator->CreateBuffer(memoryMode) : memMGR.CreateBuffer(memoryMode);
        if (!pNew) {
            throw ENoBufferAvailable();
        }
        if (lock) {
            pNew->Lock();
        }
        pNew->SetDataOffset(dataOffset);
        // No buffer attached yet: only the image size is computed.
        sizeImage();
        CBuffer* const pAttached = pNew.get();
        layout.AttachBuffer(std::move(pNew));
        try {
            isAllocated = pAttached->SizeBuffer(layout.GetSizeWithFooter());
        } catch (...) {
            layout.DetachBuffer();
            throw;
        }
    }
    CBuffer* const pBuffer = layout.GetBuffer();
    if (pBuffer->CanAutoDelete()) {
        pBuffer->SetAutoDelete(autoDelete);
    }
    if (memoryInit.IsEnabled()) {
        memoryInit.Apply(layout);
    }
    return isAllocated ? 1 : 0;
}

} // namespace

int CDriver::InstallBuffer_Prologue(CImageLayout2D* pLayout, TImageBufferPixelFormat format, int32_t width,
                                    int32_t height, bool autoDelete, int32_t memoryMode, int32_t dataOffset,
                                    int32_t additionalSize, bool lock, BufferAllocator* pAllocator)
{
    if (!pLayout) {
        m_pLogWriter->writeError("%s: ERROR!!! Invalid image layout pointer(%p, %d, %d).\n", "InstallBuffer_Prologue",
                                 static_cast<void*>(pLayout), memoryMode, dataOffset);
        return 0;
    }
    return installIntoLayout(
        *pLayout, m_memMGR, m_memoryInit, pAllocator, autoDelete, memoryMode, dataOffset, additionalSize, lock,
        [&] { return pLayout->Allocate(format, static_cast<uint32_t>(width), static_cast<uint32_t>(height)); });
}

int CDriver::InstallBuffer_Prologue(CImageLayout2D* pLayout, uint64_t size, bool autoDelete, int32_t memoryMode,
                                    int32_t dataOffset, int32_t additionalSize, BufferAllocator* pAllocator)
{
    if (!pLayout) {
        m_pLogWriter->writeError("%s: ERROR!!! Invalid image layout pointer(%p, %d, %d).\n", "InstallBuffer_Prologue",
                                 static_cast<void*>(pLayout), memoryMode, dataOffset);
        return 0;
    }
    return installIntoLayout(*pLayout, m_memMGR, m_memoryInit, pAllocator, autoDelete, memoryMode, dataOffset,
                             additionalSize, true, [&] {
                                 pLayout->SetImageSize(size);
                                 CBuffer* const pBuffer = pLayout->GetBuffer();
                                 return pBuffer ? pBuffer->SizeBuffer(pLayout->GetSizeWithFooter()) : false;
                             });
}

int CDriver::InstallBuffer(CProcHead& request, CImageLayout2D*& pLayout, TImageBufferPixelFormat format, int32_t width,
                           int32_t height, bool autoDelete, int32_t memoryMode, int32_t dataOffset,
                           int32_t additionalSize)
{
    CImageLayout2D& userLayout = request.GetCaptureLayout();
    if (dynamic_cast<const CUserSuppliedBuffer*>(userLayout.GetBuffer())) {
        if (request.IsCopiedToUserBuffer()) {
            m_pLogWriter->writeError("%s: Internal error: The driver tried to install a user supplied buffer more "
                                     "than once for the current acquisition into request number %d.\n",
                                     "InstallBuffer", request.GetRequestNr());
        }
        if (request.GetIntermediateBufferCount() > 0) {
            request.RemoveIntermediateBuffer();
        } else {
            if (pLayout && pLayout != &userLayout) {
                pLayout->ReleaseBuffer();
            }
            pLayout = &userLayout;
            request.SetCopiedToUserBuffer(true);
        }
    }
    return InstallBuffer_Prologue(pLayout, format, width, height, autoDelete, memoryMode, dataOffset, additionalSize,
                                  true, nullptr);
}

void CDriver::ApplyMemoryInitPattern(const CImageLayout& layout) const
{
    m_memoryInit.Apply(layout);
}

int CDriver::MemoryInitFeatureChanged(int hComponent)
{
    const auto hList = static_cast<HOBJ>(hComponent);
    try {
        m_memoryInit.SetEnabled(readInt32(memoryInitEntry(hList, kMemoryInitEnable)) != 0);
        const int32_t mode = readInt32(memoryInitEntry(hList, kMemoryInitMode));
        m_memoryInit.SetMode(mode);
        m_memoryInit.SetValue(static_cast<uint16_t>(readInt32(memoryInitEntry(hList, kMemoryInitValue))));
        m_memoryInit.SetPattern(readBinaryValue(memoryInitEntry(hList, kMemoryInitPattern)));
        const bool isEnabled = m_memoryInit.IsEnabled();
        setFlag(memoryInitEntry(hList, kMemoryInitMode), cfInvisible, !isEnabled);
        setFlag(memoryInitEntry(hList, kMemoryInitValue), cfInvisible, !isEnabled || mode == mimPattern);
        for (const uint32_t index : {kMemoryInitPattern, kMemoryInitPatternFileName, kMemoryInitPatternLoad}) {
            setFlag(memoryInitEntry(hList, index), cfInvisible, !isEnabled || mode != mimPattern);
        }
        return 0;
    } catch (const Ezv& error) {
        return reportMemoryInitError("MemoryInitFeatureChanged", __LINE__, error);
    }
}

int CDriver::MemoryInitPatternLoad(int hMethod)
{
    const auto hList = static_cast<HOBJ>(hMethod);
    try {
        const std::string fileName = readPropertyText(memoryInitEntry(hList, kMemoryInitPatternFileName), 0);
        const MemoryInitPatternFile file = readMemoryInitPatternFile(fileName);
        if (!file.errorText.empty()) {
            ReportError("MemoryInitPatternLoad", __LINE__, kDmrFileAccessError, file.errorText);
            return kDmrFileAccessError;
        }
        writeBinaryValue(memoryInitEntry(hList, kMemoryInitPattern), file.bytes);
        return 0;
    } catch (const Ezv& error) {
        return reportMemoryInitError("MemoryInitPatternLoad", __LINE__, error);
    }
}

int CDriver::reportMemoryInitError(const char* pFunction, int line, const Ezv& error) const
{
    ReportError(pFunction, line, error.getErrorCode(),
                sprintf("Failed to load memory init pattern. Message: %s(%d)", error.getErrorString().c_str(),
                        error.getErrorCode()));
    return error.getErrorCode();
}

int CDriver::MemoryInitFeatureChangedStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                          ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    const int hComponent = (pCallerRecords && callerRecordCount > 0) ? pCallerRecords[0].value.intRep : -1;
    return ObjectHandlerCall(&CDriver::MemoryInitFeatureChanged, hComponent, pUserRecords, userRecordCount);
}

int CDriver::MemoryInitPatternLoadStub(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                       ParamRecord*, size_t)
{
    return ObjectHandlerCall(&CDriver::MemoryInitPatternLoad, static_cast<int>(hCall), pUserRecords, userRecordCount);
}

} // namespace zv
