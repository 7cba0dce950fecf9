/*
 * Assembles a working acquisition stack in one process without a camera: a scripted producer, its
 * adapter, a device, a driver with a minimal function object, and a request head with its own heap
 * memory. The constructor builds these from the bottom up, since each layer takes the one below
 * it, and the destructor takes them down in reverse. The first failed check during set-up ends the
 * process, so a finished rig is complete. A separate step moves the process to a temporary home
 * folder, and another sends the head's buffer through the stream once.
 */
#include "streamFuzzRig.h"

#include "TestDriver.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/CGenICamDeviceData.h"
#include "kelvane/kelvaneObjects.h"
#include "scriptedProducer/scriptedProducerControl.h"

#include <genapitest/CDescriptionBuilder.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace zv::fuzzing {
namespace {

constexpr const char* kInterfaceID = "00:0c:8d:00:00:01";

[[noreturn]] void rigFault(const char* what)
{
    std::fprintf(stderr, "stream fuzz rig: %s\n", what);
    std::abort();
}

// The capture memory of the head: a plain heap block.
class HeapBuffer : public CBuffer
{
public:
    HeapBuffer() : CBuffer(0, 0) {}
    // Released here and not left to the base class: once ~CBuffer runs, a virtual call no longer
    // reaches this class's Free, and m_memory is already gone.
    ~HeapBuffer() override { FreeMemory(); }
    bool CanAutoDelete() const override { return false; }
    bool IsRingPoolBlock() const override { return false; }

protected:
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override
    {
        // Zero-filled, so each allocation starts from the same content. The pointer returned below
        // belongs to the vector and ends with the next assign that has to grow it.
        m_memory.assign(size, 0);
        allocatedSize = size;
        return m_memory.data();
    }
    void Free() override { m_memory.clear(); }

private:
    std::vector<uint8_t> m_memory;
};

// The function object's device-specific operations: nothing to do.
class RigGenTLFunc : public CGenTLFunc
{
public:
    using CGenTLFunc::CGenTLFunc;

    int Execute(CProcHead&) override { return 0; }
    std::unique_ptr<CFuncObjData> CreateData() override { return std::make_unique<CGenICamDeviceData>(); }
    TImageBufferPixelFormat GetTransferFormat(HOBJ) override { return ibpfMono8; }
    // Requires that CreateStreams has already made channel 0, because the entry is dereferenced
    // directly.
    StreamChannelData& channel() const { return *GetStreamChannels().Get(0); }

protected:
    void RegisterAdditionalRequestProperties(HOBJ, RequestInfoItems&) override {}
    void AbortWaitForPendingRequests() override {}
    void CheckAcquisitionIdleTime(uint32_t&) override {}
    void PrepareRequestImageFormat(CProcHead&) override {}
    uint64_t GetStreamPayloadSize(uint32_t) override { return 0; }
    void SetLayoutAcquisitionActive(bool) override {}
};

// A camera that can acquire: geometry, pixel format and acquisition control on little-endian registers.
std::string cameraDescription()
{
    // Each feature names its register, and the six registers lie 4 bytes apart from 0x0 to 0x14.
    // The constructor presets the one at 0x8, so moving PixelFormatReg means changing both places.
    GenApi::test::CDescriptionBuilder builder;
    builder.intReg("WidthReg", 0x0, 4).integer("Width", "WidthReg");
    builder.intReg("HeightReg", 0x4, 4).integer("Height", "HeightReg");
    builder.intReg("PixelFormatReg", 0x8, 4);
    // 17301505 is 0x01080001, the value the constructor writes to the register; a different number
    // there would match no entry of this enumeration.
    builder.add("<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\" NameSpace=\"Standard\"><Value>17301505"
                "</Value></EnumEntry><pValue>PixelFormatReg</pValue></Enumeration>");
    // Computed from the two size features instead of stored: with one byte per Mono8 pixel, a
    // width of 8 and a height of 4 give 32.
    builder.add("<IntSwissKnife Name=\"PayloadSize\"><pVariable Name=\"W\">Width</pVariable>"
                "<pVariable Name=\"H\">Height</pVariable><Formula>W*H</Formula></IntSwissKnife>");
    builder.intReg("AcquisitionModeReg", 0xC, 4);
    builder.add("<Enumeration Name=\"AcquisitionMode\"><EnumEntry Name=\"Continuous\"><Value>0</Value></EnumEntry>"
                "<pValue>AcquisitionModeReg</pValue></Enumeration>");
    builder.intReg("AcquisitionStartReg", 0x10, 4);
    builder.add("<Command Name=\"AcquisitionStart\"><pValue>AcquisitionStartReg</pValue>"
                "<CommandValue>1</CommandValue></Command>");
    builder.intReg("AcquisitionStopReg", 0x14, 4);
    builder.add("<Command Name=\"AcquisitionStop\"><pValue>AcquisitionStopReg</pValue>"
                "<CommandValue>1</CommandValue></Command>");
    builder.category("Root", "<pFeature>Width</pFeature>");
    return builder.xml();
}

} // namespace

