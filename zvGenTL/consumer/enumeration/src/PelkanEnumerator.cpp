// The enumerator's producers: found on the search path, loaded, checked and configured.
#include "gentlconsumer/PelkanEnumerator.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/customFeaturesFile.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlconsumer/GenICamAdapterTLI.h"
#include "gentlconsumer/GenTLPort.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/genTLInfoQueries.h"
#include "kelvane/kelvaneSettings.h"
#include "osAbstraction/fileSystemHelpers.h"
#include "pelkanEnumeratorText.h"

#include <algorithm>
#include <cstdarg>
#include <set>

namespace zv {

namespace {

using namespace treecalls;

constexpr const char* kFrameworkName = "Vexlor Diridor";
constexpr const char* kInitName = "Init";
constexpr const char* kFeatureSectionName = "trevant";
// Translation dictionaries, and values written whatever the file's access rights say.
constexpr unsigned int kFeaturesImportFlags = sfTranslationDicts | sfIgnoreWriteAccess;
constexpr int kFeaturesImportStorage = 0;
constexpr const char* kProducerFilePattern = "*.cti";
// Producers whose interface property lists break them.
constexpr const char* kNoInterfaceListsMarker = "ximea.gentl";
// The maker's producers of this kind need a newer library version and a version text.
constexpr const char* kIncompatibleVendorMarker = "Torvane";
constexpr const char* kIncompatibleTLTypeMarker = "Mixed";
constexpr int32_t kFirstCompatibleMajor = 3;

// The imported features file: a free list of the property tree, deleted with everything in it at the end of the
// scope.
struct ImportedFeaturesFile
{
    ImportedFeaturesFile() = default;
    ImportedFeaturesFile(const ImportedFeaturesFile&) = delete;
    ImportedFeaturesFile& operator=(const ImportedFeaturesFile&) = delete;
    ~ImportedFeaturesFile()
    {
        if (hOwner != INVALID_ID)
            zvPropListDelete(hOwner, kCallerFlag);
    }

