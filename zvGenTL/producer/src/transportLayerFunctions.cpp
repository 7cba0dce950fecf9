// The GenTL transport-layer functions: TLOpen, TLClose, TLGetInfo, TLGetNumInterfaces, TLGetInterfaceID,
// TLGetInterfaceInfo, TLOpenInterface and TLUpdateInterfaceList.
#include "praxen/InterfaceEnumerator.h"
#include "praxen/InterfaceModule.h"
#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTL.h"

#include <string>
#include <vector>

namespace {

// The checks of every transport-layer function but TLOpen: initialised, transport layer open.
zv::FrameChecks transportLayerChecks()
{
    zv::FrameChecks checks;
    checks.transportLayerOpen = true;
    return checks;
}

// The first interface whose InterfaceID equals id exactly; null when none.
InterfaceModule* findInterfaceByID(const SystemModule& system, const std::string& id)
{
    for (InterfaceModule* pInterface : system.GetInterfaces()) {
        if (pInterface->GetInterfaceID() == id)
            return pInterface;
    }
    return nullptr;
}

} // namespace

GC_API TLOpen(TL_HANDLE* phTL)
{
    // Runs without transportLayerChecks(), because the flag which those checks ask for is the one
    // that this call sets.
    return zv::gentlFrame("TLOpen", [&] {
        if (phTL == nullptr)
            throw zv::ETLInvalidParameter("Invalid transport layer handle");
        zv::ProducerLibraryState& library = zv::producerLibrary();
        if (library.transportLayerOpen)
            throw zv::ETLResourceAlreadyInUse(std::string("TLOpen") + " should only be called once");
        SystemModule& system = SystemModule::Create(CreateInterfaceEnumerators());
        *phTL = HandleOf(system);
        // Raised last: if creating the system or its enumerators throws, the library still counts
        // as closed and TLOpen can be tried again.
        library.transportLayerOpen = true;
    });
}

GC_API TLClose(TL_HANDLE hTL)
{
    return zv::gentlFrame("TLClose", transportLayerChecks(), [&] {
        // Called for its check of the handle alone; the result is not used. It stands first so
        // that a bad handle ends the call before anything is destroyed.
        ResolveTLHandle(hTL);
        zv::destroySystemModule();
    });
}

GC_API TLGetInfo(TL_HANDLE hTL, TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("TLGetInfo", transportLayerChecks(),
                          [&] { ResolveTLHandle(hTL).GetInfo(iInfoCmd, piType, pBuffer, piSize); });
}

GC_API TLGetNumInterfaces(TL_HANDLE hTL, uint32_t* piNumIfaces)
{
    return zv::gentlFrame("TLGetNumInterfaces", transportLayerChecks(), [&] {
        // The handle is resolved before the output pointer is checked, so with both wrong the
        // caller gets the handle's error. The count is that of the list as it stands;
        // TLUpdateInterfaceList refreshes it.
        const SystemModule& system = ResolveTLHandle(hTL);
        if (piNumIfaces == nullptr)
            throw zv::ETLInvalidParameter("piNumIfaces is invalid(NULL)");
        *piNumIfaces = static_cast<uint32_t>(system.GetInterfaces().size());
    });
}

GC_API TLGetInterfaceID(TL_HANDLE hTL, uint32_t iIndex, char* sIfaceID, size_t* piSize)
{
    return zv::gentlFrame("TLGetInterfaceID", transportLayerChecks(), [&] {
        const std::vector<InterfaceModule*>& interfaces = ResolveTLHandle(hTL).GetInterfaces();
        // Handled apart from the range check because that message names size() - 1 as the maximum,
        // and an empty list has no such index.
        if (interfaces.empty())
            throw zv::ETLInvalidIndex(zv::sprintf(
                "Invalid value for iIndex parameter(%d). No interfaces have been detected", static_cast<int>(iIndex)));
        if (iIndex >= interfaces.size())
            throw zv::ETLInvalidIndex(zv::sprintf("Invalid value for iIndex parameter(%d, max.: %d)",
                                                  static_cast<int>(iIndex), static_cast<int>(interfaces.size() - 1)));
        // This function has no type parameter for its caller, so the type goes into a local and is
        // dropped. The buffer and size pointers pass to GetInfo unchecked, which leaves their
        // handling to it.
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        interfaces[iIndex]->GetInfo(INTERFACE_INFO_ID, &type, sIfaceID, piSize);
    });
}

