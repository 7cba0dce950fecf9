#include "praxen/ipv4AddressText.h"
#include "praxen/gentlFrame.h"

#include "gevAnswersFuzzEntry.h"
#include "gevTextsFuzzEntry.h"

#include "base/Exceptions.h"
#include "gentlcommon/GenTLExtensions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>

namespace {

struct AddressCase
{
    const char* name;
    const char* text;
    const char* error;
};

class ParseIPv4Address_ : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(ParseIPv4Address_, RefusesWithItsText)
{
    try {
        ParseIPv4Address(GetParam().text);
        FAIL() << "accepted " << GetParam().text;
    } catch (const zv::ETLInvalidParameter& e) {
        EXPECT_EQ(e.getErrorCode(), -1009);
        EXPECT_EQ(e.getErrorString(), GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIPv4Address_,
    ::testing::Values(
        AddressCase{"ThreeOctets", "192.168.0", "'192.168.0' is not a valid IP address(3 octets found, should be 4)."},
        AddressCase{"OctetAbove255", "192.168.0.256",
                    "'192.168.0.256' is not a valid IPv4 address(value of octet 3 is larger than 255)."},
        AddressCase{"FourDigits", "1.2.3.4444", "'1.2.3.4444' is not a valid IP address(too many digits)."},
        AddressCase{"TwoDotsInARow", "1..2.3.4", "'1..2.3.4' is not a valid IP address(too many dots)."},
        AddressCase{"LeadingDot", ".1.2.3.4", "'.1.2.3.4' is not a valid IP address(too many dots)."},
        AddressCase{"TrailingBlank", "1.2.3.4 ",
                    "Invalid character detected at position 7 of string 1.2.3.4 . This is not a valid IP address."},
        AddressCase{"TooShort", "1.2.3", "Invalid buffer size. Needed at least 7 but not more than 15 bytes, got 5"},
        AddressCase{"TooLong", "100.100.100.1000",
                    "Invalid buffer size. Needed at least 7 but not more than 15 bytes, got 16"},
        AddressCase{"FiveOctets", "1.2.3.4.5", "'1.2.3.4.5' is not a valid IP address(5 octets found, should be 4)."},
        // The text ends in a dot: refused as a parameter error, not by a conversion exception.
        AddressCase{"EmptyLastOctet", "1.2.33.", "'1.2.33.' is not a valid IP address(octet 3 is empty)."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseIPv4Address, AnswersTheHostOrderAddress)
{
    EXPECT_EQ(ParseIPv4Address("192.168.0.1"), 0xC0A80001u);
    EXPECT_EQ(ParseIPv4Address("000.000.000.000"), 0u);
    EXPECT_EQ(ParseIPv4Address("255.255.255.255"), 0xFFFFFFFFu);
}

TEST(TLIZV_IsValidIPv4Address, AnswersTheCheckAsCodes)
{
    EXPECT_EQ(TLIZV_IsValidIPv4Address("10.0.0.1"), GC_ERR_SUCCESS);
    EXPECT_EQ(TLIZV_IsValidIPv4Address("1.2.3."), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(TLIZV_IsValidIPv4Address("1.2.33."), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(TLIZV_IsValidIPv4Address(nullptr), GC_ERR_INVALID_PARAMETER);
}

TEST(TLIZV_IsValidIPv4Address, AnswersWhileAnotherThreadHoldsTheProducerLock)
{
    std::promise<void> locked;
    std::promise<void> done;
    std::thread holder([&] {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        locked.set_value();
        done.get_future().wait();
    });
    locked.get_future().wait();
    EXPECT_EQ(TLIZV_IsValidIPv4Address("192.168.0.1"), GC_ERR_SUCCESS);
    EXPECT_EQ(TLIZV_IsValidIPv4Address("192.168.0"), GC_ERR_INVALID_PARAMETER);
    done.set_value();
    holder.join();
}

TEST(GEVTextsFuzzCorpus, EverySeedPassesTheFuzzerChecks)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_GEV_TEXTS_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(zv::checkGEVTextInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
            << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 5u);
}

TEST(GEVAnswersFuzzCorpus, EverySeedPassesTheFuzzerChecks)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_GEV_ANSWERS_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(zv::checkGEVAnswerInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
            << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 5u);
}

} // namespace
