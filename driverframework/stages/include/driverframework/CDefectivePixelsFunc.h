#pragma once

#include "driverframework/CFltDefectivePixel.h"
#include "driverframework/CImageProcFunc.h"

#include "osAbstraction/CCriticalSection.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zv {

// The defective-pixel stage ("DefectivePixelsFilter", chain key 4): keeps one list of defective pixel coordinates
// for all settings and requests, publishes it as features, reloads it when a request's setting or its coordinates
// changed, exchanges it with the device and restores it from the stored calibration data. Filters of requests (on
// the worker or a decoupler thread), the change handler and the methods (on the caller's thread) and Update all
// reach the lists, each under the pixel-list lock.
class CDefectivePixelsFunc : public CImageProcFunc
{
public:
    // Entries of the feature list, which sits at kListIndex of "ImageProcessing".
    enum TEntry : uint32_t
    {
        eMode = 0,
        eLeakyPixelDeviation_ADCLimit = 1,
        eColdPixelDeviation_pc = 2,
        eMaxDetectionCount = 3,
        ePixelsFound = 4,
        eOffsetX = 5,
        eOffsetY = 6,
        eReadFromDevice = 7,
        eWriteToDevice = 8
    };
    static constexpr uint32_t kListIndex = 2;
    static constexpr int32_t kDefaultMaxCount = 1024;

    // pDriver: the owning driver (not owned), needed. Property-tree errors throw.
    explicit CDefectivePixelsFunc(CDriver* pDriver);
    ~CDefectivePixelsFunc() override;

    int Prepare(CProcHead& head) override;
    int Execute(CProcHead& head) override;
    // Restores the lists from the setting template's features, the stored calibration data and the device.
    void Update() override;
    std::unique_ptr<CFuncObjData> CreateData() override;

    // The change handler of Mode, the maximum count and the coordinates; hChanged is the changed feature.
    int PropertyChanged(int hChanged);
    // "DefectivePixelReadFromDevice@i": merges the device's pairs into the lists; the device's code, -2122 for
    // lists of unequal length (the lists stay unchanged), or the code of a zv::Ezv on the way.
    int ReadFromDevice(int hMethod);
    // "DefectivePixelWriteToDevice@i": hands the coordinates of the method's list to the device (empty lists when
    // none were found); the device's code or the code of a zv::Ezv.
    int WriteToDevice(int hMethod);
    // Publishes a copy of the lists (taken under the lock) in the feature list that hEntry lies in.
    void StorePixelLists(HOBJ hEntry);

    // Copies of the shared state, taken under the lock.
    std::vector<int32_t> GetPixelListX() const;
    std::vector<int32_t> GetPixelListY() const;
    int32_t GetMaxCount() const;
    HOBJ GetFeatureList() const { return m_hList; }
    CFltDefectivePixel& GetFilter(const CProcHead& head);

private:
    static int PropHandlerTrampoline(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                     ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int ReadFromDeviceTrampoline(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                        ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int WriteToDeviceTrampoline(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                       ParamRecord* pCallerRecords, size_t callerRecordCount);
    void RegisterFeatures(bool isDeviceDataSupported);
    // Reads the coordinates of a feature list (first entry hFirst) into xs and ys, paired up to the shorter one.
    static void ReadCoordinates(HOBJ hFirst, std::vector<int32_t>& xs, std::vector<int32_t>& ys);

    // Guards the lists, the maximum count and the cached handle and change counts. Recursive: the change handler
    // runs again inside the tree writes of the stage's own thread.
    mutable CCriticalSection m_pixelListLock;
    std::vector<int32_t> m_x;
    std::vector<int32_t> m_y;
    HOBJ m_hCachedList = INVALID_ID;
    uint32_t m_xChangeCount = 0;
    uint32_t m_yChangeCount = 0;
    int32_t m_maxCount = kDefaultMaxCount;
    HOBJ m_hList = INVALID_ID;
};

} // namespace zv
