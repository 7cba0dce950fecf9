#include "driverframework/SettingHierarchy.h"

#include "driverConstants.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvaneSettings.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr const char* kTableElement = "HierarchyTable";
constexpr const char* kEntryElement = "HierarchyEntry";
constexpr const char* kNameAttribute = "name";
// The block goes in front of the second occurrence: inside the outermost list, before its first nested one.
constexpr const char* kListTagStart = "<PropList";

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

FilePtr openFile(const std::string& path, const char* mode)
{
    return FilePtr(std::fopen(path.c_str(), mode), &std::fclose);
}

ECantAccessData cantAccess(const std::string& name)
{
    return ECantAccessData("Can't access data '" + name + "'");
}

// The RAM setting's text up to its first zero byte; ECantAccessData when either read fails.
std::string readRAMDocument(const std::string& name)
{
    size_t size = 0;
    if (zvReadSettingFromRAM(name.c_str(), nullptr, &size, 0, kCallerFlag) != 0 || size == 0)
        throw cantAccess(name);
    std::vector<char> buffer(size, '\0');
    size_t bufferSize = size;
    if (zvReadSettingFromRAM(name.c_str(), buffer.data(), &bufferSize, 0, kCallerFlag) != 0)
        throw cantAccess(name);
    return std::string(buffer.data(), strnlen(buffer.data(), size));
}

// The length of an open file, or -1 when it cannot be told.
long fileLength(FILE* pFile)
{
    if (std::fseek(pFile, 0, SEEK_END) != 0)
        return -1;
    const long length = std::ftell(pFile);
    if (std::fseek(pFile, 0, SEEK_SET) != 0)
        return -1;
    return length;
}

// The block of every setting below "Base", one tag per line. Names that XML cannot carry are left out with
// their descendants: written as they are they would make the whole stored setting unreadable.
std::string buildBlock(const SettingHierarchyMap& hierarchy, const ILogMsgWriter& log)
{
    std::string block = sprintf("<%s>\n<%s %s=\"%s\">\n", kTableElement, kEntryElement, kNameAttribute, kRootSetting);
    std::set<std::string> leftOut;
    walkSettingHierarchy(
        hierarchy, kRootSetting,
        [&](const std::string& name, const std::string& parent) {
            if (leftOut.count(parent) != 0) {
                leftOut.insert(name);
                return;
            }
            if (!isXMLCharacterText(name)) {
                log.writeWarning("%s: setting '%s' and those based on it left out of the hierarchy: its name "
                                 "cannot be stored.\n",
                                 "store", urlEncode(name).c_str());
                leftOut.insert(name);
                return;
            }
            block += sprintf("<%s %s=\"%s\">\n", kEntryElement, kNameAttribute, escapeXMLAttribute(name).c_str());
        },
        [&](const std::string& name) {
            if (leftOut.count(name) == 0)
                block += sprintf("</%s>\n", kEntryElement);
        });
    block += sprintf("</%s>\n</%s>\n", kEntryElement, kTableElement);
    return block;
}

// Inserts block before the second "<PropList" of document; false, and document unchanged, without one.
bool insertBlock(std::string& document, const std::string& block)
{
    const size_t first = document.find(kListTagStart);
    if (first == std::string::npos)
        return false;
    const size_t second = document.find(kListTagStart, first + std::strlen(kListTagStart));
    if (second == std::string::npos)
        return false;
    document.insert(second, block);
    return true;
}

} // namespace

