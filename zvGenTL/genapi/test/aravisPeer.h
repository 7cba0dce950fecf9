#pragma once

// aravis as the peer of the node map in tests: the in-process fake camera, a port over its memory and helpers
// that read aravis's node map the way ours is read.
#include <genapi/GenApi.h>

#include <arv.h>

#include <string>
#include <vector>

namespace zv::GenApi::test {

// Our port over the memory of aravis's fake device. Access outside its memory throws without reaching aravis,
// whose fake camera does not check such addresses itself.
class CAravisDevicePort : public IPort
{
public:
    explicit CAravisDevicePort(ArvDevice* pDevice) : m_pDevice(pDevice) {}
    EAccessMode GetAccessMode() const override { return RW; }
    static bool isInMemory(int64_t address, int64_t length)
    {
        return address >= 0 && length >= 0 && address <= ARV_FAKE_CAMERA_MEMORY_SIZE &&
               length <= ARV_FAKE_CAMERA_MEMORY_SIZE - address;
    }
    void Read(void* pBuffer, int64_t address, int64_t length) override
    {
        if (!isInMemory(address, length))
            throw GenICam::AccessException("fake device: read outside its memory");
        GError* pError = nullptr;
        if (!arv_device_read_memory(m_pDevice, static_cast<guint64>(address), static_cast<guint32>(length), pBuffer,
                                    &pError))
            fail(pError, "read");
    }
    void Write(const void* pBuffer, int64_t address, int64_t length) override
    {
        if (!isInMemory(address, length))
            throw GenICam::AccessException("fake device: write outside its memory");
        GError* pError = nullptr;
        if (!arv_device_write_memory(m_pDevice, static_cast<guint64>(address), static_cast<guint32>(length),
                                     const_cast<void*>(pBuffer), &pError))
            fail(pError, "write");
    }

private:
    [[noreturn]] static void fail(GError* pError, const char* what)
    {
        const std::string text = std::string("aravis device ") + what + ": " + (pError ? pError->message : "?");
        g_clear_error(&pError);
        throw GenICam::AccessException(text);
    }
    ArvDevice* m_pDevice;
};

// The in-process fake camera with its description.
class CFakeDevice
{
public:
    CFakeDevice()
    {
        GError* pError = nullptr;
        m_pDevice = arv_fake_device_new("GENAPI0", &pError);
        g_clear_error(&pError);
        if (m_pDevice != nullptr) {
            size_t size = 0;
            const char* pXml = arv_device_get_genicam_xml(m_pDevice, &size);
            m_xml.assign(pXml, size);
        }
    }
    ~CFakeDevice()
    {
        if (m_pDevice != nullptr)
            g_object_unref(m_pDevice);
    }
    CFakeDevice(const CFakeDevice&) = delete;
    CFakeDevice& operator=(const CFakeDevice&) = delete;

    ArvDevice* device() const { return m_pDevice; }
    const std::string& xml() const { return m_xml; }

private:
    ArvDevice* m_pDevice{nullptr};
    std::string m_xml;
};

inline std::string accessText(EAccessMode mode)
{
    return AccessModeName(mode);
}

// aravis's access mode in our terms.
inline std::string aravisAccessText(ArvGcFeatureNode* pNode)
{
    GError* pError = nullptr;
    const bool isImplemented = arv_gc_feature_node_is_implemented(pNode, &pError);
    g_clear_error(&pError);
    if (!isImplemented)
        return "NI";
    const bool isAvailable = arv_gc_feature_node_is_available(pNode, &pError);
    g_clear_error(&pError);
    if (!isAvailable)
        return "NA";
    const bool isLocked = arv_gc_feature_node_is_locked(pNode, &pError);
    g_clear_error(&pError);
    switch (arv_gc_feature_node_get_actual_access_mode(pNode)) {
    case ARV_GC_ACCESS_MODE_RO:
        return "RO";
    case ARV_GC_ACCESS_MODE_WO:
        return isLocked ? "NA" : "WO";
    case ARV_GC_ACCESS_MODE_RW:
        return isLocked ? "RO" : "RW";
    default:
        return "(undefined)";
    }
}

// A GError as a test failure text; clears it.
inline std::string takeError(GError*& pError)
{
    std::string text = pError != nullptr ? pError->message : "";
    g_clear_error(&pError);
    return text;
}

} // namespace zv::GenApi::test
