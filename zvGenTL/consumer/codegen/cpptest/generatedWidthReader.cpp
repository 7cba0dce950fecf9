// A program built at test time with a header that "GenerateCode@i" wrote for a camera (-include <header>):
// ZV_GENERATED_NAMESPACE names the header's namespace, ZV_WIDTH_CLASS its class that binds "Width". Opens the camera
// of the serial argv[1], reads "Width" through that class and through OBJ_GetI64, prints
// "Width <class value> <C value>" and exits with 0 when both reads succeed and agree.
#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace va = Vexlor::acquire;
namespace generated = ZV_GENERATED_NAMESPACE;

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <serial>\n", argv[0]);
        return 2;
    }
    try {
        va::DeviceManager manager;
        va::Device* pDev = manager.getDevice(va::dmdsmSerial, argv[1]);
        if (pDev == nullptr) {
            std::fprintf(stderr, "main: no device %s\n", argv[1]);
            return 3;
        }
        pDev->open();
        const generated::ZV_WIDTH_CLASS features(pDev);
        const int64_t viaClass = features.width.read();
        const int hWidth = va::DeviceComponentLocator(pDev, va::dltSetting, "Base").findComponent("Width");
        int64_t viaC = -1;
        const int code = OBJ_GetI64(hWidth, &viaC, 0);
        std::printf("Width %" PRId64 " %" PRId64 "\n", viaClass, viaC);
        return code == 0 && viaClass == viaC ? 0 : 1;
    } catch (const va::VexlorRiruvurException& e) {
        std::fprintf(stderr, "main: %s (%s)\n", e.getErrorString().c_str(), e.getErrorCodeAsString().c_str());
        return 4;
    }
}
