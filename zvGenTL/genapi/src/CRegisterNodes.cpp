/*
 * Loads port and register nodes from XML, works out where a register lies and moves its bytes
 * between port, cache and caller as integers, floats or text. A node must be loaded and then
 * resolved before use, because the address, access and transfer code follows the node pointers
 * that resolving sets. A typed read takes length and address, goes through readBytes and reaches
 * the port when the cache cannot answer. A write drops the cached bytes, calls the port and then
 * reports the change to the node map. The cached bytes belong to an entry that several registers
 * can share, and the public calls hold the node map lock throughout.
 */
#include "CRegisterNodes.h"

#include "CNodeMap.h"

#include <genapi/CNodeMapRef.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace zv::GenApi {

namespace {

// Accepts the id with or without prefix: "1F" and "0x1F" both give 31. The prefix is added because
// parseInteger would otherwise have no sign that an id such as "10" means sixteen and not ten.
uint64_t parseHexId(const CNode& owner, const XmlElement& element)
{
    std::string text = element.text;
    if (text.compare(0, 2, "0x") != 0 && text.compare(0, 2, "0X") != 0)
        text = "0x" + text;
    int64_t value = 0;
    if (!parseInteger(text, value))
        throw GenICam::GenericException("Node '" + owner.name() + "': " + element.name + " '" + element.text +
                                        "' is no hexadecimal number");
    return static_cast<uint64_t>(value);
}

} // namespace

// ---- Port

void CPortNode::load(const XmlElement& element, CLoadContext& context)
{
    CNode::load(element, context);
    // An absent id leaves the optional empty, and that decides the kind of port later: the chunk
    // id is tested first, then the event id, and without either the connected port serves the
    // access.
    if (const XmlElement* chunkId = element.child("ChunkID"))
        m_chunkId = parseHexId(*this, *chunkId);
    if (const XmlElement* eventId = element.child("EventID"))
        m_eventId = parseHexId(*this, *eventId);
}

EAccessMode CPortNode::ownAccessMode() const
{
    if (m_chunkId)
        return m_pChunk != nullptr ? RO : NA;
    if (m_eventId)
        return m_hasEvent ? RO : NA;
    if (m_pPort == nullptr)
        return NA;
    // A connected port that throws when asked counts as not available, so an access query on a
    // register behind it gets an answer instead of an exception.
    try {
        return m_pPort->GetAccessMode();
    } catch (const GenICam::GenericException&) {
        return NA;
    }
}

EAccessMode CPortNode::connectedAccessMode() const
{
    // Without a port the answer is undefined here but NA in ownAccessMode, so a caller can tell
    // "nothing connected" from "connected but not available".
    if (m_chunkId || m_eventId || m_pPort == nullptr)
        return _UndefinedAccesMode;
    try {
        return m_pPort->GetAccessMode();
    } catch (const GenICam::GenericException&) {
        return NA;
    }
}

void CPortNode::setChunk(const uint8_t* pData, size_t length)
{
    m_pChunk = pData;
    // Null forces the length to zero, so a detached chunk keeps no stale size.
    m_chunkLength = pData != nullptr ? length : 0;
}

void CPortNode::setEvent(const uint8_t* pData, size_t length)
{
    // Copies the bytes, unlike setChunk, so the caller may reuse its buffer afterwards. The
    // separate flag lets an event without data still count as delivered.
    m_event.assign(pData, pData + length);
    m_hasEvent = true;
}

void CPortNode::readBounded(void* pBuffer, const uint8_t* pData, size_t size, uint64_t address, int64_t length) const
{
    // The address is compared first, so that size - address cannot wrap below zero, and the sum of
    // address and length is not formed because it could overflow. With 16 bytes, address 12 and
    // length 4 pass, while length 5 fails; address 16 passes with length 0.
    if (length < 0 || address > size || static_cast<uint64_t>(length) > size - address)
        failAccess("read of " + std::to_string(length) + " bytes at " + std::to_string(address) + " outside the " +
                   std::to_string(size) + " bytes " + (m_chunkId ? "of the chunk" : "of the event"));
    // An empty event may have a null data pointer, which memcpy must not get even for zero bytes.
    if (length > 0)
        std::memcpy(pBuffer, pData + address, static_cast<size_t>(length));
}

