#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace zv {

class CFuncObj;

// Entries of every request list (the "Request" template and the lists derived from it); entry 5 is the "Image"
// list that the processing head places.
constexpr uint32_t kRequestStateIndex = 0;
constexpr uint32_t kRequestResultIndex = 1;
constexpr uint32_t kRequestBufferSizeFilledIndex = 2;
constexpr uint32_t kRequestPayloadTypeIndex = 3;
constexpr uint32_t kRequestBufferPartsIndex = 4;
constexpr uint32_t kRequestInfoIndex = 6;
// Entry of "Info" that holds the stage results, and the first entry a driver may add to "Info".
constexpr uint32_t kInfoImageProcessingResultsIndex = 9;
constexpr uint16_t kFirstAdditionalRequestInfoKey = 10;
// Entry of a setting that holds the information switches.
constexpr uint32_t kSettingRequestInfoIndex = 5;

// Values of "Result".
enum TRequestResult : int32_t
{
    rrOK = 0,
    rrTimeout = 1,
    rrError = 2,
    rrRequestAborted = 3,
    rrFrameIncomplete = 4,
    rrDeviceAccessLost = 5,
    rrInconsistentBufferContent = 6,
    rrFrameCorrupt = 7,
    rrUnprocessible = INT32_MIN,
    rrNoBufferAvailable = INT32_MIN + 1,
    rrNotEnoughMemory = INT32_MIN + 2,
    rrCameraDescriptionNotSupported = INT32_MIN + 5,
    rrDataAcquisitionNotSupported = INT32_MIN + 7
};

// Values of "PayloadType": the payload type identifiers of GenTL.
enum TPayloadType : int32_t
{
    ptUnknown = 0,
    pt2DImage = 1,
    ptJPEG = 5,
    ptJPEG2000 = 6,
    ptH264 = 7,
    ptChunkOnly = 8,
    ptMultiPart = 10,
    ptGenDC = 11
};

// One information value of a request and its switch in every setting.
struct RequestInfoItem
{
    // Name of the information property and of its switch.
    std::string name;
    // Flags of the switch.
    uint32_t flags = 0;
    // Start value of the switch: 0 "Off", 1 "On".
    int32_t defaultValue = 0;
    // Kept with the switch for the driver.
    uintptr_t userData = 0;
};

// Keyed by the entry index in "Info", which is also the switch's entry index in "RequestInfo".
using RequestInfoItems = std::map<uint16_t, RequestInfoItem>;

// What a driver adds to its request template. Either may be empty: nothing is supported, nothing is added.
struct RequestTemplateHooks
{
    // Whether the driver delivers the information value of key (3 to 8).
    std::function<bool(int32_t key)> isRequestInfoSupported;
    // Registers the driver's own information values in "Info" from entry 10 on and adds an item under the same
    // key for each; hRequestEntry is the request template's entry.
    std::function<void(HOBJ hRequestEntry, RequestInfoItems& items)> registerAdditionalRequestProperties;
};

// Fills the request template hRequestEntry ("State", "Result", "BufferSizeFilled", "PayloadType", the empty
// "BufferParts", "Info") and creates the switch list "RequestInfo" in the setting template hSettingEntry; the entry
// handle of "Info". The stage results mirror the chain behind pDeviceHead (null: none) as numbered now. On an Ezv
// the lists made so far are deleted before it is thrown on; the properties 0 to 3 stay.
HOBJ CreateDefaultRequest(HOBJ hSettingEntry, HOBJ hRequestEntry, const CFuncObj* pDeviceHead,
                          const RequestTemplateHooks& hooks);

// Creates "Info" with its information values 0 to 8 and the stage results at entry 6 of the request template;
// the entry handle of "Info". On a failure the new list is deleted again.
HOBJ CreateRequestInfoList(HOBJ hRequestEntry, const CFuncObj* pDeviceHead);
// Creates "ImageProcessingResults" at entry 9 of "Info" (hInfoEntry): one property per stage behind pDeviceHead at
// the stage's chain index, named after the stage; an unnumbered stage is appended.
void CreateImageProcessingResultsList(HOBJ hInfoEntry, const CFuncObj* pDeviceHead);
// The built-in items 0 to 8; the switches of 3 to 8 are hidden unless isSupported answers true.
RequestInfoItems BuildRequestInfoItems(const std::function<bool(int32_t key)>& isSupported);
// Creates "RequestInfo" with one switch per item at entry 5 of the setting template; the entry handle. On a
// failure the new list is deleted again.
HOBJ CreateRequestInfoSwitchList(HOBJ hSettingEntry, const RequestInfoItems& items);

} // namespace zv