// The fuzz targets call this before they build the rig, so that the library code run by the
// constructor already sees the changed environment.
void StreamFuzzRig::useTemporaryDataDirectory()
{
    // A writable array, because mkdtemp replaces the X characters in place; the result is then
    // read from pattern.
    char pattern[] = "/tmp/zvStreamFuzz.XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        rigFault("no temporary folder");
    const std::string home = std::string(pattern) + "/home";
    const std::string data = home + "/VexlorRiruvur_Data";
    std::error_code error;
    std::filesystem::create_directories(data + "/logs", error);
    if (error)
        rigFault("no data directory");
    // The mode of newly created folders depends on the process's umask, so owner-only access is
    // set explicitly on each level.
    for (const std::string& dir : {home, data, data + "/logs"})
        chmod(dir.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    // An inherited value must not lead back to a data directory outside the new home.
    unsetenv("VEXLOR_RIRUVUR_DATA_DIR");
}

StreamFuzzRig::StreamFuzzRig(const std::string& producerDirectory, const std::string& flavour, uint64_t memoryBytes)
{
    // Keeps list names and serials of several rigs in one process apart: the first uses
    // "StreamFuzzDevices0" and "FUZZ0", the second "StreamFuzzDevices1" and "FUZZ1".
    static int s_rigCount = 0;
    const std::string suffix = std::to_string(s_rigCount++);
    m_hDeviceList = CComponentAccessor(0).createList("StreamFuzzDevices" + suffix, 0, cfReadAccess | cfWriteAccess);
    m_enumerator.hCallbacks =
        CComponentAccessor(0).createList("StreamFuzzCallbacks" + suffix, 0, cfReadAccess | cfWriteAccess);
    m_hHeads = CComponentAccessor(0).createList("StreamFuzzHeads" + suffix, 0, cfReadAccess | cfWriteAccess);
    if (m_hDeviceList == INVALID_ID || m_enumerator.hCallbacks == INVALID_ID || m_hHeads == INVALID_ID)
        rigFault("no lists");

    // The client comes first and is given the interface, device, stream, description and registers
    // before the adapter opens the same library, so the adapter finds them in place.
    m_pClient =
        std::make_unique<test::CScriptedProducerClient>(producerDirectory + "/scriptedProducer_" + flavour + ".cti");
    m_pClient->addInterface(kInterfaceID);
    m_pClient->addDevice(kInterfaceID, kDeviceID);
    m_pClient->setStreamCount(kDeviceID, 1);
    m_pClient->setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kDeviceID, DEVICE_INFO_TLTYPE,
                       test::ScriptedValue::text("GEV"));
    m_pClient->setDescription(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, "cam.xml", cameraDescription());
    // The length is passed because the second byte is zero and would otherwise end the string.
    // Read as little-endian, 01 00 08 01 is 0x01080001, Mono8 in the description above.
    m_pClient->setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, 0x8, std::string("\x01\x00\x08\x01", 4));
    m_pAdapter = std::make_unique<GenTLProducerAdapter>(nullptr, m_pClient->path());
    if (!m_pAdapter->m_boOpen)
        rigFault("the producer did not open");
    m_pAdapter->m_boChunkDataSupported = true;
    // The view returns a null handle for another producer or an unknown interface, so owner and
    // handle are both entered before the device receives the view.
    m_enumerator.pOwner = m_pAdapter.get();
    IF_HANDLE hInterface = nullptr;
    if (m_pAdapter->OpenInterface(kInterfaceID, &hInterface) != GC_ERR_SUCCESS)
        rigFault("the interface did not open");
    m_enumerator.interfaces[kInterfaceID] = hInterface;

    DetectedDeviceInfo info;
    info.pProducer = m_pAdapter.get();
    info.tlType = "GEV";
    info.deviceID = kDeviceID;
    info.serial = "FUZZ" + suffix;
    info.model = "KRV CA-RC1-2";
    info.vendor = "Torvane";
    info.interfaces[kInterfaceID] = {kInterfaceID, "eth0"};
    info.deviceFamily = 0x1000B;
    m_pDevice = std::make_unique<DevicePelkan>(m_hDeviceList, info, 0, m_enumerator);
    m_pDevice->SetTimings(DevicePelkan::Timings{.driverAnswerTimeout_ms = 50, .customDataSectionPause_ms = 0});
    m_pDevice->UpdateDescriptionFileLocations();

    test::TestDriverConfig config;
    // The driver gets ownership of the function object; m_pFunc is a plain pointer to it and is
    // valid only as long as m_pDriver lives.
    config.makeDeviceHead = [this](CDriver* pDriver) {
        auto pFunc = std::make_unique<RigGenTLFunc>(pDriver);
        m_pFunc = pFunc.get();
        return pFunc;
    };
    m_pDriver = std::make_unique<test::TestDriver>(*m_pDevice, config);
    // Still null when the driver's construction did not call the factory above.
    if (m_pFunc == nullptr)
        rigFault("no function object");
    m_pFunc->CreateStreams(false);
    channel();

    HOBJ hRequest = INVALID_ID;
    // The head works on a request derived from the driver's template; registering that list in
    // m_hHeads below yields the entry the head is built on.
    if (zvPropListDerive(&hRequest, treecalls::listOf(m_pDriver->GetRequestTemplate()), "Entry 0", 1) != 0)
        rigFault("no request");
    HOBJ hEntry = 0;
    if (zvPropListRegisterList(treecalls::listOf(m_hHeads), hRequest, &hEntry, 1) != 0)
        rigFault("no request entry");
    m_pHead = std::make_unique<ProcHeadGenTLConsumer>(hEntry, *m_pDriver);
    auto pBuffer = std::make_unique<HeapBuffer>();
    // Sized before the move, since the layout owns the buffer afterwards and pBuffer is empty.
    pBuffer->SizeBuffer(memoryBytes);
    m_pHead->GetCaptureLayout().AttachBuffer(std::move(pBuffer));
    m_pHead->GetCaptureLayout().SetImageSize(memoryBytes);
    m_pHead->SetCurrentLayout(&m_pHead->GetCaptureLayout());
    m_pContext = m_pFunc->CreateChunkDecodingContext();
}

