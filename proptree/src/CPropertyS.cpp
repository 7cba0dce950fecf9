#include "CPropertyS.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CAccessToken.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "base64.h"
#include "kelvaneLog.h"
#include "valueText.h"

namespace zv {

namespace {

char* copyText(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    char* copy = new char[length + 1];
    if (length != 0)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void freeText(ValSlot& slot)
{
    delete[] const_cast<char*>(slot.textVal);
    slot.textVal = nullptr;
}

const char* kInvalidStringInputText = "One or more of the input parameters are invalid (NULL-pointers?)";

} // namespace

CPropertyS::CPropertyS(std::string name, CPropList* pOwner, uint64_t count, uint32_t flags, const std::string& format)
    : CProperty(vtString, std::move(name), pOwner, count, flags)
{
    initValueArray(vtString, count, format);
}

CPropertyS::CPropertyS(const CPropertyS& source, CPropList* pNewOwner, const std::string* pNewName, bool shareData)
    : CProperty(source, pNewOwner, pNewName, shareData)
{
    initValueArray(vtString, source.valCount(), source.formatString());
    writeValues(ValBufferView{vtString, source.valCount(), const_cast<ValSlot*>(source.values())}, 0);
    m_binaryCache.clear();
    for (const auto& [index, block] : source.m_binaryCache) {
        BinaryBlock copy;
        copy.size = block.size;
        if (block.pBytes) {
            copy.pBytes.reset(new uint8_t[block.size]);
            std::memcpy(copy.pBytes.get(), block.pBytes.get(), block.size);
        }
        m_binaryCache.emplace(index, std::move(copy));
    }
    m_staleTexts = source.m_staleTexts;
}

CPropertyS::~CPropertyS()
{
    ValSlot* pSlots = slots();
    for (uint64_t i = 0; pSlots && i < valCount(); ++i)
        freeText(pSlots[i]);
}

std::unique_ptr<CComponent> CPropertyS::clone(CPropList* pNewOwner, const std::string* pNewName,
                                              bool shareAttributes) const
{
    return std::unique_ptr<CComponent>(new CPropertyS(*this, pNewOwner, pNewName, shareAttributes));
}

void CPropertyS::setText(uint64_t index, char* pOwnedText)
{
    ValSlot& slot = slots()[index];
    freeText(slot);
    slot.textVal = pOwnedText;
}

void CPropertyS::writeValues(const ValBufferView& view, uint64_t index)
{
    const bool rebuild = propertyData().hasFlag(cfAlwaysForceUpdate);
    for (uint64_t i = 0; i < view.count; ++i) {
        // Copied before the old text goes: the view may show this property's own texts.
        setText(index + i, copyText(view.pVals[i].textVal));
        if (rebuild) {
            dropBinary(index + i);
            cacheBinaryFromText(index + i, slots()[index + i].textVal);
        }
    }
}

void CPropertyS::clearValues()
{
    for (uint64_t i = 0; i < valCount(); ++i)
        setText(i, copyText(""));
}

void CPropertyS::releaseValuesFrom(uint64_t newCount)
{
    if (newCount >= valCount())
        return;
    for (uint64_t i = newCount; i < valCount(); ++i)
        freeText(slots()[i]);
    m_binaryCache.erase(m_binaryCache.lower_bound(newCount), m_binaryCache.end());
    m_staleTexts.erase(m_staleTexts.lower_bound(newCount), m_staleTexts.end());
}

void CPropertyS::initValues(uint64_t newCount, uint64_t keptCount)
{
    for (uint64_t i = keptCount; i < newCount; ++i)
        slots()[i].textVal = copyText("");
}

int CPropertyS::setValConverted(const CAccessToken& token, const ValBufferView& view, int64_t index)
{
    std::vector<std::string> texts;
    texts.reserve(view.count);
    for (uint64_t i = 0; i < view.count; ++i)
        texts.push_back(valueToText(view.type, view.pVals[i]));
    std::vector<ValSlot> textSlots(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        textSlots[i] = slotFromText(texts[i].c_str());
    return commitValues(token, ValBufferView{vtString, textSlots.size(), textSlots.data()},
                        static_cast<uint64_t>(index));
}

void CPropertyS::validateValConverted(const ValBufferView& view)
{
    for (uint64_t i = 0; i < view.count; ++i)
        (void)valueToText(view.type, view.pVals[i]);
}

void CPropertyS::removeValueSlot(uint64_t index)
{
    ValSlot* pSlots = slots();
    const uint64_t count = valCount();
    freeText(pSlots[index]);
    std::memmove(static_cast<void*>(pSlots + index), pSlots + index + 1, (count - index - 1) * sizeof(ValSlot));
    pSlots[count - 1].textVal = nullptr;

    dropBinary(index);
    std::map<uint64_t, BinaryBlock> cache;
    for (auto& [key, block] : m_binaryCache)
        cache.emplace(key > index ? key - 1 : key, std::move(block));
    m_binaryCache = std::move(cache);
    std::set<uint64_t> stale;
    for (const uint64_t key : m_staleTexts)
        if (key != index)
            stale.insert(key > index ? key - 1 : key);
    m_staleTexts = std::move(stale);
}

void CPropertyS::prepareWrite(uint64_t index, uint64_t count)
{
    for (uint64_t i = index; i < index + count; ++i) {
        dropBinary(i);
        m_staleTexts.erase(i);
    }
}

void CPropertyS::fireReadCallback(uint64_t index, uint64_t count, bool onlyWhenInvalid)
{
    CProperty::fireReadCallback(index, count, onlyWhenInvalid);
    if (!propertyData().hasFlag(cfContainsBinaryData) || m_staleTexts.empty())
        return;
    const uint64_t end = std::min(index + count, valCount());
    for (uint64_t i = index; i < end; ++i) {
        const auto it = m_binaryCache.find(i);
        if (it == m_binaryCache.end() || m_staleTexts.count(i) == 0)
            continue;
        setText(i, base64Encode(it->second.pBytes.get(), it->second.size).release());
        m_staleTexts.erase(i);
    }
}

void CPropertyS::cacheBinaryFromText(uint64_t index, const char* text)
{
    if (m_binaryCache.count(index) != 0)
        return;
    size_t length = text ? std::strlen(text) : 0;
    bool invalid = false;
    BinaryBlock block;
    block.pBytes = base64Decode(text, length, invalid);
    block.size = block.pBytes ? length : 0;
    m_binaryCache.emplace(index, std::move(block));
}

void CPropertyS::dropBinary(uint64_t index)
{
    m_binaryCache.erase(index);
}

void CPropertyS::ensureBinary(uint64_t index)
{
    if (index >= valCount())
        throw EValIDOutOfBounds(
            zv::sprintf("Val index %d is out of bounds for '%s'", static_cast<int>(index), name().c_str()));
    if (m_binaryCache.count(index) != 0)
        CProperty::fireReadCallback(index, 1, false);
    if (m_binaryCache.count(index) == 0) {
        ValSlot text;
        text.raw = 0;
        ValBufferView view{vtString, 1, &text};
        getVal(view, static_cast<int64_t>(index));
        // getVal may have run a callback that regenerated the cache entry already.
        cacheBinaryFromText(index, text.textVal);
    }
}

uint64_t CPropertyS::getBinarySize(uint64_t index)
{
    ensureBinary(index);
    return m_binaryCache.at(index).size;
}

uint32_t CPropertyS::getBinaryMaxSize()
{
    if (const ValSlot* pMax = propertyData().limit(limitMaxBinaryBufferSize))
        return static_cast<uint32_t>(pMax->raw);
    uint64_t largest = 0;
    for (uint64_t i = 0; i < valCount(); ++i)
        largest = std::max(largest, getBinarySize(i));
    return static_cast<uint32_t>(largest);
}

uint64_t CPropertyS::getBinary(void* pBuffer, uint64_t bufferSize, uint64_t index)
{
    if (!pBuffer)
        throw EInvalidInputParameter(kInvalidStringInputText);
    ensureBinary(index);
    const BinaryBlock& block = m_binaryCache.at(index);
    if (block.size == 0 || !block.pBytes)
        throw ESizeMismatch(zv::sprintf("Value %d of property '%s' does not seem to contain binary data. The value "
                                        "buffer is too small. Have %d bytes, need at least 4 bytes.",
                                        static_cast<int>(index), name().c_str(), static_cast<int>(block.size)));
    if (block.size > bufferSize)
        throw EInputBufferTooSmall(name());
    std::memcpy(pBuffer, block.pBytes.get(), block.size);
    return block.size;
}

int CPropertyS::setBinary(const CAccessToken& token, const ValBufferView& view, const ParamRecord* pSizes,
                          size_t sizeCount, int64_t index)
{
    if (view.type != vtString)
        throw EInvalidValueType(name());
    if (!pSizes || view.count == 0 || index < 0 || view.count != sizeCount || !view.pVals)
        throw EInvalidInputParameter(kInvalidStringInputText);
    for (uint64_t i = 0; i < view.count; ++i)
        if (!view.pVals[i].ptrVal)
            throw EInvalidInputParameter(kInvalidStringInputText);
    fireWriteCallback(view);
    propertyData().checkBinarySizes(view, pSizes, sizeCount, *this);

    const auto first = static_cast<uint64_t>(index);
    // Growth is checked for rights before any block changes.
    const bool grows = first + view.count > valCount();
    if (grows)
        setValCount(first + view.count, token);
    const bool forceUpdate = propertyData().hasFlag(cfAlwaysForceUpdate);
    bool changed = false;
    for (uint64_t i = 0; i < view.count; ++i) {
        const uint64_t key = first + i;
        const uint64_t size = pSizes[i].value.uintRep;
        const auto* pBytes = static_cast<const uint8_t*>(view.pVals[i].ptrVal);
        auto it = m_binaryCache.find(key);
        if (it != m_binaryCache.end() && !forceUpdate && it->second.size == size &&
            (size == 0 || (it->second.pBytes && std::memcmp(it->second.pBytes.get(), pBytes, size) == 0)))
            continue;
        BinaryBlock block;
        block.size = size;
        block.pBytes.reset(new uint8_t[size == 0 ? 1 : size]);
        if (size != 0)
            std::memcpy(block.pBytes.get(), pBytes, size);
        m_binaryCache[key] = std::move(block);
        m_staleTexts.insert(key);
        changed = true;
    }
    if (!changed && !grows)
        return 0;
    setValuesValid(true);
    return notifyChange(1, 0, 0, 0);
}

void CPropertyS::setBinarySizeMax(uint32_t maxSize, const CAccessToken& token)
{
    if (!propertyData().hasFlag(cfContainsBinaryData))
        throw EUnsupportedOperation(name());
    ValSlot limitValue;
    limitValue.raw = maxSize;
    const bool changed = propertyData().setLimit(limitValue, limitMaxBinaryBufferSize, this);
    for (uint64_t i = 0; i < valCount(); ++i) {
        const uint64_t size = getBinarySize(i);
        if (size <= maxSize)
            continue;
        std::vector<uint8_t> bytes(m_binaryCache.at(i).pBytes.get(), m_binaryCache.at(i).pBytes.get() + maxSize);
        ValSlot blockSlot = slotFromPtr(bytes.data());
        ParamRecord sizeRecord{};
        sizeRecord.type = prtUInt;
        sizeRecord.value.uintRep = maxSize;
        setBinary(token, ValBufferView{vtString, 1, &blockSlot}, &sizeRecord, 1, static_cast<int64_t>(i));
        kelvaneLogWriter()->writeWarning(
            "%s(%s): WARNING!!! Reducing binary value %d from %d to %d as a new size limit has been defined.\n",
            "setBinarySizeMax", name().c_str(), static_cast<int>(i), static_cast<int>(size), static_cast<int>(maxSize));
    }
    if (changed)
        notifyChange(1, 0, 1, 0);
}

} // namespace zv
