// A GenTL event of a module: registration, bounded waits, kills and its data.
#include "gentlconsumer/GenTLEvent.h"

#include "base/LogMsgWriter.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/producerData.h"

#include <utility>

namespace zv {

namespace {

constexpr uint32_t kBrokenWaitPauseMs = 10;

bool isQuietWaitResult(GC_ERROR result)
{
    return result == GC_ERR_SUCCESS || result == GC_ERR_ABORT || result == GC_ERR_TIMEOUT || result == GC_ERR_NO_DATA;
}

} // namespace

GenTLEvent::GenTLEvent(GenTLProducerAdapter* pProducer, EVENTSRC_HANDLE hModule, EVENT_TYPE eventType,
                       const ILogMsgWriter* pLog)
    : m_pProducer(pProducer), m_hModule(hModule), m_eventType(eventType), m_pLog(pLog)
{
    const GC_ERROR result = m_pProducer->pGCRegisterEvent_(m_hModule, m_eventType, &m_hEvent);
    m_registrationResult = result;
    if (result != GC_ERR_SUCCESS) {
        m_hEvent = nullptr;
        if (m_pLog != nullptr) {
            if (result == GC_ERR_NOT_IMPLEMENTED)
                m_pLog->writeInformation("%s: Event of type %s could not be registered as it is not supported.\n",
                                         "GenTLEvent", EventTypeToString(m_eventType));
            else
                m_pLog->writeError("%s: ERROR during call to GCRegisterEvent( %p, %s, %p ): %s.\n", "GenTLEvent",
                                   m_hModule, EventTypeToString(m_eventType), static_cast<void*>(&m_hEvent),
                                   GCErrorToString(result));
        }
    } else if (m_pProducer->SupportsGenTLVersion(1, 2)) {
        INFO_DATATYPE type = INFO_DATATYPE_SIZET;
        size_t sizeMax = 0;
        size_t size = sizeof(sizeMax);
        const GC_ERROR infoResult = m_pProducer->pEventGetInfo_(m_hEvent, EVENT_SIZE_MAX, &type, &sizeMax, &size);
        std::string error;
        if (infoResult != GC_ERR_SUCCESS)
            error = GCErrorToString(infoResult);
        else if (sizeMax > kMaxProducerDataBytes)
            error = ProducerSizeRefusalText(sizeMax);
        else
            m_dataBufferSize = sizeMax;
        if (!error.empty() && m_pLog != nullptr)
            m_pLog->writeError("%s(%d): ERROR during call to EventGetInfo( %p, EVENT_SIZE_MAX, 0, %p, %p ): %s. Using "
                               "default event buffer size of %zd bytes.\n",
                               "GenTLEvent", __LINE__, m_hEvent, static_cast<void*>(&sizeMax),
                               static_cast<void*>(&size), error.c_str(), kDefaultDataBufferSize);
    }
    m_pData = std::make_unique<uint8_t[]>(m_dataBufferSize);
}

GenTLEvent::~GenTLEvent()
{
    if (IsUsable()) {
        const GC_ERROR result = m_pProducer->pGCUnregisterEvent_(m_hModule, m_eventType);
        if (result != GC_ERR_SUCCESS && m_pLog != nullptr)
            m_pLog->writeError("%s: ERROR during call to GCUnregisterEvent( %p, %s, %p ): %s.\n", "~GenTLEvent",
                               m_hModule, EventTypeToString(m_eventType), m_hEvent, GCErrorToString(result));
    }
}

std::string GenTLEvent::lastErrorText() const
{
    std::string text;
    m_pProducer->GetLastErrorText(&text);
    return text;
}

void GenTLEvent::CancelKill()
{
    const std::lock_guard<std::mutex> lock(m_killLock);
    m_isKillRequested = false;
}

bool GenTLEvent::takeKillRequest()
{
    const std::lock_guard<std::mutex> lock(m_killLock);
    return std::exchange(m_isKillRequested, false);
}

bool GenTLEvent::pauseUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_killLock);
    if (!m_killed.wait_until(lock, deadline, [this] { return m_isKillRequested; }))
        return true;
    m_isKillRequested = false;
    return false;
}

GC_ERROR GenTLEvent::Wait(uint32_t timeout_ms)
{
    const auto start = std::chrono::steady_clock::now();
    {
        const std::lock_guard<std::mutex> lock(m_killLock);
        if (std::exchange(m_isKillRequested, false))
            return GC_ERR_ABORT;
        m_isInProducerWait = true;
    }
    m_dataSize = m_dataBufferSize;
    const GC_ERROR result = m_pProducer->pEventGetData_(m_hEvent, m_pData.get(), &m_dataSize, timeout_ms);
    {
        const std::lock_guard<std::mutex> lock(m_killLock);
        m_isInProducerWait = false;
    }
    if (m_dataSize > m_dataBufferSize)
        m_dataSize = m_dataBufferSize;
    if (result == GC_ERR_SUCCESS)
        return result;
    if (result == GC_ERR_ABORT && takeKillRequest())
        return result;
    if (isQuietWaitResult(result))
        return pauseUntil(start + std::chrono::milliseconds(timeout_ms)) ? result : GC_ERR_ABORT;
    if (m_pLog != nullptr)
        m_pLog->writeError("%s(%d): ERROR! Unexpected wait result during call to EventGetData( %p, %p, %p )(type: "
                           "%s): %s(%s).\n",
                           "Wait", __LINE__, m_hEvent, static_cast<void*>(m_pData.get()),
                           static_cast<void*>(&m_dataSize), EventTypeToString(m_eventType), GCErrorToString(result),
                           lastErrorText().c_str());
    return pauseUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(kBrokenWaitPauseMs)) ? result
                                                                                                        : GC_ERR_ABORT;
}

