#include "gentlcommon/GenICamURLParser.h"
#include "gentlconsumer/descriptionFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A device's URL list is two registers of 512 bytes; file names are shorter still.
constexpr size_t kMaxCacheNameInputBytes = 4 * 1024;
constexpr const char* kCacheDirectory = "/cache/genicam";

// The cache path of a file name stays a direct child of the cache directory; its digest is 20 bytes or none. Every
// byte of both is read.
uint64_t checkName(const std::string& fileName)
{
    const std::string cleaned = zv::CleanDescriptionFileName(fileName);
    const std::string path = zv::DescriptionCachePath(kCacheDirectory, fileName);
    const std::string prefix = std::string(kCacheDirectory) + "/";
    if (cleaned.empty() != path.empty())
        std::abort();
    if (!path.empty()) {
        const std::string leaf = path.substr(prefix.size());
        if (path.compare(0, prefix.size(), prefix) != 0 || leaf != cleaned || leaf.empty() ||
            leaf.find_first_of("<>:\"/\\|?*") != std::string::npos || leaf.find_first_not_of('.') == std::string::npos)
            std::abort();
    }
    const std::string hash = zv::HashFromDescriptionFileName(fileName);
    if (!hash.empty() && hash.size() != zv::kSHA1DigestBytes)
        std::abort();
    uint64_t sum = 0;
    for (const char c : path + hash)
        sum += static_cast<unsigned char>(c);
    return sum;
}

} // namespace

// The input is a device's URL list: each URL's file name, and the whole input as a file name, go through the name
// cleaning, the digest reading of file names and the cache path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxCacheNameInputBytes)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    uint64_t sum = checkName(input);
    zv::GenICamURLParserDevice parser(nullptr);
    parser.Parse(input);
    for (const zv::PortURLInfo& info : parser.GetResults())
        sum += checkName(info.fileName);
    volatile uint64_t sink = sum;
    (void)sink;
    return 0;
}
