#pragma once

// A GenTL function object on one data stream of the scripted producer, with a request head of its driver that owns a
// fixed block of capture memory: what the stream fuzz targets and the tests that replay their seeds share. Needs
// no test framework; build it once per process (the producer library stays loaded for the process then).
#include "driverframework/CDriver.h"
#include "gentlconsumer/CGenTLFunc.h"
#include "gentlconsumer/ChunkDecodingContext.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/PelkanEnumeratorView.h"
#include "gentlconsumer/ProcHeadGenTLConsumer.h"
#include "gentlconsumer/StreamChannelData.h"
#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace zv::fuzzing {

class StreamFuzzRig
{
public:
    // producerDirectory holds the scripted producer's flavours; flavour "full" is another maker's producer. The
    // head's capture layout holds memoryBytes.
    StreamFuzzRig(const std::string& producerDirectory, const std::string& flavour, uint64_t memoryBytes);
    ~StreamFuzzRig();
    StreamFuzzRig(const StreamFuzzRig&) = delete;
    StreamFuzzRig& operator=(const StreamFuzzRig&) = delete;

    CGenTLFunc& func() const;
    ProcHeadGenTLConsumer& head() const { return *m_pHead; }
    CGenTLFunc::ChunkDecodingContext& chunkContext() const { return *m_pContext; }
    StreamChannelData& channel() const;
    GenTLProducerAdapter& producer() const { return *m_pAdapter; }
    test::CScriptedProducerClient& client() const { return *m_pClient; }
    // The head announced, queued and delivered on the channel; its handle, null when any step failed.
    BUFFER_HANDLE deliverHead();

    static constexpr const char* kDeviceID = "DEV1";

    // A program without the test environment: HOME becomes a new folder below /tmp with an empty data directory,
    // so that nothing of the user's is read or written.
    static void useTemporaryDataDirectory();

private:
    class EnumeratorView : public PelkanEnumeratorView
    {
    public:
        HOBJ GetCallbacksList() const override { return hCallbacks; }
        IF_HANDLE GetInterfaceHandle(const GenTLProducerAdapter* pProducer,
                                     const std::string& interfaceID) const override
        {
            const auto it = interfaces.find(interfaceID);
            return pProducer == pOwner && it != interfaces.end() ? it->second : nullptr;
        }
        HOBJ hCallbacks = INVALID_ID;
        const GenTLProducerAdapter* pOwner = nullptr;
        std::map<std::string, IF_HANDLE> interfaces;
    };

    HOBJ m_hDeviceList = INVALID_ID;
    HOBJ m_hHeads = INVALID_ID;
    EnumeratorView m_enumerator;
    std::unique_ptr<test::CScriptedProducerClient> m_pClient;
    std::unique_ptr<GenTLProducerAdapter> m_pAdapter;
    std::unique_ptr<DevicePelkan> m_pDevice;
    std::unique_ptr<CDriver> m_pDriver;
    CGenTLFunc* m_pFunc = nullptr;
    std::unique_ptr<ProcHeadGenTLConsumer> m_pHead;
    std::unique_ptr<CGenTLFunc::ChunkDecodingContext> m_pContext;
};

} // namespace zv::fuzzing
