/*
 * Turns core counts and a range in physical cores into one symbol per logical core. With 8 logical
 * and 4 physical cores, base 0, first index 1 and count 2, the ratio is 2 and the range 2 to 5:
 * cores 2 and 4 are Used, 6 is NotUsed, odd ones are Logical.
 */
#include "wizardMultiCoreAcquisitionCores.h"

CoreClassification classifyCores(std::uint32_t logical, std::uint32_t physical, std::uint32_t base,
                                 std::uint32_t firstIndex, std::uint32_t count)
{
    CoreClassification cores;
    // A ratio of 0 would make "a multiple of R" a division by zero.
    cores.ratio = physical == 0 || physical > logical ? 1 : logical / physical;
    cores.first = base + firstIndex * cores.ratio;
    cores.end = base + (firstIndex + count) * cores.ratio;
    cores.symbols.reserve(logical);
    for (std::uint32_t i = 0; i < logical; ++i) {
        const bool isPhysical = i % cores.ratio == 0;
        const bool isInRange = cores.first <= i && i < cores.end;
        // Tested first, so the base core gets a base symbol even when it is no multiple of the
        // ratio.
        if (i == base)
            cores.symbols.push_back(isInRange && isPhysical ? TCoreSymbol::BaseUsed : TCoreSymbol::BaseNotUsed);
        else if (!isPhysical)
            cores.symbols.push_back(TCoreSymbol::Logical);
        else
            cores.symbols.push_back(isInRange ? TCoreSymbol::Used : TCoreSymbol::NotUsed);
    }
    return cores;
}
