#pragma once

// Typed access to the fixed lists of a driver: "System", the image request controls, "Info" and "Statistics".
// Constructing a wrapper opens the device when needed; a feature the driver does not publish leaves its member
// unbound (isValid() false) and raises nothing.

#include "Vexlor_CPP/riruvur/devices.h"

#include <string>

namespace Vexlor {
namespace acquire {

class SystemSettings : public ComponentCollection
{
public:
    explicit SystemSettings(Device* pDev) : ComponentCollection(pDev)
    {
        DeviceComponentLocator locator(pDev, dmltSystemSettings);
        m_hRoot = locator.searchBase();
        locator.bindComponent(requestCount, "RequestCount");
        locator.bindComponent(acquisitionMode, "AcquisitionMode");
        locator.bindComponent(acquisitionIdleTimeMax_ms, "AcquisitionIdleTimeMax_ms");
        locator.bindComponent(waitForPendingRequestsOnStopEnable, "WaitForPendingRequestsOnStopEnable");
        locator.bindComponent(imageProcessingMode, "ImageProcessingMode");
        locator.bindComponent(imageProcessingMaximumThreadCount, "ImageProcessingMaximumThreadCount");
        locator.bindComponent(imageProcessingOptimization, "ImageProcessingOptimization");
        locator.bindComponent(featurePollingEnable, "FeaturePollingEnable");
        locator.bindComponent(featurePollingInterval_ms, "FeaturePollingInterval_ms");
        locator.bindComponent(methodPollingInterval_ms, "MethodPollingInterval_ms");
        locator.bindComponent(methodPollingMaxRetryCount, "MethodPollingMaxRetryCount");
        locator.bindComponent(genDCParserEnable, "GenDCParserEnable");
    }

    EnumPropertyI<int> requestCount;
    EnumPropertyI<TAcquisitionMode> acquisitionMode;
    EnumPropertyI<int> acquisitionIdleTimeMax_ms;
    EnumPropertyI<TBoolean> waitForPendingRequestsOnStopEnable;
    EnumPropertyI<TImageProcessingMode> imageProcessingMode;
    EnumPropertyI<int> imageProcessingMaximumThreadCount;
    EnumPropertyI<TImageProcessingOptimization> imageProcessingOptimization;
    EnumPropertyI<TBoolean> featurePollingEnable;
    EnumPropertyI<int> featurePollingInterval_ms;
    EnumPropertyI<int> methodPollingInterval_ms;
    EnumPropertyI<int> methodPollingMaxRetryCount;
    EnumPropertyI<TBoolean> genDCParserEnable;
};

// One image request control, by name. The low 16 bits of its handle are its position among the controls, the
// number DMR_ImageRequestSingle takes.
class ImageRequestControl : public ComponentCollection
{
public:
    explicit ImageRequestControl(Device* pDev, const std::string& name = "Base") : ComponentCollection(pDev)
    {
        DeviceComponentLocator locator(pDev, dmltRequestCtrl, name);
        m_hRoot = locator.searchBase();
        locator.bindComponent(mode, "Mode");
        locator.bindComponent(imageCount, "ImageCount");
        locator.bindComponent(setting, "Setting");
        locator.bindComponent(requestQueue, "RequestQueue");
        locator.bindComponent(resultQueue, "ResultQueue");
        locator.bindComponent(requestToUse, "RequestToUse");
    }

    EnumPropertyI<TImageRequestControlMode> mode;
    EnumPropertyI<int> imageCount;
    // One dictionary entry per setting: its name and its list handle.
    EnumPropertyI<int> setting;
    EnumPropertyI<int> requestQueue;
    EnumPropertyI<int> resultQueue;
    EnumPropertyI<int> requestToUse;
};

class Info : public ComponentCollection
{
public:
    explicit Info(Device* pDev) : ComponentCollection(pDev)
    {
        DeviceComponentLocator locator(pDev, dmltInfo);
        m_hRoot = locator.searchBase();
        locator.bindComponent(deviceDriverVersion, "DeviceDriverVersion");
        locator.bindComponent(driverDate, "DriverDate");
        locator.bindComponent(driverVersion, "DriverVersion");
        locator.bindComponent(state, "State");
        locator.bindComponent(loadedSettings, "LoadedSettings");
        locator.bindComponent(logFile, "LogFile");
        locator.bindComponent(systemPhysicalProcessorCount, "SystemPhysicalProcessorCount");
        locator.bindComponent(systemLogicalProcessorCount, "SystemLogicalProcessorCount");
        locator.bindComponent(captureBufferAlignment, "CaptureBufferAlignment");
        locator.bindComponent(recommendedListsForUIs, "RecommendedListsForUIs");
    }

    PropertyS deviceDriverVersion;
    PropertyS driverDate;
    PropertyS driverVersion;
    EnumPropertyI<TDeviceState> state;
    PropertyS loadedSettings;
    PropertyS logFile;
    EnumPropertyI<int> systemPhysicalProcessorCount;
    EnumPropertyI<int> systemLogicalProcessorCount;
    EnumPropertyI<int> captureBufferAlignment;
    PropertyS recommendedListsForUIs;
};

class Statistics : public ComponentCollection
{
public:
    explicit Statistics(Device* pDev) : ComponentCollection(pDev)
    {
        DeviceComponentLocator locator(pDev, dmltStatistics);
        m_hRoot = locator.searchBase();
        locator.bindComponent(resetStatistics, "ResetStatistics@i");
        locator.bindComponent(captureTime_s, "CaptureTime_s");
        locator.bindComponent(bandwidthConsumed, "BandwidthConsumed");
        locator.bindComponent(errorCount, "ErrorCount");
        locator.bindComponent(abortedRequestsCount, "AbortedRequestsCount");
        locator.bindComponent(timedOutRequestsCount, "TimedOutRequestsCount");
        locator.bindComponent(framesPerSecond, "FramesPerSecond");
        locator.bindComponent(frameCount, "FrameCount");
        locator.bindComponent(imageProcTime_s, "ImageProcTime_s");
        locator.bindComponent(formatConvertTime_s, "FormatConvertTime_s");
        locator.bindComponent(queueTime_s, "QueueTime_s");
        locator.bindComponent(lostImagesCount, "LostImagesCount");
        locator.bindComponent(framesIncompleteCount, "FramesIncompleteCount");
        locator.bindComponent(missingDataAverage_pc, "MissingDataAverage_pc");
        locator.bindComponent(retransmitCount, "RetransmitCount");
    }

    Method resetStatistics;
    EnumPropertyF<double> captureTime_s;
    EnumPropertyF<double> bandwidthConsumed;
    EnumPropertyI<int> errorCount;
    EnumPropertyI<int> abortedRequestsCount;
    EnumPropertyI<int> timedOutRequestsCount;
    EnumPropertyF<double> framesPerSecond;
    EnumPropertyI<int> frameCount;
    EnumPropertyF<double> imageProcTime_s;
    EnumPropertyF<double> formatConvertTime_s;
    EnumPropertyF<double> queueTime_s;
    EnumPropertyI<int> lostImagesCount;
    EnumPropertyI<int> framesIncompleteCount;
    EnumPropertyF<double> missingDataAverage_pc;
    EnumPropertyI64<long long> retransmitCount;
};

} // namespace acquire
} // namespace Vexlor
