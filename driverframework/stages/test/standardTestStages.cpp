/*
 * Supplies CreateChainStage from chainStages.h as the tests' stage factory.
 */
#include "TestDriver.h"

#include "driverframework/chainStages.h"

namespace zv::test {

ChainStageFactory testChainStages()
{
    return CreateChainStage;
}

} // namespace zv::test