    HOBJ hOwner = INVALID_ID;
    HOBJ hImported = kAppendIndex;
};

std::vector<std::string> readStringValues(HOBJ hProperty)
{
    const uint32_t count = getParam(hProperty, pidValueCount).value.uintRep;
    std::vector<std::string> values;
    for (uint32_t i = 0; i < count; ++i)
        values.push_back(CComponentAccessor(hProperty).readString(static_cast<int>(i)));
    return values;
}

HOBJ findProperty(HOBJ hSection, const char* pName)
{
    return CComponentAccessor(hSection).findComponent(pName, smIgnoreLists | smIgnoreMethods, 0);
}

bool endsWithNoCase(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && compareNoCase(text.substr(text.size() - suffix.size()), suffix) == 0;
}

} // namespace

std::string toLowerText(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void writeAlwaysTo(const ILogMsgWriter* pLog, const char* format, ...)
{
    if (pLog == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::string text;
    vsprintfAssign(text, format, args);
    va_end(args);
    if (const auto* pWriter = dynamic_cast<const LogMsgWriter*>(pLog); pWriter != nullptr)
        pWriter->writeAlways("%s", text.c_str());
    else
        pLog->writeImportantInformation("%s", text.c_str());
}

PelkanEnumerator::ProducerData::ProducerData(std::unique_ptr<GenTLProducerAdapter> pAdapter)
    : pProducer(std::move(pAdapter))
{
}

PelkanEnumerator::ProducerData::~ProducerData()
{
    interfaces.clear();
    pProducer.reset();
}

PelkanEnumerator::PelkanEnumerator(HOBJ hDeviceList, const ILogMsgWriter* pLogWriter)
    : DeviceEnumerator(hDeviceList, pLogWriter), m_ownProducerSearchName(GetOwnProducerFileName()),
      m_pPassLock(std::make_shared<PassLock>())
{
    m_pPassLock->pEnumerator = this;
}

PelkanEnumerator::~PelkanEnumerator()
{
    {
        // A callback running on another thread ends first; later ones find no enumerator.
        const std::scoped_lock lock(m_pPassLock->mutex);
        m_pPassLock->pEnumerator = nullptr;
    }
    SaveConfigurationData();
    RemoveConfigurationMethods();
    RemoveGetInfoFromZVUFile();
    for (const auto& pProducerData : m_producers) {
        ReleaseProducerFeatures(*pProducerData);
        for (auto& [interfaceID, pPortData] : pProducerData->interfaces)
            CloseInterface(*pProducerData->pProducer, *pPortData, "~PelkanEnumerator");
        const std::scoped_lock lock(m_interfacesMutex);
        pProducerData->interfaces.clear();
    }
    m_producers.clear();
}

const std::string& PelkanEnumerator::GetOwnProducerFileName()
{
    static const std::string fileName = "zvGenTLProducer.cti";
    return fileName;
}

bool PelkanEnumerator::ShouldLoadProducer(const std::string& fileName) const
{
    if (fileName.empty())
        return false;
    const std::string name = toLowerText(fileName);
    for (const std::string& entry : m_producersToIgnore) {
        if (toLowerText(entry).compare(0, name.size(), name) == 0)
            return false;
    }
    return true;
}

bool PelkanEnumerator::IsProducerIncompatible(GenTLProducerAdapter& producer) const
{
    const std::string vendor = GetSystemStringInfo(m_pLogWriter, &producer, TL_INFO_VENDOR);
    if (vendor.find(kIncompatibleVendorMarker) == std::string::npos)
        return false;
    const std::string tlType = GetSystemStringInfo(m_pLogWriter, &producer, TL_INFO_TLTYPE);
    if (tlType.find(kIncompatibleTLTypeMarker) == std::string::npos)
        return false;
    return producer.GetLibraryVersion().major < kFirstCompatibleMajor ||
           GetSystemStringInfo(m_pLogWriter, &producer, TL_INFO_VERSION).empty();
}

bool PelkanEnumerator::CanCreateInterfaceLists(const std::string& fileName)
{
    return toLowerText(fileName).find(kNoInterfaceListsMarker) == std::string::npos;
}

void PelkanEnumerator::Init()
{
    bool unlockProductionFeatures = false;
    ReadFeaturesFile(unlockProductionFeatures);
    bool ownProducerLoaded = false;
    LoadProducersFromSearchPath(ownProducerLoaded);
    if (!ownProducerLoaded)
        LoadOwnProducerBySearchName();
    SetVendorParameters(unlockProductionFeatures);
}

void PelkanEnumerator::ReadFeaturesFile(bool& unlockProductionFeatures)
{
    unlockProductionFeatures = false;
    if (!CustomFeaturesFileExists())
        return;
    ImportedFeaturesFile features;
    check(CComponentAccessor(INVALID_ID), zvPropListCreate(&features.hOwner, "trevantEnumeratorFeatures", 0,
                                                           cfReadAccess | cfWriteAccess, kCallerFlag));
    {
        const CGlobalSettingLockScope lock(kInitName);
        check(features.hOwner,
              zvPropListImportEx(features.hOwner, &features.hImported, GetCustomFeaturesFilePath(std::string()).c_str(),
                                 kFeaturesImportFlags, kFeaturesImportStorage, kCallerFlag));
    }
    const HOBJ hSection = CComponentAccessor(features.hImported)
                              .findComponent(kFeatureSectionName, smIgnoreProperties | smIgnoreMethods, 0);
    if (hSection == INVALID_ID)
        return;
    try {
        if (const HOBJ hMACs = findProperty(hSection, "MACsToTreatAszvPelkan-S"); hMACs != INVALID_ID) {
            for (const std::string& mac : readStringValues(hMACs))
                m_MACsToTreatAsPelkanS.insert(toLowerText(mac));
        }
        if (const HOBJ hIgnore = findProperty(hSection, "ProducersToIgnore"); hIgnore != INVALID_ID) {
            for (const std::string& name : readStringValues(hIgnore))
                m_producersToIgnore.insert(name);
        }
        if (const HOBJ hUnlock = findProperty(hSection, "UnlockProductionFeatures"); hUnlock != INVALID_ID)
            unlockProductionFeatures = readInt32(hUnlock) != 0;
    } catch (const Ezv&) {
        unlockProductionFeatures = false;
    }
}

void PelkanEnumerator::LoadProducersFromSearchPath(bool& ownProducerLoaded)
{
    std::vector<std::string> directories;
    GetGenTLProducerSearchPath(directories);
    std::set<std::string> loadedNames;
    for (std::string directory : directories) {
        if (directory.empty())
            continue;
        appendPathSeparator(directory);
        for (const std::string& fileName : getFilesMatchingPattern(directory + kProducerFilePattern)) {
            if (loadedNames.count(fileName) != 0) {
                m_pLogWriter->writeInformation("%s: Skipped processing of GenTL producer '%s' from '%s' as a file with "
                                               "the same name has already been processed.\n",
                                               kInitName, fileName.c_str(), directory.c_str());
                continue;
            }
            if (!ShouldLoadProducer(fileName)) {
                m_pLogWriter->writeInformation(
                    "%s: GenTL producer '%s' found at '%s' will not be loaded because it either is listed in the "
                    "'ProducersToIgnore' property or is known to crash %s because of compatibility issues.\n",
                    kInitName, fileName.c_str(), directory.c_str(), kFrameworkName);
                continue;
            }
            std::unique_ptr<GenTLProducerAdapter> pAdapter;
            try {
                pAdapter = std::make_unique<GenTLProducerAdapter>(m_pLogWriter, directory + fileName);
            } catch (const Ezv& e) {
                m_pLogWriter->writeError("%s: Could not load GenTL producer '%s' from '%s': %s(%d).\n", kInitName,
                                         fileName.c_str(), directory.c_str(), e.getErrorString().c_str(),
                                         e.getErrorCode());
                continue;
            }
            if (!pAdapter->m_boOpen) {
                m_pLogWriter->writeInformation("%s: GenTL producer '%s' found at '%s' is not usable with this version "
                                               "of the %s framework and will not be loaded: %s.\n",
                                               kInitName, fileName.c_str(), directory.c_str(), kFrameworkName,
                                               pAdapter->GetOpenFailureText().c_str());
                continue;
            }
            if (IsProducerIncompatible(*pAdapter)) {
                m_pLogWriter->writeInformation("%s: GenTL producer '%s' found at '%s' is not compatible with this "
                                               "version of the %s framework and will not be loaded.\n",
                                               kInitName, fileName.c_str(), directory.c_str(), kFrameworkName);
                continue;
            }
            const uint16_t major = pAdapter->m_genTLVersionMajor;
            const uint16_t minor = pAdapter->m_genTLVersionMinor;
            auto pProducerData = std::make_unique<ProducerData>(std::move(pAdapter));
            pProducerData->createInterfaceLists = CanCreateInterfaceLists(fileName);
            const bool createInterfaceLists = pProducerData->createInterfaceLists;
            m_producers.push_back(std::move(pProducerData));
            writeAlwaysTo(m_pLogWriter,
                          "%s: GenTL producer '%s' found and loaded from '%s'. It implements version %u.%u of the "
                          "GenTL standard according to its exported interface. Interface property lists will %sbe "
                          "created!\n",
                          kInitName, fileName.c_str(), directory.c_str(), static_cast<unsigned>(major),
                          static_cast<unsigned>(minor), createInterfaceLists ? "" : "NOT ");
            loadedNames.insert(fileName);
            if (endsWithNoCase(fileName, GetOwnProducerFileName())) {
                ownProducerLoaded = true;
                MoveLastProducerToFront();
            }
        }
    }
}

void PelkanEnumerator::LoadOwnProducerBySearchName()
{
    const std::string& name = GetOwnProducerFileName();
    std::unique_ptr<GenTLProducerAdapter> pAdapter;
    try {
        pAdapter = std::make_unique<GenTLProducerAdapter>(m_pLogWriter, m_ownProducerSearchName);
    } catch (const Ezv& e) {
        m_pLogWriter->writeError("%s: Could not load our own GenTL producer '%s' from the systems search path: %s(%d). "
                                 "Our own GenTL producer will not be available.\n",
                                 kInitName, name.c_str(), e.getErrorString().c_str(), e.getErrorCode());
        return;
    }
    // Unlike the search-path copies, this one is not taken when GCInitLib or TLOpen failed: the passes would call a
    // producer without an open transport layer.
    if (!pAdapter->m_boOpen) {
        m_pLogWriter->writeInformation("%s: GenTL producer '%s' found at '%s' is not usable with this version of the "
                                       "%s framework and will not be loaded: %s.\n",
                                       kInitName, name.c_str(), pAdapter->GetLibraryPath(), kFrameworkName,
                                       pAdapter->GetOpenFailureText().c_str());
        return;
    }
    if (IsProducerIncompatible(*pAdapter)) {
        m_pLogWriter->writeInformation("%s: GenTL producer '%s' found at '%s' is not compatible with this version of "
                                       "the %s framework and will not be loaded.\n",
                                       kInitName, name.c_str(), pAdapter->GetLibraryPath(), kFrameworkName);
        return;
    }
    const std::string path = pAdapter->GetLibraryPath();
    m_producers.push_back(std::make_unique<ProducerData>(std::move(pAdapter)));
    MoveLastProducerToFront();
    writeAlwaysTo(m_pLogWriter, "%s: GenTL producer '%s' found and loaded from '%s'.\n", kInitName, name.c_str(),
                  path.c_str());
}

void PelkanEnumerator::MoveLastProducerToFront()
{
    if (m_producers.size() > 1)
        std::swap(m_producers.front(), m_producers.back());
}

void PelkanEnumerator::SetVendorParameters(bool unlockProductionFeatures) const
{
    for (const auto& pProducerData : m_producers) {
        const GenTLProducerAdapter& producer = *pProducerData->pProducer;
        // An own producer without the setter is not asked (the binding leaves optional functions null).
        if (producer.m_producerKind != GenTLProducerAdapter::kProducerKindOwn || producer.pTLIZV_GCSetParam_ == nullptr)
            continue;
        INFO_DATATYPE dataType = INFO_DATATYPE_UNKNOWN;
        uint8_t legacyModeEnable = 1;
        size_t bufSize = sizeof(legacyModeEnable);
        GC_ERROR result = producer.pTLIZV_GCSetParam_(TL_INFO_LEGACY_MODE, &dataType, &legacyModeEnable, &bufSize);
        if (result != GC_ERR_SUCCESS)
            producer.LogCallFailure(kInitName, "pTLIZV_GCSetParam_",
                                    "( GenTL::TL_INFO_LEGACY_MODE, &dataType, &legacyModeEnable, &bufSize )", result);
        if (!unlockProductionFeatures)
            continue;
        dataType = INFO_DATATYPE_UNKNOWN;
        uint8_t unlock = 1;
        bufSize = sizeof(unlock);
        result = producer.pTLIZV_GCSetParam_(TL_INFO_PRODUCTION_FEATURES_UNLOCKED, &dataType, &unlock, &bufSize);
        if (result != GC_ERR_SUCCESS)
            producer.LogCallFailure(
                kInitName, "pTLIZV_GCSetParam_",
                "( GenTL::TL_INFO_PRODUCTION_FEATURES_UNLOCKED, &dataType, &unlockProductionFeatures, &bufSize )",
                result);
    }
}

} // namespace zv
