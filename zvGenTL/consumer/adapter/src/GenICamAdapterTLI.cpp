// The GenICam adapter of the producer's system, interface and device modules.
#include "gentlconsumer/GenICamAdapterTLI.h"

namespace zv {

namespace {

// Supplies the adapter of producer modules with what the base class asks of it: empty name sets,
// which share one static object, and an empty category table.
const std::set<std::string>& emptyNames()
{
    static const std::set<std::string> s_names;
    return s_names;
}

} // namespace

GenICamAdapterTLI::GenICamAdapterTLI(const std::string& description, bool boZipped, ILogMsgWriter* pLogWriter)
    : GenICamAdapter(description, boZipped, pLogWriter)
{
}

// Stops polling before the derived part is gone, as virtual calls from the base destructor would
// not reach this class.
GenICamAdapterTLI::~GenICamAdapterTLI()
{
    StopPollingThread();
}

const std::set<std::string>& GenICamAdapterTLI::GetIgnoredFeatureNames() const
{
    return emptyNames();
}

const std::set<std::string>& GenICamAdapterTLI::GetHiddenFeatureNames() const
{
    return emptyNames();
}

const std::set<std::string>& GenICamAdapterTLI::GetNonSerializableFeatureNames() const
{
    return emptyNames();
}

const GenICamAdapter::CategoryTable& GenICamAdapterTLI::GetCategoryTable() const
{
    static const CategoryTable s_table;
    return s_table;
}

} // namespace zv