void walkSettingHierarchy(const SettingHierarchyMap& hierarchy, const std::string& root,
                          const std::function<void(const std::string&, const std::string&)>& onEnter,
                          const std::function<void(const std::string&)>& onLeave)
{
    // Children of each parent in name order, as the map is walked in that order.
    std::map<std::string, std::vector<const std::string*>> children;
    for (const auto& [name, parent] : hierarchy)
        children[parent].push_back(&name);

    // Iterative, so that a long chain of parents read from a file cannot exhaust the stack.
    struct Level
    {
        const std::string* pName;
        const std::vector<const std::string*>* pChildren;
        size_t next;
    };
    static const std::vector<const std::string*> kNoChildren;
    const auto childrenOf = [&](const std::string& name) {
        const auto it = children.find(name);
        return it != children.end() ? &it->second : &kNoChildren;
    };
    std::set<std::string> visited{root};
    std::vector<Level> stack{{&root, childrenOf(root), 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.pChildren->size()) {
            const std::string* const pDone = level.pName;
            stack.pop_back();
            if (!stack.empty())
                onLeave(*pDone);
            continue;
        }
        const std::string& child = *(*level.pChildren)[level.next++];
        if (!visited.insert(child).second)
            continue;
        onEnter(child, *level.pName);
        stack.push_back({&child, childrenOf(child), 0});
    }
}

void SettingHierarchyXMLParser::OnParserCreated()
{
    XML_SetElementHandler(getParser(), &CExpatImpl::startElementHandler, &CExpatImpl::endElementHandler);
}

