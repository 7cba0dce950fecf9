// The feature lists of a GenTL module's description, loaded through the module's port, and their change handler.
#include "gentlconsumer/GenICamAdapter.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcommon/GenICamURLParser.h"
#include "gentlconsumer/GenICamAdapterTLI.h"
#include "gentlconsumer/GenTLPort.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/descriptionFiles.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/genTLInfoQueries.h"
#include "osAbstraction/dataDirectories.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zv {

namespace {

// Turns the GenICam description of one GenTL module into a connected node map and, given a usable
// parent list, into a feature list in the property tree. CreateFeaturesFromXML drives this: it
// gets the port URL from the producer, takes the description from module memory or a file,
// connects the adapter to a port, then publishes the list with its change handler. Port and
// adapter stay in local owners until publication has succeeded, while PartialPublication records
// what has already entered the tree so that a failure can take it out again.
constexpr const char* kFunctionName = "CreateFeaturesFromXML";
constexpr uint32_t kLocationLocal = 0;
constexpr uint32_t kLocationFile = 2;
constexpr uint32_t kModuleListFlags = cfReadAccess | cfWriteAccess;

// The last component of a path split at '/' and '\'; empty parts do not count.
std::string lastPathComponent(const std::string& path)
{
    std::vector<std::string> parts;
    splitString(path, "/\\", parts);
    // "lib/dev.xml" gives "dev.xml", "lib/" gives "lib", and "/" gives the empty string.
    return parts.empty() ? std::string() : parts.back();
}

// Asks with 4096 bytes and once more with the reported size: if 5000 are needed, the second call
// gets 5000. If the second answer exceeds even that, the result is the empty string rather than a
// truncated path.
std::string genICamDirectory()
{
    std::vector<char> buffer(4096);
    uint32_t needed = getGenICamDirectory(buffer.data(), static_cast<uint32_t>(buffer.size()));
    if (needed > buffer.size()) {
        buffer.resize(needed);
        needed = getGenICamDirectory(buffer.data(), static_cast<uint32_t>(buffer.size()));
    }
    return needed <= buffer.size() ? std::string(buffer.data()) : std::string();
}

// The method of that name in the list hMethodList names, searched at any depth when it is a list component and
// among the list's own entries when it is the list's own handle; INVALID_ID when there is none.
HOBJ findMethod(HOBJ hMethodList, const std::string& name)
{
    // Index bits that are all set mark the list's own handle; any other index names a component.
    if ((hMethodList & treecalls::kIndexMask) != treecalls::kIndexMask)
        return CComponentAccessor(hMethodList).findComponent(name, 0, -1);
    ParamRecord in{};
    in.type = prtString;
    in.value.pcRep = const_cast<char*>(name.c_str());
    ParamRecord out{};
    // Every failure of this query counts as "not found", so the caller goes on to register the
    // method.
    if (zvCompGetParam(hMethodList, pidEntryByName, &in, 1, &out, 1, treecalls::kCallerFlag) != 0)
        return INVALID_ID;
    return out.value.hObj;
}

// Undoes what a failed publication made, newest first; the caller's tree then holds nothing of it.
struct PartialPublication
{
    HOBJ hModuleList = INVALID_ID;
    // Stays INVALID_ID when an existing method was reused, because that one is not this
    // publication's to remove.
    HOBJ hRegisteredMethod = INVALID_ID;

    // Logs an Ezv instead of passing it on, since this runs after the original error was handled
    // and the caller still has to return normally.
    void remove(const ILogMsgWriter& logWriter) const
    {
        try {
            CComponentAccessor(hModuleList).deleteList();
            CComponentAccessor(hRegisteredMethod).unregister();
        } catch (const Ezv& error) {
            logWriter.writeError("%s: ERROR: %s(%d)\n", kFunctionName, error.getErrorString().c_str(),
                                 error.getErrorCode());
        }
    }
};

} // namespace