void CPortNode::read(void* pBuffer, uint64_t address, int64_t length)
{
    if (m_chunkId) {
        if (m_pChunk == nullptr)
            failAccess("chunk not present");
        return readBounded(pBuffer, m_pChunk, m_chunkLength, address, length);
    }
    if (m_eventId) {
        if (!m_hasEvent)
            failAccess("no event delivered");
        return readBounded(pBuffer, m_event.data(), m_event.size(), address, length);
    }
    if (m_pPort == nullptr)
        failAccess("port not connected");
    // IPort addresses are signed, so an address from 2^63 up is handed on as a negative number.
    // Read and Write cast it back, which keeps the bit pattern when one port node is connected to
    // another.
    m_pPort->Read(pBuffer, static_cast<int64_t>(address), length);
}

void CPortNode::write(const void* pBuffer, uint64_t address, int64_t length)
{
    if (m_chunkId || m_eventId)
        failAccess("chunk and event data cannot be written");
    if (m_pPort == nullptr)
        failAccess("port not connected");
    m_pPort->Write(pBuffer, static_cast<int64_t>(address), length);
}

void CPortNode::Read(void* pBuffer, int64_t address, int64_t length)
{
    CNodeMap::Lock lock(nodeMap());
    // Null is accepted for a transfer of zero bytes, where nothing is copied.
    if (pBuffer == nullptr && length != 0)
        throw GenICam::InvalidArgumentException("Node '" + name() + "': null buffer");
    read(pBuffer, static_cast<uint64_t>(address), length);
}

void CPortNode::Write(const void* pBuffer, int64_t address, int64_t length)
{
    CNodeMap::Lock lock(nodeMap());
    if (pBuffer == nullptr && length != 0)
        throw GenICam::InvalidArgumentException("Node '" + name() + "': null buffer");
    write(pBuffer, static_cast<uint64_t>(address), length);
    // Follows the write, so a write that throws reports no change. The lower-case write does not
    // notify; registers calling it do so in writeBytes.
    nodeMap().notifyChanged(this);
}

// ---- Register

void CRegisterNode::load(const XmlElement& element, CLoadContext& context)
{
    CValueNode::load(element, context);
    // One pass over the children, because Address, pAddress and pIndex may occur several times and
    // are added up by address(). For the other tags handled here a later element replaces an
    // earlier one.
    for (const XmlElement& child : element.children) {
        const std::string& tag = child.name;
        if (tag == "Address" || tag == "pAddress") {
            ValueRef address;
            context.readRefElement(*this, child, tag == "pAddress", address, false);
            m_addresses.push_back(address);
        } else if (tag == "pIndex") {
            Index index;
            context.readRefElement(*this, child, true, index.index, false);
            // A constant Offset wins over pOffset, whose name is stored here and looked up in
            // resolve. With neither, the offset stays unset and address() falls back to the
            // register's length.
            if (const std::string* offset = child.attribute("Offset")) {
                index.offset.kind = ValueRef::Kind::Constant;
                if (!parseInteger(*offset, index.offset.intValue))
                    fail("pIndex Offset '" + *offset + "' is no integer");
            } else if (const std::string* pOffset = child.attribute("pOffset")) {
                index.offset.kind = ValueRef::Kind::Node;
                index.offset.nameIndex = context.addName(*pOffset);
            }
            m_indexes.push_back(index);
        } else if (tag == "AccessMode") {
            static constexpr std::pair<const char*, EAccessMode> kModes[] = {{"RO", RO}, {"WO", WO}, {"RW", RW}};
            if (!findByName(kModes, child.text, m_access))
                fail("unknown access mode '" + child.text + "'");
        } else if (tag == "pPort") {
            m_portName = context.addName(child.text);
            m_hasPort = !child.text.empty();
        } else if (tag == "Endianess") {
            if (child.text != "BigEndian" && child.text != "LittleEndian")
                fail("unknown byte order '" + child.text + "'");
            m_isBigEndian = child.text == "BigEndian";
        } else if (tag == "Sign") {
            if (child.text != "Signed" && child.text != "Unsigned")
                fail("unknown sign '" + child.text + "'");
            m_isSigned = child.text == "Signed";
        }
    }
    context.readRef(*this, element, "Length", "pLength", m_length);
    if (!m_length.isSet())
        fail("has no Length");
    // Kept for length(), which repeats the range check at run time: a length taken from a node is
    // unknown while loading.
    m_maxLengthBytes = context.limits().maxRegisterLengthBytes;
    if (!m_length.isNode() && (m_length.intValue <= 0 || m_length.intValue > m_maxLengthBytes))
        fail("length " + std::to_string(m_length.intValue) + " outside 1.." + std::to_string(m_maxLengthBytes));
    if (m_addresses.empty())
        fail("has no Address");
    if (!m_hasPort)
        fail("has no pPort");
}