void SettingHierarchyXMLParser::OnStartElement(const XML_Char* name, const XML_Char** attributes)
{
    if (std::strcmp(name, kTableElement) == 0) {
        if (m_tableClosed)
            m_pLog->writeError("%s(%d): ERROR!!! more than one hierarchy tables detected.\n", "OnStartElement",
                               __LINE__);
        else if (m_tableSeen)
            m_pLog->writeError("%s(%d): ERROR!!! Nested hierarchy table detected.\n", "OnStartElement", __LINE__);
        else
            m_tableSeen = true;
        return;
    }
    if (std::strcmp(name, kEntryElement) != 0)
        return;
    std::map<std::string, std::string> values;
    for (size_t i = 0; attributes != nullptr && attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
        values[attributes[i]] = attributes[i + 1];
    const auto it = values.find(kNameAttribute);
    if (it == values.end()) {
        m_pLog->writeError("%s(%d): ERROR: %s element without a name attribute detected.\n", "OnStartElement", __LINE__,
                           name);
        return;
    }
    m_result[it->second] = m_entryStack.empty() ? std::string() : m_entryStack.back();
    m_entryStack.push_back(it->second);
}

void SettingHierarchyXMLParser::OnEndElement(const XML_Char* name)
{
    if (std::strcmp(name, kTableElement) == 0) {
        m_tableClosed = true;
    } else if (std::strcmp(name, kEntryElement) == 0 && !m_entryStack.empty()) {
        m_entryStack.pop_back();
    }
}

std::string SettingHierarchyXMLParser::BuildFileName(const std::string& name, const std::string& extension)
{
    std::vector<std::string> components;
    if (splitString(name, "/\\", components) == 0)
        return name;
    std::vector<std::string> pieces;
    if (splitString(components.back(), ".", pieces) > 1)
        return name;
    return name + extension;
}

void SettingHierarchy::query(const std::string& name, SettingHierarchyMap& hierarchy, uint32_t storageFlags,
                             int /*scope*/) const
{
    hierarchy.clear();
    SettingHierarchyXMLParser parser(m_log);
    if (!parser.create())
        throw std::bad_alloc();
    bool parsed = true;
    if ((storageFlags & sfRAM) != 0) {
        const std::string document = readRAMDocument(name);
        if (document.size() > static_cast<size_t>(INT_MAX))
            throw cantAccess(name);
        parsed = parser.parse(document.data(), static_cast<int>(document.size()), true) != 0;
    } else {
        const FilePtr pFile = openFile(SettingHierarchyXMLParser::BuildFileName(name, ".xml"), "rb");
        if (!pFile)
            throw cantAccess(name);
        const long length = fileLength(pFile.get());
        if (length < 0 || length >= INT_MAX)
            throw cantAccess(name);
        if (length > 0) {
            auto* pBuffer = static_cast<char*>(parser.getBuffer(static_cast<int>(length) + 1));
            if (pBuffer == nullptr)
                throw std::bad_alloc();
            const size_t bytesRead = std::fread(pBuffer, 1, static_cast<size_t>(length), pFile.get());
            pBuffer[bytesRead] = '\0';
            parsed = parser.parseBuffer(static_cast<int>(bytesRead), true) != 0;
        }
    }
    if (!parsed && parser.getErrorCode() != XML_ERROR_NONE)
        m_log.writeError("%s(%d): ERROR!!! XML error: %d(%s).\n", "query", __LINE__,
                         static_cast<int>(parser.getErrorCode()), parser.getErrorString());
    hierarchy = parser.result();
}

void SettingHierarchy::store(const std::string& name, const SettingHierarchyMap& hierarchy, uint32_t storageFlags,
                             int /*scope*/) const
{
    if (hierarchy.empty())
        return;
    const std::string block = buildBlock(hierarchy, m_log);
    if ((storageFlags & sfRAM) != 0) {
        const CGlobalSettingLockScope lock("store");
        std::string document = readRAMDocument(name);
        if (!insertBlock(document, block))
            return;
        if (zvWriteSettingToRAM(name.c_str(), document.c_str(), document.size(), 0, kCallerFlag) != 0)
            throw cantAccess(name);
        return;
    }
    try {
        const CGlobalSettingLockScope lock("store");
        storeInFile(SettingHierarchyXMLParser::BuildFileName(name, ".xml"), block);
    } catch (const Ezv& error) {
        m_log.writeError("%s(%d): %s.\n", "store", __LINE__, error.getErrorString().c_str());
    }
}

void SettingHierarchy::storeInFile(const std::string& fileName, const std::string& block) const
{
    std::string document;
    struct stat status = {};
    {
        const FilePtr pFile = openFile(fileName, "rb");
        if (!pFile) {
            m_log.writeError("%s(%d): Cannot open file %s for reading.\n", "store", __LINE__, fileName.c_str());
            return;
        }
        const long length = fileLength(pFile.get());
        if (length < 0 || fstat(fileno(pFile.get()), &status) != 0) {
            m_log.writeError("%s(%d): Failed to read from file %s.\n", "store", __LINE__, fileName.c_str());
            return;
        }
        std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
        if (length > 0 && std::fread(buffer.data(), static_cast<size_t>(length), 1, pFile.get()) != 1 &&
            std::feof(pFile.get()) == 0) {
            m_log.writeError("%s(%d): Failed to read from file %s.\n", "store", __LINE__, fileName.c_str());
            return;
        }
        document.assign(buffer.data());
    }
    if (!insertBlock(document, block))
        return;

    // Written beside the old file and renamed over it, so that a failed write leaves the old document.
    std::string temporaryName = fileName + ".XXXXXX";
    const int fd = mkstemp(temporaryName.data());
    if (fd < 0) {
        m_log.writeError("%s(%d): Cannot open file %s for writing.\n", "store", __LINE__, fileName.c_str());
        return;
    }
    FilePtr pOut(fdopen(fd, "wb"), &std::fclose);
    if (!pOut) {
        close(fd);
        unlink(temporaryName.c_str());
        m_log.writeError("%s(%d): Cannot open file %s for writing.\n", "store", __LINE__, fileName.c_str());
        return;
    }
    const bool written = fchmod(fd, status.st_mode & 07777) == 0 &&
                         std::fwrite(document.data(), document.size(), 1, pOut.get()) == 1 &&
                         std::fflush(pOut.get()) == 0;
    const bool closed = std::fclose(pOut.release()) == 0;
    if (!written || !closed || std::rename(temporaryName.c_str(), fileName.c_str()) != 0) {
        unlink(temporaryName.c_str());
        m_log.writeError("%s(%d): Failed to write block 1 to file %s.\n", "store", __LINE__, fileName.c_str());
    }
}

int SettingHierarchy::remove(const std::string& /*name*/, uint32_t /*storageFlags*/, int /*scope*/) const
{
    return 0;
}

} // namespace zv
