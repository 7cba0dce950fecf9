/*
 * Gives image processing stages their common services: creating and finding feature lists,
 * registering change handlers, logging, and preparing and running a filter. A derived stage
 * creates its list and handlers while it is constructed with a driver, looks the list up again
 * through the process head in Prepare, and calls PrepareFilter there before ExecuteFilter runs the
 * image. Stages without a driver can still log and execute, but cannot register handlers.
 */
#include "driverframework/CImageProcFunc.h"

#include <set>
#include <vector>

#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/CFltBase.h"
#include "driverframework/CProcHead.h"
#include "driverframework/imageProcessingLists.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

// Flags of a stage's feature list: read and write.
constexpr uint32_t kFeatureListFlags = 3;

const ILogMsgWriter& logWriterOf(const CDriver* pDriver)
{
    // Static because a reference is returned; the object has to outlive the call and any member
    // that keeps the reference.
    static const CDropAllLogWriter dropAll;
    return pDriver ? pDriver->GetLogWriter() : dropAll;
}

} // namespace

// The counter is given GetName() because the name parameter has already been moved into the base
// class by then.
CImageProcFunc::CImageProcFunc(CDriver* pDriver, std::string name)
    : CFuncObj(pDriver, std::move(name)), m_skippedBufferCounter(logWriterOf(pDriver), GetName())
{
}

CImageProcFunc::~CImageProcFunc() = default;

const ILogMsgWriter& CImageProcFunc::GetLogWriter() const
{
    return logWriterOf(GetDriver());
}

void CImageProcFunc::LogHandlerFailure(const char* pOperation, const Ezv& error) const
{
    GetLogWriter().writeError("%s failed (exception: %s(%d))\n", pOperation, error.getErrorString().c_str(),
                              error.getErrorCode());
}

// Returns the entry, not the list behind it, so callers need listOf to register something inside.
HOBJ CImageProcFunc::GetImageProcessingList() const
{
    const CDriver* const pDriver = GetDriver();
    if (!pDriver || !hasComponentAt(pDriver->GetSettingTemplate())) {
        return INVALID_ID;
    }
    const HOBJ hEntry = entryOf(firstEntryOf(pDriver->GetSettingTemplate()), kSettingImageProcessingIndex);
    return hasComponentAt(hEntry) ? hEntry : INVALID_ID;
}

// Creates the list first and then hangs it into the image processing list at entryIndex, the index
// FindFeatureList later needs. The documentation may be null. The result is the entry in the
// parent list.
HOBJ CImageProcFunc::CreateFeatureList(uint32_t entryIndex, const char* pDocumentation)
{
    HOBJ hNewList = INVALID_ID;
    const CComponentAccessor context(GetImageProcessingList());
    check(context, zvPropListCreate(&hNewList, GetName().c_str(), 0, kFeatureListFlags, kCallerFlag));
    const HOBJ hParent = context.hObj() == INVALID_ID ? INVALID_ID : listOf(context.hObj());
    const HOBJ hEntry = CComponentAccessor::registerSubList(context, hParent, hNewList, GetName(), entryIndex);
    if (pDocumentation) {
        setDocString(hEntry, pDocumentation);
    }
    return hEntry;
}

// Returns the first entry of the stage's list, from which entryOf reaches the features by index,
// or INVALID_ID if there is no such list.
HOBJ CImageProcFunc::FindFeatureList(const CProcHead& head, uint32_t entryIndex)
{
    const HOBJ hFirst = head.GetImageProcessingFirstEntry();
    if (hFirst == INVALID_ID) {
        return INVALID_ID;
    }
    const HOBJ hEntry = entryOf(hFirst, entryIndex);
    // A feature of another stage may sit at that entry ("MirrorMode" at 8): no list there.
    const bool isList = existsAt(hEntry) && (getParam(hEntry, pidType).value.uintRep & ctList) == ctList;
    return isList ? firstEntryOf(hEntry) : INVALID_ID;
}

// Registers one method and attaches it to all the given features. The stage passes itself as the
// method's context, so it must stay alive for as long as the callbacks can fire.
HOBJ CImageProcFunc::RegisterChangeHandler(const std::string& name, ZvMethodFunction pTrampoline,
                                           std::initializer_list<HOBJ> features)
{
    CDriver* const pDriver = GetDriver();
    if (!pDriver) {
        throw EInternalError("RegisterChangeHandler: the stage " + GetName() + " has no driver");
    }
    const HOBJ hMethod =
        registerMethod(listOf(pDriver->GetCallbacksList()), name, pTrampoline, this, cfReadAccess, kAppendIndex);
    for (const HOBJ hFeature : features) {
        check(hFeature, zvCompRegisterCallback(hFeature, hMethod, ctChanged, kCallerFlag));
    }
    return hMethod;
}

// Meant to run before CFuncObj::Prepare. A disabled filter announces no input formats, so it puts
// no restriction on the preceding stages, but SetEnable is still called to clear an earlier
// enabled state.
void CImageProcFunc::PrepareFilter(CProcHead& head, CFltBase& filter, bool isEnabled)
{
    if (isEnabled) {
        std::vector<TImageBufferPixelFormat> scratch;
        SetSupportedInputFormats(head, filter.GetSupportedInputFormats(), scratch);
    }
    head.AddIntermediateBuffers(static_cast<uint32_t>(filter.SetEnable(isEnabled)));
}

int CImageProcFunc::ExecuteFilter(CProcHead& head, CFltBase& filter)
{
    int32_t result = CProcHead::srSkipped;
    // The layout the filter returns becomes the current one, and that is what the successor works
    // on.
    head.SetCurrentLayout(filter.Execute(GetDriver(), &head, head.GetCurrentLayout(), result));
    // Filed under the stage's own chain index, so the results of different stages do not overwrite
    // each other.
    head.SetStageResult(GetChainIndex(), static_cast<uint32_t>(result));
    return GetSuccessor() ? GetSuccessor()->Execute(head) : 0;
}

} // namespace zv
