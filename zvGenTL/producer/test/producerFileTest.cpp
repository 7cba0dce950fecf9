// The producer files as a consumer loads them: dlopen, the GenTL functions resolved through the header's types.
#include "loggerTestEnvironment.h"

#include "gentlcommon/GenTL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace zv::test {
namespace {

using PScriptFakeTechnology = GC_ERROR (*)(const char* script);

// One loaded producer file with the functions the tests call; unloaded at destruction.
class LoadedProducer
{
public:
    // The load error is not kept here; the tests print dlerror() right after isLoaded, before
    // another dl call can replace it.
    explicit LoadedProducer(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedProducer()
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    LoadedProducer(const LoadedProducer&) = delete;
    LoadedProducer& operator=(const LoadedProducer&) = delete;

    bool isLoaded() const { return m_handle != nullptr; }

    // A missing export comes back as null without a test failure, so the caller has to check it
    // where that matters.
    template <typename T> T function(const char* name) const { return reinterpret_cast<T>(dlsym(m_handle, name)); }

    // Asks twice, first with a null buffer for the size and then for the text. A failure gives a
    // marker text instead of ending the test, so the comparison in the caller fails and shows it.
    std::string infoText(TL_INFO_CMD command) const
    {
        const auto getInfo = function<PGCGetInfo>("GCGetInfo");
        INFO_DATATYPE type = 0;
        size_t size = 0;
        if (getInfo == nullptr || getInfo(command, &type, nullptr, &size) != GC_ERR_SUCCESS)
            return "<failed>";
        std::string text(size, '\0');
        if (getInfo(command, &type, text.data(), &size) != GC_ERR_SUCCESS)
            return "<failed>";
        // The size counts the terminator, which is cut off: praxen.cti has 10 characters, the size
        // is 11 and 10 are kept.
        return text.substr(0, size - 1);
    }

private:
    void* m_handle;
};

using ProducerFile = zvtest::LoggerTestEnvironment;

TEST_F(ProducerFile, LoadsInitialisesClosesAndUnloadsTwice)
{
    // The producer object lives for one round, so the file is closed at the end of the first and
    // loaded again in the second. State that survived the first GCCloseLib wrongly would disturb
    // the second GCInitLib.
    for (int round = 0; round < 2; ++round) {
        LoadedProducer producer(ZV_PRAXEN_PRODUCER);
        ASSERT_TRUE(producer.isLoaded()) << dlerror();
        ASSERT_NE(producer.function<PGCInitLib>("GCInitLib"), nullptr);
        EXPECT_EQ(producer.function<PGCInitLib>("GCInitLib")(), GC_ERR_SUCCESS);
        EXPECT_EQ(producer.infoText(TL_INFO_MODEL),
                  "Kestrow GenTL Producer supporting the GigE Vision(Filter driver and Socket) 2.1 protocol and the "
                  "USB3 Vision 1.0.1 protocol");
        EXPECT_EQ(producer.infoText(TL_INFO_NAME), "praxen.cti");
        EXPECT_EQ(producer.function<PGCCloseLib>("GCCloseLib")(), GC_ERR_SUCCESS);
    }
}

// The path used to come from loading every file of the producer's name on GENICAM_GENTL64_PATH: code from folders
// that the environment names. Now it is the loaded file's, and no namesake is even opened.
TEST_F(ProducerFile, PathIsTheLoadedFileAndANamesakeOnTheSearchPathIsNeverOpened)
{
    // The canonical path has no links or relative parts, so it can be compared as text with the
    // path that the library reports.
    const std::filesystem::path loaded = std::filesystem::canonical(ZV_PRAXEN_TEST_PRODUCER);
    const std::string folder = m_root + "/gentl";
    std::filesystem::create_directories(folder);
    const std::string namesake = folder + "/" + loaded.filename().string();
    std::filesystem::copy_file(loaded, namesake);
    zvtest::ScopedEnvironmentVariable searchPath("GENICAM_GENTL64_PATH", (folder + ":" + m_root).c_str());

    // Non-blocking, because the good case is that no event ever arrives and the read at the end
    // must then return at once.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch is added after the copy was made, so the copying itself is not seen, and before
    // the load, so that nothing the producer does is missed.
    ASSERT_GE(inotify_add_watch(watch, namesake.c_str(), IN_OPEN | IN_ACCESS), 0);

    LoadedProducer producer(loaded.string());
    ASSERT_TRUE(producer.isLoaded()) << dlerror();
    ASSERT_EQ(producer.function<PGCInitLib>("GCInitLib")(), GC_ERR_SUCCESS);
    EXPECT_EQ(producer.infoText(TL_INFO_PATHNAME), loaded.string());
    EXPECT_EQ(producer.function<PGCCloseLib>("GCCloseLib")(), GC_ERR_SUCCESS);

    char events[4096];
    // With no event queued the read returns -1; a positive count means that the namesake was
    // opened or read. The buffer must hold at least one whole event, as a shorter one would make
    // the read fail too and hide it.
    EXPECT_LT(read(watch, events, sizeof(events)), 0) << "the namesake was opened";
    close(watch);
}

TEST_F(ProducerFile, TestProducerTakesTheTechnologiesOfItsScript)
{
    LoadedProducer producer(ZV_PRAXEN_TEST_PRODUCER);
    ASSERT_TRUE(producer.isLoaded()) << dlerror();
    const auto script = producer.function<PScriptFakeTechnology>("zvTestScriptFakeTechnology");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script("enumerator U3V the scripted protocol\n"), GC_ERR_SUCCESS);
    // The bad script is refused as a whole. The model text below still names the protocol of the
    // first script, which shows that the refusal changed nothing.
    EXPECT_EQ(script("unknown line\n"), GC_ERR_INVALID_PARAMETER);
    ASSERT_EQ(producer.function<PGCInitLib>("GCInitLib")(), GC_ERR_SUCCESS);
    EXPECT_EQ(producer.infoText(TL_INFO_MODEL), "Kestrow GenTL Producer supporting the scripted protocol");
    EXPECT_EQ(producer.function<PGCCloseLib>("GCCloseLib")(), GC_ERR_SUCCESS);
}

// The whole road of a consumer through the test producer file: every level opened, 100 frames taken and queued
// again, every level closed; the library's close then reports no live object in its log.
TEST_F(ProducerFile, EndToEndRoadOfAHundredFramesLeavesNoLiveObject)
{
    // The log settings have to be written before the producer file is loaded and starts to log.
    // The file named here is the one read at the end.
    writeDebugFlags(R"(<DebugWriterList><DebugWriter name="praxen" flags="111111" outputmask="100" )"
                    R"(fileFormat="text" outputfile="STDLOGDIR/praxenEndToEnd"/></DebugWriterList>)");
    // Held in an optional so that the test can unload the file at a chosen point, before it reads
    // the log.
    std::optional<LoadedProducer> producerFile(std::in_place, ZV_PRAXEN_TEST_PRODUCER);
    const LoadedProducer& producer = *producerFile;
    ASSERT_TRUE(producer.isLoaded()) << dlerror();
    // The fake technology only: no network is touched.
    ASSERT_EQ(
        producer.function<PScriptFakeTechnology>("zvTestScriptFakeTechnology")("enumerator GEV the scripted protocol\n"
                                                                               "interface GEV if0 Interface 0\n"
                                                                               "device if0 CAM_A 1234567 Model\n"),
        GC_ERR_SUCCESS);
// Gives each function a local constant of the header's own name: for TLOpen it looks up "TLOpen"
// with the type PTLOpen. The calls below thus go to the loaded file and read like ordinary GenTL
// calls. A macro also lets the ASSERT end the test itself, which a helper function could not do.
#define ZV_RESOLVE(name)                                                                                               \
    const auto name = producer.function<P##name>(#name);                                                               \
    ASSERT_NE(name, nullptr)
    ZV_RESOLVE(GCInitLib);
    ZV_RESOLVE(GCCloseLib);
    ZV_RESOLVE(TLOpen);
    ZV_RESOLVE(TLClose);
    ZV_RESOLVE(TLUpdateInterfaceList);
    ZV_RESOLVE(TLGetInterfaceID);
    ZV_RESOLVE(TLOpenInterface);
    ZV_RESOLVE(IFUpdateDeviceList);
    ZV_RESOLVE(IFGetDeviceID);
    ZV_RESOLVE(IFOpenDevice);
    ZV_RESOLVE(IFClose);
    ZV_RESOLVE(DevGetDataStreamID);
    ZV_RESOLVE(DevOpenDataStream);
    ZV_RESOLVE(DevClose);
    ZV_RESOLVE(GCRegisterEvent);
    ZV_RESOLVE(GCUnregisterEvent);
    ZV_RESOLVE(EventGetData);
    ZV_RESOLVE(DSAnnounceBuffer);
    ZV_RESOLVE(DSAllocAndAnnounceBuffer);
    ZV_RESOLVE(DSQueueBuffer);
    ZV_RESOLVE(DSStartAcquisition);
    ZV_RESOLVE(DSStopAcquisition);
    ZV_RESOLVE(DSFlushQueue);
    ZV_RESOLVE(DSRevokeBuffer);
    ZV_RESOLVE(DSGetBufferInfo);
    ZV_RESOLVE(DSClose);
#undef ZV_RESOLVE

    ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    TL_HANDLE hTL = nullptr;
    ASSERT_EQ(TLOpen(&hTL), GC_ERR_SUCCESS);
    bool8_t changed = 0;
    ASSERT_EQ(TLUpdateInterfaceList(hTL, &changed, 1000), GC_ERR_SUCCESS);
    char id[256] = {};
    size_t size = sizeof(id);
    ASSERT_EQ(TLGetInterfaceID(hTL, 0, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "if0");
    IF_HANDLE hInterface = nullptr;
    ASSERT_EQ(TLOpenInterface(hTL, id, &hInterface), GC_ERR_SUCCESS);
    ASSERT_EQ(IFUpdateDeviceList(hInterface, &changed, 1000), GC_ERR_SUCCESS);
    // The size goes in as the buffer's capacity and may come back as the length used, so it is set
    // again before each ID query.
    size = sizeof(id);
    ASSERT_EQ(IFGetDeviceID(hInterface, 0, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "CAM_A");
    DEV_HANDLE hDevice = nullptr;
    ASSERT_EQ(IFOpenDevice(hInterface, id, DEVICE_ACCESS_CONTROL, &hDevice), GC_ERR_SUCCESS);
    size = sizeof(id);
    ASSERT_EQ(DevGetDataStreamID(hDevice, 0, id, &size), GC_ERR_SUCCESS);
    DS_HANDLE hStream = nullptr;
    ASSERT_EQ(DevOpenDataStream(hDevice, id, &hStream), GC_ERR_SUCCESS);
    EVENT_HANDLE hEvent = nullptr;
    // Registered before the acquisition starts, so that the first frame already finds its event.
    ASSERT_EQ(GCRegisterEvent(hStream, EVENT_NEW_BUFFER, &hEvent), GC_ERR_SUCCESS);

    // Two buffers of the consumer's memory and two of the producer's.
    constexpr size_t kBufferBytes = 64;
    // This memory belongs to the test and must stay in place until the buffers are revoked. The
    // inner vectors are not resized after this, so their data pointers hold.
    std::vector<std::vector<uint8_t>> memory(2, std::vector<uint8_t>(kBufferBytes));
    std::vector<BUFFER_HANDLE> buffers;
    // The addresses matter, not the numbers: &tags[i] is the user pointer of buffer i and must
    // come back with each of its frames and at its revocation.
    int tags[4] = {0, 1, 2, 3};
    for (size_t i = 0; i < 4; ++i) {
        BUFFER_HANDLE hBuffer = nullptr;
        if (i < memory.size()) {
            ASSERT_EQ(DSAnnounceBuffer(hStream, memory[i].data(), kBufferBytes, &tags[i], &hBuffer), GC_ERR_SUCCESS);
        } else {
            ASSERT_EQ(DSAllocAndAnnounceBuffer(hStream, kBufferBytes, &tags[i], &hBuffer), GC_ERR_SUCCESS);
        }
        // Every buffer is queued before the start, giving the stream four to fill.
        ASSERT_EQ(DSQueueBuffer(hStream, hBuffer), GC_ERR_SUCCESS);
        buffers.push_back(hBuffer);
    }
    constexpr int kFrames = 100;
    ASSERT_EQ(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, kFrames), GC_ERR_SUCCESS);
    uint64_t lastFrameID = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        EVENT_NEW_BUFFER_DATA data{};
        size = sizeof(data);
        // The timeout of 30 seconds turns a missing frame into a failure with its number instead
        // of a hang.
        ASSERT_EQ(EventGetData(hEvent, &data, &size, 30000), GC_ERR_SUCCESS) << "frame " << frame;
        const auto found = std::find(buffers.begin(), buffers.end(), data.BufferHandle);
        ASSERT_NE(found, buffers.end());
        // The handle's position in buffers is also its tag's index: a frame in the third buffer
        // must carry &tags[2].
        EXPECT_EQ(data.pUserPointer, &tags[found - buffers.begin()]);
        uint64_t frameID = 0;
        INFO_DATATYPE type = 0;
        size = sizeof(frameID);
        ASSERT_EQ(DSGetBufferInfo(hStream, data.BufferHandle, BUFFER_INFO_FRAMEID, &type, &frameID, &size),
                  GC_ERR_SUCCESS);
        // The first frame has nothing to be compared with. Later IDs must rise strictly, which
        // excludes a frame delivered twice but allows a gap; lost blocks are checked in the log.
        if (frame != 0) {
            EXPECT_GT(frameID, lastFrameID);
        }
        lastFrameID = frameID;
        // Four buffers serve a hundred frames, so each has to go back at once; without this the
        // stream would run out of them after the fourth frame.
        ASSERT_EQ(DSQueueBuffer(hStream, data.BufferHandle), GC_ERR_SUCCESS);
    }

    // The count may have ended the acquisition already; a consumer stops it anyway.
    const GC_ERROR stopped = DSStopAcquisition(hStream, ACQ_STOP_FLAGS_DEFAULT);
    EXPECT_TRUE(stopped == GC_ERR_SUCCESS || stopped == GC_ERR_RESOURCE_IN_USE) << stopped;
    EXPECT_EQ(GCUnregisterEvent(hStream, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
    // The loop gave every buffer back to the stream, so the queues are emptied before the buffers
    // are revoked.
    EXPECT_EQ(DSFlushQueue(hStream, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
    for (size_t i = 0; i < buffers.size(); ++i) {
        void* pMemory = nullptr;
        void* pPrivate = nullptr;
        EXPECT_EQ(DSRevokeBuffer(hStream, buffers[i], &pMemory, &pPrivate), GC_ERR_SUCCESS);
        EXPECT_EQ(pPrivate, &tags[i]);
        // Only the first two buffers have memory known to the test; the address of memory that the
        // producer allocated is not compared.
        if (i < memory.size()) {
            EXPECT_EQ(pMemory, memory[i].data());
        }
    }
    // Closed from the stream up to the library, each child before its parent, so nothing is left
    // for GCCloseLib to report.
    EXPECT_EQ(DSClose(hStream), GC_ERR_SUCCESS);
    EXPECT_EQ(DevClose(hDevice), GC_ERR_SUCCESS);
    EXPECT_EQ(IFClose(hInterface), GC_ERR_SUCCESS);
    EXPECT_EQ(TLClose(hTL), GC_ERR_SUCCESS);
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);

    // The writer flushes its file when the producer file is unloaded.
    producerFile.reset();
    const std::string log = zvtest::readFile(logPath("praxenEndToEnd.txt"));
    // All 100 frames must be counted and none lost. The whole log is printed if the line is
    // missing.
    EXPECT_NE(log.find("Buffers delivered: 100, blocks lost: 0."), std::string::npos) << log;
    EXPECT_EQ(log.find("live objects"), std::string::npos) << log;
}

} // namespace
} // namespace zv::test
