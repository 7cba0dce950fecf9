/*
 * Queues error records for waiting readers; the queue owns a pushed record until it is popped, and
 * the destructor deletes what remains.
 */
#include "praxen/ErrorHandler.h"

#include "gentlcommon/genTLHelpers.h"

#include <cstring>
#include <memory>

ErrorHandler::ErrorHandler() = default;

ErrorHandler::~ErrorHandler()
{
    m_queue.setClosed(true);
    ErrorRecord* pRecord = nullptr;
    while (m_queue.pop(0, &pRecord) == zv::BlockingQueue<ErrorRecord*>::kPopTaken)
        delete pRecord;
}

void ErrorHandler::Post(GC_ERROR code, const std::string& text)
{
    auto pRecord = std::make_unique<ErrorRecord>();
    pRecord->code = code;
    zv::StringCopySafe(pRecord->text, sizeof(pRecord->text), text.c_str());
    // Ownership passes to the queue only after a successful push; a refused record is deleted by
    // the unique_ptr.
    if (m_queue.push(pRecord.get()) == zv::BlockingQueue<ErrorRecord*>::kPushed) {
        pRecord.release();
        AddFired();
    }
}

void ErrorHandler::EndWaits()
{
    // The null entry carries no record, and deleting it in the destructor is a no-op.
    if (m_queue.push(nullptr) == zv::BlockingQueue<ErrorRecord*>::kPushed)
        AddFired();
    m_queue.setClosedEmptyTakeReturns(true);
    m_queue.setClosed(true);
}
