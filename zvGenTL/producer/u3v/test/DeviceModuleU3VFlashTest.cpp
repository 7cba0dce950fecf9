/*
 * Drives the flash and reset calls of the USB3 Vision device module against a fake USB camera and
 * checks both their results and the GenCP commands that reached the camera. The fixture fills the
 * fake's memory with flash info and a data window, opens the device and empties the command
 * record, so a test sees just its own traffic. Reads and writes are judged by the transfers at the
 * window, erases by the number of polls that follow the starting write. Commands and answers are
 * looked up at fake device 0, so a test adds one camera.
 */
#include "u3vDeviceTestSupport.h"

#include "u3v/genCPPackets.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace u3vtest;

// windowTransfers counts any command at or above kWindow as flash data, so the flash info, erase
// and reset registers have to lie below 0xD0000000.
constexpr uint64_t kFlashInfo = 0xC1140000;
constexpr uint64_t kWindow = 0xD0000000;
constexpr size_t kWindowSize = 0x1000;
constexpr uint64_t kEraseRegister = 0xC0F80000;
constexpr uint64_t kResetRegister = 0x010B0000;

// Memory type, capacity, log2 of flash size 16 MiB, sector count 256, sector 64 KiB, page 256, protection mask,
// subsector 4 KiB.
const std::vector<uint8_t> kFlashInfoBytes = {0x20, 0x18, 24, 8, 16, 8, 0x00, 12};

// The camera opened for control, with its flash registers.
class DeviceModuleU3VFlash : public U3VDeviceTest
{
protected:
    // The fake's memory is filled before Open, and the command record is emptied last so that the
    // traffic of Open doesn't count. The poll interval of 0 keeps erase tests from sleeping
    // between polls.
    TestDevice& openFlashCamera(const std::vector<uint8_t>& info = kFlashInfoBytes,
                                uint32_t mode = DEVICE_ACCESS_CONTROL)
    {
        const size_t index = addCamera();
        fakeusb::setMemory(index, kFlashInfo, info);
        fakeusb::setMemory(index, kWindow, std::vector<uint8_t>(kWindowSize, 0xFF));
        fakeusb::setRegister32(index, kResetRegister, 0);
        TestDevice& device = createDevice();
        // EXPECT is needed here: the ASSERT macros return without a value, which a function
        // returning a reference cannot do.
        EXPECT_EQ(device.Open(mode), GC_ERR_SUCCESS);
        device.SetFlashErasePollIntervalForTesting(0);
        fakeusb::clearGenCPCommands(0);
        return device;
    }

    // The commands at the flash window, as (address, count).
    static std::vector<std::pair<uint64_t, uint32_t>> windowTransfers()
    {
        std::vector<std::pair<uint64_t, uint32_t>> transfers;
        for (const fakeusb::GenCPCommandRecord& command : fakeusb::genCPCommands(0)) {
            if (command.address >= kWindow) {
                transfers.emplace_back(command.address, command.count);
            }
        }
        return transfers;
    }
};

// Sector size is 2^16 = 65536 bytes. Sector 240 begins at 240 * 64 KiB = 15 MiB, so the boot
// programmer's area is the last 1 MiB of the 16 MiB flash. Both outputs may be null; that second
// call logs as well, hence two of each line.
TEST_F(DeviceModuleU3VFlash, FlashInfoGivesTheSectorSizeAndTheBootProgrammersFirstSector)
{
    TestDevice& device = openFlashCamera();
    uint32_t sectorSize = 0;
    uint32_t startSector = 0;
    ASSERT_TRUE(device.Ardex3ReadFlashInfo(&sectorSize, &startSector));
    EXPECT_EQ(sectorSize, 65536u);
    EXPECT_EQ(startSector, 240u);
    EXPECT_TRUE(device.Ardex3ReadFlashInfo(nullptr, nullptr));
    EXPECT_EQ(linesWith("Ardex3ReadFlashInfo:   Flash size log2(bytes):          24\t(16777216 bytes)"), 2u);
    EXPECT_EQ(linesWith("Ardex3ReadFlashInfo:   Start sector of boot programmer: 240"), 2u);
}

struct FlashInfoCase
{
    const char* name;
    // Index into kFlashInfoBytes of the one field the case replaces; the other fields keep their
    // usable values.
    size_t byte;
    uint8_t value;
};

class DeviceModuleU3VUnusableFlashInfo : public DeviceModuleU3VFlash,
                                         public ::testing::WithParamInterface<FlashInfoCase>
{
};

