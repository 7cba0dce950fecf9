#include "gev/DataStreamModuleGEV.h"

#include "gev/DeviceModuleGEV.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "gevStatusText.h"
#include "osAbstraction/Socket.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace zv {

using namespace gevStreamChannel;
using namespace gevStreamRegisters;

namespace {

constexpr uint32_t kCapabilityResend = 0x4;
constexpr uint32_t kCapabilityConcatenation = 0x1;
// Behind the extended bootstrap address: prefetch descriptor address, its size, flow table address, its size.
constexpr uint32_t kPrefetchDescriptorAddressOffset = 0;
constexpr uint32_t kPrefetchDescriptorSizeOffset = 4;
constexpr uint32_t kFlowTableAddressOffset = 8;
constexpr uint32_t kFlowTableSizeOffset = 12;
constexpr uint32_t kFlowEntryBytes = 8;
constexpr uint32_t kFlowCountOffset = 12;

} // namespace

DataStreamModuleGEV::DataStreamModuleGEV(zv::GigEVision::GigEVisionClient& client, const ILogMsgWriter* pLogWriter,
                                         uint32_t streamIndex, uint32_t gvcpCapability)
    : DataStreamModule(static_cast<uint16_t>(streamIndex), pLogWriter), m_client(client),
      m_resendCapable((gvcpCapability & kCapabilityResend) != 0),
      m_concatenationCapable((gvcpCapability & kCapabilityConcatenation) != 0)
{
    InitStreamRegisters(kStreamTypeGEV, 0, 0);
    WriteStreamRegister(kResendUserControlledEnable, 0);
    WriteStreamRegister(dataStreamRegisters::kImplementedFlagsB,
                        ReadStreamRegister(dataStreamRegisters::kImplementedFlagsB) |
                            kImplementedResendUserControlledEnable);
}

uint32_t DataStreamModuleGEV::ReadStreamRegister(uint64_t address)
{
    std::scoped_lock lock(GetRegisterLock());
    uint32_t value = 0;
    size_t sectionSize = 0;
    size_t offset = 0;
    // The section's memory: the register lies at its offset.
    const uint8_t* p = GetRegisterMemory(address, nullptr, &sectionSize, &offset);
    if (p != nullptr && offset <= sectionSize && sizeof(value) <= sectionSize - offset)
        std::memcpy(&value, p + offset, sizeof(value));
    return value;
}

void DataStreamModuleGEV::WriteStreamRegister(uint64_t address, uint32_t value)
{
    std::scoped_lock lock(GetRegisterLock());
    size_t sectionSize = 0;
    size_t offset = 0;
    uint8_t* p = GetRegisterMemory(address, nullptr, &sectionSize, &offset);
    if (p != nullptr && offset <= sectionSize && sizeof(value) <= sectionSize - offset)
        std::memcpy(p + offset, &value, sizeof(value));
}

bool DataStreamModuleGEV::ReadDeviceRegister(uint32_t address, uint32_t& value, uint16_t* pStatus)
{
    zv::GigEVision::GVCPAckHeader header;
    uint32_t raw = 0;
    const bool acknowledged = m_client.ReadRegister(&raw, sizeof(raw), address, &header, nullptr);
    if (pStatus != nullptr)
        *pStatus = acknowledged ? header.status : 0;
    if (!acknowledged || header.status != 0)
        return false;
    value = zv::networkToHostLong(raw);
    return true;
}

bool DataStreamModuleGEV::WriteDeviceRegister(uint32_t address, uint32_t value, uint16_t* pStatus)
{
    zv::GigEVision::GVCPWriteAck ack;
    const bool acknowledged = m_client.WriteRegister(address, zv::hostToNetworkLong(value), &ack, nullptr);
    if (pStatus != nullptr)
        *pStatus = acknowledged ? ack.header.status : 0;
    return acknowledged && ack.header.status == 0;
}