GC_ERROR GenTLEvent::Kill()
{
    if (!IsUsable())
        return GC_ERR_INVALID_HANDLE;
    bool isProducerWaiting = false;
    {
        const std::lock_guard<std::mutex> lock(m_killLock);
        m_isKillRequested = true;
        isProducerWaiting = m_isInProducerWait;
    }
    m_killed.notify_all();
    // Without a wait at the producer the request alone ends the next Wait; a kill the producer kept would end a
    // later one as well.
    if (!isProducerWaiting)
        return GC_ERR_SUCCESS;
    const GC_ERROR result = m_pProducer->pEventKill_(m_hEvent);
    if (result != GC_ERR_SUCCESS && result != GC_ERR_NOT_IMPLEMENTED && m_pLog != nullptr)
        m_pProducer->LogCallFailure(*m_pLog, "Kill", "pEventKill_", "( m_hEvent )", result);
    return result;
}

GC_ERROR GenTLEvent::GetDataInfo(EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    const GC_ERROR result = m_pProducer->pEventGetDataInfo_(m_hEvent, m_pData.get(), dataInfoInputSize(), iInfoCmd,
                                                            piType, pBuffer, piSize);
    if (result != GC_ERR_SUCCESS && m_pLog != nullptr)
        m_pLog->writeError("%s(%d): ERROR during call to EventGetDataInfo(type: %s, info: %s): %s(%s).\n",
                           "GetDataInfo", __LINE__, EventTypeToString(m_eventType), EventDataInfoCmdToString(iInfoCmd),
                           GCErrorToString(result), lastErrorText().c_str());
    return result;
}

GC_ERROR GenTLEvent::GetDataInfoString(EVENT_DATA_INFO_CMD iInfoCmd, std::string& text)
{
    text.clear();
    const auto logFailure = [&](int line, const std::string& error, const char* query) {
        if (m_pLog != nullptr)
            m_pLog->writeError("%s(%d): ERROR during call to EventGetDataInfo(type: %s, info: %s): %s(%s) %s.\n",
                               "GetDataInfoString", line, EventTypeToString(m_eventType),
                               EventDataInfoCmdToString(iInfoCmd), error.c_str(), lastErrorText().c_str(), query);
    };
    INFO_DATATYPE type = INFO_DATATYPE_STRING;
    size_t size = 0;
    GC_ERROR result =
        m_pProducer->pEventGetDataInfo_(m_hEvent, m_pData.get(), dataInfoInputSize(), iInfoCmd, &type, nullptr, &size);
    if (result != GC_ERR_SUCCESS) {
        logFailure(__LINE__, GCErrorToString(result), "size query");
        return result;
    }
    if (size > kMaxProducerDataBytes) {
        logFailure(__LINE__, ProducerSizeRefusalText(size), "size query");
        return GC_ERR_RESOURCE_EXHAUSTED;
    }
    if (size == 0)
        return GC_ERR_SUCCESS;
    const size_t bufferSize = size;
    const auto pText = std::make_unique<char[]>(bufferSize);
    type = INFO_DATATYPE_STRING;
    result = m_pProducer->pEventGetDataInfo_(m_hEvent, m_pData.get(), dataInfoInputSize(), iInfoCmd, &type, pText.get(),
                                             &size);
    if (result != GC_ERR_SUCCESS) {
        logFailure(__LINE__, GCErrorToString(result), "data query");
        return result;
    }
    text = TextUpToFirstZero(pText.get(), bufferSize);
    return GC_ERR_SUCCESS;
}

GC_ERROR GenTLEvent::GetDataInfoBuffer(EVENT_DATA_INFO_CMD iInfoCmd, std::unique_ptr<uint8_t[]>& data, size_t& size)
{
    const auto logFailure = [&](int line, const std::string& error, const char* query) {
        if (m_pLog != nullptr)
            m_pLog->writeError("%s(%d): ERROR during call to EventGetDataInfo(type: %s, info: %s): %s(%s) %s.\n",
                               "GetDataInfoBuffer", line, EventTypeToString(m_eventType),
                               EventDataInfoCmdToString(iInfoCmd), error.c_str(), lastErrorText().c_str(), query);
    };
    size = 0;
    INFO_DATATYPE type = INFO_DATATYPE_BUFFER;
    size_t announced = 0;
    GC_ERROR result = m_pProducer->pEventGetDataInfo_(m_hEvent, m_pData.get(), dataInfoInputSize(), iInfoCmd, &type,
                                                      nullptr, &announced);
    if (result != GC_ERR_SUCCESS) {
        logFailure(__LINE__, GCErrorToString(result), "size query");
        return result;
    }
    if (announced > kMaxProducerDataBytes) {
        logFailure(__LINE__, ProducerSizeRefusalText(announced), "size query");
        return GC_ERR_RESOURCE_EXHAUSTED;
    }
    data = std::make_unique<uint8_t[]>(announced);
    size = announced;
    type = INFO_DATATYPE_BUFFER;
    result = m_pProducer->pEventGetDataInfo_(m_hEvent, m_pData.get(), dataInfoInputSize(), iInfoCmd, &type, data.get(),
                                             &size);
    if (size > announced)
        size = announced;
    if (result != GC_ERR_SUCCESS)
        logFailure(__LINE__, GCErrorToString(result), "data query");
    return result;
}

} // namespace zv
