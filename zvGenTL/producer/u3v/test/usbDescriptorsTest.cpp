/*
 * Tests the parsing of raw USB descriptor bytes at three levels: splitting a byte run into
 * descriptors, finding an interface association, and turning a device information descriptor into
 * numbered strings. Inputs are small hand-written byte lists in which the first byte of a
 * descriptor is its length and the second its type. The last test feeds the stored corpus files to
 * the fuzz target, so those seeds also run in the ordinary test suite.
 */
#include "u3v/usbDescriptors.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

// Declared by hand with C linkage, so the test program must be linked with the fuzz target that
// defines it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size);

namespace {

using Bytes = std::vector<unsigned char>;

// The length is passed apart from the bytes, and signed, so a case can claim less than it holds or
// a negative value. Where bytes are given, length must not exceed their number, or the walk could
// read past the vector.
struct SplitCase
{
    const char* name;
    Bytes bytes;
    int length;
    std::vector<size_t> descriptorSizes;
};

class SplitDescriptors : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitDescriptors, WalksByLengthInsideExtraBytes)
{
    // Exactly the bytes of the case, so that a read beyond them is caught.
    const Bytes bytes = GetParam().bytes;
    std::vector<size_t> sizes;
    // An empty case passes a null pointer explicitly, as data() of an empty vector need not be
    // null. NullWithLength thus combines null with a length of 5 and expects no descriptors.
    for (const auto descriptor : zv::splitDescriptors(bytes.empty() ? nullptr : bytes.data(), GetParam().length)) {
        EXPECT_EQ(descriptor[0], descriptor.size());
        sizes.push_back(descriptor.size());
    }
    EXPECT_EQ(sizes, GetParam().descriptorSizes);
}

