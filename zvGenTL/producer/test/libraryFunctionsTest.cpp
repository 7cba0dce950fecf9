// The library functions GCInitLib, GCCloseLib, GCGetInfo, GCGetLastError and TLIZV_GCSetParam, in process.
#include "producerTestEnvironment.h"

#include "base/instanceCounters.h"
#include "gentlcommon/GenTLExtensions.h"
#include "osAbstraction/CLibrary.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

using LibraryFunctions = InitialisedProducerTest;

std::string infoText(TL_INFO_CMD command)
{
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(GCGetInfo(command, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    std::string text(size, '#');
    EXPECT_EQ(GCGetInfo(command, &type, text.data(), &size), GC_ERR_SUCCESS);
    return text.substr(0, size - 1);
}

TEST_F(LibraryFunctions, GetInfoAsksATemporarySystemModuleThatGoesAgain)
{
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(GCGetInfo(TL_INFO_MODEL, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, std::string("Kestrow GenTL Producer supporting the GigE Vision(Filter driver and Socket) 2.1 "
                                "protocol and the USB3 Vision 1.0.1 protocol")
                            .size() +
                        1);
    EXPECT_EQ(systemModule(), nullptr);
    EXPECT_FALSE(producerLibrary().transportLayerOpen);
    EXPECT_EQ(infoText(TL_INFO_TLTYPE), "Mixed");
    EXPECT_EQ(infoText(TL_INFO_NAME), "praxen.cti");
    EXPECT_EQ(infoText(TL_INFO_VENDOR), "Kestrow");
    EXPECT_EQ(infoText(TL_INFO_DISPLAYNAME), "Kestrow GenTL Producer");
    // In process the producer's code is the test program's.
    EXPECT_EQ(infoText(TL_INFO_PATHNAME), zv::getModulePath(reinterpret_cast<const void*>(&GCGetInfo)));
    EXPECT_EQ(systemModule(), nullptr);
}

TEST_F(LibraryFunctions, NumberAnswerRefusesASmallBuffer)
{
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(GCGetInfo(TL_INFO_GENTL_VER_MINOR, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, INFO_DATATYPE_UINT32);
    uint32_t minor = 0;
    size = 2;
    EXPECT_EQ(GCGetInfo(TL_INFO_GENTL_VER_MINOR, &type, &minor, &size), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_BUFFER_TOO_SMALL, std::string("Buffer too small. Got 2 while 4 where "
                                                                        "needed")));
    EXPECT_EQ(systemModule(), nullptr);
}

TEST_F(LibraryFunctions, SetParamRefusesOtherCommands)
{
    INFO_DATATYPE type = INFO_DATATYPE_BOOL8;
    const bool8_t on = 1;
    size_t size = 1;
    EXPECT_EQ(TLIZV_GCSetParam(TL_INFO_ID, &type, &on, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(),
              errorOf(GC_ERR_INVALID_PARAMETER, std::string("Unsupported value for iInfoCmd(0(TL_INFO_ID))")));
    EXPECT_EQ(systemModule(), nullptr);
}

TEST_F(LibraryFunctions, SwitchOfATemporarySystemModuleIsLost)
{
    INFO_DATATYPE type = INFO_DATATYPE_BOOL8;
    const bool8_t on = 1;
    size_t size = 1;
    EXPECT_EQ(TLIZV_GCSetParam(TL_INFO_LEGACY_MODE, &type, &on, &size), GC_ERR_SUCCESS);
    bool8_t legacy = 1;
    size = 1;
    EXPECT_EQ(GCGetInfo(TL_INFO_LEGACY_MODE, &type, &legacy, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(legacy, 0);

    // With a System module the switch stays.
    createSystemModule();
    EXPECT_EQ(TLIZV_GCSetParam(TL_INFO_LEGACY_MODE, &type, &on, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(GCGetInfo(TL_INFO_LEGACY_MODE, &type, &legacy, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(legacy, 1);
}

TEST_F(LibraryFunctions, CloseDestroysTheSystemModuleAndResetsTheCallersError)
{
    createSystemModule();
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(GCGetInfo(99, &type, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    clearFakeTechnologyEvents();
    EXPECT_NE(zv::reportInstanceCounters().find("Class 'SystemModule'(1)"), std::string::npos);
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(systemModule(), nullptr);
    EXPECT_EQ(fakeTechnologyEvents(),
              (std::vector<std::string>{"GEV:CleanUp", "GEV:deleted", "U3V:CleanUp", "U3V:deleted"}));
    EXPECT_EQ(*GetThreadLastErrorCode(), GC_ERR_SUCCESS);
    EXPECT_STREQ(GetThreadLastErrorText(), "No error");
    EXPECT_EQ(zv::reportInstanceCounters(), "");
    EXPECT_TRUE(m_log.messagesOfLevel('I').empty() ||
                m_log.messagesOfLevel('I').back().find("live objects") == std::string::npos);
    // Closed, then opened again.
    EXPECT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    createSystemModule();
    EXPECT_NE(systemModule(), nullptr);
}

} // namespace
} // namespace zv::test
