// Device discovery and the device list of the GigE Vision interface module.
#include "gev/DeviceModuleGEV.h"
#include "gev/InterfaceModuleGEV.h"

#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"
#include "praxen/producerRegistries.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "osAbstraction/Socket.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

namespace {

using zv::GigEVision::GVCPDiscoveryACKData;
using zv::GigEVision::UnicastDestination;

// The process-wide numbers of the devices seen, by MAC and GVCP port; they name the devices' log writers.
std::mutex s_deviceNumbersLock;
// Guarded by s_deviceNumbersLock. Entries are only added here, so a number stays with its device
// when the device vanishes and answers again.
std::map<std::pair<uint64_t, uint16_t>, uint64_t> s_deviceNumbers;

// The size is read before the insertion, so the first key gets 0, the next new one 1, and so on. A
// key already present keeps its number because try_emplace leaves it alone. The port is part of
// the key: one MAC answering on two GVCP ports gets two numbers.
uint64_t deviceNumberOf(const GVCPDiscoveryACKData& answer)
{
    const auto key = std::make_pair(zv::makeUInt64(answer.ack.macAddressHigh, answer.ack.macAddressLow), answer.port);
    std::scoped_lock lock(s_deviceNumbersLock);
    return s_deviceNumbers.try_emplace(key, s_deviceNumbers.size()).first->second;
}

std::string macTextOf(const GVCPDiscoveryACKData& answer)
{
    return zv::macToString(answer.ack.macAddressHigh, answer.ack.macAddressLow);
}

// The field need not end in a zero byte when the text fills it, so strnlen stops at the field's
// size instead of reading on into the next member.
std::string serialOf(const GVCPDiscoveryACKData& answer)
{
    return std::string(answer.ack.serialNumber, strnlen(answer.ack.serialNumber, sizeof(answer.ack.serialNumber)));
}

std::string modelOf(const GVCPDiscoveryACKData& answer)
{
    return std::string(answer.ack.modelName, strnlen(answer.ack.modelName, sizeof(answer.ack.modelName)));
}

// Host byte order lets the caller mask the value and compare it with the current IP of an answer
// as plain numbers.
uint32_t hostOrderAddress(const std::string& text)
{
    return zv::networkToHostLong(zv::stringToIPv4(text));
}

// Runs the tasks at the same time, each on a thread of its own named "P_Disc<n>" (the last one on the calling
// thread), and returns when all are done. A task's exception other than zv::Ezv, which the tasks log themselves,
// reaches the caller after every task ended.
void runAtTheSameTime(const std::vector<std::function<void()>>& tasks)
{
    // One slot per task: each task writes only its own slot, so no lock is needed, and the slots
    // are read after the joins.
    std::vector<std::exception_ptr> failures(tasks.size());
    const auto run = [&](size_t index) {
        try {
            tasks[index]();
        } catch (...) {
            failures[index] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    // Written as index + 1 < size because size() - 1 would wrap around for an empty list. With
    // three tasks, indexes 0 and 1 get threads and index 2 runs on the caller.
    for (size_t index = 0; index + 1 < tasks.size(); ++index) {
        // When a thread cannot be started, its task runs here to its end before the next thread is
        // started, so the total wait grows but no task is left out.
        try {
            threads.emplace_back([&run, index] {
                // Linux allows thread names of 16 bytes including the terminating zero; snprintf
                // cuts a longer name instead of overrunning the buffer.
                char name[16];
                std::snprintf(name, sizeof(name), "P_Disc%zu", index);
                pthread_setname_np(pthread_self(), name);
                run(index);
            });
        } catch (const std::system_error&) {
            // No thread to be had: this one waits in turn.
            run(index);
        }
    }
    if (!tasks.empty())
        run(tasks.size() - 1);
    // The joins come before the rethrow, since destroying a joinable std::thread ends the process
    // and the threads still use the local `run` and `failures`.
    for (std::thread& thread : threads)
        thread.join();
    // The first failure in task order is the one thrown; later ones are dropped.
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

// What the discovery rounds from one adapter address brought, in the order the answers join the results: the
// broadcast answers, then those of each unicast round (the configured destinations, then each wave of announced
// ports).
struct AddressAnswers
{
    std::vector<zv::GigEVision::GVCPDiscoveryAck> broadcast;
    std::vector<std::vector<GVCPDiscoveryACKData>> unicast;
    // The announced destinations asked from this address so far.
    std::set<UnicastDestination> askedAnnounced;
};

// Releases the producer's global lock for the wait, when the caller holds it, and takes it again.
class GlobalLockRelease
{
public:
    // The result of the unlock is kept so that the destructor takes the lock again only if it was
    // given up here. Otherwise a caller that never held the lock would leave the scope owning it.
    // The destructor also restores the lock when an exception leaves the scope.
    GlobalLockRelease() : m_released(zv::producerLibrary().globalLock.unlock() == 0) {}
    ~GlobalLockRelease()
    {
        if (m_released)
            zv::producerLibrary().globalLock.lock();
    }
    GlobalLockRelease(const GlobalLockRelease&) = delete;
    GlobalLockRelease& operator=(const GlobalLockRelease&) = delete;

private:
    const bool m_released;
};

} // namespace

// Returns the first matching answer, or results.end() if the device did not answer. The iterator
// points into the caller's vector, so it is void after an erase or push_back.
InterfaceModuleGEV::DiscoveryResults::iterator InterfaceModuleGEV::FindDiscoveryRecordOf(DiscoveryResults& results,
                                                                                         const DeviceModuleGEV& device)
{
    return std::find_if(results.begin(), results.end(),
                        [&device](const GVCPDiscoveryACKData& answer) { return device.IsAnswerOf(answer); });
}

void InterfaceModuleGEV::DiscoverDevicesByUnicast(DiscoveryResults& results, uint32_t timeoutMs,
                                                  const std::string& address,
                                                  const std::set<UnicastDestination>& destinations)
{
    DiscoverDevicesByUnicastWith(m_pClient.get(), results, timeoutMs, address, destinations);
}

// Collects the answers in a local vector first and then merges them, so devices already in the
// results are not listed twice. A null client or a failed Discover leaves the results unchanged.
void InterfaceModuleGEV::DiscoverDevicesByUnicastWith(zv::GigEVision::GigEVisionClient* pClient,
                                                      DiscoveryResults& results, uint32_t timeoutMs,
                                                      const std::string& address,
                                                      const std::set<UnicastDestination>& destinations)
{
    std::vector<GVCPDiscoveryACKData> answers;
    if (pClient == nullptr || !pClient->Discover(address, timeoutMs, destinations, answers))
        return;
    AppendNewUnicastAnswers(results, answers, true);
}

// Devices are compared by MAC and serial number, not by IP address or port. The entry found first
// therefore stays, with its own port, and a later answer of the same device is dropped. Answers
// appended in this call are compared as well, so repeats within `answers` also collapse into one.
void InterfaceModuleGEV::AppendNewUnicastAnswers(DiscoveryResults& results,
                                                 const std::vector<GVCPDiscoveryACKData>& answers, bool isLogging)
{
    for (const GVCPDiscoveryACKData& answer : answers) {
        const auto known = std::find_if(results.begin(), results.end(), [&](const GVCPDiscoveryACKData& entry) {
            return macTextOf(entry) == macTextOf(answer) && serialOf(entry) == serialOf(answer);
        });
        if (known == results.end()) {
            results.push_back(answer);
            continue;
        }
        // The interim merges pass false here, since they go over the same answers again in each
        // wave; only the final merge reports a duplicate.
        if (!isLogging)
            continue;
        zv::producerLogWriter()->writeInformation(
            "%s: Device %s (%s, %s) has been detected by unicast device discovery but has already been found either "
            "by the broadcast device discovery on this adapter using the following IPv4 address and netmask: "
            "%s(%s).\n",
            "DiscoverDevicesByUnicast", modelOf(answer).c_str(), zv::ipv4ToString(answer.ack.currentIP).c_str(),
            zv::ipv4ToString(answer.ack.currentSubnetMask).c_str(), zv::ipv4ToString(known->ack.currentIP).c_str(),
            zv::ipv4ToString(known->ack.currentSubnetMask).c_str());
    }
}

void InterfaceModuleGEV::DiscoverDevices(DiscoveryResults& results, uint32_t timeoutMs,
                                         std::vector<std::string>& parentAddresses,
                                         std::vector<std::string>& parentMasks)
{
    // Also called by a device's heartbeat thread, which holds no producer lock: the client and the addresses are
    // copied under the adapter lock.
    std::shared_ptr<zv::GigEVision::GigEVisionClient> pClient;
    std::vector<std::string> addresses;
    std::vector<std::string> masks;
    {
        std::scoped_lock lock(m_adapterLock);
        // Sharing ownership keeps the client alive through the rounds even if m_pClient is reset
        // meanwhile. The lock is held for the copies only, not for the network wait.
        pClient = m_pClient;
        addresses = m_adapter.addresses;
        masks = m_adapter.netMasks;
    }
    DiscoverDevicesFrom(pClient.get(), addresses, masks, results, timeoutMs, parentAddresses, parentMasks);
}

// Fills three parallel lists: entry n of parentAddresses and parentMasks belongs to entry n of
// results, and callers must erase from all three together. Earlier contents are discarded. Without
// a client or without addresses all three come back empty.
void InterfaceModuleGEV::DiscoverDevicesFrom(zv::GigEVision::GigEVisionClient* pClient,
                                             const std::vector<std::string>& addresses,
                                             const std::vector<std::string>& masks, DiscoveryResults& results,
                                             uint32_t timeoutMs, std::vector<std::string>& parentAddresses,
                                             std::vector<std::string>& parentMasks)
{
    results.clear();
    parentAddresses.clear();
    parentMasks.clear();
    bool advanced = false;
    std::vector<UnicastDestination> configured;
    {
        // The register holding the subnet address selects the configured destinations; if it has
        // no entry, there is no configured unicast round. They are copied so that the register
        // lock is free again before the rounds begin.
        std::scoped_lock lock(GetRegisterLock());
        advanced = Registers().Read32(gevInterfaceRegisters::kAdvancedDeviceDiscoveryEnable) != 0;
        const auto selected = m_unicastDestinations.find(Registers().Read32(gevInterfaceRegisters::kSubnetAddress));
        if (selected != m_unicastDestinations.end())
            configured = selected->second;
    }
    // Every round waits up to the timeout; rounds of different addresses and destinations run at the same time.
    // First the broadcast and the configured destinations from every address, then the ports that the answers
    // announce, in waves until no address has a port left to ask. The answers join the results as if the rounds had
    // run one after the other, address by address.
    std::vector<AddressAnswers> answers(addresses.size());
    // An address without a mask of its own is used with the all-zero mask, so the two lists may
    // differ in length.
    const auto maskOf = [&masks](size_t i) { return i < masks.size() ? masks[i] : std::string("0.0.0.0"); };
    const auto ask = [pClient, timeoutMs](const std::string& address, const std::set<UnicastDestination>& to,
                                          std::vector<GVCPDiscoveryACKData>* pAnswers) {
        // The error is logged here so that one failing round does not stop the others; whatever
        // its answer list holds by then is still merged.
        try {
            pClient->Discover(address, timeoutMs, to, *pAnswers);
        } catch (const zv::Ezv& e) {
            zv::producerLogWriter()->writeError("%s: %s.\n", "DiscoverDevicesByUnicast", e.getErrorString().c_str());
        }
    };
    std::vector<std::function<void()>> rounds;
    if (pClient != nullptr) {
        // The set drops destinations that were configured twice.
        const std::set<UnicastDestination> configuredSet(configured.begin(), configured.end());
        for (size_t i = 0; i < addresses.size(); ++i) {
            // `answers` got its full size beforehand and never grows, so this reference stays
            // valid while the task runs on another thread.
            AddressAnswers& found = answers[i];
            rounds.push_back([pClient, timeoutMs, advanced, &found, address = addresses[i], mask = maskOf(i)] {
                try {
                    pClient->BroadcastDiscovery(found.broadcast, timeoutMs, address, mask, advanced);
                } catch (const zv::Ezv& e) {
                    zv::producerLogWriter()->writeError("%s: %s.\n", "DiscoverDevices", e.getErrorString().c_str());
                }
            });
            if (configuredSet.empty())
                continue;
            // The task writes through a pointer to this slot. That works because an address gets
            // at most one new slot before a batch of rounds runs, and the vector grows again only
            // after that batch has ended.
            found.unicast.emplace_back();
            rounds.push_back([&ask, address = addresses[i], configuredSet, pAnswers = &found.unicast.back()] {
                ask(address, configuredSet, pAnswers);
            });
        }
    }
    // The results of the addresses before `end` with all their rounds, then, when withFirstRoundsOfEnd, the
    // broadcast and configured answers of `end`; each entry's address index in *pVia when given.
    const auto merge = [&](size_t end, bool withFirstRoundsOfEnd, bool isLogging, DiscoveryResults& merged,
                           std::vector<size_t>* pVia) {
        merged.clear();
        // With end 1 and withFirstRoundsOfEnd set, address 0 contributes all its rounds and
        // address 1 only its first ones. With end equal to the number of addresses, everything is
        // taken.
        for (size_t i = 0; i < answers.size() && (i < end || (i == end && withFirstRoundsOfEnd)); ++i) {
            for (const zv::GigEVision::GVCPDiscoveryAck& answer : answers[i].broadcast)
                merged.push_back(GVCPDiscoveryACKData{answer, zv::GigEVision::kGVCPPort});
            // Slot 0 holds the configured round only if there are configured destinations;
            // otherwise it is already a wave of announced ports. For an address with three slots
            // this gives 3 before `end`, and at `end` 1 with configured destinations or 0 without.
            const size_t unicastRounds = i < end
                                             ? answers[i].unicast.size()
                                             : std::min<size_t>(configured.empty() ? 0 : 1, answers[i].unicast.size());
            for (size_t round = 0; round < unicastRounds; ++round)
                AppendNewUnicastAnswers(merged, answers[i].unicast[round], isLogging);
            // resize fills only the entries added since the previous address with i. If address 0
            // brought two devices and address 1 one more, *pVia becomes 0, 0, 1.
            if (pVia != nullptr)
                pVia->resize(merged.size(), i);
        }
    };
    // Ends because a destination is asked at most once from each address: a wave that brings no
    // new destination leaves `rounds` empty. Without a client the loop is not entered.
    while (!rounds.empty()) {
        runAtTheSameTime(rounds);
        rounds.clear();
        // Announced ports: of the answers from the addresses before, and of this address's first rounds.
        std::vector<std::set<UnicastDestination>> toAsk(addresses.size());
        for (size_t i = 0; i < addresses.size(); ++i) {
            DiscoveryResults known;
            // Rebuilt after every wave, because a late answer at an earlier address can announce a
            // port that this address has not asked yet. Ports announced in this address's own
            // waves are passed on to the later addresses only, just as in a run one address at a
            // time.
            merge(i, true, false, known, nullptr);
            // insert reports true only for a destination new to this address, which keeps it out
            // of all later waves.
            for (const UnicastDestination& destination : AnnouncedDestinations(known))
                if (answers[i].askedAnnounced.insert(destination).second)
                    toAsk[i].insert(destination);
        }
        for (size_t i = 0; i < addresses.size(); ++i) {
            if (toAsk[i].empty())
                continue;
            answers[i].unicast.emplace_back();
            rounds.push_back([&ask, address = addresses[i], destinations = std::move(toAsk[i]),
                              pAnswers = &answers[i].unicast.back()] { ask(address, destinations, pAnswers); });
        }
    }
    std::vector<size_t> via;
    // The only merge that logs duplicates and records through which address each result came.
    merge(answers.size(), false, true, results, &via);
    std::vector<std::string> viaAddresses;
    std::vector<std::string> viaMasks;
    for (size_t index : via) {
        viaAddresses.push_back(addresses[index]);
        viaMasks.push_back(maskOf(index));
    }
    // With a single address there is nothing to choose: the address that brought the answer is the
    // parent.
    if (addresses.size() <= 1) {
        parentAddresses = std::move(viaAddresses);
        parentMasks = std::move(viaMasks);
        return;
    }
    for (size_t n = 0; n < results.size(); ++n) {
        // The address that brought the answer is only the fallback. The first adapter address
        // whose subnet contains the device's current IP replaces it; with the mask 0xFFFFFF00, for
        // example, the upper three bytes must agree.
        std::string address = viaAddresses[n];
        std::string mask = viaMasks[n];
        for (size_t j = 0; j < addresses.size() && j < masks.size(); ++j) {
            const uint32_t subnet = hostOrderAddress(masks[j]);
            if ((results[n].ack.currentIP & subnet) == (hostOrderAddress(addresses[j]) & subnet)) {
                address = addresses[j];
                mask = masks[j];
                break;
            }
        }
        parentAddresses.push_back(address);
        parentMasks.push_back(mask);
    }
}

// Brings the device list in line with a fresh discovery and returns true if a device was added,
// deleted or found lost. Known devices are matched first and their answers used up, so what
// remains in the results is new. Throws if the interface is not open.
bool InterfaceModuleGEV::UpdateDeviceList(uint64_t timeoutMs)
{
    if (GetOpenCount() == 0)
        throw zv::ETLInvalidParameter("This interface has not been opened so far");
    if (IsIgnored()) {
        zv::producerLogWriter()->writeInformation("%s: Explicitly ignoring interface '%s' during device "
                                                  "enumeration.\n",
                                                  "UpdateDeviceList", GetInterfaceID().c_str());
        UpdateSelectedDeviceInfo();
        return false;
    }
    uint32_t maximum = 0;
    {
        std::scoped_lock lock(GetRegisterLock());
        maximum = Registers().Read32(interfaceRegisters::kDeviceUpdateTimeoutMaximumMs);
    }
    if (timeoutMs > maximum) {
        zv::producerLogWriter()->writeInformation(
            "%s: Explicitly ignoring the desired timeout of %u ms during "
            "UpdateDeviceList. Will use %u ms instead.\n",
            "UpdateDeviceList", static_cast<unsigned>(std::min<uint64_t>(timeoutMs, UINT32_MAX)), maximum);
        // The maximum has 32 bits, so after this the cast to uint32_t further down loses nothing.
        // A request of UINT64_MAX simply becomes the maximum.
        timeoutMs = maximum;
    }
    DiscoveryResults results;
    std::vector<std::string> parentAddresses;
    std::vector<std::string> parentMasks;
    {
        // The adapter may be refreshed by an interface-list update and the interface closed (its client gone)
        // while the lock is released.
        const std::vector<std::string> addresses = m_adapter.addresses;
        const std::vector<std::string> masks = m_adapter.netMasks;
        const std::shared_ptr<zv::GigEVision::GigEVisionClient> pClient = m_pClient;
        // Must come after the copies, which are read under the global lock. Its scope ends before
        // the device list is touched, so the lock is held again by then.
        GlobalLockRelease release;
        DiscoverDevicesFrom(pClient.get(), addresses, masks, results, static_cast<uint32_t>(timeoutMs),
                            parentAddresses, parentMasks);
    }
    if (GetOpenCount() == 0) {
        // Closed meanwhile: its devices are gone and no new ones join a closed interface.
        UpdateSelectedDeviceInfo();
        return false;
    }
    // Stops only if there is nothing on either side. With known devices an empty result has to go
    // on, because it means that all of them are gone.
    if (results.empty() && GetDevices().empty()) {
        UpdateSelectedDeviceInfo();
        return false;
    }
    bool changed = false;
    for (size_t i = 0; i < GetDevices().size();) {
        auto& device = static_cast<DeviceModuleGEV&>(*GetDevices()[i]);
        if (FindDiscoveryRecordOf(results, device) != results.end()) {
            ++i;
            continue;
        }
        changed = true;
        // A device that is still open is kept and marked lost when automatic deletion is off, so
        // the object remains for those using it. In all other cases it is deleted.
        if (!IsAutoDeleteLostDevicesEnabled() && zv::producerRegistries().openDevices.count(&device) != 0) {
            device.SetLost(true);
            ++i;
            continue;
        }
        DeleteDevice(i);
        // The deletion changes the list, so the search starts over; devices checked before are
        // merely checked again.
        i = 0;
    }
    for (const std::unique_ptr<DeviceModule>& pDevice : GetDevices()) {
        auto& device = static_cast<DeviceModuleGEV&>(*pDevice);
        const auto answer = FindDiscoveryRecordOf(results, device);
        if (answer == results.end())
            continue;
        // Taken before the erase below, which invalidates `answer`; the same index then removes
        // the matching parent address and mask and keeps the three lists aligned.
        const size_t index = static_cast<size_t>(answer - results.begin());
        device.ReconnectControlChannelSocketIfNecessary(*answer, parentAddresses[index], answer->port);
        device.SetParentInterfaceIPAddress(parentAddresses[index]);
        device.SetParentInterfaceSubnetMask(parentMasks[index]);
        results.erase(answer);
        parentAddresses.erase(parentAddresses.begin() + static_cast<std::ptrdiff_t>(index));
        parentMasks.erase(parentMasks.begin() + static_cast<std::ptrdiff_t>(index));
    }
    for (size_t n = 0; n < results.size(); ++n) {
        // Only answers that no listed device claimed get here. A device that was deleted earlier
        // and returns gets a new object but its former number.
        AppendDevice(std::make_unique<DeviceModuleGEV>(results[n], deviceNumberOf(results[n]), this, m_pTrafficSim,
                                                       parentAddresses[n], parentMasks[n]));
        changed = true;
    }
    // Follows the deletions and additions so that the count covers the final list.
    UpdateAccessibleDeviceCount();
    std::ostringstream summary;
    summary << "UpdateDeviceList"
            << ": Interface " << GetInterfaceID() << "(current IP" << (m_adapter.addresses.size() > 1 ? "s" : "")
            << ": ";
    for (size_t i = 0; i < m_adapter.addresses.size(); ++i)
        summary << (i == 0 ? "" : ", ") << m_adapter.addresses[i];
    summary << ") got ";
    WriteDeviceListSummary(summary);
    zv::producerLogWriter()->writeInformation("%s.\n", summary.str().c_str());
    UpdateSelectedDeviceInfo();
    return changed;
}
