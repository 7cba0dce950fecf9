// The producer files as a consumer loads them: dlopen, the GenTL functions resolved through the header's types.
#include "loggerTestEnvironment.h"

#include "gentlcommon/GenTL.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <sys/inotify.h>
#include <unistd.h>

namespace zv::test {
namespace {

using PScriptFakeTechnology = GC_ERROR (*)(const char* script);

// One loaded producer file with the functions the tests call; unloaded at destruction.
class LoadedProducer
{
public:
    explicit LoadedProducer(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedProducer()
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    LoadedProducer(const LoadedProducer&) = delete;
    LoadedProducer& operator=(const LoadedProducer&) = delete;

    bool isLoaded() const { return m_handle != nullptr; }

    template <typename T> T function(const char* name) const { return reinterpret_cast<T>(dlsym(m_handle, name)); }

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
        return text.substr(0, size - 1);
    }

private:
    void* m_handle;
};

using ProducerFile = zvtest::LoggerTestEnvironment;

TEST_F(ProducerFile, LoadsInitialisesClosesAndUnloadsTwice)
{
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
    const std::filesystem::path loaded = std::filesystem::canonical(ZV_PRAXEN_TEST_PRODUCER);
    const std::string folder = m_root + "/gentl";
    std::filesystem::create_directories(folder);
    const std::string namesake = folder + "/" + loaded.filename().string();
    std::filesystem::copy_file(loaded, namesake);
    zvtest::ScopedEnvironmentVariable searchPath("GENICAM_GENTL64_PATH", (folder + ":" + m_root).c_str());

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, namesake.c_str(), IN_OPEN | IN_ACCESS), 0);

    LoadedProducer producer(loaded.string());
    ASSERT_TRUE(producer.isLoaded()) << dlerror();
    ASSERT_EQ(producer.function<PGCInitLib>("GCInitLib")(), GC_ERR_SUCCESS);
    EXPECT_EQ(producer.infoText(TL_INFO_PATHNAME), loaded.string());
    EXPECT_EQ(producer.function<PGCCloseLib>("GCCloseLib")(), GC_ERR_SUCCESS);

    char events[4096];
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
    EXPECT_EQ(script("unknown line\n"), GC_ERR_INVALID_PARAMETER);
    ASSERT_EQ(producer.function<PGCInitLib>("GCInitLib")(), GC_ERR_SUCCESS);
    EXPECT_EQ(producer.infoText(TL_INFO_MODEL), "Kestrow GenTL Producer supporting the scripted protocol");
    EXPECT_EQ(producer.function<PGCCloseLib>("GCCloseLib")(), GC_ERR_SUCCESS);
}

} // namespace
} // namespace zv::test