// The adapter's address is part of the method name, so each live adapter has its own handler and a
// repeated call for the same adapter and list finds the first one. isNew tells the caller whether
// it owns the registration and must undo it on failure.
HOBJ GenICamAdapter::RegisterModuleChangeHandler(GenICamAdapter& adapter, HOBJ hMethodList, uint32_t methodIndex,
                                                 bool& isNew)
{
    const std::string methodName =
        zv::sprintf("GenICamAdapter_%p_PropertyChangedStub@ii", static_cast<void*>(&adapter));
    const HOBJ hMethod = findMethod(hMethodList, methodName);
    isNew = hMethod == INVALID_ID || !treecalls::hasComponentAt(hMethod);
    if (!isNew)
        return hMethod;
    return adapter.RegisterMethod(hMethodList, methodName, &GenICamAdapter::PropertyChangedStub, methodIndex);
}

// INVALID_ID alone does not mean failure: without a usable parent list the port and adapter are
// still handed out, only no list is made. On a real failure both output pointers and phMethod keep
// their previous contents. The caller must keep the port alive as long as the adapter, whose node
// map uses it through a raw pointer.
HOBJ GenICamAdapter::CreateFeaturesFromXML(ILogMsgWriter* pLogWriter, GenTLProducerAdapter* pProducer, PORT_HANDLE hPort,
                                           std::unique_ptr<GenTLPort>& pOutPort,
                                           std::unique_ptr<GenICamAdapterTLI>& pOutAdapter, HOBJ hMethodList,
                                           const std::string& moduleName, const std::string& listName,
                                           uint32_t methodIndex, HOBJ hParentList, uint32_t listIndex, HOBJ* phMethod)
{
    // Declared outside the try block so that port and adapter still exist when the handlers have
    // run and partial.remove takes down the components that refer to the adapter. Locals die in
    // reverse order, so the adapter also goes before its port.
    std::unique_ptr<GenTLPort> pPort;
    std::unique_ptr<GenICamAdapterTLI> pAdapter;
    PartialPublication partial;
    try {
        std::string urls;
        // Returns from here up to the parent list check need no cleanup, because nothing has
        // entered the tree yet.
        if (GetPortURL(pLogWriter, pProducer, hPort, urls) != GC_ERR_SUCCESS)
            return INVALID_ID;
        GenICamURLParserGenTL parser(pLogWriter);
        parser.Parse(urls);
        if (parser.GetResults().empty())
            return INVALID_ID;
        // Only the first URL is used; later ones are not tried when it turns out unusable.
        const PortURLInfo entry = parser.GetResults().front();
        if (entry.scheme == kURLSchemeUnset || entry.fileName.empty() ||
            (entry.scheme == kLocationLocal && entry.fileSize == 0))
            return INVALID_ID;

        // The name of the cached copy of a description from module memory.
        std::string name = entry.fileName;
        if (pProducer->m_producerKind != GenTLProducerAdapter::kProducerKindOwn &&
            name.find_first_of("/\\") != std::string::npos)
            name = lastPathComponent(name);
        if (name.empty())
            return INVALID_ID;
        if (name.find('.') == 0 && name.find('.', 1) == std::string::npos)
            name = moduleName + "Module." + name;
        // The library name keeps equal file names of different producers apart: "/opt/foo.cti" and
        // "dev.xml" give "foo.dev.xml". Only the last extension is dropped, so "a.b.cti" becomes
        // "a.b".
        std::string libraryName = lastPathComponent(pProducer->GetLibraryPath());
        if (const size_t dot = libraryName.rfind('.'); dot != std::string::npos)
            libraryName.resize(dot);
        name = libraryName + "." + name;

        if (entry.scheme != kLocationLocal && entry.scheme != kLocationFile) {
            pLogWriter->writeError("%s: Unsupported description file URL scheme: %d.\n", kFunctionName,
                                   static_cast<int>(entry.scheme));
            return INVALID_ID;
        }

        std::string description;
        bool isZipped = false;
        // The size test comes first because the subtraction in the address test relies on it.
        // Together they keep address plus size within int64_t, which Read takes: for 4096 bytes
        // the highest accepted address is 9223372036854771711.
        if (entry.scheme == kLocationLocal) {
            // Address and length come from the producer: nothing beyond what a node map takes is read.
            if (entry.fileSize > GenApi::DescriptionLimits::kMaxDescriptionBytes ||
                entry.registerAddress >
                    static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - entry.fileSize) {
                pLogWriter->writeError("%s: The description of the '%s' module at 0x%llx(%llu bytes) is larger than "
                                       "%llu bytes or lies outside the register space.\n",
                                       kFunctionName, moduleName.c_str(),
                                       static_cast<unsigned long long>(entry.registerAddress),
                                       static_cast<unsigned long long>(entry.fileSize),
                                       static_cast<unsigned long long>(GenApi::DescriptionLimits::kMaxDescriptionBytes));
                return INVALID_ID;
            }
            pPort = std::make_unique<GenTLPort>(pProducer, hPort);
            description.resize(static_cast<size_t>(entry.fileSize));
            pPort->Read(description.data(), static_cast<int64_t>(entry.registerAddress),
                        static_cast<int64_t>(entry.fileSize));
            // A copy that cannot be written is no reason to refuse the description.
            WriteDescriptionDataToFile(genICamDirectory(), name, description.data(), description.size());
        } else {
            // The description comes from disk here, but the node map still needs a port to reach
            // the module's registers.
            pPort = std::make_unique<GenTLPort>(pProducer, hPort);
            // The URL names the file; the cache name is no file of the description.
            std::vector<char> data;
            if (!ValidateFilename(entry.fileName, isZipped, pLogWriter) ||
                !ReadDescriptionDataFromFile(entry.fileName, data, pLogWriter))
                return INVALID_ID;
            description.assign(data.begin(), data.end());
        }

        pAdapter = std::make_unique<GenICamAdapterTLI>(description, isZipped, pLogWriter);
        const std::string portName = GetPortStringInfo(pLogWriter, pProducer, hPort, PORT_INFO_PORTNAME);
        // The node map keeps the bare pointer; moving the unique_ptr later leaves the port object
        // at the same address, so the connection stays valid.
        pAdapter->GetNodeMap()._Connect(pPort.get(), portName);

        if (hParentList == INVALID_ID || !treecalls::hasComponentAt(hParentList)) {
            pOutPort = std::move(pPort);
            pOutAdapter = std::move(pAdapter);
            return INVALID_ID;
        }

        bool isNewMethod = false;
        const HOBJ hMethod = RegisterModuleChangeHandler(*pAdapter, hMethodList, methodIndex, isNewMethod);
        if (isNewMethod)
            partial.hRegisteredMethod = hMethod;

        HOBJ hNewList = INVALID_ID;
        treecalls::check(hParentList,
                         zvPropListCreate(&hNewList, listName.c_str(), 0, kModuleListFlags, treecalls::kCallerFlag));
        partial.hModuleList = CComponentAccessor::registerSubList(
            CComponentAccessor(hParentList), treecalls::listOf(hParentList), hNewList, listName, listIndex);
        CComponentAccessor(partial.hModuleList)
            .setDocString(zv::sprintf("This list contains features that have been extracted from the GenICam "
                                      "description file of the '%s' module of the GenTL producer library",
                                      moduleName.c_str()))
            .setContentDescriptor(zv::sprintf("Features extracted from the '%s' module of the GenTL producer library",
                                              moduleName.c_str()));
        const HOBJ hResult =
            pAdapter->CreateFeatureListsFromRootCategories(partial.hModuleList, hMethod, false, ExcludedFeatureNames());
        // Outputs are written only after the last step that can fail, which leaves them untouched
        // when an exception is caught.
        if (phMethod != nullptr)
            *phMethod = hMethod;
        pOutPort = std::move(pPort);
        pOutAdapter = std::move(pAdapter);
        return hResult;
    } catch (const Ezv& error) {
        pLogWriter->writeError("%s: ERROR: %s(%d)\n", kFunctionName, error.getErrorString().c_str(),
                               error.getErrorCode());
    } catch (const GenICam::GenericException& exception) {
        LogGenICamException(exception, kFunctionName, __LINE__, *pLogWriter);
    }
    // The components made so far point at the adapter: they go before it does.
    partial.remove(*pLogWriter);
    return INVALID_ID;
}

} // namespace zv
