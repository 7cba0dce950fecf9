// A watch that tells bound node pointers when their node map ends.
#include "gentlconsumer/NodeMapWatch.h"

namespace zv {

namespace {

// Calls nothing; its destruction, by the node or by the deregistration, ends the watch.
class CLifetimeCallback : public GenApi::CNodeCallback
{
public:
    CLifetimeCallback(GenApi::INode* pNode, std::shared_ptr<std::atomic<bool>> pAlive)
        : CNodeCallback(pNode, GenApi::cbPostInsideLock, {}), m_pAlive(std::move(pAlive))
    {
    }
    ~CLifetimeCallback() override { m_pAlive->store(false, std::memory_order_release); }

private:
    std::shared_ptr<std::atomic<bool>> m_pAlive;
};

} // namespace

NodeMapWatch::~NodeMapWatch()
{
    Release();
}

void NodeMapWatch::Watch(GenApi::INode* pNode)
{
    Release();
    if (pNode == nullptr)
        return;
    auto pAlive = std::make_shared<std::atomic<bool>>(true);
    m_hCallback = pNode->RegisterCallback(new CLifetimeCallback(pNode, pAlive));
    m_pNode = pNode;
    m_pAlive = std::move(pAlive);
}

void NodeMapWatch::Release()
{
    if (IsAlive())
        m_pNode->DeregisterCallback(m_hCallback);
    m_pAlive.reset();
    m_pNode = nullptr;
    m_hCallback = {};
}

} // namespace zv