TEST_P(DeviceModuleU3VUnusableFlashInfo, FailsEveryFlashOperationBeforeAnyTransfer)
{
    std::vector<uint8_t> info = kFlashInfoBytes;
    info[GetParam().byte] = GetParam().value;
    TestDevice& device = openFlashCamera(info);
    // The 7 is a marker: a failed call must leave the caller's variable as it was.
    uint32_t sectorSize = 7;
    EXPECT_FALSE(device.Ardex3ReadFlashInfo(&sectorSize, nullptr));
    EXPECT_EQ(sectorSize, 7u);
    uint8_t data[4] = {};
    size_t size = sizeof(data);
    EXPECT_FALSE(device.Ardex3SPIRead(0, data, size));
    EXPECT_FALSE(device.Ardex3SPIWrite(0, data, size));
    EXPECT_TRUE(windowTransfers().empty());
    // One line for each of the three calls, which shows that read and write check the flash info
    // themselves.
    EXPECT_EQ(linesWith("reports flash info that cannot be used"), 3u);
}

// The sizes are log2 values: 19 is 512 KiB, 32 is 4 GiB and no longer fits 32 bits, 200 exceeds
// the width of a 64-bit shift. A sector or page of 2^25 = 32 MiB is larger than the 16 MiB flash.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceModuleU3VUnusableFlashInfo,
                         ::testing::Values(FlashInfoCase{"FlashBelowOneMiB", 2, 19},
                                           FlashInfoCase{"FlashOf4GiB", 2, 32}, FlashInfoCase{"HugeFlash", 2, 200},
                                           FlashInfoCase{"SectorLargerThanTheFlash", 4, 25},
                                           FlashInfoCase{"PageLargerThanTheFlash", 5, 25},
                                           FlashInfoCase{"SubSectorOf4GiB", 7, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceModuleU3VFlash, AFailingFlashInfoReadFailsBeforeAnyTransfer)
{
    // openFlashCamera is bypassed so that nothing is stored at kFlashInfo and reading the flash
    // info fails.
    addCamera();
    TestDevice& device = createDevice();
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    fakeusb::clearGenCPCommands(0);
    uint8_t data[4] = {};
    size_t size = sizeof(data);
    EXPECT_FALSE(device.Ardex3ReadFlashInfo(nullptr, nullptr));
    EXPECT_FALSE(device.Ardex3SPIRead(0, data, size));
    EXPECT_FALSE(device.Ardex3SPIWrite(0, data, size));
    EXPECT_TRUE(windowTransfers().empty());
    EXPECT_EQ(linesWith("Ardex3SPIRead: Failed to read flash info from device 'VID2BAD_PID0042_S1234'."), 1u);
    EXPECT_EQ(linesWith("Ardex3SPIWrite: Failed to read flash info from device 'VID2BAD_PID0042_S1234'."), 1u);
}

TEST_F(DeviceModuleU3VFlash, ASmallReadIsOneTransferAtTheWindow)
{
    TestDevice& device = openFlashCamera();
    fakeusb::setMemory(0, kWindow, {1, 2, 3});
    uint8_t data[3] = {};
    size_t size = sizeof(data);
    ASSERT_TRUE(device.Ardex3SPIRead(0, data, size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 3), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(windowTransfers(), (std::vector<std::pair<uint64_t, uint32_t>>{{kWindow, 3}}));
}

// 600 bytes with pages of 2^8 = 256 bytes become 256 + 256 + 88. The memory compare also proves
// that each page took its data from the right offset.
TEST_F(DeviceModuleU3VFlash, AWriteIsSplitIntoPages)
{
    TestDevice& device = openFlashCamera();
    std::vector<uint8_t> data(600);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 3);
    }
    size_t size = data.size();
    ASSERT_TRUE(device.Ardex3SPIWrite(0, data.data(), size));
    EXPECT_EQ(size, 600u);
    EXPECT_EQ(windowTransfers(),
              (std::vector<std::pair<uint64_t, uint32_t>>{{kWindow, 256}, {kWindow + 256, 256}, {kWindow + 512, 88}}));
    EXPECT_EQ(fakeusb::memoryAt(0, kWindow, 600), data);
}

// 0x4000000 is 64 MiB, so 0x4000100 leaves 0x100 as the offset into the window.
TEST_F(DeviceModuleU3VFlash, AddressesAbove64MiBWrapIntoTheWindow)
{
    TestDevice& device = openFlashCamera();
    uint8_t data[4] = {};
    size_t size = sizeof(data);
    ASSERT_TRUE(device.Ardex3SPIRead(0x4000100, data, size));
    EXPECT_EQ(windowTransfers(), (std::vector<std::pair<uint64_t, uint32_t>>{{kWindow + 0x100, 4}}));
}

TEST_F(DeviceModuleU3VFlash, AFailedPageEndsTheWriteWithTheBytesWritten)
{
    TestDevice& device = openFlashCamera();
    fakeusb::GenCPAnswer refusal;
    // The address match lets the flash info read and the first page pass and refuses the second
    // page. The size then reports the 256 bytes of the one finished page, not the 600 requested.
    refusal.matchAddress = kWindow + 256;
    refusal.status = 0x8006;
    fakeusb::queueGenCPAnswer(0, refusal);
    std::vector<uint8_t> data(600, 0x11);
    size_t size = data.size();
    EXPECT_FALSE(device.Ardex3SPIWrite(0, data.data(), size));
    EXPECT_EQ(size, 256u);
    EXPECT_EQ(linesWith("Ardex3SPIWrite: Failed to write 256 bytes to flash at address 0xd0000000 of device "
                        "'VID2BAD_PID0042_S1234'."),
              1u);
}