void CRegisterNode::resolve(CLoadContext& context)
{
    CValueNode::resolve(context);
    for (ValueRef& address : m_addresses)
        context.resolve(*this, address, "pAddress");
    for (Index& index : m_indexes) {
        context.resolve(*this, index.index, "pIndex");
        context.resolve(*this, index.offset, "pOffset");
    }
    context.resolve(*this, m_length, "pLength");
    const std::string& portName = context.nameOf(ValueRef{.nameIndex = m_portName});
    // The cast gives null for a null pointer as well as for a node of another kind, so one check
    // covers both. Later code uses m_pPort without testing it, which holds only after this method
    // has run.
    m_pPort = dynamic_cast<CPortNode*>(context.findNode(*this, portName, "pPort"));
    if (m_pPort == nullptr)
        fail("pPort '" + portName + "' is no Port");
    addReference(m_pPort);
}

EAccessMode CRegisterNode::ownAccessMode() const
{
    return combineAccess(m_access, m_pPort->accessMode());
}

uint64_t CRegisterNode::address()
{
    // Every term as 128 bits: no sum of 64-bit terms and products can overflow it.
    __int128 total = 0;
    // The cast keeps addresses from 2^63 up positive, since refInt delivers them as negative
    // numbers. The index products below stay signed, so a negative index steps back from the base
    // address.
    for (const ValueRef& term : m_addresses)
        total += static_cast<uint64_t>(refInt(term, false, false));
    const int64_t byteCount = length();
    // Without an offset the index counts registers of this one's length.
    for (const Index& index : m_indexes)
        total += static_cast<__int128>(refInt(index.index, false, false)) *
                 (index.offset.isSet() ? refInt(index.offset, false, false) : byteCount);
    const __int128 end = total + byteCount;
    // The end may equal 2^64, so a register can fill the last bytes of the address space: 4 bytes
    // at 2^64 - 4 pass, at 2^64 - 3 they fail.
    if (total < 0 || end > (static_cast<__int128>(1) << 64))
        fail("address outside the 64-bit address space");
    return static_cast<uint64_t>(total);
}

int64_t CRegisterNode::length()
{
    // Evaluated and checked again on every call, because a pLength node may deliver another value
    // later. The limit also bounds the buffer that valueText allocates.
    const int64_t value = refInt(m_length, false, false);
    if (value <= 0 || value > m_maxLengthBytes)
        fail("length " + std::to_string(value) + " outside 1.." + std::to_string(m_maxLengthBytes));
    return value;
}

std::optional<bool> CRegisterNode::ownCacheValidity() const
{
    // Until a first access has joined a shared entry there are no bytes to vouch for, so the
    // answer is false.
    return m_pShared != nullptr && m_pShared->isValid && cachingMode() != NoCache;
}

CRegisterCache& CRegisterNode::sharedCache(uint64_t start, int64_t byteCount)
{
    if (m_pShared != nullptr && m_pShared->address == start && m_pShared->length == byteCount)
        return *m_pShared;
    // An index, address or length node can move the register between two accesses. The old entry
    // is then released before the new one is joined, so this node reads from one entry at a time.
    if (m_pShared != nullptr)
        nodeMap().releaseRegisterCache(*m_pShared, this);
    m_pShared = &nodeMap().registerCache(m_pPort, start, byteCount);
    m_pShared->readers.push_back(this);
    return *m_pShared;
}

void CRegisterNode::readBytes(uint8_t* pBuffer, int64_t byteCount, bool ignoreCache)
{
    const uint64_t start = address();
    const size_t size = static_cast<size_t>(byteCount);
    if (cachingMode() == NoCache) {
        // What the device holds now: nothing computed from it stays valid.
        nodeMap().markUncacheable();
        return m_pPort->read(pBuffer, start, byteCount);
    }
    CRegisterCache& cache = sharedCache(start, byteCount);
    // ignoreCache skips the cached copy but the entry is still refreshed below, so other registers
    // sharing it get the newer bytes too.
    if (!ignoreCache && cache.isValid) {
        std::memcpy(pBuffer, cache.bytes.data(), size);
        return;
    }
    m_pPort->read(pBuffer, start, byteCount);
    // Runs after the port call has succeeded; a read that throws leaves the entry as it was.
    cache.bytes.assign(pBuffer, pBuffer + size);
    cache.isValid = true;
}

