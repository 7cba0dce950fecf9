#pragma once

#include "gentlconsumer/CPelkanStandardFunc.h"
#include "gentlconsumer/pelkanFlashUpload.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zv {

// The "DeviceSpecific" layout of the maker's S models: the pixel clock, the exposure-controlled trigger modes, the
// frame-rate visibility, the 12-pin connector's two inputs and one output, and the file upload into the camera's
// flash. The constructor builds the whole layout; a failure ends it and passes.
class CPelkanSFunc : public CPelkanStandardFunc
{
public:
    // "Camera" entry of the pixel clock.
    static constexpr uint32_t kCameraPixelClockIndex = 11;
    // Entries of "IOSubSystem" and of an output list.
    static constexpr uint32_t kIODigitalOutputsIndex = 0;
    static constexpr uint32_t kIODigitalInputsIndex = 1;
    static constexpr uint32_t kOutputModeIndex = 0;
    static constexpr uint32_t kOutputStateIndex = 1;
    static constexpr uint32_t kOutputInverterIndex = 2;

    explicit CPelkanSFunc(CDriver* pDriver);
    // Deletes "DigitalOutputs" and "DigitalInputs" and the output method: they point at this object and its line
    // records.
    ~CPelkanSFunc() override;

    // Read callback of the input properties: refreshes hProperty from the camera. User record 0: the function
    // object as a CDeviceFuncObj*.
    static int DigitalInputReadCall(HOBJ hProperty, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                    ParamRecord* pCallerRecords, size_t callerRecordCount);

protected:
    void CreateBaseCustom(HOBJ hList) override;
    double GetOffsetMin_pc() override { return -100.0; }
    // Writes the file named by "SourceFileName" of the "FileExchange" list hMethod lies in into the camera's flash;
    // "LastResult" gets the result text. 0 or a negative driver code.
    int OnDoFileUpload(int hMethod) override;
    // Hides "FrameRate_Hz" while "TriggerMode", "BinningMode" or "PartialScanMode" is not 0; 0.
    int OnCameraPropertyChangedCustom(HOBJ hComponent) override;
    // The line's selector value as value 0 of hProperty.
    void WriteTriggerSource(HOBJ hProperty, const LineRecord& line) override;
    // "DigitalOutputs" with "GP-OUT0" and "DigitalInputs" with "GP-IN0" and "GP-IN1", when the camera has lines.
    void CreateIOSubSystem() override;

    // Where the flash upload's installation settings are read, and the owner that file must have.
    std::string m_flashSettingsPath = kFlashUploadSettingsPath;
    uid_t m_flashSettingsOwner = 0;

private:
    class ProducerFlashTarget;

    HOBJ m_hOutputsChangedMethod = INVALID_ID;
};

} // namespace zv
