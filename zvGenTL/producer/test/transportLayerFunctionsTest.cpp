// TLOpen, TLClose, TLGetInfo, TLGetNumInterfaces, TLGetInterfaceID, TLGetInterfaceInfo, TLOpenInterface and
// TLUpdateInterfaceList, in process.
#include "gentlFunctionsTestFixture.h"

#include "base/textHelpers.h"

namespace zv::test {
namespace {

using TransportLayerFunctions = GenTLFunctionsTest;

// A refused second opening must do no harm: the out parameter keeps its value and the first handle
// goes on working.
TEST_F(TransportLayerFunctions, OpenRefusesANullHandlePointerAndASecondOpening)
{
    EXPECT_EQ(TLOpen(nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid transport layer handle"));
    const TL_HANDLE hTL = openTL();
    ASSERT_NE(hTL, nullptr);
    // The variable's own address is a non-null mark that no returned handle would equal, so a
    // written handle and a written null would both show.
    TL_HANDLE hSecond = &hSecond;
    EXPECT_EQ(TLOpen(&hSecond), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_RESOURCE_IN_USE, "TLOpen should only be called once"));
    EXPECT_EQ(hSecond, &hSecond);
    // Starting at 7 proves that the 0 was written. The list stays empty after the opening until
    // something updates it.
    uint32_t count = 7;
    EXPECT_EQ(TLGetNumInterfaces(hTL, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 0u);
}

TEST_F(TransportLayerFunctions, InterfacesAreListedAfterAnUpdateGigEVisionFirst)
{
    const TL_HANDLE hTL = openTL();
    EXPECT_EQ(TLUpdateInterfaceList(hTL, nullptr, 0), GC_ERR_SUCCESS);
    uint32_t count = 0;
    EXPECT_EQ(TLGetNumInterfaces(hTL, &count), GC_ERR_SUCCESS);
    ASSERT_EQ(count, 2u);
    char id[64] = {};
    // The size is the capacity on the way in and the bytes used on the way out, terminator
    // included: 64 goes in, and six characters plus the terminator give 7.
    size_t size = sizeof(id);
    EXPECT_EQ(TLGetInterfaceID(hTL, 0, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "IF_GEV");
    EXPECT_EQ(size, 7u);
    // With a null buffer the call only reports the needed size, so a capacity of 0 is no error
    // here.
    size = 0;
    EXPECT_EQ(TLGetInterfaceID(hTL, 1, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 7u);
    // Preset to 1, because the second update finds the same two interfaces and has to write 0.
    bool8_t changed = 1;
    EXPECT_EQ(TLUpdateInterfaceList(hTL, &changed, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(TLGetNumInterfaces(hTL, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "piNumIfaces is invalid(NULL)"));
}

TEST_F(TransportLayerFunctions, InterfaceIndexBeyondTheListLeavesTheOutputs)
{
    const TL_HANDLE hTL = openTL();
    // The text and the size are marks: neither refused call below may change them.
    char id[16] = "untouched";
    size_t size = sizeof(id);
    EXPECT_EQ(TLGetInterfaceID(hTL, 0, id, &size), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(lastError(),
              errorOf(GC_ERR_INVALID_INDEX, "Invalid value for iIndex parameter(0). No interfaces have been detected"));
    // The update brings two interfaces, so 2 is the first index out of range and the text can now
    // name the maximum, 1.
    EXPECT_EQ(TLUpdateInterfaceList(hTL, nullptr, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(TLGetInterfaceID(hTL, 2, id, &size), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_INDEX, "Invalid value for iIndex parameter(2, max.: 1)"));
    EXPECT_STREQ(id, "untouched");
    EXPECT_EQ(size, sizeof(id));
    // One log entry for each of the two refused calls.
    EXPECT_EQ(errorsOf("TLGetInterfaceID").size(), 2u);
}

TEST_F(TransportLayerFunctions, InterfaceInfoOfAnUnknownIDMakesNoUpdate)
{
    const TL_HANDLE hTL = openTL();
    // Dropping the events of the opening leaves only what the info call itself causes, which has
    // to be nothing.
    clearFakeTechnologyEvents();
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(TLGetInterfaceInfo(hTL, "IF_GEV", INTERFACE_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_ID);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_ID, "The interface with the ID IF_GEV could not be found"));
    EXPECT_TRUE(fakeTechnologyEvents().empty());
    EXPECT_EQ(TLGetInterfaceInfo(hTL, nullptr, INTERFACE_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "The interface ID pointer is invalid"));
    // Only an explicit update makes the IDs known to TLGetInterfaceInfo; after it the lookup
    // succeeds.
    EXPECT_EQ(TLUpdateInterfaceList(hTL, nullptr, 0), GC_ERR_SUCCESS);
    char name[64] = {};
    size = sizeof(name);
    EXPECT_EQ(TLGetInterfaceInfo(hTL, "IF_U3V", INTERFACE_INFO_DISPLAYNAME, &type, name, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    EXPECT_STREQ(name, "USB controller");
}

// Unlike TLGetInterfaceInfo, TLOpenInterface refreshes the list itself when it does not know the
// ID, so no TLUpdateInterfaceList comes first here.
TEST_F(TransportLayerFunctions, OpenInterfaceUpdatesTheListForAnUnknownID)
{
    const TL_HANDLE hTL = openTL();
    IF_HANDLE hIF = nullptr;
    EXPECT_EQ(TLOpenInterface(hTL, "IF_U3V", &hIF), GC_ERR_SUCCESS);
    ASSERT_NE(hIF, nullptr);
    IF_HANDLE hAgain = nullptr;
    EXPECT_EQ(TLOpenInterface(hTL, "IF_U3V", &hAgain), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_RESOURCE_IN_USE, "TLOpenInterface should only be called once"));
    // Although the call reports an error, it hands out the handle of the interface that is already
    // open. TLOpen differs: it leaves the out parameter alone.
    EXPECT_EQ(hAgain, hIF);
    // A non-null start value shows that an unknown ID resets the handle to null.
    IF_HANDLE hUnknown = &hUnknown;
    EXPECT_EQ(TLOpenInterface(hTL, "IF_X", &hUnknown), GC_ERR_INVALID_ID);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_ID, "IF_X is not a recognized interface name. Valid interface "
                                                      "names: IF_GEV, IF_U3V"));
    EXPECT_EQ(hUnknown, nullptr);
    EXPECT_EQ(TLOpenInterface(hTL, nullptr, &hUnknown), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid interface name parameter"));
    EXPECT_EQ(TLOpenInterface(hTL, "IF_U3V", nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid interface handle parameter"));
}

TEST_F(TransportLayerFunctions, OpenInterfaceWithoutInterfacesSaysSo)
{
    // Both technologies are emptied before the opening, so the update inside TLOpenInterface finds
    // nothing and the text has no valid names to list.
    setFakeInterfaces("GEV", {});
    setFakeInterfaces("U3V", {});
    const TL_HANDLE hTL = openTL();
    IF_HANDLE hIF = nullptr;
    EXPECT_EQ(TLOpenInterface(hTL, "IF_GEV", &hIF), GC_ERR_INVALID_ID);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_ID,
                                   "IF_GEV is not a recognized interface name. No interfaces have been detected."));
}

TEST_F(TransportLayerFunctions, ClosedTransportLayerIsNotOpenRatherThanAnInvalidHandle)
{
    const TL_HANDLE hTL = openTL();
    EXPECT_EQ(TLClose(hTL), GC_ERR_SUCCESS);
    EXPECT_EQ(systemModule(), nullptr);
    // A known last error is stored first, so that the comparison below can show that the refused
    // call left it alone and reported through the log only.
    seedLastError();
    const LastError before = lastError();
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(TLGetInfo(hTL, TL_INFO_ID, &type, nullptr, &size), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(lastError(), before);
    EXPECT_EQ(errorsOf("TLGetInfo"), std::vector<std::string>{"TLGetInfo: 'TLOpen' must be called before calling "
                                                              "'TLGetInfo'.\n"});
}

TEST_F(TransportLayerFunctions, HandleOfAnotherModuleIsNoTransportLayerHandle)
{
    // An interface handle is a valid handle of the wrong kind; it must be refused without closing
    // the transport layer, which the last call here relies on.
    const IF_HANDLE hIF = openIF("IF_GEV");
    EXPECT_EQ(TLClose(hIF), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_HANDLE, "Invalid transport layer handle"));
    // Both arguments are null, and the result shows that the handle is checked before the count
    // pointer.
    EXPECT_EQ(TLGetNumInterfaces(nullptr, nullptr), GC_ERR_INVALID_HANDLE);
    char version[64] = {};
    INFO_DATATYPE type = 0;
    size_t size = sizeof(version);
    EXPECT_EQ(TLGetInfo(m_hTL, TL_INFO_VENDOR, &type, version, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(version, "Kestrow");
}

} // namespace
} // namespace zv::test
