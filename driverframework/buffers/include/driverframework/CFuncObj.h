#pragma once

#include "driverframework/pixelFormats.h"
#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zv {

class CDriver;
class CProcHead;

// One step of a driver's processing chain. Steps are linked to their neighbours (not owned): Prepare travels
// from the last step towards the device end, Execute and PrepareBuffer from the device end towards the last step.
// Results are 0 or a negative device-manager code (-2100 to -2199); each step returns the first non-zero result of
// its neighbour unchanged. Prepare and PrepareBuffer run on the thread that submits a request, Execute on the
// driver's request worker; a step's per-request data is only touched for the request concerned, so the base has
// no lock.
class CFuncObj
{
public:
    // Per-request data of a step; each step derives its own.
    class CFuncObjData
    {
    public:
        CFuncObjData() = default;
        virtual ~CFuncObjData() = default;
        CFuncObjData(const CFuncObjData&) = delete;
        CFuncObjData& operator=(const CFuncObjData&) = delete;
    };

    // Chain index of a step that has not been numbered, and of the device end.
    static constexpr uint16_t kNoChainIndex = 0xFFFF;
    // Request number of the data that belongs to the step rather than to one request.
    static constexpr int kCommonDataNr = -1;

    // pDriver: the owning driver, not owned (may be null in tests). name: "Device" for the device end, the
    // feature list name for a stage.
    CFuncObj(CDriver* pDriver, std::string name);
    virtual ~CFuncObj();
    CFuncObj(const CFuncObj&) = delete;
    CFuncObj& operator=(const CFuncObj&) = delete;

    // Narrows the head's candidate input formats, prepares the predecessor, then configures the step for the
    // head's current pixel format. The default only forwards to the predecessor (0 without one).
    virtual int Prepare(CProcHead& head);
    // Processes the request and returns the successor's Execute (0 for the last step).
    virtual int Execute(CProcHead& head) = 0;
    // Entry point at the device end; calls Execute on this step.
    virtual int ProcessRequest(CProcHead& head);
    // Provides capture memory; the default forwards to the successor (0 without one).
    virtual int PrepareBuffer(CProcHead& head);
    virtual void ReleaseInternalBuffers() {}
    // Re-creates per-request resources after a configuration change.
    virtual void Update() {}
    // Factory of one per-request data object, handed to the caller; null for a step without per-request data.
    virtual std::unique_ptr<CFuncObjData> CreateData() = 0;
    virtual bool IsActive() const { return true; }
    // hList: a list in which the step may publish features of its own.
    virtual void InitExternalListAccess(HOBJ /*hList*/) {}

    // The data of request requestNr (0, 1, ...), creating it and every missing one before it on first use;
    // kCommonDataNr gives the step's common data; any other negative number gives null. Owned by the step.
    CFuncObjData* GetData(int requestNr);
    // Makes the per-request data exactly count long: missing objects are created, surplus ones deleted last
    // first. The common data stays.
    void ResizeDataArray(uint64_t count);
    uint64_t GetDataCount() const { return m_data.size(); }

    // Narrows the head's candidate input formats to the members of formats, keeping their order. Unless scratch
    // is the head's own vector it receives the previous candidates.
    static void SetSupportedInputFormats(CProcHead& head, const std::set<TImageBufferPixelFormat>& formats,
                                         std::vector<TImageBufferPixelFormat>& scratch);
    static bool IsInputFormatSupported(const CProcHead& head, TImageBufferPixelFormat format);
    // Maps a value of the destination pixel-format property (0 to 30, not 11 or 12) onto the image buffer pixel
    // format; any other value throws EInternalError (-2124).
    static TImageBufferPixelFormat ToBufferFormat(int destinationFormat);

    CFuncObj* GetSuccessor() const { return m_pSuccessor; }
    void SetSuccessor(CFuncObj* pSuccessor) { m_pSuccessor = pSuccessor; }
    CFuncObj* GetPredecessor() const { return m_pPredecessor; }
    void SetPredecessor(CFuncObj* pPredecessor) { m_pPredecessor = pPredecessor; }
    CDriver* GetDriver() const { return m_pDriver; }
    const std::string& GetName() const { return m_name; }
    uint16_t GetChainIndex() const { return m_chainIndex; }
    void SetChainIndex(uint16_t chainIndex) { m_chainIndex = chainIndex; }

private:
    CFuncObj* m_pSuccessor = nullptr;
    CFuncObj* m_pPredecessor = nullptr;
    CDriver* m_pDriver;
    // Indexed by request number; elements may be null when CreateData answered null.
    std::vector<std::unique_ptr<CFuncObjData>> m_data;
    std::unique_ptr<CFuncObjData> m_pCommonData;
    bool m_isCommonDataCreated = false;
    std::string m_name;
    uint16_t m_chainIndex = kNoChainIndex;
};

} // namespace zv
