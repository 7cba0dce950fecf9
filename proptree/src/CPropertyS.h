#pragma once

#include "CProperty.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace zv {

// The text property (value type 4): every value is a zero-terminated text owned by the property. With
// cfContainsBinaryData a value is also a binary block: kept as its base64 text (what settings and text readers
// see) and, beside it, decoded in a per-index cache (what binary readers and writers use). A text write drops
// the decoded block; a binary write marks the text stale, and the text is regenerated on its next read.
class CPropertyS : public CProperty
{
public:
    CPropertyS(std::string name, CPropList* pOwner, uint64_t count, uint32_t flags, const std::string& format);
    ~CPropertyS() override;

    std::unique_ptr<CComponent> clone(CPropList* pNewOwner, const std::string* pNewName,
                                      bool shareAttributes) const override;

    // The read callback, then (with cfContainsBinaryData) the texts of stale values in the range are re-encoded.
    void fireReadCallback(uint64_t index, uint64_t count, bool onlyWhenInvalid) override;

    uint64_t getBinarySize(uint64_t index) override;
    // limitMaxBinaryBufferSize when defined, else the largest block.
    uint32_t getBinaryMaxSize() override;
    // EInvalidInputParameter for no buffer, ESizeMismatch for a value without binary data, EInputBufferTooSmall
    // when the block does not fit in bufferSize bytes.
    uint64_t getBinary(void* pBuffer, uint64_t bufferSize, uint64_t index) override;
    // Sets limitMaxBinaryBufferSize and cuts every longer block to it (one warning per block).
    void setBinarySizeMax(uint32_t maxSize, const CAccessToken& token) override;
    // Stores copies of the blocks from index on, growing the property. An identical block changes nothing;
    // returns 0 then, else the change notification's result.
    int setBinary(const CAccessToken& token, const ValBufferView& view, const ParamRecord* pSizes, size_t sizeCount,
                  int64_t index) override;

    // After this the cache holds the decoded block of value index (read callback run).
    void ensureBinary(uint64_t index);
    // Adds the block decoded from text for index unless one is cached already.
    void cacheBinaryFromText(uint64_t index, const char* text);
    void dropBinary(uint64_t index);

    bool hasCachedBinary(uint64_t index) const { return m_binaryCache.count(index) != 0; }
    bool isTextStale(uint64_t index) const { return m_staleTexts.count(index) != 0; }

protected:
    CPropertyS(const CPropertyS& source, CPropList* pNewOwner, const std::string* pNewName, bool shareData);

    void writeValues(const ValBufferView& view, uint64_t index) override;
    void clearValues() override;
    void releaseValuesFrom(uint64_t newCount) override;
    void initValues(uint64_t newCount, uint64_t keptCount) override;
    int setValConverted(const CAccessToken& token, const ValBufferView& view, int64_t index) override;
    void validateValConverted(const ValBufferView& view) override;
    void removeValueSlot(uint64_t index) override;
    void prepareWrite(uint64_t index, uint64_t count) override;

private:
    struct BinaryBlock
    {
        uint64_t size{0};
        std::unique_ptr<uint8_t[]> pBytes;
    };

    void setText(uint64_t index, char* pOwnedText);

    std::map<uint64_t, BinaryBlock> m_binaryCache;
    std::set<uint64_t> m_staleTexts;
};

} // namespace zv