TEST_F(DeviceModuleU3VFlash, ResetWritesOneToTheResetRegister)
{
    TestDevice& device = openFlashCamera();
    device.ResetDevice();
    // The register is little-endian, so the value 1 is stored as 1, 0, 0, 0.
    EXPECT_EQ(fakeusb::memoryAt(0, kResetRegister, 4), (std::vector<uint8_t>{1, 0, 0, 0}));
}

struct EraseCase
{
    const char* name;
    // Polls answered with the busy bit clear before the erase appears to start; busyReads is the
    // number of busy answers after them.
    uint32_t idleReads;
    uint32_t busyReads;
    bool result;
    // Polls of the erase register.
    size_t polls;
};

class DeviceModuleU3VErase : public DeviceModuleU3VFlash, public ::testing::WithParamInterface<EraseCase>
{
};

TEST_P(DeviceModuleU3VErase, EndsWhenTheBusyBitWasSeenSetAndCleared)
{
    fakeusb::Device camera = u3vCamera();
    // The erase behaviour belongs to the fake device and is set before the device is added, so
    // this test builds its camera without openFlashCamera.
    camera.genCP.eraseIdleReads = GetParam().idleReads;
    camera.genCP.eraseBusyReads = GetParam().busyReads;
    const size_t index = fakeusb::addDevice(camera);
    writeBootstrapRegisters(index);
    TestDevice& device = createDevice();
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    device.SetFlashErasePollIntervalForTesting(0);
    fakeusb::clearGenCPCommands(0);
    EXPECT_EQ(device.Ardex3EraseSPISector(240), GetParam().result);
    const std::vector<fakeusb::GenCPCommandRecord> commands = fakeusb::genCPCommands(0);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0].commandId, genCP::kWriteMemCommand);
    EXPECT_EQ(commands[0].address, kEraseRegister);
    // A WriteMem packet has a 12-byte header and an 8-byte address, so byte 20 is the lowest byte
    // of the written sector number.
    EXPECT_EQ(commands[0].packet.at(20), 240);
    EXPECT_EQ(commands.size() - 1, GetParam().polls);
    EXPECT_EQ(linesWith("Failed to erase flash sector 240"), GetParam().result ? 0u : 1u);
}

// A finished erase takes idle + busy + 1 polls: 0 + 2 + 1 = 3 and 4 + 1 + 1 = 6. Polling ends
// after 50. If busy was never seen by then the erase counts as done; if it is still busy, it
// fails.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceModuleU3VErase,
                         ::testing::Values(EraseCase{"BusyThenDone", 0, 2, true, 3},
                                           EraseCase{"LateStart", 4, 1, true, 6},
                                           EraseCase{"NeverSeenBusy", 0, 0, true, 50},
                                           EraseCase{"NeverDone", 0, 100, false, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without write access the starting write is refused on the host, so no command is sent and no
// poll follows.
TEST_F(DeviceModuleU3VFlash, AnEraseThatCannotBeStartedFails)
{
    TestDevice& device = openFlashCamera(kFlashInfoBytes, DEVICE_ACCESS_READONLY);
    EXPECT_FALSE(device.Ardex3EraseSPISector(3));
    EXPECT_TRUE(fakeusb::genCPCommands(0).empty());
    EXPECT_EQ(linesWith("WriteRegister: No write access to device VID2BAD_PID0042_S1234"), 1u);
}

TEST_F(DeviceModuleU3VFlash, FailedPollsCountAsPolls)
{
    TestDevice& device = openFlashCamera();
    // The write that starts the erase goes through; every poll fails.
    fakeusb::queueGenCPAnswer(0, fakeusb::GenCPAnswer{});
    // 60 failures are more than the 50 polls allowed, so the limit ends the loop and not an empty
    // queue. Busy was never seen, so the result is true, after 1 write + 50 polls = 51 commands.
    for (int i = 0; i < 60; ++i) {
        fakeusb::GenCPAnswer failure;
        failure.status = 0x8006;
        fakeusb::queueGenCPAnswer(0, failure);
    }
    EXPECT_TRUE(device.Ardex3EraseSPISector(1));
    EXPECT_EQ(fakeusb::genCPCommands(0).size(), 51u);
    EXPECT_EQ(linesWith("Ardex3EraseSPISector: Failed to read from SPI erase register from device "
                        "'VID2BAD_PID0042_S1234'."),
              50u);
}

} // namespace
