#include "kelvane/kelvaneObjects.h"

#include "CAccessToken.h"
#include "CCallback.h"
#include "CCallbackComponentChanged.h"
#include "CCallbackPropertyAccess.h"
#include "CComponent.h"
#include "CMethod.h"
#include "CPropList.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "callbackHandles.h"
#include "exportHelpers.h"
#include "kelvaneFrame.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace zv {
namespace {

using capi::indexOf;

CComponent& componentOf(HOBJ handle)
{
    return decodeComponent(decodeList(handle), indexOf(handle), false);
}

CCallback& callbackFromHandle(uint64_t callbackHandle)
{
    return callbackOf(callbackHandles(), callbackHandle);
}

// Registers the new callback and returns its handle (type in bits 16-31, slot in bits 0-15).
uint64_t registerCallback(std::unique_ptr<CCallback> pCallback)
{
    const uint16_t slot = callbackHandles().registerObject(pCallback.get());
    const uint64_t handle = (static_cast<uint64_t>(pCallback->type()) << 16) | slot;
    pCallback.release();
    return handle;
}

// Publishes the feature indexes from position index on as handles of the list listID.
void copyFeatureHandles(const std::vector<uint16_t>& features, uint16_t listID, int32_t index, HOBJ* pFeatures,
                        size_t* pFeatureCount)
{
    if (!pFeatureCount)
        throw EInvalidInputParameter("Invalid input parameters: 'pFeatureCount' is invalid");
    const size_t count = features.size();
    if (!pFeatures) {
        *pFeatureCount = count;
        return;
    }
    if (index < 0)
        throw EInvalidInputParameter(
            zv::sprintf("Invalid input parameters: 'index' must not be smaller than 0(is: %d)", index));
    if (count != 0 && static_cast<size_t>(index) >= count)
        throw EInvalidInputParameter(zv::sprintf("Invalid input parameters: 'index' must not be greater of equal "
                                                 "then the number of selected features(is: %d, max: %u)",
                                                 index, static_cast<unsigned>(count - 1)));
    const size_t first = std::min(static_cast<size_t>(index), count);
    const size_t written = std::min(*pFeatureCount, count - first);
    for (size_t i = 0; i < written; ++i)
        pFeatures[i] = CPropList::makeHandle(listID, features[first + i]);
    *pFeatureCount = count;
}

void getFeatures(HOBJ hObj, int32_t index, HOBJ* pFeatures, size_t* pFeatureCount, bool selected)
{
    CPropList& list = decodeList(hObj);
    const CComponent& component = decodeComponent(list, indexOf(hObj), false);
    const auto& shared = *component.sharedData();
    copyFeatureHandles(selected ? shared.selectedFeatures() : shared.selectingFeatures(), list.listID(), index,
                       pFeatures, pFeatureCount);
}

} // namespace
} // namespace zv

extern "C" KELVANE_API int zvCompRegisterCallback(HOBJ hObj, HOBJ hMethod, int32_t callbackType, int)
{
    return zv::cFrame(__func__, [&] {
        zv::CMethod& method = zv::decodeMethod(zv::decodeList(hMethod), zv::capi::indexOf(hMethod), false);
        zv::componentOf(hObj).setChangeHandler(&method, static_cast<uint32_t>(callbackType));
    });
}

extern "C" KELVANE_API int zvCompRestoreDefault(HOBJ hObj, int accessSelector)
{
    return zv::cFrame(__func__, [&] {
        zv::decodeList(hObj).restoreDefault(zv::capi::indexOf(hObj), zv::CAccessToken::fromSelector(accessSelector));
    });
}

