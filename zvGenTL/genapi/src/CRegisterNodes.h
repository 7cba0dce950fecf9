#pragma once

#include "CNumericValue.h"

#include <genapi/CNodeMapRef.h>

#include <optional>
#include <vector>

namespace zv::GenApi {

// Port: the register space of a module (connected IPort), of a chunk (ChunkID) or of an event message (EventID).
class CPortNode : public CNode, public virtual IPort
{
public:
    using CNode::CNode;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIPort; }
    EAccessMode GetAccessMode() const override { return CNode::GetAccessMode(); }
    void load(const XmlElement& element, CLoadContext& context) override;

    void Read(void* pBuffer, int64_t address, int64_t length) override;
    void Write(const void* pBuffer, int64_t address, int64_t length) override;

    // Lock held.
    void read(void* pBuffer, uint64_t address, int64_t length);
    void write(const void* pBuffer, uint64_t address, int64_t length);
    void connect(IPort* pPort) { m_pPort = pPort; }
    // The access mode of the connected port; undefined for chunk and event ports and without a port.
    EAccessMode connectedAccessMode() const;
    const std::optional<uint64_t>& chunkId() const { return m_chunkId; }
    const std::optional<uint64_t>& eventId() const { return m_eventId; }
    // The chunk's bytes stay the caller's; null detaches.
    void setChunk(const uint8_t* pData, size_t length);
    void setEvent(const uint8_t* pData, size_t length);

protected:
    EAccessMode ownAccessMode() const override;
    std::optional<bool> ownCacheValidity() const override { return true; }

private:
    // The bytes of a chunk or event message, bounds-checked.
    void readBounded(void* pBuffer, const uint8_t* pData, size_t size, uint64_t address, int64_t length) const;

    IPort* m_pPort{nullptr};
    std::optional<uint64_t> m_chunkId;
    std::optional<uint64_t> m_eventId;
    const uint8_t* m_pChunk{nullptr};
    size_t m_chunkLength{0};
    bool m_hasEvent{false};
    std::vector<uint8_t> m_event;
};

// The register part of every register kind: address (Address, pAddress, pIndex), length, access mode, port and
// the cache of the register's bytes.
class CRegisterNode : public CValueNode, public virtual IRegister
{
public:
    using CValueNode::CValueNode;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIRegister; }
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

    void Set(const uint8_t* pBuffer, int64_t length, bool verify = true) override;
    void Get(uint8_t* pBuffer, int64_t length, bool verify = false, bool ignoreCache = false) override;
    int64_t GetLength() override;
    int64_t GetAddress() override;

    const std::vector<CNode*>* sharers() const override { return m_pShared ? &m_pShared->readers : nullptr; }

protected:
    std::optional<bool> ownCacheValidity() const override;
    void invalidateOwnCache() override
    {
        if (m_pShared != nullptr)
            m_pShared->isValid = false;
    }
    EAccessMode ownAccessMode() const override;
    ECachingMode ownCachingMode() const override { return WriteThrough; }
    std::string valueText(bool ignoreCache) override;

    // Lock held. The address wraps no 64 bits: checked before any port call.
    uint64_t address();
    // Between 1 and the register limit.
    int64_t length();
    // The whole register; length must be length().
    void readBytes(uint8_t* pBuffer, int64_t length, bool ignoreCache);
    void writeBytes(const uint8_t* pBuffer, int64_t length);
    uint64_t readRaw(bool ignoreCache);
    void writeRaw(uint64_t raw);
    bool isBigEndian() const { return m_isBigEndian; }
    bool hasConstantLength() const { return !m_length.isNode(); }
    int64_t constantLength() const { return m_length.intValue; }

    bool m_isSigned{false};

private:
    struct Index
    {
        ValueRef index;
        // Empty: the register's length.
        ValueRef offset;
    };
    // The shared bytes of the register at this address, joined on first use and left when the address moves.
    CRegisterCache& sharedCache(uint64_t address, int64_t length);
    std::vector<ValueRef> m_addresses;
    std::vector<Index> m_indexes;
    ValueRef m_length;
    int64_t m_maxLengthBytes{DescriptionLimits::kMaxRegisterLengthBytes};
    EAccessMode m_access{RO};
    // While loading: the port's name in the load context.
    uint32_t m_portName{0};
    bool m_hasPort{false};
    CPortNode* m_pPort{nullptr};
    bool m_isBigEndian{false};

    CRegisterCache* m_pShared{nullptr};
};

// IntReg, MaskedIntReg and StructEntry: an integer in the whole register or in a bit field of it.
class CIntRegNode : public CIntegerValue<CRegisterNode>
{
public:
    using CIntegerValue::CIntegerValue;
    void load(const XmlElement& element, CLoadContext& context) override;

protected:
    int64_t doGetInt(bool verify, bool ignoreCache) override;
    void doSetInt(int64_t value, bool verify) override;
    int64_t doGetIntMin() override;
    int64_t doGetIntMax() override;

private:
    // Bit width of the value: the field's or the register's.
    int width();

    bool m_isMasked{false};
    // Bit positions counted from the register value's least significant bit, lsb <= msb.
    int m_lsb{0};
    int m_msb{63};
};

// FloatReg: an IEEE float of 4 or 8 bytes.
class CFloatRegNode : public CFloatValue<CRegisterNode>
{
public:
    using CFloatValue::CFloatValue;
    void load(const XmlElement& element, CLoadContext& context) override;

protected:
    double doGetFloat(bool verify, bool ignoreCache) override;
    void doSetFloat(double value, bool verify) override;
    double doGetFloatMin() override;
    double doGetFloatMax() override;
};

// StringReg: a zero-padded text of the register's length.
class CStringRegNode : public CRegisterNode, public virtual IString
{
public:
    using CRegisterNode::CRegisterNode;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIString; }

    void SetValue(const gcstring& value, bool verify = true) override;
    gcstring GetValue(bool verify = false, bool ignoreCache = false) override;
    int64_t GetMaxLength() override;

protected:
    std::string valueText(bool ignoreCache) override;
    void fromText(const std::string& valueText, bool verify) override;
};

} // namespace zv::GenApi
