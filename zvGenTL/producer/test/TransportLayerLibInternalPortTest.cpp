#include "praxen/TransportLayerLibInternalPort.h"

#include "descriptionTables.h"
#include "praxen/stringListHelpers.h"
#include "praxenTestHelpers.h"

#include "base/textHelpers.h"
#include "gentlcommon/GenTL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

constexpr uint64_t kWritableAddress = 0x1000000;
constexpr uint64_t kReadOnlyAddress = 0x2000000;

// A module with a 16-byte writable section at 0x1000000 and an 8-byte read-only one at 0x2000000, each reaching
// up to the address after its end (offset = size); it records every OnWrite.
class TestModule : public TransportLayerLibInternalPort
{
public:
    explicit TestModule(ModuleType type = mtSystem) : TransportLayerLibInternalPort(type, nullptr)
    {
        for (size_t i = 0; i < m_writable.size(); ++i)
            m_writable[i] = static_cast<uint8_t>(i);
        for (size_t i = 0; i < m_readOnly.size(); ++i)
            m_readOnly[i] = static_cast<uint8_t>(0xA0 + i);
    }

    std::string GetModuleName() const override { return "TestModule"; }
    std::string GetPortID() const override { return "TestModulePort"; }
    std::string GetPortName() const override { return "TestPort"; }
    std::string GetTLType() const override { return "Custom"; }

    uint8_t* GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize, size_t* pOffset) override
    {
        struct Section
        {
            uint64_t start;
            uint8_t* pBytes;
            size_t size;
            uint32_t writable;
        };
        for (const Section& section : {Section{kWritableAddress, m_writable.data(), m_writable.size(), 1},
                                       Section{kReadOnlyAddress, m_readOnly.data(), m_readOnly.size(), 0}}) {
            if (address >= section.start && address <= section.start + section.size) {
                if (pWritable)
                    *pWritable = section.writable;
                if (pSectionSize)
                    *pSectionSize = section.size;
                if (pOffset)
                    *pOffset = address - section.start;
                return section.pBytes;
            }
        }
        return TransportLayerLibInternalPort::GetRegisterMemory(address, pWritable, pSectionSize, pOffset);
    }

    void OnWrite(uint64_t address, size_t size) override { m_writes.emplace_back(address, size); }

    std::array<uint8_t, 16> m_writable{};
    std::array<uint8_t, 8> m_readOnly{};
    std::vector<std::pair<uint64_t, size_t>> m_writes;
};

