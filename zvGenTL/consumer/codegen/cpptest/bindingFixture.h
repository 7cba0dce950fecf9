#pragma once

#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvaneObjects.h"

#include <cstdint>
#include <string>

// The list the binding test generates its header from, built once by the header writer at build time and again
// below the test device's setting "Base" by the test program, which then binds the generated class to it.
namespace zv::bindingfixture {

constexpr const char* kListName = "BindingFeatures";
constexpr const char* kDeviceNamespace = "Riruvur_Binding_1";
constexpr int64_t kWidth = 640;
constexpr int32_t kPixelFormatRGB8 = 2;
constexpr double kGain = 1.5;
constexpr const char* kDeviceName = "binding camera";

inline int answerSeven(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 7;
}

// The list below the list component hParent; its entry.
inline HOBJ build(HOBJ hParent)
{
    namespace tc = zv::treecalls;
    constexpr uint32_t kFlags = cfReadAccess | cfWriteAccess;
    const HOBJ hList = CComponentAccessor(hParent).createList(kListName, 0, kFlags, tc::kFirstFreeIndex);
    CComponentAccessor(hList).setDocString("Features the generated class binds");
    const HOBJ hFeatures = tc::listOf(hList);
    const HOBJ hWidth = tc::registerProp(hFeatures, "Width", tc::kTypeInt64, kFlags, tc::kAppendIndex);
    tc::writeInt64(hWidth, kWidth);
    const HOBJ hFormat = tc::registerProp(hFeatures, "PixelFormat", tc::kTypeInt32, kFlags, tc::kAppendIndex);
    tc::addTranslation(hFormat, "Mono8", 1);
    tc::addTranslation(hFormat, "RGB8", kPixelFormatRGB8);
    tc::writeInt32(hFormat, kPixelFormatRGB8);
    tc::writeDouble(tc::registerProp(hFeatures, "Gain-Raw", tc::kTypeDouble, kFlags, tc::kAppendIndex), kGain);
    tc::registerMethod(hFeatures, "AcquisitionStart@i", answerSeven, nullptr, cfReadAccess, tc::kAppendIndex);
    const HOBJ hNested = CComponentAccessor(hList).createList("Nested", 0, kFlags);
    tc::writeString(tc::registerProp(tc::listOf(hNested), "DeviceName", tc::kTypeString, kFlags, tc::kAppendIndex),
                    kDeviceName);
    return hList;
}

} // namespace zv::bindingfixture
