#pragma once

// Which CPU cores the multi-core acquisition settings use: with L logical and P physical cores of the host, the base
// core B of the network card's driver, the first core index F and the core count C (both in physical cores from B).

#include <cstdint>
#include <vector>

enum class TCoreSymbol
{
    Base,
    Used,
    NotUsed,
    Logical,
    BaseUsed,
    BaseNotUsed
};

struct CoreClassification
{
    // Logical cores per physical core, R = L / P, at least 1.
    std::uint32_t ratio = 1;
    // The used cores run from first to end - 1.
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    // One symbol per logical core; empty for L = 0.
    std::vector<TCoreSymbol> symbols;
};

// R = L / P (1 when P is 0 or above L), S = B + F x R, E = B + (F + C) x R; core B shows base-used or base-not-used,
// a core that is no multiple of R the logical symbol, S <= i < E used, others not used.
CoreClassification classifyCores(std::uint32_t logical, std::uint32_t physical, std::uint32_t base,
                                 std::uint32_t firstIndex, std::uint32_t count);
