#include "kelvaneLog.h"

#include "base/LibraryLogWriter.h"
#include "base/NoDestructor.h"

namespace zv {

namespace {

CLibraryLogWriter& logWriter()
{
    static NoDestructor<CLibraryLogWriter> s_writer("kelvane");
    return *s_writer;
}

} // namespace

ILogMsgWriter* kelvaneLogWriter()
{
    return logWriter().get();
}

void openKelvaneLogWriter()
{
    logWriter().open();
}

void closeKelvaneLogWriter()
{
    logWriter().close();
}

ILogMsgWriter* setKelvaneLogWriterOverride(ILogMsgWriter* pWriter)
{
    return logWriter().setOverride(pWriter);
}

} // namespace zv