std::string descriptionFile(const std::string& fileName)
{
    std::ifstream in(std::string(ZV_PRAXEN_DESCRIPTION_DIR) + "/" + fileName, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST(TransportLayerLibInternalPort, ReadRunningPastTheSectionEndDeliversWhatFits)
{
    TestModule module;
    std::array<uint8_t, 8> buffer{};
    size_t size = buffer.size();
    EXPECT_FAILURE([&] { module.Read(kWritableAddress + 12, buffer.data(), &size); }, GC_ERR_INVALID_ADDRESS,
                   "Attempt to read too much data (attempted: 8, possible at address 0x100000c: 4) while accessing "
                   "module type mtSystem");
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(buffer, (std::array<uint8_t, 8>{12, 13, 14, 15, 0, 0, 0, 0}));
}

TEST(TransportLayerLibInternalPort, EmptyReadAtTheSectionEndSucceedsButAnEmptyWriteFails)
{
    TestModule module;
    uint8_t byte = 0x55;
    size_t size = 0;
    EXPECT_NO_THROW(module.Read(kWritableAddress + 16, &byte, &size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(byte, 0x55);
    EXPECT_FAILURE([&] { module.Write(kWritableAddress + 16, &byte, &size); }, GC_ERR_INVALID_ADDRESS,
                   "Invalid address(0x1000010) or size(0) while accessing module type mtSystem");
    EXPECT_TRUE(module.m_writes.empty());
}

TEST(TransportLayerLibInternalPort, WriteToTheReadOnlySectionChangesNothing)
{
    TestModule module;
    const auto before = module.m_readOnly;
    const uint32_t value = 0xFFFFFFFF;
    size_t size = sizeof(value);
    EXPECT_FAILURE([&] { module.Write(kReadOnlyAddress, &value, &size); }, GC_ERR_ACCESS_DENIED,
                   "Attempt to write to a read-only location (address: 0x2000000) while accessing module type "
                   "mtSystem");
    EXPECT_EQ(module.m_readOnly, before);
    EXPECT_TRUE(module.m_writes.empty());
    EXPECT_EQ(size, sizeof(value));
}

TEST(TransportLayerLibInternalPort, WriteRunningPastTheSectionEndKeepsThePartThatFits)
{
    TestModule module;
    const std::array<uint8_t, 6> bytes{0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6};
    size_t size = bytes.size();
    EXPECT_FAILURE([&] { module.Write(kWritableAddress + 13, bytes.data(), &size); }, GC_ERR_INVALID_ADDRESS,
                   "Attempt to write too much data (attempted: 6, possible at address 0x100000d: 3) while accessing "
                   "module type mtSystem");
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(module.m_writable[12], 12);
    EXPECT_EQ(module.m_writable[13], 0xE1);
    EXPECT_EQ(module.m_writable[15], 0xE3);
    ASSERT_EQ(module.m_writes.size(), 1u);
    EXPECT_EQ(module.m_writes[0], std::make_pair(kWritableAddress + 13, size_t{3}));
}

struct AddressCase
{
    const char* name;
    uint64_t address;
};

class TransportLayerLibInternalPortOutsideSections : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(TransportLayerLibInternalPortOutsideSections, RefusesReadAndWrite)
{
    TestModule module;
    uint32_t value = 0;
    size_t size = sizeof(value);
    const std::string text =
        zv::sprintf("Invalid address(0x%lx) or size(4) while accessing module type mtSystem", GetParam().address);
    EXPECT_FAILURE([&] { module.Read(GetParam().address, &value, &size); }, GC_ERR_INVALID_ADDRESS, text);
    EXPECT_FAILURE([&] { module.Write(GetParam().address, &value, &size); }, GC_ERR_INVALID_ADDRESS, text);
    EXPECT_TRUE(module.m_writes.empty());
}

INSTANTIATE_TEST_SUITE_P(Addresses, TransportLayerLibInternalPortOutsideSections,
                         ::testing::Values(AddressCase{"Zero", 0}, AddressCase{"BeforeWritable", 0xFFFFFF},
                                           AddressCase{"AfterWritable", 0x1000011},
                                           AddressCase{"AfterReadOnly", 0x2000009},
                                           AddressCase{"FlagWords", 0x80000000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransportLayerLibInternalPort, DescriptionWindowServesTheFileByteForByte)
{
    TestModule module(mtSystem);
    const std::string file = descriptionFile("VEXLORRIRUVUR_GenTL_System_10_1_1.xml");
    const zv::PortURLInfo& info = module.GetPortURLInfo(0);
    ASSERT_EQ(info.fileSize, file.size());
    std::string text(info.fileSize, '\0');
    size_t size = text.size();
    module.Read(info.registerAddress, text.data(), &size);
    EXPECT_EQ(size, file.size());
    EXPECT_EQ(text, file);

    std::string part(16, '\0');
    size = part.size();
    module.Read(0x100000010, part.data(), &size);
    EXPECT_EQ(part, file.substr(16, 16));
}

struct OversizedCase
{
    const char* name;
    // The requested size minus the description's size; SIZE_MAX itself when wrap is set.
    size_t excess;
    bool wrap;
};

class TransportLayerLibInternalPortOversizedRead : public ::testing::TestWithParam<OversizedCase>
{
};

TEST_P(TransportLayerLibInternalPortOversizedRead, CopiesNothing)
{
    TestModule module(mtSystem);
    const size_t descriptionSize = module.GetPortURLInfo(0).fileSize;
    std::vector<char> buffer(descriptionSize + 1, '#');
    size_t size = GetParam().wrap ? std::numeric_limits<size_t>::max() : descriptionSize + GetParam().excess;
    const size_t requested = size;
    EXPECT_FAILURE([&] { module.Read(0x100000000, buffer.data(), &size); }, GC_ERR_INVALID_PARAMETER,
                   zv::sprintf("Too much data requested while accessing module type mtSystem(asked for: %zu bytes "
                               "starting at 0x100000000, but only %zu of valid address space remains)",
                               requested, descriptionSize));
    EXPECT_EQ(size, requested);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), '#'), static_cast<long>(buffer.size()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TransportLayerLibInternalPortOversizedRead,
                         ::testing::Values(OversizedCase{"OneByteMore", 1, false},
                                           OversizedCase{"SizeThatWrapsTheEnd", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransportLayerLibInternalPort, DescriptionWindowRefusesOtherWindowsAndWrites)
{
    TestModule module(mtSystem);
    const size_t descriptionSize = module.GetPortURLInfo(0).fileSize;
    char byte = 0;
    size_t size = 1;
    EXPECT_FAILURE([&] { module.Read(0x101000000, &byte, &size); }, GC_ERR_INVALID_ADDRESS,
                   zv::sprintf("Invalid address while accessing module type mtSystem(got: 0x101000000, last valid "
                               "address: 0x%zx)",
                               0x100000000 + descriptionSize));
    size = 1;
    EXPECT_FAILURE([&] { module.Read(0x100000000 + descriptionSize + 1, &byte, &size); }, GC_ERR_INVALID_ADDRESS,
                   zv::sprintf("Invalid address while accessing module type mtSystem(got: 0x%zx, max in this "
                               "section: 0x%zx)",
                               0x100000000 + descriptionSize + 1, 0x100000000 + descriptionSize));
    for (uint64_t address : {uint64_t{0x100000000}, uint64_t{0x100000010}, uint64_t{0xFFFFFFFFFFFFFFFF}}) {
        size = 1;
        EXPECT_FAILURE([&] { module.Write(address, &byte, &size); }, GC_ERR_INVALID_ADDRESS,
                       zv::sprintf("Invalid address(0x%lx) or size(1) while accessing module type mtSystem", address));
    }
    EXPECT_TRUE(module.m_writes.empty());
}

TEST(TransportLayerLibInternalPort, ModuleTypeWithoutDescriptionsIsRefused)
{
    TestModule module(mtLAST);
    char byte = 0;
    size_t size = 1;
    EXPECT_FAILURE([&] { module.Read(0x100000000, &byte, &size); }, GC_ERR_INVALID_PARAMETER,
                   "No URLs available for this port type(mtLAST)");
    EXPECT_FAILURE([&] { module.GetNumPortURLs(); }, GC_ERR_INVALID_PARAMETER,
                   "No URLs available for this port type(mtLAST)");
    EXPECT_STREQ(ModuleTypeToString(7), "UNKNOWN MODULE TYPE(0x00000007)");
    EXPECT_STREQ(ModuleTypeToString(mtDataStream), "mtDataStream");
}

class ModuleDescriptionRecord : public ::testing::TestWithParam<size_t>
{
};

// The records of the five module types, against the expected descriptions of the same type.
TEST_P(ModuleDescriptionRecord, IsALocalURLWithTheVersionsOfTheFile)
{
    const DescriptionExpectation& expected = expectedDescriptions()[GetParam()];
    TestModule module(static_cast<ModuleType>(GetParam()));
    ASSERT_EQ(module.GetNumPortURLs(), 1u);
    const zv::PortURLInfo& info = module.GetPortURLInfo(0);
    const std::string file = descriptionFile(expected.fileName);
    EXPECT_EQ(info.scheme, 0u);
    EXPECT_EQ(info.registerAddress, 0x100000000u);
    EXPECT_EQ(info.fileSize, file.size());
    EXPECT_EQ(info.url, zv::sprintf("Local:%s;100000000;%zx", expected.fileName.c_str(), file.size()));
    EXPECT_EQ(info.fileName, "");
    EXPECT_EQ(info.sha1Hash, "");
    EXPECT_TRUE(info.fileVersionPresent);
    EXPECT_EQ(info.fileVersionMajor, static_cast<uint32_t>(expected.major));
    EXPECT_EQ(info.fileVersionMinor, static_cast<uint32_t>(expected.minor));
    EXPECT_EQ(info.fileVersionSubminor, static_cast<uint32_t>(expected.subMinor));
    EXPECT_TRUE(info.schemaVersionPresent);
    EXPECT_EQ(info.schemaVersionMajor, 1u);
    EXPECT_EQ(info.schemaVersionMinor, 0u);

    size_t size = 0;
    module.GetPortURL(nullptr, &size);
    EXPECT_EQ(size, info.url.size() + 20 + 2);
    std::string list(size, '#');
    module.GetPortURL(list.data(), &size);
    EXPECT_EQ(list, info.url + "?SchemaVersion=1.0.0" + std::string(2, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleDescriptionRecord, ::testing::Values(0, 1, 2, 3, 4),
                         [](const auto& info) { return expectedDescriptions()[info.param].module; });

TEST(CopyStringListToUserBuffer, WritesEveryStringWithItsNulAndAClosingNul)
{
    const std::vector<std::string> list{"a", "bc"};
    size_t size = 0;
    CopyStringListToUserBuffer(nullptr, &size, list);
    EXPECT_EQ(size, 6u);
    std::string buffer(8, '#');
    size = buffer.size();
    CopyStringListToUserBuffer(buffer.data(), &size, list);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(buffer, std::string("a\0bc\0\0\0\0", 8));
    EXPECT_EQ(BuildStringList(list), std::string("a\0bc\0\0", 6));

    std::string small(5, '#');
    size = small.size();
    EXPECT_FAILURE([&] { CopyStringListToUserBuffer(small.data(), &size, list); }, GC_ERR_BUFFER_TOO_SMALL,
                   "Buffer too small. Got 5 while 6 where needed");
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(small, "#####");
    EXPECT_FAILURE([&] { CopyStringListToUserBuffer(small.data(), nullptr, list); }, GC_ERR_INVALID_PARAMETER,
                   "Invalid destination buffer size pointer");
}

// An empty list used to leave *piSize as the caller had it: a stale size came back as success.
TEST(CopyStringListToUserBuffer, EmptyListIsTheClosingNulAlone)
{
    size_t size = 77;
    CopyStringListToUserBuffer(nullptr, &size, {});
    EXPECT_EQ(size, 1u);
    char byte = '#';
    size = 1;
    CopyStringListToUserBuffer(&byte, &size, {});
    EXPECT_EQ(byte, '\0');
    EXPECT_EQ(size, 1u);
    size = 0;
    EXPECT_FAILURE([&] { CopyStringListToUserBuffer(&byte, &size, {}); }, GC_ERR_BUFFER_TOO_SMALL,
                   "Buffer too small. Got 0 while 1 where needed");
    EXPECT_EQ(BuildStringList({}), "");
}

} // namespace
} // namespace zv::test