void CRegisterNode::writeBytes(const uint8_t* pBuffer, int64_t byteCount)
{
    const uint64_t start = address();
    // Joined even in NoCache mode, so that the write also invalidates the bytes that other
    // registers share at this address and length.
    CRegisterCache& cache = sharedCache(start, byteCount);
    // Invalidated before the port call: if the write throws, it is open what the device now holds,
    // and the next read has to fetch it.
    cache.isValid = false;
    m_pPort->write(pBuffer, start, byteCount);
    // WriteThrough takes the written bytes as the register's content without reading them back. In
    // the other modes the entry stays invalid.
    if (cachingMode() == WriteThrough) {
        cache.bytes.assign(pBuffer, pBuffer + byteCount);
        cache.isValid = true;
    }
    nodeMap().notifyChanged(this);
}

uint64_t CRegisterNode::readRaw(bool ignoreCache)
{
    const int64_t byteCount = length();
    if (byteCount > 8)
        fail("length " + std::to_string(byteCount) + " is more than 8 bytes");
    uint8_t bytes[8] = {};
    readBytes(bytes, byteCount, ignoreCache);
    uint64_t raw = 0;
    for (int64_t index = 0; index < byteCount; ++index) {
        // The bytes 12 34 give 0x1234 in big-endian order (shifts 8 and 0) and 0x3412 in
        // little-endian order (shifts 0 and 8). The result does not depend on the host's byte
        // order.
        const int64_t shift = m_isBigEndian ? (byteCount - 1 - index) * 8 : index * 8;
        raw |= static_cast<uint64_t>(bytes[index]) << shift;
    }
    return raw;
}

void CRegisterNode::writeRaw(uint64_t raw)
{
    const int64_t byteCount = length();
    if (byteCount > 8)
        fail("length " + std::to_string(byteCount) + " is more than 8 bytes");
    uint8_t bytes[8] = {};
    for (int64_t index = 0; index < byteCount; ++index) {
        const int64_t shift = m_isBigEndian ? (byteCount - 1 - index) * 8 : index * 8;
        // Mirrors readRaw. Bits above the register's length are dropped without an error: 0x1234
        // in a one-byte register writes 0x34, so callers check the range first.
        bytes[index] = static_cast<uint8_t>(raw >> shift);
    }
    writeBytes(bytes, byteCount);
}