GC_API TLGetInterfaceInfo(TL_HANDLE hTL, const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                          void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("TLGetInterfaceInfo", transportLayerChecks(), [&] {
        const SystemModule& system = ResolveTLHandle(hTL);
        if (sIfaceID == nullptr)
            throw zv::ETLInvalidParameter("The interface ID pointer is invalid");
        // Only the current list is searched. Unlike TLOpenInterface, an unknown ID is refused here
        // without a refresh of the list.
        const InterfaceModule* pInterface = findInterfaceByID(system, sIfaceID);
        if (pInterface == nullptr)
            throw zv::ETLInvalidID(zv::sprintf("The interface with the ID %s could not be found", sIfaceID));
        pInterface->GetInfo(iInfoCmd, piType, pBuffer, piSize);
    });
}

GC_API TLOpenInterface(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface)
{
    return zv::gentlFrame("TLOpenInterface", transportLayerChecks(), [&] {
        SystemModule& system = ResolveTLHandle(hTL);
        if (phIface == nullptr)
            throw zv::ETLInvalidParameter("Invalid interface handle parameter");
        *phIface = nullptr;
        // From here on a failure leaves null in *phIface, except when the interface is already
        // open.
        if (sIfaceID == nullptr)
            throw zv::ETLInvalidParameter("Invalid interface name parameter");
        InterfaceModule* pInterface = findInterfaceByID(system, sIfaceID);
        if (pInterface == nullptr) {
            // An ID that is not in the current list gets one refresh and a second look, so an
            // interface that appeared since the last update can be opened without a call of
            // TLUpdateInterfaceList. A known ID skips this.
            system.UpdateInterfaceList();
            pInterface = findInterfaceByID(system, sIfaceID);
        }
        if (pInterface == nullptr) {
            // The message tells the caller what would have worked: with interfaces A and B
            // present, it ends in "Valid interface names: A, B". The list is read after the
            // refresh, so it names the interfaces as they are now.
            std::string text = zv::sprintf("%s is not a recognized interface name.", sIfaceID);
            const std::vector<InterfaceModule*>& interfaces = system.GetInterfaces();
            if (interfaces.empty()) {
                text += " No interfaces have been detected.";
            } else {
                text += " Valid interface names: ";
                for (size_t i = 0; i < interfaces.size(); ++i)
                    text += (i == 0 ? "" : ", ") + interfaces[i]->GetInterfaceID();
            }
            throw zv::ETLInvalidID(text);
        }
        if (pInterface->GetOpenCount() != 0) {
            // The caller gets the open interface's handle together with the error.
            *phIface = HandleOf(*pInterface);
            throw zv::ETLResourceAlreadyInUse(std::string("TLOpenInterface") + " should only be called once");
        }
        // The handle is written only after Open returns; if Open throws, *phIface stays null.
        pInterface->Open();
        *phIface = HandleOf(*pInterface);
    });
}

GC_API TLUpdateInterfaceList(TL_HANDLE hTL, bool8_t* pbChanged, uint64_t)
{
    return zv::gentlFrame("TLUpdateInterfaceList", transportLayerChecks(), [&] {
        const bool changed = ResolveTLHandle(hTL).UpdateInterfaceList();
        // pbChanged is optional: the update has already run, and a caller that does not care about
        // the outcome may pass null.
        if (pbChanged != nullptr)
            *pbChanged = changed ? 1 : 0;
    });
}
