/*
 * Exercises the C functions that export, overwrite, read, query, delete and import settings,
 * mostly in RAM storage. Tests build lists in the fixture's tree, export them under a name and
 * then check return codes, output sizes and the last error text. A RAM setting must have been
 * exported before its contents can be overwritten or read.
 */
#include "kelvane/kelvaneSettings.h"

#include "kelvaneFrame.h"
#include "settingsTestHelpers.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

class kelvaneSettings : public CSettingsFixture
{
protected:
    std::string lastText() const { return zv::lastErrorText(); }
};

TEST_F(kelvaneSettings, ReadFromRAMReportsSizeAndRefusesSmallBuffers)
{
    zv::CPropList& list = addList("cam");
    ASSERT_EQ(zvPropListExport(list.listHandle(), "ram", sfRAM, 0, 1), 0);
    const std::string text = "<PropList name=\"x\"/>1234";
    ASSERT_EQ(text.size(), 24u);
    // The third argument is 0, yet the whole text is stored: its 24 characters are reported as 25
    // bytes, terminator included.
    ASSERT_EQ(zvWriteSettingToRAM("ram", text.c_str(), 0, 0, 1), 0);
    size_t size = 0;
    EXPECT_EQ(zvReadSettingFromRAM("ram", nullptr, &size, 0, 1), 0);
    EXPECT_EQ(size, 25u);
    std::string buffer(25, '#');
    // One byte short. The read fails, writes the needed 25 into size and leaves the '#' fill
    // untouched, so the next read succeeds without setting size again.
    size = 24;
    EXPECT_EQ(zvReadSettingFromRAM("ram", buffer.data(), &size, 0, 1), -2031);
    EXPECT_EQ(size, 25u);
    EXPECT_EQ(buffer, std::string(25, '#'));
    EXPECT_NE(lastText().find("Buffer too small. Got 24 while 25 where needed"), std::string::npos);
    EXPECT_EQ(zvReadSettingFromRAM("ram", buffer.data(), &size, 0, 1), 0);
    EXPECT_EQ(std::string(buffer.c_str()), text);
    EXPECT_EQ(zvReadSettingFromRAM("ram", buffer.data(), nullptr, 0, 1), -2029);
}

TEST_F(kelvaneSettings, WriteToUnknownNameCreatesNothing)
{
    EXPECT_EQ(zvWriteSettingToRAM("never", "x", 1, 0, 1), -2025);
    size_t size = 0;
    EXPECT_EQ(zvReadSettingFromRAM("never", nullptr, &size, 0, 1), -2025);
    // The null buffer is reported ahead of the unknown name, which alone would give -2025.
    EXPECT_EQ(zvWriteSettingToRAM("never", nullptr, 1, 0, 1), -2029);
    EXPECT_EQ(lastText(), "Invalid 'pBuf' pointer");
}

TEST_F(kelvaneSettings, ExistenceIsReportedAsCode)
{
    // The answer is a code and not a truth value: 0 means that the setting exists, and absence
    // also sets the error text.
    EXPECT_EQ(zvDoesSettingExist("absent", sfRAM, 7, 1), -2025);
    EXPECT_EQ(lastText(), "The setting 'absent' does not exist at storage location 0x00004000 with scope 0x00000007");
    zv::CPropList& list = addList("cam");
    const std::string name = path("cam1");
    ASSERT_EQ(zvPropListExport(list.listHandle(), name.c_str(), sfFile, 0, 1), 0);
    EXPECT_EQ(zvDoesSettingExist(name.c_str(), sfFile, 0, 1), 0);
    EXPECT_EQ(zvDeleteSetting(name.c_str(), 0x5000, 0, 1), -2029);
    EXPECT_EQ(zvDeleteSetting(name.c_str(), sfNative, 0, 1), -2008);
    EXPECT_EQ(zvDeleteSetting(nullptr, sfFile, 0, 1), -2029);
}

TEST_F(kelvaneSettings, ContentDescriptorNeedsSizePointer)
{
    zv::CPropList& list = addList("cam");
    list.setTypeDescriptor("Desc");
    ASSERT_EQ(zvPropListExport(list.listHandle(), "ram", sfRAM, 0, 1), 0);
    char buffer[16];
    EXPECT_EQ(zvSettingGetContentDescriptor("ram", sfRAM, 0, buffer, nullptr, 1), -2029);
    EXPECT_EQ(lastText(), "Either 'pName' or 'pBufSize' are invalid");
    // Capacity goes in and used bytes come out: 16 becomes 5 for "Desc" and its terminator.
    size_t size = sizeof(buffer);
    EXPECT_EQ(zvSettingGetContentDescriptor("ram", sfRAM, 0, buffer, &size, 1), 0);
    EXPECT_STREQ(buffer, "Desc");
    EXPECT_EQ(size, 5u);
}

TEST_F(kelvaneSettings, ImportAppendsAndReturnsEntryHandle)
{
    zv::CPropList& list = addList("cam");
    addProperty(zv::vtInt, "Gain");
    ASSERT_EQ(zvPropListExport(list.listHandle(), "ram", sfRAM, 0, 1), 0);
    // Created with an entry count of 2, so the import lands behind those entries at index 2, and
    // the returned handle combines this list's ID with that index.
    zv::CPropList& parent = addList("parent", 2);
    HOBJ handle = 0xFFFF;
    ASSERT_EQ(zvPropListImportEx(parent.listHandle(), &handle, "ram", sfRAM, 0, 1), 0);
    EXPECT_EQ(handle, zv::CPropList::makeHandle(parent.listID(), 2));
    EXPECT_EQ(parent.indexOf("cam"), 2);
    EXPECT_EQ(zvPropListImportEx(parent.listHandle(), nullptr, "ram", sfRAM, 0, 1), -2029);
    EXPECT_EQ(lastText(), "One or more of the input parameters are invalid (NULL-pointers?)");
}

TEST_F(kelvaneSettings, ExportWithoutSerializeRightsWritesNothing)
{
    zv::CPropList& list = addList("secret", 0, kRW | cfDisallowSerialize);
    EXPECT_EQ(zvPropListExport(list.listHandle(), "ram", sfRAM, 0, 1), -2034);
    EXPECT_EQ(lastText(), "No serialize rights for list 'secret'");
    // The return code alone would not show an entry created before the rights were checked.
    EXPECT_TRUE(zv::settingRAMStore().empty());
    EXPECT_EQ(zvPropListUpdate(list.listHandle(), nullptr, sfRAM, 0, 1), -2029);
}

} // namespace
} // namespace zv::test
