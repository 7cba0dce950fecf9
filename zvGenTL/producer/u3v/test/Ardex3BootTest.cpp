#include "u3vDeviceTestSupport.h"

#include "praxen/gentlFrame.h"
#include "u3v/Ardex3BootloaderUpdateHandler.h"
#include "u3v/ardex3Images.h"
#include "u3v/genCPPackets.h"
#include "u3v/ownCameras.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "base/Exceptions.h"

using namespace u3vtest;

namespace {

constexpr char kInterfaceOnBusOne[] = "xhci_hcd@01000000";
constexpr uint64_t kBootFlashInfo = 0xC1140000;
constexpr uint64_t kBootWindow = 0xD0000000;
constexpr uint64_t kBootResetRegister = 0x010B0000;
// 16 MiB of flash, 256 sectors of 64 KiB, pages of 256 bytes: the boot programmer starts at sector 240.
const std::vector<uint8_t> kBootFlashInfoBytes = {0x20, 0x18, 24, 8, 16, 8, 0x00, 12};
constexpr uint32_t kBootProgrammerSector = 240;

struct Section
{
    uint32_t address;
    size_t bytes;
};

// An image of the sections (patterned data), its entry point, the checksum and 32 bytes of padding.
std::vector<uint8_t> fx3Image(const std::vector<Section>& sections, uint32_t entry, bool isChecksumRight = true)
{
    std::vector<uint8_t> image = {'C', 'Y', 0x1C, 0xB0};
    uint32_t checksum = 0;
    const auto put32 = [&image](uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            image.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    };
    for (const Section& section : sections) {
        put32(static_cast<uint32_t>(section.bytes / 4));
        put32(section.address);
        const size_t start = image.size();
        for (size_t i = 0; i < section.bytes; ++i) {
            image.push_back(static_cast<uint8_t>(i * 13 + section.address));
        }
        for (size_t i = 0; i < section.bytes; i += 4) {
            checksum += genCP::getUInt32LE(image.data() + start + i);
        }
    }
    put32(0);
    put32(entry);
    put32(isChecksumRight ? checksum : checksum + 1);
    image.resize(image.size() + 32, 0);
    return image;
}

ardex3::FirmwareImage programmerImage(const std::vector<uint8_t>& bytes)
{
    return ardex3::FirmwareImage{bytes, "U3VBootProgrammer-0.54.3650.2"};
}

fakeusb::Device bootLoader(uint16_t vendorID = ownCameras::kFirstUSBVendorID,
                           uint16_t productID = ownCameras::kArdex3BootLoaderProductID)
{
    fakeusb::Device device;
    device.vendorID = vendorID;
    device.productID = productID;
    device.deviceClass = 0xFF;
    device.isBootLoader = true;
    fakeusb::Configuration configuration;
    configuration.interfaces.push_back(fakeusb::Interface{{fakeusb::AltSetting{}}});
    device.configurations.push_back(configuration);
    return device;
}

class Ardex3Boot : public U3VDeviceTest
{
protected:
    void SetUp() override
    {
        U3VDeviceTest::SetUp();
        m_pPreviousLog = zv::setProducerLogWriterOverride(&m_producerLog);
        zv::setFirstLibUSBSearchPathForTesting(kFakeUSB);
    }

    void TearDown() override
    {
        ardex3::SetImagesForTesting({}, {});
        zv::setProducerLogWriterOverride(m_pPreviousLog);
        U3VDeviceTest::TearDown();
    }

