/*
 * Builds the chain of processing stages and passes driver-wide operations on to its stages.
 * CreateImageProcessingLists has to run first: it hands the device end to the chain, adds the
 * custom stages and numbers the result. The other methods then visit the stages one by one to
 * release buffers, update them or fit them to a new request count.
 */
#include "driverframework/CDriver.h"

#include <utility>
#include <vector>

#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDeviceFuncObj.h"
#include "driverframework/DeviceBase.h"
#include "driverframework/imageProcessingLists.h"

namespace zv {

void CDriver::CreateImageProcessingLists(std::unique_ptr<CDeviceFuncObj> pDeviceHead, int bayerArgument,
                                         const ChainStageFactory& createStage)
{
    CreateImageProcessingSettingLists(m_hSettingTemplate);
    const bool withDecoupler = m_device.IsUserControlledImageProcessingEnabled();
    // Taken before the move below, after which pDeviceHead is empty and the chain owns the object.
    CDeviceFuncObj* pHead = pDeviceHead.get();
    // The stages ask the device end for its services while they are built.
    m_pDeviceFuncObj = pHead;
    try {
        m_funcObjs.Build(std::move(pDeviceHead), this, bayerArgument, withDecoupler, createStage);
    } catch (...) {
        // The failed build may have destroyed the device end, so the pointer must not remain; with
        // null, deviceFuncObj() throws instead.
        m_pDeviceFuncObj = nullptr;
        throw;
    }
    std::vector<CustomFuncObjRecord> records;
    CreateCustomFuncObjs(records);
    for (CustomFuncObjRecord& record : records) {
        InsertCustomFuncObject(std::move(record));
    }
    // Comes last so that the inserted custom stages are numbered as well.
    m_funcObjs.NumberStages();
}

void CDriver::InsertCustomFuncObject(CustomFuncObjRecord record)
{
    m_funcObjs.Insert(std::move(record));
}

void CDriver::ReleaseFuncObjBuffers()
{
    m_funcObjs.ForEachStage([](CFuncObj& stage) { stage.ReleaseInternalBuffers(); });
}

void CDriver::UpdateFuncObjs()
{
    m_funcObjs.ForEachStage([](CFuncObj& stage) { stage.Update(); });
}

void CDriver::ApplyRequestCount(uint32_t requestCount)
{
    const std::string product = CComponentAccessor(DeviceEntry(DeviceBase::eiProduct)).readString();
    m_pLogWriter->writeInformation("Current 'RequestCount' for device %s(%s): %u.\n", m_device.GetSerial().c_str(),
                                   product.c_str(), requestCount);
    m_funcObjs.ForEachStage([requestCount](CFuncObj& stage) { stage.ResizeDataArray(requestCount); });
    // Buffers freed at their last unlock leave their memory for the next request's.
    m_memMGR.SetHeapBlockCapacity(requestCount);
}

void CDriver::UpdateComponentFlags()
{
    UpdateImageProcessingComponentFlags(m_hSettingTemplate);
}

} // namespace zv
