/*
 * Checks the size that CFilePtr reports for an empty file, for no file at all and for one above 4
 * GiB. Each file is created by one holder in an inner scope and then opened again for reading by a
 * second.
 */
#include "base/LogFilePtr.h"

#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

class CFilePtrTest : public zvtest::LoggerTestEnvironment
{
protected:
    std::string path(const char* pName) const { return m_root + "/" + pName; }
};

TEST_F(CFilePtrTest, SizeOfEmptyFileIsZeroAndWithoutFileMinusOne)
{
    const std::string name = path("empty");
    {
        const CFilePtr created(std::fopen(name.c_str(), "wb"));
        ASSERT_TRUE(created.isOpen());
    }
    const CFilePtr file(std::fopen(name.c_str(), "rb"));
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_EQ(CFilePtr(nullptr).GetSize(), -1);
}

// A sparse file beyond 4 GiB: positions and sizes are 64-bit.
TEST_F(CFilePtrTest, SizeKeepsThePositionAndPassesFourGiB)
{
    const std::string name = path("large");
    // 5 * 2^30 + 3 = 5368709123; cut to 32 bits it would read 1073741827.
    constexpr int64_t kSize = (int64_t{5} << 30) + 3;
    {
        const CFilePtr file(std::fopen(name.c_str(), "wb"));
        ASSERT_TRUE(file.isOpen());
        ASSERT_EQ(ftruncate(fileno(file.get()), kSize), 0);
    }
    const CFilePtr file(std::fopen(name.c_str(), "rb"));
    ASSERT_TRUE(file.isOpen());
    // A position other than the start or the end shows whether GetSize puts it back.
    ASSERT_EQ(fseeko(file.get(), 7, SEEK_SET), 0);
    EXPECT_EQ(file.GetSize(), kSize);
    EXPECT_EQ(ftello(file.get()), 7);
}

} // namespace