extern "C" KELVANE_API int zvCompCreateCallback(int32_t callbackType, ZvMethodFunction pFunction,
                                                const ParamRecord* pUserParams, size_t userParamCount,
                                                uint64_t* pCallbackHandle, int)
{
    return zv::cFrame(__func__, [&] {
        if (callbackType < ctPropRead || callbackType > ctUpdateRequest)
            throw zv::EInvalidInputParameter(zv::sprintf("Unsupported callback type(%d)", callbackType));
        zv::capi::requirePointer(pCallbackHandle);
        if (userParamCount > 0)
            zv::capi::requirePointer(pUserParams);
        *pCallbackHandle = zv::registerCallback(std::make_unique<zv::CCallbackPropertyAccess>(
            static_cast<uint32_t>(callbackType), pFunction, pUserParams, userParamCount));
    });
}

extern "C" KELVANE_API int zvCompCreateFeatureChangedCallback(ZvComponentChangedFunction pFunction,
                                                              const ParamRecord* pUserParams, size_t userParamCount,
                                                              uint64_t* pCallbackHandle, int)
{
    return zv::cFrame(__func__, [&] {
        zv::capi::requirePointer(pCallbackHandle);
        if (userParamCount > 0)
            zv::capi::requirePointer(pUserParams);
        *pCallbackHandle = zv::registerCallback(
            std::make_unique<zv::CCallbackComponentChanged>(pFunction, pUserParams, userParamCount));
    });
}

extern "C" KELVANE_API int zvCompDeleteCallback(uint64_t callbackHandle, int)
{
    return zv::cFrame(__func__, [&] {
        zv::CCallback& callback = zv::callbackFromHandle(callbackHandle);
        auto& manager = zv::callbackHandles();
        manager.unregisterObject(manager.getHandle(&callback));
        // A run in progress holds a reference of its own and deletes the callback when it ends.
        if (callback.release() == 0)
            delete &callback;
    });
}

extern "C" KELVANE_API int zvCompAttachCallback(HOBJ hObj, uint64_t callbackHandle, int)
{
    return zv::cFrame(__func__, [&] {
        zv::CComponent& component = zv::componentOf(hObj);
        zv::CCallback& callback = zv::callbackFromHandle(callbackHandle);
        if ((callback.type() == ctPropRead || callback.type() == ctPropWrite) && !component.isProperty())
            throw zv::ENotAProperty(zv::sprintf("%s(0x%08x), ", component.name().c_str(), hObj));
        component.attachCallback(&callback);
    });
}

extern "C" KELVANE_API int zvCompDetachCallback(HOBJ hObj, uint64_t callbackHandle, int)
{
    return zv::cFrame(__func__, [&] {
        zv::CComponent& component = zv::componentOf(hObj);
        const zv::CCallback& callback = zv::callbackFromHandle(callbackHandle);
        component.configureCallback(callback.type(), nullptr);
    });
}

extern "C" KELVANE_API int zvCompAddSelectedFeature(HOBJ hObj, HOBJ hSelected, int accessSelector)
{
    return zv::cFrame(__func__, [&] {
        zv::CComponent& component = zv::componentOf(hObj);
        zv::CComponent& selected = zv::componentOf(hSelected);
        component.addSelectedFeature(selected, zv::CAccessToken::fromSelector(accessSelector));
    });
}

extern "C" KELVANE_API int zvCompAddSelectingFeature(HOBJ hObj, HOBJ hSelecting, int accessSelector)
{
    return zv::cFrame(__func__, [&] {
        zv::CComponent& selecting = zv::componentOf(hSelecting);
        zv::CComponent& component = zv::componentOf(hObj);
        selecting.addSelectedFeature(component, zv::CAccessToken::fromSelector(accessSelector));
    });
}

extern "C" KELVANE_API int zvCompGetSelectedFeatures(HOBJ hObj, int32_t index, HOBJ* pFeatures, size_t* pFeatureCount,
                                                     int)
{
    return zv::cFrame(__func__, [&] { zv::getFeatures(hObj, index, pFeatures, pFeatureCount, true); });
}

extern "C" KELVANE_API int zvCompGetSelectingFeatures(HOBJ hObj, int32_t index, HOBJ* pFeatures, size_t* pFeatureCount,
                                                      int)
{
    return zv::cFrame(__func__, [&] { zv::getFeatures(hObj, index, pFeatures, pFeatureCount, false); });
}