// A length below 2 cannot cover the length and type bytes, and a length of 0 would not move the
// walk forward, so both end it. In DeclaredLengthBelowBytes the second descriptor starts at offset
// 3 and wants 2 bytes, but only one of the 4 declared is left, so just the first is returned.
INSTANTIATE_TEST_SUITE_P(Cases, SplitDescriptors,
                         ::testing::Values(SplitCase{"Empty", {}, 0, {}}, SplitCase{"NullWithLength", {}, 5, {}},
                                           SplitCase{"TwoDescriptors", {3, 0x24, 0, 2, 0x0B}, 5, {3, 2}},
                                           SplitCase{"ZeroLengthEndsWalk", {3, 0x24, 0, 0, 0x24, 2, 0x0B}, 7, {3}},
                                           SplitCase{"LengthOneEndsWalk", {1, 0x24, 2, 0x0B}, 4, {}},
                                           SplitCase{"LengthPastEndEndsWalk", {3, 0x24, 0, 5, 0x24, 0}, 6, {3}},
                                           SplitCase{"DeclaredLengthBelowBytes", {3, 0x24, 0, 2, 0x0B}, 4, {3}},
                                           SplitCase{"NegativeLength", {3, 0x24, 0}, -3, {}},
                                           SplitCase{"TrailingByteIgnored", {2, 0x24, 7}, 3, {2}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AssociationCase
{
    const char* name;
    Bytes bytes;
    bool found;
    // Compared only when found is true; the other cases hold a 0 that is not checked.
    uint8_t iFunction;
};

class FindInterfaceAssociation : public ::testing::TestWithParam<AssociationCase>
{
};

TEST_P(FindInterfaceAssociation, TakesFirstCompleteAssociation)
{
    const Bytes bytes = GetParam().bytes;
    const auto association = zv::findInterfaceAssociation(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_EQ(association.has_value(), GetParam().found);
    if (association) {
        EXPECT_EQ(association->iFunction, GetParam().iFunction);
        // The search receives bytes alone and reports the string index; the text stays empty.
        EXPECT_TRUE(association->functionText.empty());
    }
}

// The index is the eighth byte of an association, so a descriptor of 7 bytes ends before it and is
// passed over. In AfterOtherDescriptor the walk skips 3 bytes and takes the 6 at offset 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindInterfaceAssociation,
    ::testing::Values(AssociationCase{"First", {8, 0x0B, 0, 3, 0xEF, 5, 0, 4}, true, 4},
                      AssociationCase{"AfterOtherDescriptor", {3, 0x24, 0, 8, 0x0B, 0, 3, 0xEF, 5, 0, 6}, true, 6},
                      AssociationCase{"TooShort", {7, 0x0B, 0, 3, 0xEF, 5, 0}, false, 0},
                      AssociationCase{"OtherType", {8, 0x24, 0, 3, 0xEF, 5, 0, 4}, false, 0},
                      AssociationCase{
                          "FirstOfTwo", {8, 0x0B, 0, 3, 0xEF, 5, 0, 4, 8, 0x0B, 3, 1, 0xEF, 5, 0, 9}, true, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The device information descriptor cut after its last string index, with indices 20 to 27.
Bytes minimalDeviceInformation()
{
    // The two versions are little-endian 32-bit values: 01 00 01 00 is 0x00010001 or 65537, and 00
    // 00 01 00 is 65536. The leading 19 must equal the number of bytes.
    return {19, 0x24, 1, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 20, 21, 22, 23, 24, 25, 26, 27};
}

bool readEvenIndices(uint8_t index, std::string& text)
{
    // Text is filled in even when the read reports failure, so a caller that ignored the result
    // would store strings the tests do not expect.
    text = "s" + std::to_string(index);
    return index % 2 == 0;
}

TEST(AddDeviceInformationKeys, ReadsVersionsAndReadableStrings)
{
    const Bytes bytes = minimalDeviceInformation();
    zv::USBStringMap strings;
    zv::addDeviceInformationKeys(bytes.data(), static_cast<int>(bytes.size()), readEvenIndices, strings);
    // Keys 3 and 4 are the versions, and keys 5 to 12 stand for string indices 20 to 27 in order.
    // Odd indices fail to read, so keys 6, 8, 10 and 12 are absent rather than empty.
    const zv::USBStringMap expected = {{3, "65537"}, {4, "65536"}, {5, "s20"}, {7, "s22"}, {9, "s24"}, {11, "s26"}};
    EXPECT_EQ(strings, expected);
}

TEST(AddDeviceInformationKeys, KeepsKeysAlreadyPresent)
{
    const Bytes bytes = minimalDeviceInformation();
    zv::USBStringMap strings = {{3, "kept"}, {7, "kept too"}};
    zv::addDeviceInformationKeys(bytes.data(), static_cast<int>(bytes.size()), readEvenIndices, strings);
    EXPECT_EQ(strings.at(3), "kept");
    EXPECT_EQ(strings.at(4), "65536");
    EXPECT_EQ(strings.at(7), "kept too");
}

TEST(AddDeviceInformationKeys, IgnoresShortOrForeignDescriptors)
{
    Bytes shortened = minimalDeviceInformation();
    shortened.pop_back();
    // Lowered along with the removed byte, so the descriptor is consistent in itself and is
    // refused for being too short, not for running past its end. Even the versions, still
    // complete, must not be added.
    shortened[0] = 18;
    Bytes foreign = minimalDeviceInformation();
    foreign[1] = 0x21;
    for (const Bytes& bytes : {shortened, foreign}) {
        zv::USBStringMap strings;
        zv::addDeviceInformationKeys(bytes.data(), static_cast<int>(bytes.size()), readEvenIndices, strings);
        EXPECT_TRUE(strings.empty());
    }
}

TEST(UsbDescriptorsCorpus, SeedsPassTheFuzzTarget)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_USB_DESCRIPTORS_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(data.data(), data.size()), 0) << entry.path();
        ++count;
    }
    // Without this check an empty corpus directory would pass with nothing tested.
    EXPECT_GT(count, 0u);
}

} // namespace
