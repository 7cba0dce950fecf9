#include "deviceFamilyRules.h"

// The maker's designations and address blocks. Placeholders of the stated forms until the product line's own
// values are filled in; the tests take theirs from here.
const TDeviceFamilyConstants& deviceFamilyConstants()
{
    static const TDeviceFamilyConstants s_constants{
        .pelkanXModelCode = "PX",
        .ardex3LeadingCode = "A",
        .pelkanXLeadingCode = "P",
        .partNumberFragment = "0XAS0",
        .pelkanXOrXDMACRanges = {{
            {0x0000'0C8D'0000'0000LL, 0x1000},
            {0x0000'0C8D'0001'0000LL, 0x1000},
            {0x0000'0C8D'0002'0000LL, 0x1000},
            {0x0000'0C8D'0003'0000LL, 0x1000},
            {0x0000'0C8D'0004'0000LL, 0x1000},
            {0x0000'0C8D'0005'0000LL, 0x1000},
            {0x0000'0C8D'0006'0000LL, 0x1000},
            {0x0000'0C8D'0007'0000LL, 0x1000},
            {0x0000'0C8D'0008'0000LL, 0x1000},
        }},
        .krvGigEModels = {{
            {"GA", 0x0000'0C8D'1000'0000LL, 0x0000'0C8D'1000'FFFFLL},
            {"GB", 0x0000'0C8D'1001'0000LL, 0x0000'0C8D'1001'FFFFLL},
            {"GC", 0x0000'0C8D'1002'0000LL, 0x0000'0C8D'1002'FFFFLL},
        }},
    };
    return s_constants;
}
