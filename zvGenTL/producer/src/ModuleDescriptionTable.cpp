#include "praxen/ModuleDescriptionTable.h"

#include "embeddedDescriptions.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <cstdio>

namespace {

// Every description's record says schema 1.0; the texts declare schema 1.1.0.
constexpr uint32_t kRecordSchemaMajor = 1;
constexpr uint32_t kRecordSchemaMinor = 0;

std::string_view textOf(const uint8_t* pBytes, size_t size)
{
    return {reinterpret_cast<const char*>(pBytes), size};
}

} // namespace

const char* ModuleTypeToString(uint32_t type)
{
    static const char* const kNames[] = {"mtSystem", "mtInterface", "mtDevice", "mtDataStream", "mtBuffer", "mtLAST"};
    if (type <= mtLAST)
        return kNames[type];
    thread_local char t_fallback[64];
    std::snprintf(t_fallback, sizeof(t_fallback), "UNKNOWN MODULE TYPE(0x%08x)", type);
    return t_fallback;
}

void CheckURLModuleType(uint32_t type)
{
    if (type >= mtLAST)
        throw zv::ETLInvalidParameter(
            zv::sprintf("No URLs available for this port type(%s)", ModuleTypeToString(type)));
}

ModuleDescriptionTable::ModuleDescriptionTable()
{
    AddDescription(mtSystem, textOf(zv::kSystemDescription, zv::kSystemDescriptionSize),
                   "VEXLORRIRUVUR_GenTL_System_10_1_1.xml", 10, 1, 1, kRecordSchemaMajor, kRecordSchemaMinor);
    AddDescription(mtInterface, textOf(zv::kInterfaceDescription, zv::kInterfaceDescriptionSize),
                   "VEXLORRIRUVUR_GenTL_Interface_17_0_0.xml", 17, 0, 0, kRecordSchemaMajor, kRecordSchemaMinor);
    AddDescription(mtDevice, textOf(zv::kDeviceDescription, zv::kDeviceDescriptionSize),
                   "VEXLORRIRUVUR_GenTL_Device_10_0_0.xml", 10, 0, 0, kRecordSchemaMajor, kRecordSchemaMinor);
    AddDescription(mtDataStream, textOf(zv::kDataStreamDescription, zv::kDataStreamDescriptionSize),
                   "VEXLORRIRUVUR_GenTL_DataStream_14_0_1.xml", 14, 0, 1, kRecordSchemaMajor, kRecordSchemaMinor);
    AddDescription(mtBuffer, textOf(zv::kBufferDescription, zv::kBufferDescriptionSize),
                   "VEXLORRIRUVUR_GenTL_Buffer_3_0_0.xml", 3, 0, 0, kRecordSchemaMajor, kRecordSchemaMinor);
}

void ModuleDescriptionTable::AddDescription(uint32_t type, std::string_view text, const std::string& fileName,
                                            uint32_t fileMajor, uint32_t fileMinor, uint32_t fileSubMinor,
                                            uint32_t schemaMajor, uint32_t schemaMinor)
{
    CheckURLModuleType(type);
    std::vector<ModuleURLInfo>& descriptions = m_descriptions[type];
    ModuleURLInfo info;
    info.scheme = 0;
    info.registerAddress = kDescriptionWindowAddress + descriptions.size() * kDescriptionWindowBytes;
    info.fileSize = text.size();
    info.url = zv::sprintf("Local:%s;%lx;%zx", fileName.c_str(), info.registerAddress, text.size());
    info.fileVersionPresent = true;
    info.fileVersionMajor = fileMajor;
    info.fileVersionMinor = fileMinor;
    info.fileVersionSubminor = fileSubMinor;
    info.schemaVersionPresent = true;
    info.schemaVersionMajor = schemaMajor;
    info.schemaVersionMinor = schemaMinor;
    info.text = text;
    descriptions.push_back(std::move(info));
}

const std::vector<ModuleURLInfo>& ModuleDescriptionTable::GetDescriptions(uint32_t type) const
{
    CheckURLModuleType(type);
    return m_descriptions[type];
}

const ModuleDescriptionTable& GetModuleDescriptionTable()
{
    static const ModuleDescriptionTable s_table;
    return s_table;
}

namespace {

// Builds the table while the library loads, before any consumer thread can ask for it.
[[maybe_unused]] const ModuleDescriptionTable& g_tableAtLoad = GetModuleDescriptionTable();

} // namespace
