#pragma once

#include <genapi/GenApi.h>

#include <atomic>
#include <memory>

namespace zv {

// Tells whether the node map of a node still exists, so that borrowed node pointers are never used after their node
// map is gone. The watch registers a callback on the node; the node owns it and destroys it with its node map,
// which marks the watch expired. Used from one thread at a time; the node map must not be destroyed while the watch
// is released.
class NodeMapWatch
{
public:
    NodeMapWatch() = default;
    // Releases the watch.
    ~NodeMapWatch();
    NodeMapWatch(const NodeMapWatch&) = delete;
    NodeMapWatch& operator=(const NodeMapWatch&) = delete;

    // Watches the node map of pNode, releasing an earlier watch first; a null node watches nothing. GenICam
    // exceptions of the registration pass.
    void Watch(GenApi::INode* pNode);
    // Deregisters the callback while its node map lives; afterwards nothing is watched.
    void Release();
    // True while the watched node map exists; false when nothing is watched.
    bool IsAlive() const { return m_pAlive && m_pAlive->load(std::memory_order_acquire); }

private:
    // Shared with the callback, which clears it when its node destroys it.
    std::shared_ptr<std::atomic<bool>> m_pAlive;
    GenApi::INode* m_pNode{nullptr};
    GenApi::CallbackHandleType m_hCallback{};
};

} // namespace zv