void DataStreamModuleGEV::OnSetParent(TransportLayerLibInternalPort* pParent)
{
    m_pDevice = dynamic_cast<DeviceModuleGEV*>(pParent);
    if (m_pDevice == nullptr)
        return;
    m_isGEV2 = m_pDevice->IsGEVVersionAtLeast(2, 0);
    if (!m_pDevice->IsGEVVersionAtLeast(2, 2))
        return;
    uint16_t status = 0;
    if (!ReadDeviceRegister(ChannelRegister(kSCEBA), m_extendedBootstrapAddress, &status)) {
        m_extendedBootstrapAddress = 0;
        GetLogWriter().writeError("%s(%d)(%u): Failed to read extended bootstrap address register 0x%04x. Error code: "
                                  "0x%04x(%s).\n",
                                  "OnSetParent", __LINE__, GetStreamIndex(), ChannelRegister(kSCEBA), status,
                                  statusText(status).c_str());
        return;
    }
    if (!ReadDeviceRegister(m_extendedBootstrapAddress + kPrefetchDescriptorAddressOffset, m_prefetchDescriptorAddress,
                            &status))
        GetLogWriter().writeError("%s(%d)(%u): Failed to read stream channel GenDC prefetch descriptor address "
                                  "register from address 0x%08x. Error code: 0x%04x(%s).\n",
                                  "OnSetParent", __LINE__, GetStreamIndex(),
                                  m_extendedBootstrapAddress + kPrefetchDescriptorAddressOffset, status,
                                  statusText(status).c_str());
    if (!ReadDeviceRegister(m_extendedBootstrapAddress + kFlowTableAddressOffset, m_flowTableAddress, &status))
        GetLogWriter().writeError("%s(%d)(%u): Failed to read stream channel GenDC flow mapping table address "
                                  "register from address 0x%08x. Error code: 0x%04x(%s).\n",
                                  "OnSetParent", __LINE__, GetStreamIndex(),
                                  m_extendedBootstrapAddress + kFlowTableAddressOffset, status,
                                  statusText(status).c_str());
}

bool DataStreamModuleGEV::ReadGenDCTable(uint32_t sizeOffset, uint32_t address, GenDCTableCache& cache,
                                         const char* what)
{
    cache.valid = false;
    uint32_t size = 0;
    uint16_t status = 0;
    if (!ReadDeviceRegister(m_extendedBootstrapAddress + sizeOffset, size, &status)) {
        GetLogWriter().writeError("%s(%d)(%u): Failed to read stream channel GenDC %s size register. Error code: "
                                  "0x%04x(%s).\n",
                                  "ReadGenDCTable", __LINE__, GetStreamIndex(), what, status,
                                  statusText(status).c_str());
        return false;
    }
    // The device's size sizes the copy: a size the table header cannot fill or beyond the limit is not read.
    if (size > kMaxGenDCTableBytes || (sizeOffset == kFlowTableSizeOffset && size < kFlowTableHeaderBytes)) {
        GetLogWriter().writeError("%s(%d)(%u): Invalid GenDC %s size reported: %u bytes.\n", "ReadGenDCTable", __LINE__,
                                  GetStreamIndex(), what, size);
        cache.bytes.clear();
        return false;
    }
    std::vector<uint8_t> bytes(size, 0);
    uint32_t done = 0;
    while (done < size) {
        const uint32_t chunk = std::min<uint32_t>(size - done, gevBootstrap::kLargestMemoryBlockBytes);
        // Memory reads move whole words: the last piece is read up to its word and cut.
        const uint32_t padded = (chunk + 3u) & ~3u;
        uint8_t piece[gevBootstrap::kLargestMemoryBlockBytes + 4] = {};
        zv::GigEVision::GVCPAckHeader header;
        bool read = false;
        try {
            read = m_client.ReadMemory(address + done, padded, piece, &header, nullptr) && header.status == 0;
        } catch (const Ezv&) {
            // An address off the word grid: the table cannot be read.
        }
        if (!read) {
            GetLogWriter().writeError("%s(%d)(%u): Failed to read GenDC %s. Bytes got: %d, bytes expected: %u. Error "
                                      "code: 0x%04x(%s).\n",
                                      "ReadGenDCTable", __LINE__, GetStreamIndex(), what, static_cast<int>(done), size,
                                      header.status, statusText(header.status).c_str());
            cache.bytes.clear();
            return false;
        }
        std::memcpy(bytes.data() + done, piece, chunk);
        done += chunk;
    }
    cache.bytes = std::move(bytes);
    return true;
}

