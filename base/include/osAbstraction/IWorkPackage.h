#pragma once

namespace zv {

// A unit of work for ThreadPool. Allocated one by one on the heap by its owner; once queued, the
// pool deletes it (through this destructor) unless the owner collects it first.
class IWorkPackage
{
public:
    IWorkPackage() = default;
    virtual ~IWorkPackage() = default;
    IWorkPackage(const IWorkPackage&) = delete;
    IWorkPackage& operator=(const IWorkPackage&) = delete;

    // Runs on one worker thread, outside every lock of the pool. The result is not used.
    virtual int execute() = 0;
};

} // namespace zv
