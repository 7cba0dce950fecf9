#pragma once

#include "gentlcommon/GenICamURLParser.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The kind of a producer module; mtLAST is the count, never a module's type.
enum ModuleType : uint32_t
{
    mtSystem = 0,
    mtInterface = 1,
    mtDevice = 2,
    mtDataStream = 3,
    mtBuffer = 4,
    mtLAST = 5
};

// Address of the first description window of a module port, and the size of each window.
inline constexpr uint64_t kDescriptionWindowAddress = 0x100000000ULL;
inline constexpr uint64_t kDescriptionWindowBytes = 0x1000000ULL;

// "mtSystem" .. "mtLAST"; any other value "UNKNOWN MODULE TYPE(0x%08x)" in a buffer of the calling thread that its
// next unknown value overwrites.
const char* ModuleTypeToString(uint32_t type);
// Types mtSystem to mtBuffer pass; any other throws zv::ETLInvalidParameter "No URLs available for this port
// type(<type text>)".
void CheckURLModuleType(uint32_t type);

// A description's URL record and its text (static, not owned).
struct ModuleURLInfo : zv::PortURLInfo
{
    std::string_view text;
};

// The embedded descriptions of the module types with their URL records. Built once when the library is loaded and
// only read afterwards, so any thread may read it without a lock.
class ModuleDescriptionTable
{
public:
    // The five descriptions of the producer, one per module type.
    ModuleDescriptionTable();

    // Appends a description of type: local scheme, the next window of the type, the text's length as file size,
    // URL "Local:<fileName>;<address>;<size>" (lower-case hexadecimal), no SHA-1, both versions present.
    void AddDescription(uint32_t type, std::string_view text, const std::string& fileName, uint32_t fileMajor,
                        uint32_t fileMinor, uint32_t fileSubMinor, uint32_t schemaMajor, uint32_t schemaMinor);
    // The descriptions of type in window order; CheckURLModuleType first.
    const std::vector<ModuleURLInfo>& GetDescriptions(uint32_t type) const;

private:
    std::array<std::vector<ModuleURLInfo>, mtLAST> m_descriptions;
};

// The library's table, built when the library is loaded.
const ModuleDescriptionTable& GetModuleDescriptionTable();