void DataStreamModuleGEV::PrepareFlowTable()
{
    if (m_flowTableAddress == 0 || m_extendedBootstrapAddress == 0)
        throw ETLNotImplemented("The number of flows currently cannot be queried");
    GenDCTableCache& cache = FlowTableCache();
    if (!(m_flowTableFrozen && IsRunning())) {
        if (ReadGenDCTable(kFlowTableSizeOffset, m_flowTableAddress, cache, "flow mapping table")) {
            uint32_t count = 0;
            std::memcpy(&count, cache.bytes.data() + kFlowCountOffset, sizeof(count));
            const uint64_t expected = uint64_t{kFlowTableHeaderBytes} + uint64_t{kFlowEntryBytes} * count;
            cache.valid = expected <= cache.bytes.size();
            if (!cache.valid)
                GetLogWriter().writeError("%s(%d)(%u): Inconsistent GenDC flow mapping table! Reported size: %u, size "
                                          "expected according to table data: %lu.\n",
                                          "UpdateFlowTableCache", __LINE__, GetStreamIndex(),
                                          static_cast<unsigned>(cache.bytes.size()),
                                          static_cast<unsigned long>(expected));
        }
        m_flowTableFrozen = IsRunning();
    }
    if (!cache.valid)
        throw ETLNotImplemented("The number of flows currently cannot be queried(inconsistent flow table)");
}

void DataStreamModuleGEV::UpdateGenDCPrefetchDescriptor()
{
    if (m_prefetchDescriptorAddress == 0 || m_extendedBootstrapAddress == 0)
        throw ETLNotImplemented("The GenDC prefetch descriptor cannot be queried for this data stream");
    GenDCTableCache& cache = PrefetchDescriptorCache();
    if (m_prefetchDescriptorFrozen && IsRunning())
        return;
    cache.valid =
        ReadGenDCTable(kPrefetchDescriptorSizeOffset, m_prefetchDescriptorAddress, cache, "prefetch descriptor");
    m_prefetchDescriptorFrozen = IsRunning();
}

void DataStreamModuleGEV::NotifyCommand(uint32_t code)
{
    if (code == AcquisitionEngineCommand::kStop) {
        SetStreamChannelConfigurationBit(false);
        m_flowTableFrozen = false;
        m_prefetchDescriptorFrozen = false;
    }
}

void DataStreamModuleGEV::OnAcquisitionCountReached()
{
    SetRunning(false);
    SetStreamChannelConfigurationBit(false);
}

uint32_t DataStreamModuleGEV::ToGenTLPayloadType(uint32_t technologyPayloadType) const
{
    return gvsp::PayloadTypeToGenTL(technologyPayloadType);
}

bool DataStreamModuleGEV::Close()
{
    return false;
}

uint32_t DataStreamModuleGEV::ReadPacketSize()
{
    uint32_t value = 0;
    uint16_t status = 0;
    if (!ReadDeviceRegister(ChannelRegister(kSCPS), value, &status))
        throw ETLIOError(sprintf("Failed to read packet size register for stream %d(status: %s)",
                                 static_cast<int>(GetStreamIndex()), statusText(status).c_str()));
    return value;
}

uint32_t DataStreamModuleGEV::PixelEndiannessOf(uint32_t scps) const
{
    return !m_isGEV2 && (scps & kSCPSBigEndian) != 0 ? 2 : 1;
}

bool DataStreamModuleGEV::IsLAGLinkSpeed(uint32_t linkSpeedMbits) const
{
    switch (linkSpeedMbits) {
    case 2000:
    case 3000:
    case 4000:
        return true;
    case 200:
    case 300:
    case 400:
    case 1100:
    case 1200:
    case 1300:
    case 2100:
    case 2200:
    case 3100:
        GetLogWriter().writeInformation("%s: Weird link speed detected for stream %d: %u.\n", "IsLAGLinkSpeed",
                                        static_cast<int>(GetStreamIndex()), linkSpeedMbits);
        return true;
    default:
        return false;
    }
}

bool DataStreamModuleGEV::IsTestPacket(const gvsp::GVSPPacketHeader& header) const
{
    if (header.blockId != 0)
        return false;
    GetLogWriter().writeError("%s: Got test packet! Skipped.\n", "IsTestPacket");
    return true;
}

void DataStreamModuleGEV::PrepareAcquisition()
{
    const uint64_t epoch = m_pDevice != nullptr ? m_pDevice->GetStreamDataEpoch() : 0;
    if (m_streamDataStale.exchange(false) || epoch != m_streamDataEpoch) {
        m_streamDataEpoch = epoch;
        RefreshStreamData();
    }
    CustomInitThreadData();
    SetStreamChannelConfigurationBit(true);
}

void DataStreamModuleGEV::SetStreamChannelConfigurationBit(bool on)
{
    if ((m_streamChannelCapability & kSCCFGAcquisitionBit) == 0)
        return;
    uint32_t value = 0;
    if (!ReadDeviceRegister(ChannelRegister(kSCCFG), value))
        return;
    WriteDeviceRegister(ChannelRegister(kSCCFG), on ? value | kSCCFGAcquisitionBit : value & ~kSCCFGAcquisitionBit);
}

} // namespace zv