// The resets are written out because members would otherwise be destroyed after this body, when
// the property lists are already deleted. The context and the head go before the driver, whose
// function object made the context, and the client outlives the adapter that uses its producer.
StreamFuzzRig::~StreamFuzzRig()
{
    m_pContext.reset();
    m_pHead.reset();
    m_pDriver.reset();
    m_pDevice.reset();
    m_pAdapter.reset();
    m_pClient.reset();
    CComponentAccessor(m_hHeads).deleteList();
    CComponentAccessor(m_enumerator.hCallbacks).deleteList();
    CComponentAccessor(m_hDeviceList).deleteList();
}

CGenTLFunc& StreamFuzzRig::func() const
{
    return *m_pFunc;
}

StreamChannelData& StreamFuzzRig::channel() const
{
    // The cast holds because m_pFunc is assigned only in the constructor's factory, which creates
    // a RigGenTLFunc.
    return static_cast<RigGenTLFunc*>(m_pFunc)->channel();
}

BUFFER_HANDLE StreamFuzzRig::deliverHead()
{
    StreamChannelData& stream = channel();
    // The order matters: m_hBuf is read for queueing only after the announcement has succeeded, as
    // || stops at the first failure.
    if (stream.AnnounceBuffer(*m_pHead) != GC_ERR_SUCCESS || stream.QueueBuffer(m_pHead->m_hBuf, 0) != GC_ERR_SUCCESS)
        return nullptr;
    // The first wait registers the new-buffer event.
    stream.WaitForNewBuffer(0);
    // Stream 0 of the device is the single stream set up in the constructor and the one behind
    // channel(), so the delivery arrives where the wait below listens.
    if (!m_pClient->deliverBuffer(test::CScriptedProducerClient::streamModuleID(kDeviceID, 0)))
        return nullptr;
    BUFFER_HANDLE hBuf = nullptr;
    // Waits at most a second; a timeout or any other error gives null, which the caller has to
    // check.
    return stream.WaitForBuffer(1000, hBuf) == GC_ERR_SUCCESS ? hBuf : nullptr;
}

} // namespace zv::fuzzing
