#pragma once

#include "osAbstraction/CCriticalSection.h"

#include <mutex>
#include <set>

namespace zv {

template <typename Message> class Observable;

// Receives the messages of the subjects it is attached to, on the thread that notifies.
template <typename Message> class IObserver
{
public:
    virtual ~IObserver() = default;
    virtual void Update(Observable<Message>* pSubject, Message message) = 0;
};

// A subject that hands each message to its observers in the order of their addresses. Observers run under the
// subject's lock, so that Detach waits for a running notification: once Detach returns, the observer is not called
// again and may be destroyed. An observer may attach or detach itself from Update (the lock is recursive).
template <typename Message> class Observable
{
public:
    Observable() = default;
    virtual ~Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    // The observer is borrowed; it must be detached before it is destroyed.
    void Attach(IObserver<Message>* pObserver)
    {
        std::scoped_lock lock(m_observerLock);
        m_observers.insert(pObserver);
    }

    void Detach(IObserver<Message>* pObserver)
    {
        std::scoped_lock lock(m_observerLock);
        m_observers.erase(pObserver);
    }

    // What the message points to is valid only during the call.
    void Notify(Message message)
    {
        std::scoped_lock lock(m_observerLock);
        // A copy, so that an observer that detaches itself does not invalidate the walk.
        const std::set<IObserver<Message>*> observers = m_observers;
        for (IObserver<Message>* pObserver : observers) {
            if (m_observers.count(pObserver) != 0)
                pObserver->Update(this, message);
        }
    }

private:
    // Guards m_observers; held while the observers run.
    CCriticalSection m_observerLock;
    std::set<IObserver<Message>*> m_observers;
};

} // namespace zv
