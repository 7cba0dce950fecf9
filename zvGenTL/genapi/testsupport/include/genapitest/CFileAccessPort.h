#pragma once

#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CMemoryPort.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zv::GenApi::test {

// A device with a small file store behind the file access features: the features' registers live in a memory
// port, and writing 1 to FileOperationExecute runs the selected operation, sets FileOperationStatus and
// FileOperationResult and clears the command. Opening for writing truncates the file. Every operation is logged.
class CFileAccessPort : public CMemoryPort
{
public:
    struct Operation
    {
        std::string name;
        std::string file;
        int64_t offset;
        int64_t length;
        bool operator==(const Operation& other) const = default;
    };

    // The files FileSelector offers; bufferBytes is the length of FileAccessBuffer.
    CFileAccessPort(std::vector<std::string> fileNames, int64_t bufferBytes);

    // Adds the file access features to a description.
    void describe(CDescriptionBuilder& builder) const;

    void Write(const void* pBuffer, int64_t address, int64_t length) override;

    std::map<std::string, std::vector<uint8_t>>& files() { return m_files; }
    const std::vector<Operation>& operations() const { return m_operations; }
    // The index-th operation (counted from 0) of that name ends with "Failure".
    void failOperation(const std::string& name, size_t index) { m_failures.push_back({name, index}); }
    // Every later Read or Write reports this many bytes moved.
    void overrideResult(int64_t result) { m_resultOverride = result; }

private:
    void run();

    std::vector<std::string> m_fileNames;
    int64_t m_bufferBytes;
    std::map<std::string, std::vector<uint8_t>> m_files;
    std::map<std::string, std::string> m_openModes;
    std::vector<Operation> m_operations;
    std::map<std::string, size_t> m_counts;
    std::vector<std::pair<std::string, size_t>> m_failures;
    std::optional<int64_t> m_resultOverride;
};

} // namespace zv::GenApi::test