    size_t producerLinesWith(const std::string& part) const
    {
        const std::vector<std::string> messages = m_producerLog.messages();
        return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), [&](const std::string& message) {
            return message.find(part) != std::string::npos;
        }));
    }

    // An own camera opened for control with its flash, the boot programmer "FV" given.
    TestDevice& openOwnCamera(const std::string& firmware, bool hasWindow = true)
    {
        fakeusb::Device camera = u3vCamera();
        camera.vendorID = ownCameras::kFirstUSBVendorID;
        camera.productID = ownCameras::kArdex3USB3CameraProductID;
        const size_t index = addCamera(camera);
        fakeusb::setMemory(index, kBootFlashInfo, kBootFlashInfoBytes);
        if (hasWindow) {
            // The sectors of the boot programmer (from 15 MiB) and of the boot loader (sector 0).
            fakeusb::setMemory(index, kBootWindow + 0xF00000, std::vector<uint8_t>(0x100000, 0xFF));
            fakeusb::setMemory(index, kBootWindow, std::vector<uint8_t>(0x10000, 0xFF));
        }
        fakeusb::setRegister32(index, kBootResetRegister, 0);
        zv::USBDeviceRecord record = cameraRecord();
        record.vendorID = camera.vendorID;
        record.productID = camera.productID;
        record.strings[zv::usManufacturerInfo] = firmware;
        TestDevice& device = createDevice(record);
        EXPECT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
        device.SetFlashErasePollIntervalForTesting(0);
        fakeusb::clearGenCPCommands(0);
        return device;
    }

    CCapturingLogger m_producerLog;
    ILogMsgWriter* m_pPreviousLog = nullptr;
};

TEST(Ardex3Images, ParseWalksTheSectionsAndChecksTheChecksum)
{
    const std::vector<uint8_t> image = fx3Image({{0x40000000, 8}, {0x40001000, 4}}, 0x40000010);
    std::vector<ardex3::ImageSection> sections;
    uint32_t entry = 0;
    std::string error;
    ASSERT_TRUE(ardex3::parseImage(image.data(), image.size(), sections, entry, error)) << error;
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].address, 0x40000000u);
    EXPECT_EQ(sections[0].offset, 12u);
    EXPECT_EQ(sections[0].length, 8u);
    EXPECT_EQ(sections[1].length, 4u);
    EXPECT_EQ(entry, 0x40000010u);
    const std::vector<uint8_t> wrong = fx3Image({{0x40000000, 8}}, 0x40000010, false);
    EXPECT_FALSE(ardex3::parseImage(wrong.data(), wrong.size(), sections, entry, error));
    EXPECT_NE(error.find("checksum"), std::string::npos);
    // Every cut of a valid image is refused without reading past it.
    for (size_t size = 0; size < 12 + 8 + 8 + 12 + 4; ++size) {
        std::vector<uint8_t> cut(image.begin(), image.begin() + static_cast<ptrdiff_t>(size));
        EXPECT_FALSE(ardex3::parseImage(cut.data(), cut.size(), sections, entry, error)) << size;
    }
    std::vector<uint8_t> huge = image;
    huge[4] = 0xFF;
    huge[5] = 0xFF;
    huge[6] = 0xFF;
    huge[7] = 0xFF;
    EXPECT_FALSE(ardex3::parseImage(huge.data(), huge.size(), sections, entry, error));
}

TEST(Ardex3Images, VersionTextsAndRotation)
{
    EXPECT_EQ(ardex3::parseImageVersion("U3VBootProgrammer-0.54.3650.2").toString(), "0.54.3650.2");
    EXPECT_EQ(ardex3::rotateVersion(ardex3::parseImageVersion("U3VBootProgrammer-0.54.3650.2")).toString(),
              "2.54.3650.0");
    EXPECT_EQ(ardex3::rotateVersion(ardex3::parseImageVersion("x-1.2.3.4")).toString(), "1.2.3.4");
    for (const char* text :
         {"", "0.54.3650.2", "a-b-1.2.3.4", "x-1.2.3", "x-1.2.3.4.5", "x-1..3.4", "x-1.2.3.99999999999"}) {
        EXPECT_EQ(ardex3::parseImageVersion(text).toString(), "-1.-1.-1.-1") << text;
    }
}

struct OutdatedCase
{
    const char* name;
    uint16_t productID;
    const char* firmware;
    bool isOutdated;
};

class Ardex3BootProgrammerCheck : public Ardex3Boot, public ::testing::WithParamInterface<OutdatedCase>
{
};

