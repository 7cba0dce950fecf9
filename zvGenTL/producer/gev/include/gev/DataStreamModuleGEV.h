#pragma once

#include "gev/gvspPackets.h"

#include "praxen/DataStreamModule.h"

#include "gentlcommon/GigEVisionClient.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class DeviceModuleGEV;

// Stream channel registers of channel n: base + 0x40 n.
namespace gevStreamChannel {
inline constexpr uint32_t kStride = 0x40;
inline constexpr uint32_t kSCP = 0x0D00;
inline constexpr uint32_t kSCPS = 0x0D04;
inline constexpr uint32_t kSCDA = 0x0D18;
inline constexpr uint32_t kSCSP = 0x0D1C;
inline constexpr uint32_t kSCC = 0x0D20;
inline constexpr uint32_t kSCCFG = 0x0D24;
inline constexpr uint32_t kSCEBA = 0x0D3C;
// SCPx: the host port in bits 0-15, the device network interface in bits 16-19.
inline constexpr uint32_t kSCPHostPortMask = 0x0000FFFF;
// SCPSx bit 29 on a device before 2.0: big-endian pixels.
inline constexpr uint32_t kSCPSBigEndian = 0x20000000;
inline constexpr uint32_t kSCPSPacketSizeMask = 0x0000FFFF;
// SCCx / SCCFGx bit 22: switched on while acquiring.
inline constexpr uint32_t kSCCFGAcquisitionBit = 0x00400000;
// GVSP configuration (0x0960) bit 30: 64-bit block IDs.
inline constexpr uint32_t kGVSPConfigurationExtendedIds = 0x40000000;

inline constexpr uint32_t Address(uint32_t base, uint32_t channel)
{
    return base + kStride * channel;
}
} // namespace gevStreamChannel

// Data stream registers of the GigE Vision streams.
namespace gevStreamRegisters {
inline constexpr uint64_t kAutoJoinMulticastGroups = 0x1000000;
inline constexpr uint64_t kResendUserControlledEnable = 0x1000008;
inline constexpr uint32_t kImplementedAutoJoinMulticastGroups = 1u << 0;
inline constexpr uint32_t kImplementedResendUserControlledEnable = 1u << 2;
// StreamType of GigE Vision streams.
inline constexpr uint32_t kStreamTypeGEV = 2;
} // namespace gevStreamRegisters

namespace zv {

// The common part of the GigE Vision stream receivers: the stream channel register access through the device's
// GVCP client, the GVSP header parsing, the GenDC flow table and prefetch descriptor caches, the payload type
// mapping and the stream defaults. The device module creates it, attaches itself (SetParent) and starts it.
class DataStreamModuleGEV : public DataStreamModule
{
public:
    // A flow table or prefetch descriptor larger than this is refused unread.
    static constexpr uint32_t kMaxGenDCTableBytes = 64 * 1024;
    // The header of a flow table; the flow count is the little-endian word at byte 12.
    static constexpr uint32_t kFlowTableHeaderBytes = 16;

    std::string GetTLType() const override { return "GEV"; }
    void OnSetParent(TransportLayerLibInternalPort* pParent) override;
    // A stop clears the stream channel's acquisition bit.
    void NotifyCommand(uint32_t code) override;
    // Called with the announce lock held: clears the running flag and the acquisition bit.
    void OnAcquisitionCountReached() override;
    uint32_t ToGenTLPayloadType(uint32_t technologyPayloadType) const override;
    // ETLNotImplemented "The number of flows currently cannot be queried[(inconsistent flow table)]".
    void PrepareFlowTable() override;
    void UpdateGenDCPrefetchDescriptor() override;

    // The stream is closed: the transport gives the channel back; false when that failed.
    virtual bool Close();
    // Whether the stream channel configuration bit 7 may be switched on.
    virtual bool AcceptsConfigurationOption() const { return true; }

    // The raw SCPSx value; ETLIOError (-1010) "Failed to read packet size register for stream %d(status: %s)".
    uint32_t ReadPacketSize();
    // 2 (big-endian) for a device before 2.0 whose SCPSx has bit 29, else 1.
    uint32_t PixelEndiannessOf(uint32_t scps) const;
    // Link speeds in Mbit/s that only an aggregated link reaches.
    bool IsLAGLinkSpeed(uint32_t linkSpeedMbits) const;
    // A block ID of 0: logged and true.
    bool IsTestPacket(const gvsp::GVSPPacketHeader& header) const;
    void SetStreamChannelCapability(uint32_t capability) { m_streamChannelCapability = capability; }
    uint32_t GetStreamChannelCapability() const { return m_streamChannelCapability; }
    // Set by the device module when stream channel registers changed behind the stream's back.
    void MarkStreamDataStale() { m_streamDataStale = true; }
    bool IsGEV2() const { return m_isGEV2; }

protected:
    // pLogWriter: the device's, which outlives the stream.
    DataStreamModuleGEV(zv::GigEVision::GigEVisionClient& client, const ILogMsgWriter* pLogWriter, uint32_t streamIndex,
                        uint32_t gvcpCapability);

    // Transport set-up at acquisition start, after RefreshStreamData.
    virtual void CustomInitThreadData() = 0;
    // Reads the stream channel registers.
    virtual void RefreshStreamData() = 0;

    // The first step of an acquisition start on the capture thread.
    void PrepareAcquisition();
    void SetStreamChannelConfigurationBit(bool on);
    // The stream channel register of this channel.
    uint32_t ChannelRegister(uint32_t base) const { return gevStreamChannel::Address(base, GetStreamIndex()); }
    // One register through the client, in host order; false (value untouched) without acknowledge or with a status
    // other than 0, which goes to *pStatus.
    bool ReadDeviceRegister(uint32_t address, uint32_t& value, uint16_t* pStatus = nullptr);
    bool WriteDeviceRegister(uint32_t address, uint32_t value, uint16_t* pStatus = nullptr);
    // The stream's own register block (little-endian words).
    uint32_t ReadStreamRegister(uint64_t address);
    void WriteStreamRegister(uint64_t address, uint32_t value);

    DeviceModuleGEV* GetDevice() const { return m_pDevice; }
    zv::GigEVision::GigEVisionClient& GetClient() const { return m_client; }
    bool IsConcatenationCapable() const { return m_concatenationCapable; }
    bool IsResendCapable() const { return m_resendCapable; }

private:
    // Reads a GenDC table whose size register lies at sizeOffset behind the extended bootstrap address.
    bool ReadGenDCTable(uint32_t sizeOffset, uint32_t address, GenDCTableCache& cache, const char* what);

    zv::GigEVision::GigEVisionClient& m_client;
    DeviceModuleGEV* m_pDevice = nullptr;
    const bool m_resendCapable;
    const bool m_concatenationCapable;
    std::atomic<bool> m_streamDataStale{true};
    uint64_t m_streamDataEpoch = 0;
    bool m_isGEV2 = false;
    uint32_t m_streamChannelCapability = 0;
    uint32_t m_extendedBootstrapAddress = 0;
    uint32_t m_flowTableAddress = 0;
    uint32_t m_prefetchDescriptorAddress = 0;
    // Whether the caches were read during the running acquisition: then they stay as they are until the stop.
    bool m_flowTableFrozen = false;
    bool m_prefetchDescriptorFrozen = false;
};

} // namespace zv
