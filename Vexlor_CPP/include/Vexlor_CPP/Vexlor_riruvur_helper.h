#pragma once

// Helpers over enumerated properties: whether a property accepts a value, and writes that happen only where the
// device allows them, each reported on standard output. And a one-shot white balance at the device's deepest pixel
// format.

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>
#include <vector>

// Whether the property accepts value: with a translation dictionary exactly its values; without one every value
// within the limits it defines.
template <typename TProperty, typename TValue> bool supportsValue(const TProperty& property, const TValue& value)
{
    typedef typename TProperty::value_type TPropertyValue;
    if (property.dictSize() != 0) {
        std::vector<TPropertyValue> values;
        property.getTranslationDictValues(values);
        return std::find(values.begin(), values.end(), static_cast<TPropertyValue>(value)) != values.end();
    }
    if (property.isConstantDefined(Vexlor::acquire::plMinValue) &&
        static_cast<TPropertyValue>(value) < property.read(Vexlor::acquire::plMinValue))
        return false;
    if (property.isConstantDefined(Vexlor::acquire::plMaxValue))
        return !(property.read(Vexlor::acquire::plMaxValue) < static_cast<TPropertyValue>(value));
    return true;
}

// Whether the property's translation dictionary holds text, byte for byte; false without a dictionary.
template <typename TProperty> bool supportsEnumStringValue(const TProperty& property, const std::string& text)
{
    if (property.dictSize() == 0)
        return false;
    std::vector<std::string> texts;
    property.getTranslationDictStrings(texts);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

namespace Vexlor {
namespace acquire {
namespace detail {

// Whether a conditional write may touch the property at all: bound, existing and writable.
inline bool isWritableComponent(const Component& component)
{
    return component.isValid() && (component.flags() & cfWriteAccess) != 0;
}

// "Property '<name>' set to '<value>'." and a line end, flushed.
inline void reportWrite(const Property& property)
{
    std::cout << "Property '" << property.name() << "' set to '" << property.readS() << "'." << std::endl;
}

} // namespace detail
} // namespace acquire
} // namespace Vexlor

// Writes value when the property is bound, writable and accepts it (supportsValue); else does nothing. Unless
// silent, reports the write.
template <typename TProperty, typename TValue>
void conditionalSetProperty(const TProperty& property, const TValue& value, bool silent = false)
{
    if (!Vexlor::acquire::detail::isWritableComponent(property) || !supportsValue(property, value))
        return;
    property.write(static_cast<typename TProperty::value_type>(value));
    if (!silent)
        Vexlor::acquire::detail::reportWrite(property);
}

// Writes the entry named text when the property is bound, writable and its dictionary holds that name; else does
// nothing. Unless silent, reports the write.
template <typename TProperty>
void conditionalSetEnumPropertyByString(const TProperty& property, const std::string& text, bool silent = false)
{
    if (!Vexlor::acquire::detail::isWritableComponent(property) || !supportsEnumStringValue(property, text))
        return;
    property.writeS(text);
    if (!silent)
        Vexlor::acquire::detail::reportWrite(property);
}

namespace Vexlor {
namespace acquire {

namespace detail {

// The deepest pixel format among the names of a "PixelFormat" dictionary: with a name holding "Bayer" the names
// "Bayer<pattern><bits>" of the pattern that follows the first "Bayer", else the names "Mono<bits>"; of those the one
// with the most bits. Empty when there is none.
inline std::string deepestPixelFormatName(const std::vector<std::string>& names)
{
    std::string prefix = "Mono";
    for (const std::string& name : names) {
        const size_t bayer = name.find("Bayer");
        if (bayer != std::string::npos) {
            prefix = name.substr(bayer, 7);
            break;
        }
    }
    // More digits than this are no bit depth.
    constexpr size_t kMaxDigits = 4;
    std::string deepest;
    int deepestBits = -1;
    for (const std::string& name : names) {
        if (name.size() <= prefix.size() || name.size() > prefix.size() + kMaxDigits ||
            name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        const int bits = std::stoi(digits);
        if (bits > deepestBits) {
            deepestBits = bits;
            deepest = name;
        }
    }
    return deepest;
}

} // namespace detail

class WhiteBalancer
{
public:
    // Calibrates the white balance of the device on one image at its deepest pixel format and brings its setting
    // back from the in-memory store: a GenICam device gets the measured gains as its balance ratios (red and blue
    // over green), any other device in its first user white balance setting ("WhiteBalanceSettings-1"). A wait that
    // fails, a request that does not end well, a calibration result other than OK (an image too dark or too bright)
    // or a green gain of 0 raises EDeviceManager after the setting was brought back, and no gain is written. Nothing else may acquire from the device meanwhile.
    static void highQualityWhiteBalance(Device* pDev)
    {
        const FunctionInterface functions(pDev);
        const ImageProcessing processing(pDev, "Base");
        functions.saveCurrentSettingOnStack(sfRAM);
        const DeviceComponentLocator settings(pDev, dmltSetting);
        EnumPropertyI64<long long> pixelFormat;
        settings.bindComponent(pixelFormat, "PixelFormat");
        std::vector<std::string> formats;
        pixelFormat.getTranslationDictStrings(formats);
        const std::string deepest = detail::deepestPixelFormatName(formats);
        if (!deepest.empty()) {
            try {
                pixelFormat.writeS(deepest);
            } catch (const VexlorRiruvurException&) {
                // The device keeps its pixel format.
            }
        }
        EnumPropertyF<double> balanceRatio;
        EnumPropertyI64<long long> balanceRatioSelector;
        settings.bindComponent(balanceRatio, "BalanceRatio");
        settings.bindComponent(balanceRatioSelector, "BalanceRatioSelector");
        if (hasBalanceRatios(*pDev, balanceRatio, balanceRatioSelector)) {
            try {
                writeRatios(balanceRatioSelector, balanceRatio, 1.0, 1.0);
            } catch (const VexlorRiruvurException&) {
                // The ratios stay as they are.
            }
        }
        processing.whiteBalance.write(wbpUser1);
        processing.whiteBalanceCalibration.write(wbcmNextFrame);

        std::string failure;
        int failureCode = DMR_EXECUTION_FAILED;
        functions.imageRequestSingle();
        functions.acquisitionStart();
        const int requestNr = functions.imageRequestWaitFor(kWaitTimeout_ms);
        if (requestNr < 0) {
            failureCode = requestNr;
            failure = "the wait for the calibration image failed(" + std::to_string(requestNr) + ")";
        } else {
            if (static_cast<unsigned int>(requestNr) >= functions.requestCount())
                functions.updateRequests();
            const Request* pRequest = functions.getRequest(requestNr);
            if (pRequest->result.read() != rrOK)
                failure = "the calibration image's request ended with '" + pRequest->result.readS() + "'";
            functions.imageRequestUnlock(requestNr);
        }
        functions.acquisitionStop();
        const WhiteBalanceSettings& userSet = processing.getWhiteBalanceSettings(0);
        const double red = userSet.redGain.read();
        const double green = userSet.greenGain.read();
        const double blue = userSet.blueGain.read();
        // A calibration that could not measure (too dark, too bright) leaves the gains as they were.
        if (failure.empty() && userSet.wbResult.isValid()) {
            const TBayerWhiteBalanceResult result = userSet.wbResult.read();
            if (result != bwbrOK && result != bwbrUnknown)
                failure = "the calibration reported '" + userSet.wbResult.readS() + "'";
        }
        if (failure.empty() && green == 0.0)
            failure = "the measured green gain is 0";

        const std::vector<std::string> stack = functions.getSettingStack();
        if (!stack.empty() && DMR_LoadSetting(functions.hDrv(), stack.back().c_str(), sfRAM, sUser) == 0)
            functions.deleteSettingFromStack();
        if (!failure.empty())
            ExceptionFactory::raiseException("highQualityWhiteBalance", __LINE__, static_cast<TDMR_ERROR>(failureCode),
                                             "The white balance calibration failed: " + failure);
        if (hasBalanceRatios(*pDev, balanceRatio, balanceRatioSelector)) {
            writeRatios(balanceRatioSelector, balanceRatio, red / green, blue / green);
        } else {
            userSet.redGain.write(red);
            userSet.greenGain.write(green);
            userSet.blueGain.write(blue);
        }
    }

private:
    // How long the calibration image may take.
    static constexpr int kWaitTimeout_ms = 8000;

    static bool hasBalanceRatios(const Device& dev, const EnumPropertyF<double>& ratio,
                                 const EnumPropertyI64<long long>& selector)
    {
        return dev.interfaceLayout.isValid() && dev.interfaceLayout.read() == dilGenICam && ratio.isValid() &&
               selector.isValid();
    }
    static void writeRatios(const EnumPropertyI64<long long>& selector, const EnumPropertyF<double>& ratio, double red,
                            double blue)
    {
        selector.writeS("Red");
        ratio.write(red);
        selector.writeS("Blue");
        ratio.write(blue);
    }
};

} // namespace acquire
} // namespace Vexlor