TEST_P(Ardex3BootProgrammerCheck, ComparesTheRotatedVersionWithTheRequiredOne)
{
    zv::USBDeviceRecord record = cameraRecord();
    record.vendorID = ownCameras::kSecondUSBVendorID;
    record.productID = GetParam().productID;
    record.strings[zv::usManufacturerInfo] = GetParam().firmware;
    TestDevice& device = createDevice(record);
    EXPECT_EQ(device.IsBootProgrammerOutdated(), GetParam().isOutdated);
    EXPECT_EQ(linesWith("should be updated to version '2.21.829.0'!"), GetParam().isOutdated ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ardex3BootProgrammerCheck,
    ::testing::Values(OutdatedCase{"Old", ownCameras::kArdex3USB3CameraProductID, "FV=0.21.700.2", true},
                      OutdatedCase{"Current", ownCameras::kArdex3USB3CameraProductID, "FV=0.54.3650.2", false},
                      OutdatedCase{"OneZeroZeroZero", ownCameras::kArdex3USB3CameraProductID, "FV=1.0.0.0", true},
                      OutdatedCase{"AllZero", ownCameras::kArdex3USB3CameraProductID, "FV=0.0.0.0", true},
                      OutdatedCase{"NoFV", ownCameras::kArdex3USB3CameraProductID, "HW=3", false},
                      OutdatedCase{"BootLoaderMode", ownCameras::kArdex3BootLoaderProductID, "FV=0.21.700.2", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ardex3Boot, AnUploadSendsVerifiedChunksThenStartsTheProgram)
{
    ardex3::SetImagesForTesting(programmerImage(fx3Image({{0x40000000, 4096 * 2 + 4}, {0x40100000, 8}}, 0x40000100)),
                                {});
    const size_t index = fakeusb::addDevice(bootLoader());
    Ardex3BootloaderUpdateHandler handler;
    EXPECT_TRUE(handler.UpdateDevicesInBootloaderMode(kInterfaceOnBusOne, false));
    EXPECT_EQ(handler.GetUpdatedDeviceCount(), 1u);
    const std::vector<fakeusb::BootLoaderRequest> requests = fakeusb::bootLoaderRequests(index);
    const std::vector<std::pair<uint8_t, uint16_t>> expected = {
        {0x42, 4096}, {0xC2, 4096}, {0x42, 4096}, {0xC2, 4096}, {0x42, 4}, {0xC2, 4}, {0x42, 8}, {0xC2, 8}, {0x42, 0}};
    ASSERT_EQ(requests.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requests[i].requestType, expected[i].first) << i;
        EXPECT_EQ(requests[i].length, expected[i].second) << i;
    }
    EXPECT_EQ(requests[2].address, 0x40001000u);
    EXPECT_EQ(requests[4].address, 0x40002000u);
    EXPECT_EQ(fakeusb::bootLoaderStart(index), std::optional<uint32_t>(0x40000100u));
    const std::vector<uint8_t> image = ardex3::GetBootProgrammerImage().bytes;
    EXPECT_EQ(fakeusb::bootLoaderMemory(index, 0x40000000, 4096 * 2 + 4),
              std::vector<uint8_t>(image.begin() + 12, image.begin() + 12 + 4096 * 2 + 4));
    EXPECT_EQ(producerLinesWith("1 zvArdex3 bootloader device(vendor ID: 0x00001ab2, product ID: 0x00000300) found."),
              1u);
    EXPECT_EQ(producerLinesWith("Successfully uploaded a valid firmware image into the RAM of zvArdex3 bootloader "
                                "device '0'"),
              1u);
}

TEST_F(Ardex3Boot, AReadBackMismatchFailsTheUploadWithoutStart)
{
    ardex3::SetImagesForTesting(programmerImage(fx3Image({{0x40000000, 4096 * 2}}, 0x40000100)), {});
    fakeusb::Device device = bootLoader();
    device.bootLoaderCorruptChunk = 1;
    const size_t index = fakeusb::addDevice(device);
    Ardex3BootloaderUpdateHandler handler;
    handler.UpdateDevicesInBootloaderMode(kInterfaceOnBusOne, false);
    EXPECT_EQ(handler.GetUpdatedDeviceCount(), 0u);
    EXPECT_EQ(producerLinesWith("UpdateDevice(218): Data access over control endpoint failed at address 0x40001000 "
                                "(Data segment 1) for bootloader device."),
              1u);
    EXPECT_FALSE(fakeusb::bootLoaderStart(index));
}

TEST_F(Ardex3Boot, AnInvalidImageUploadsNothing)
{
    ardex3::SetImagesForTesting(programmerImage(fx3Image({{0x40000000, 64}}, 0x40000100, false)), {});
    const size_t index = fakeusb::addDevice(bootLoader());
    Ardex3BootloaderUpdateHandler handler;
    handler.UpdateDevicesInBootloaderMode(kInterfaceOnBusOne, false);
    EXPECT_EQ(handler.GetUpdatedDeviceCount(), 0u);
    EXPECT_TRUE(fakeusb::bootLoaderRequests(index).empty());
    EXPECT_EQ(producerLinesWith("is invalid(checksum"), 1u);
}

TEST_F(Ardex3Boot, CypressBootLoadersAreOnlyTouchedWithProductionFeaturesUnlocked)
{
    ardex3::SetImagesForTesting(programmerImage(fx3Image({{0x40000000, 16}}, 0x40000000)), {});
    const size_t index =
        fakeusb::addDevice(bootLoader(ownCameras::kCypressVendorID, ownCameras::kCypressBootLoaderProductID));
    Ardex3BootloaderUpdateHandler locked;
    locked.UpdateDevicesInBootloaderMode(kInterfaceOnBusOne, false);
    EXPECT_EQ(locked.GetUpdatedDeviceCount(), 0u);
    EXPECT_TRUE(fakeusb::bootLoaderRequests(index).empty());
    EXPECT_EQ(producerLinesWith("Cypress WestBridge"), 0u);
    Ardex3BootloaderUpdateHandler unlocked;
    unlocked.UpdateDevicesInBootloaderMode(kInterfaceOnBusOne, true);
    EXPECT_EQ(unlocked.GetUpdatedDeviceCount(), 1u);
    EXPECT_TRUE(fakeusb::bootLoaderStart(index));
}

TEST_F(Ardex3Boot, ACurrentBootProgrammerNeedsNoFlashAccess)
{
    TestDevice& device = openOwnCamera("FV=0.54.3650.2");
    EXPECT_TRUE(device.Ardex3UpdateBootProgrammer());
    device.SetParam(DEVICE_INFO_DO_UPDATE_BOOT_PROGRAMMER, nullptr, 0);
    EXPECT_TRUE(fakeusb::genCPCommands(0).empty());
}

TEST_F(Ardex3Boot, AnOutdatedBootProgrammerIsWrittenVerifiedActivatedAndTheDeviceReset)
{
    const std::vector<uint8_t> image = fx3Image({{0x40000000, 1000}}, 0x40000000);
    ardex3::SetImagesForTesting(programmerImage(image), {});
    TestDevice& device = openOwnCamera("FV=0.21.700.2");
    ASSERT_TRUE(device.IsBootProgrammerOutdated());
    EXPECT_TRUE(device.Ardex3UpdateBootProgrammer());
    EXPECT_FALSE(device.IsBootProgrammerOutdated());
    const uint64_t start = kBootWindow + uint64_t{kBootProgrammerSector} * 65536;
    EXPECT_EQ(fakeusb::memoryAt(0, start, image.size()), image);
    // The signature goes last, after the body was read back.
    std::vector<fakeusb::GenCPCommandRecord> windowCommands;
    for (const auto& command : fakeusb::genCPCommands(0)) {
        if (command.address >= kBootWindow) {
            windowCommands.push_back(command);
        }
    }
    ASSERT_FALSE(windowCommands.empty());
    EXPECT_EQ(windowCommands.front().address, start + 2);
    EXPECT_EQ(windowCommands.back().address, start);
    EXPECT_EQ(windowCommands.back().count, 2u);
    EXPECT_EQ(windowCommands.back().commandId, genCP::kWriteMemCommand);
    EXPECT_EQ(linesWith("Erasing flash sector"), 1u);
    EXPECT_EQ(fakeusb::memoryAt(0, kBootResetRegister, 4), (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST_F(Ardex3Boot, AVerificationMismatchLeavesTheSignatureUnwritten)
{
    const std::vector<uint8_t> image = fx3Image({{0x40000000, 600}}, 0x40000000);
    TestDevice& device = openOwnCamera("FV=0.21.700.2");
    const uint64_t start = kBootWindow + uint64_t{kBootProgrammerSector} * 65536;
    // The write of the page at byte 258 of the image reports success but stores nothing.
    fakeusb::GenCPAnswer silent;
    silent.matchAddress = start + 2 + 256;
    silent.bytesWritten = 256;
    fakeusb::queueGenCPAnswer(0, silent);
    EXPECT_FALSE(device.Ardex3WriteFlashFile(image.data(), image.size(), zv::VersionInfo("2.54.3650.0"),
                                             "boot programmer", 65536, kBootProgrammerSector));
    EXPECT_EQ(linesWith("Ardex3WriteFlashFile: Verification failure at byte 258. Expected: 0x"), 1u);
    EXPECT_EQ(fakeusb::memoryAt(0, start, 2), (std::vector<uint8_t>{0xFF, 0xFF}));
}

struct EraseCountCase
{
    const char* name;
    size_t size;
    uint32_t sectorSize;
    size_t erased;
};

class Ardex3FlashErase : public Ardex3Boot, public ::testing::WithParamInterface<EraseCountCase>
{
};

TEST_P(Ardex3FlashErase, ErasesTheSectorsThatHoldTheImage)
{
    // Without a flash window the upload fails right after the erases.
    TestDevice& device = openOwnCamera("FV=0.21.700.2", false);
    const std::vector<uint8_t> image(GetParam().size, 0x5A);
    EXPECT_FALSE(device.Ardex3WriteFlashFile(image.data(), image.size(), zv::VersionInfo("1.2.3.4"), "boot programmer",
                                             GetParam().sectorSize, 16));
    EXPECT_EQ(linesWith("Erasing flash sector"), GetParam().erased);
}

INSTANTIATE_TEST_SUITE_P(Cases, Ardex3FlashErase,
                         ::testing::Values(EraseCountCase{"BootProgrammerSize", 258324, 65536, 4},
                                           EraseCountCase{"ExactMultiple", 131072, 65536, 2},
                                           EraseCountCase{"OneByteMore", 65537, 65536, 2},
                                           EraseCountCase{"BeyondThe32BitFlash", 0x1000, 0x80000000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ardex3Boot, WritingBootLoaderAndProgrammerNeedsProductionFeatures)
{
    ardex3::SetImagesForTesting(
        programmerImage(fx3Image({{0x40000000, 64}}, 0x40000000)),
        ardex3::FirmwareImage{fx3Image({{0x40000000, 32}}, 0x40000000), "zvArdex3Bootloader-0.32.1667.2"});
    TestDevice& device = openOwnCamera("FV=0.54.3650.2");
    EXPECT_FALSE(device.Ardex3WriteBootLoaderAndBootProgrammer());
    EXPECT_TRUE(fakeusb::genCPCommands(0).empty());
    int32_t code = 0;
    try {
        device.SetParam(DEVICE_INFO_DO_WRITE_BOOT_LOADER_AND_BOOT_PROGRAMMER, nullptr, 0);
    } catch (const zv::Ezv& e) {
        code = e.getErrorCode();
    }
    EXPECT_EQ(code, GC_ERR_ERROR);
}

TEST_F(Ardex3Boot, WithoutAnImageNothingIsWritten)
{
    TestDevice& device = openOwnCamera("FV=0.21.700.2");
    EXPECT_FALSE(device.Ardex3UpdateBootProgrammer());
    EXPECT_TRUE(device.IsBootProgrammerOutdated());
    EXPECT_EQ(linesWith("No boot programmer image is built into this driver."), 1u);
    EXPECT_TRUE(fakeusb::genCPCommands(0).empty());
}

} // namespace
