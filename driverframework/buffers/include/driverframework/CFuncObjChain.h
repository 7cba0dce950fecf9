#pragma once

#include "driverframework/CFuncObj.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class ILogMsgWriter;

namespace zv {

class CDriver;

// Keys of the processing chain: each names the insertion point of one stage. Key order is not chain order (the
// LUT stage, key 7, runs behind the colour processing, key 10).
enum TChainKey : int32_t
{
    ckDevice = 0,
    ckDecoupler = 1,
    ckFormatConvertInternal = 2,
    ckFormatReinterpreter = 3,
    ckDefectivePixels = 4,
    ckDarkCurrent = 5,
    ckFlatField = 6,
    ckLUT = 7,
    ckMirror = 8,
    ckGainOffsetKnee = 9,
    ckColorProcessing = 10,
    ckColorTwist = 11,
    ckFormatConvert = 12,
    ckChannelSplit = 13,
    ckPolarizedDataExtraction = 14,
    ckBuffer = 15
};

// Makes the standard stage of key (ckDecoupler to ckBuffer) owned by pDriver, handed to the caller; bayerArgument
// goes to the colour processing stage, pBufferStage (null but for the decoupler) is the stage the decoupler bypasses
// to. The processing stages offer CreateChainStage (chainStages.h).
using ChainStageFactory =
    std::function<std::unique_ptr<CFuncObj>(int32_t key, CDriver* pDriver, int bayerArgument, CFuncObj* pBufferStage)>;

// A processing step that a driver adds to the chain: linked directly behind the stage with chain key insertBehindKey
// and kept in the chain map under key.
struct CustomFuncObjRecord
{
    std::unique_ptr<CFuncObj> pFuncObj;
    int32_t insertBehindKey = 0;
    int32_t key = 0;
};

// The processing chain of one open device: the stages linked from the device head to the last stage, and every
// stage, the head included, owned under its chain key. Walks over all stages run in key order, not chain order.
// Built and changed only on the thread that opens the device while the request worker is not running.
class CFuncObjChain
{
public:
    // pLogWriter: the driver's log, not owned; null drops the messages.
    explicit CFuncObjChain(const ILogMsgWriter* pLogWriter);
    ~CFuncObjChain();
    CFuncObjChain(const CFuncObjChain&) = delete;
    CFuncObjChain& operator=(const CFuncObjChain&) = delete;

    // Links the standard stages behind pDeviceHead (key 0) up to the Buffer stage (key 15), which becomes the last
    // stage, inserts the optional standard stages and, when withDecoupler, the decoupler behind the head, which
    // bypasses to the Buffer stage. Stages are made by createStage (not empty) for pDriver. Call once, on an empty
    // chain.
    void Build(std::unique_ptr<CFuncObj> pDeviceHead, CDriver* pDriver, int bayerArgument, bool withDecoupler,
               const ChainStageFactory& createStage);
    // Links the record's stage directly behind its anchor and stores it under its key. A null stage, an anchor
    // without stage or a key that is already taken is logged, the stage is deleted and the chain stays as it was;
    // false then.
    bool Insert(CustomFuncObjRecord record);
    // Gives the stages behind the device head their chain indexes 0, 1, 2, ... in chain order.
    void NumberStages();
    // Deletes every stage, the device head included; the decoupler (key 1) is stopped first
    // (ReleaseInternalBuffers), while the stages it runs are still linked.
    void Clear();

    CFuncObj* GetDeviceHead() const { return m_pDeviceHead; }
    CFuncObj* GetLastStage() const { return m_pLastStage; }
    // The stage under key, or null.
    CFuncObj* Find(int32_t key) const;
    size_t GetStageCount() const { return m_stages.size(); }
    // Calls function on every stage in key order.
    void ForEachStage(const std::function<void(CFuncObj&)>& function) const;

private:
    // Whether the links from the head reach exactly the stored stages with consistent back links; on success the
    // stage reached last becomes the last stage, otherwise the map is dumped to the log.
    void checkLinks();

    const ILogMsgWriter& m_log;
    std::map<int32_t, std::unique_ptr<CFuncObj>> m_stages;
    CFuncObj* m_pDeviceHead = nullptr;
    CFuncObj* m_pLastStage = nullptr;
};

} // namespace zv