std::string CRegisterNode::valueText(bool ignoreCache)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(length()));
    readBytes(bytes.data(), static_cast<int64_t>(bytes.size()), ignoreCache);
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    // Two digits per byte in address order and without prefix, whatever the register's byte order:
    // the bytes 0A FF give "0aff".
    for (uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

void CRegisterNode::Set(const uint8_t* pBuffer, int64_t byteCount, bool /*verify*/)
{
    CNodeMap::Lock lock(nodeMap());
    requireWritable();
    // Partial transfers are refused, because the shared cache entry stands for the whole register.
    // Access is checked first, so an unwritable register reports that and not a wrong buffer size.
    if (pBuffer == nullptr || byteCount != length())
        throw GenICam::InvalidArgumentException("Node '" + name() + "': buffer of " + std::to_string(byteCount) +
                                                " bytes for a register of " + std::to_string(length()));
    writeBytes(pBuffer, byteCount);
}

void CRegisterNode::Get(uint8_t* pBuffer, int64_t byteCount, bool /*verify*/, bool ignoreCache)
{
    CNodeMap::Lock lock(nodeMap());
    requireReadable();
    if (pBuffer == nullptr || byteCount != length())
        throw GenICam::InvalidArgumentException("Node '" + name() + "': buffer of " + std::to_string(byteCount) +
                                                " bytes for a register of " + std::to_string(length()));
    readBytes(pBuffer, byteCount, ignoreCache);
}

int64_t CRegisterNode::GetLength()
{
    CNodeMap::Lock lock(nodeMap());
    return length();
}

int64_t CRegisterNode::GetAddress()
{
    CNodeMap::Lock lock(nodeMap());
    // Addresses from 2^63 up come back negative, as the interface type is signed.
    return static_cast<int64_t>(address());
}

// ---- IntReg, MaskedIntReg, StructEntry

void CIntRegNode::load(const XmlElement& element, CLoadContext& context)
{
    CRegisterNode::load(element, context);
    // A length taken from a node cannot be judged yet; readRaw and writeRaw refuse more than 8
    // bytes when they use it.
    if (hasConstantLength() && constantLength() > 8)
        fail("length " + std::to_string(constantLength()) + " outside 1..8");
    const XmlElement* bit = element.child("Bit");
    const XmlElement* lsb = element.child("LSB");
    const XmlElement* msb = element.child("MSB");
    m_isMasked = bit != nullptr || lsb != nullptr || msb != nullptr;
    if (!m_isMasked)
        return;
    // The bit positions are checked and, for big-endian registers, mirrored against the length
    // here once, so it must not change later.
    if (!hasConstantLength())
        fail("a bit field needs a constant Length");
    const int64_t bits = constantLength() * 8;
    int64_t first = 0;
    int64_t last = 0;
    // Bit describes a field one bit wide and takes precedence over LSB and MSB.
    if (bit != nullptr) {
        first = last = context.readInteger(*this, *bit);
    } else {
        if (lsb == nullptr || msb == nullptr)
            fail("a bit field needs LSB and MSB");
        first = context.readInteger(*this, *lsb);
        last = context.readInteger(*this, *msb);
    }
    if (first < 0 || first >= bits || last < 0 || last >= bits)
        fail("bit " + std::to_string(first < 0 || first >= bits ? first : last) + " outside the " +
             std::to_string(bits) + "-bit register");
    // Big-endian registers number their bits from the most significant one.
    if (isBigEndian()) {
        // In a 32-bit big-endian register LSB 31 and MSB 24 turn into 0 and 7, the lowest byte of
        // the value that readRaw builds.
        first = bits - 1 - first;
        last = bits - 1 - last;
    }
    if (first > last)
        fail("LSB and MSB in the wrong order for the byte order");
    m_lsb = static_cast<int>(first);
    m_msb = static_cast<int>(last);
}

int CIntRegNode::width()
{
    return m_isMasked ? m_msb - m_lsb + 1 : static_cast<int>(length() * 8);
}

int64_t CIntRegNode::doGetInt(bool /*verify*/, bool ignoreCache)
{
    uint64_t raw = readRaw(ignoreCache);
    const int bits = width();
    if (m_isMasked)
        raw >>= m_lsb;
    // Shifting a 64-bit value by 64 is undefined, so the full width skips the mask and needs no
    // sign extension.
    if (bits < 64) {
        raw &= (uint64_t{1} << bits) - 1;
        // Copies a set sign bit into the bits above the field: 0xE in a signed 4-bit field becomes
        // 0xFFFFFFFFFFFFFFFE, which is -2.
        if (m_isSigned && (raw >> (bits - 1)) != 0)
            raw |= ~((uint64_t{1} << bits) - 1);
    }
    return static_cast<int64_t>(raw);
}

int64_t CIntRegNode::doGetIntMin()
{
    const int bits = width();
    if (!m_isSigned)
        return 0;
    // A signed 8-bit field starts at -(1 << 7) = -128. At 64 bits the negated shift would
    // overflow, so the limit is taken from the type.
    return bits >= 64 ? std::numeric_limits<int64_t>::min() : -(int64_t{1} << (bits - 1));
}

int64_t CIntRegNode::doGetIntMax()
{
    const int bits = width();
    if (m_isSigned)
        return bits >= 64 ? std::numeric_limits<int64_t>::max() : (int64_t{1} << (bits - 1)) - 1;
    // An unsigned 8-bit field ends at 255. From 63 bits on the shift would overflow, and int64_t
    // can express no larger maximum anyway.
    return bits >= 63 ? std::numeric_limits<int64_t>::max() : (int64_t{1} << bits) - 1;
}

void CIntRegNode::doSetInt(int64_t value, bool /*verify*/)
{
    // A value that the field cannot hold would be cut: refused whatever verify says.
    const int bits = width();
    if (bits < 64 && (value < doGetIntMin() || value > doGetIntMax()))
        failRange("value " + std::to_string(value) + " does not fit the " + std::to_string(bits) + "-bit " +
                  (m_isSigned ? "signed" : "unsigned") + " field");
    uint64_t raw = static_cast<uint64_t>(value);
    if (m_isMasked) {
        const uint64_t mask = (bits >= 64 ? ~uint64_t{0} : ((uint64_t{1} << bits) - 1)) << m_lsb;
        // Keeps the neighbouring bits by reading the register first, from the cache if it is
        // valid. Writing 5 to bits 4..7 of 0xAB gives 0x0B | 0x50 = 0x5B. The mask also cuts the
        // sign bits of a negative value.
        raw = (readRaw(false) & ~mask) | ((raw << m_lsb) & mask);
    }
    writeRaw(raw);
}

// ---- FloatReg

void CFloatRegNode::load(const XmlElement& element, CLoadContext& context)
{
    CRegisterNode::load(element, context);
    if (hasConstantLength() && constantLength() != 4 && constantLength() != 8)
        fail("length " + std::to_string(constantLength()) + " is neither 4 nor 8");
}

double CFloatRegNode::doGetFloat(bool /*verify*/, bool ignoreCache)
{
    const uint64_t raw = readRaw(ignoreCache);
    if (length() == 4) {
        float value = 0.0F;
        // readRaw has already applied the byte order, so the low 32 bits are the float's pattern:
        // 0x3F800000 gives 1.0. memcpy reinterprets them without breaking the aliasing rules.
        const uint32_t bits = static_cast<uint32_t>(raw);
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    if (length() != 8)
        fail("length " + std::to_string(length()) + " is neither 4 nor 8");
    double value = 0.0;
    std::memcpy(&value, &raw, sizeof(value));
    return value;
}

void CFloatRegNode::doSetFloat(double value, bool /*verify*/)
{
    uint64_t raw = 0;
    if (length() == 4) {
        const float narrow = static_cast<float>(value);
        uint32_t bits = 0;
        std::memcpy(&bits, &narrow, sizeof(bits));
        raw = bits;
    } else {
        std::memcpy(&raw, &value, sizeof(raw));
    }
    writeRaw(raw);
}

double CFloatRegNode::doGetFloatMin()
{
    // Uses the negated maximum, because numeric_limits::min() is the smallest positive normal
    // number for floating-point types.
    return length() == 4 ? -static_cast<double>(std::numeric_limits<float>::max())
                         : -std::numeric_limits<double>::max();
}

double CFloatRegNode::doGetFloatMax()
{
    return length() == 4 ? static_cast<double>(std::numeric_limits<float>::max()) : std::numeric_limits<double>::max();
}

// ---- StringReg

std::string CStringRegNode::valueText(bool ignoreCache)
{
    std::string bytes(static_cast<size_t>(length()), '\0');
    readBytes(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()), ignoreCache);
    // Cuts the text at its first zero byte. A text that fills the whole register has none, and
    // strlen then stops at the terminator std::string adds.
    bytes.resize(std::strlen(bytes.c_str()));
    return bytes;
}

void CStringRegNode::fromText(const std::string& valueText, bool /*verify*/)
{
    const int64_t byteCount = length();
    if (static_cast<int64_t>(valueText.size()) > byteCount)
        failRange("text of " + std::to_string(valueText.size()) + " bytes longer than the register's " +
                  std::to_string(byteCount));
    std::string bytes = valueText;
    // Pads to the full length, so nothing of a longer earlier text remains: "abc" in an 8-byte
    // register is written with five zero bytes. A text of exactly 8 bytes is stored without a
    // terminator.
    bytes.resize(static_cast<size_t>(byteCount), '\0');
    writeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), byteCount);
}

void CStringRegNode::SetValue(const gcstring& value, bool verify)
{
    CNodeMap::Lock lock(nodeMap());
    requireWritable();
    fromText(value, verify);
}

gcstring CStringRegNode::GetValue(bool /*verify*/, bool ignoreCache)
{
    CNodeMap::Lock lock(nodeMap());
    requireReadable();
    return valueText(ignoreCache);
}

int64_t CStringRegNode::GetMaxLength()
{
    CNodeMap::Lock lock(nodeMap());
    return length();
}

} // namespace zv::GenApi
