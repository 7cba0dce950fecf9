/*
 * Builds a node map from XML or zipped XML and gives access to it through a reference object that
 * may still be empty. CNodeMapFactory checks the size and copies the description, and
 * CreateNodeMap passes that copy to the loader. CNodeMapRef owns the result: one of the loading
 * methods must succeed before the forwarding methods can be used, and _Destroy makes it empty
 * again.
 */
#include <genapi/CNodeMapRef.h>

#include "nodeMapBuilding.h"

#include <base/CZipFile.h>

namespace zv::GenApi {

namespace {

constexpr const char* kNotPresent = "Feature not present (reference not valid)";

} // namespace

CNodeMapFactory::CNodeMapFactory(EContentType contentType, const void* pData, size_t size,
                                 const DescriptionLimits& limits)
    : m_contentType(contentType), m_limits(limits)
{
    // Null is accepted together with size 0, which leaves m_data empty. The size limit is tested
    // before the copy, so an oversized description costs no memory.
    if (pData == nullptr && size != 0)
        throw GenICam::InvalidArgumentException("CNodeMapFactory: null data");
    if (size > m_limits.maxDescriptionBytes)
        throw GenICam::GenericException("Description of " + std::to_string(size) + " bytes over the limit of " +
                                        std::to_string(m_limits.maxDescriptionBytes));
    // The bytes are copied, so the caller may release its buffer once the constructor returns.
    if (size != 0)
        m_data.assign(static_cast<const char*>(pData), size);
}

CNodeMapFactory::CNodeMapFactory(const std::string& xmlText)
    : CNodeMapFactory(ContentType_Xml, xmlText.data(), xmlText.size())
{
}

CNodeMapFactory::~CNodeMapFactory() = default;

std::unique_ptr<INodeMap> CNodeMapFactory::CreateNodeMap(const gcstring& deviceName)
{
    bool isZipped = m_contentType == ContentType_ZippedXml;
    // Only the automatic type looks at the data; an explicitly given type is taken at its word.
    if (m_contentType == ContentType_Auto)
        isZipped = isZipArchiveSignature(m_data);
    return loadNodeMap(m_data, isZipped, deviceName, m_limits);
}

CNodeMapRef::CNodeMapRef(const gcstring& deviceName) : m_deviceName(deviceName) {}

CNodeMapRef::~CNodeMapRef() = default;

void CNodeMapRef::_Create(CNodeMapFactory& factory)
{
    // A loaded map is never replaced silently, since callers may hold pointers into it; _Destroy
    // has to come first. If the factory throws, the reference stays empty and another attempt is
    // possible.
    if (m_pNodeMap != nullptr)
        throw GenICam::RuntimeException("Node map already created");
    m_pNodeMap = factory.CreateNodeMap(m_deviceName);
}

void CNodeMapRef::_LoadXMLFromString(const std::string& xmlText)
{
    CNodeMapFactory factory(ContentType_Xml, xmlText.data(), xmlText.size());
    _Create(factory);
}

void CNodeMapRef::_LoadXMLFromZIPData(const void* pData, size_t size)
{
    CNodeMapFactory factory(ContentType_ZippedXml, pData, size);
    _Create(factory);
}

void CNodeMapRef::_Destroy()
{
    // Ends the life of the map and its nodes, so pointers obtained from _GetNodeMap or _GetNode
    // are invalid from here on. Has no effect on an empty reference.
    m_pNodeMap.reset();
}

INodeMap* CNodeMapRef::_GetNodeMap() const
{
    // The single check for an empty reference: the forwarding methods below all come through here
    // and so throw the same AccessException.
    if (m_pNodeMap == nullptr)
        throw GenICam::AccessException(kNotPresent);
    return m_pNodeMap.get();
}

INode* CNodeMapRef::_GetNode(const gcstring& name) const
{
    return _GetNodeMap()->GetNode(name);
}

bool CNodeMapRef::_Connect(IPort* pPort, const gcstring& portName) const
{
    return _GetNodeMap()->Connect(pPort, portName);
}

bool CNodeMapRef::_Connect(IPort* pPort) const
{
    return _GetNodeMap()->Connect(pPort);
}

void CNodeMapRef::_InvalidateNodes() const
{
    _GetNodeMap()->InvalidateNodes();
}

void CNodeMapRef::_Poll(int64_t elapsedTime) const
{
    _GetNodeMap()->Poll(elapsedTime);
}

} // namespace zv::GenApi
