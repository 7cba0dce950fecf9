#pragma once

#include "gentlconsumer/GenICamAdapter.h"

namespace zv {

// The adapter over a transport-layer module's node map (system, interface, device or data stream): it ignores,
// hides and un-serialises nothing and has no category table.
class GenICamAdapterTLI : public GenICamAdapter
{
public:
    GenICamAdapterTLI(const std::string& description, bool boZipped, ILogMsgWriter* pLogWriter);
    ~GenICamAdapterTLI() override;

    const std::set<std::string>& GetIgnoredFeatureNames() const override;
    const std::set<std::string>& GetHiddenFeatureNames() const override;
    const std::set<std::string>& GetNonSerializableFeatureNames() const override;
    const CategoryTable& GetCategoryTable() const override;
};

} // namespace zv
