// The sequencer device of the scripted producer: sequencer sets that hold the values of a range of feature
// registers, loaded and saved over command registers while the configuration mode is on.
#include "CScriptedProducer.h"

#include <vector>

namespace scripted {

namespace {

uint32_t sequencerRead32(const Module& port, uint64_t address)
{
    uint8_t bytes[4] = {};
    if (!port.registers.read(address, bytes, sizeof(bytes)))
        return 0;
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void sequencerClear32(Module& port, uint64_t address)
{
    const uint8_t bytes[4] = {};
    port.registers.store(address, bytes, sizeof(bytes));
}

bool isSequencerRegisterTouched(uint64_t address, size_t size, uint64_t registerAddress)
{
    return address <= registerAddress && registerAddress - address < size;
}

void copyRegisters(Module& port, uint64_t from, uint64_t to, size_t size)
{
    std::vector<uint8_t> bytes(size);
    if (port.registers.read(from, bytes.data(), bytes.size()))
        port.registers.write(to, bytes.data(), bytes.size());
}

} // namespace

void CScriptedProducer::afterSequencerWrite(Module& port, uint64_t address, size_t size)
{
    if (!port.pSequencer)
        return;
    const SequencerDevice& sequencer = *port.pSequencer;
    const bool isLoad = isSequencerRegisterTouched(address, size, SCRIPTED_SEQUENCER_SET_LOAD) &&
                        sequencerRead32(port, SCRIPTED_SEQUENCER_SET_LOAD) == 1;
    const bool isSave = isSequencerRegisterTouched(address, size, SCRIPTED_SEQUENCER_SET_SAVE) &&
                        sequencerRead32(port, SCRIPTED_SEQUENCER_SET_SAVE) == 1;
    if (isLoad)
        sequencerClear32(port, SCRIPTED_SEQUENCER_SET_LOAD);
    if (isSave)
        sequencerClear32(port, SCRIPTED_SEQUENCER_SET_SAVE);
    const uint32_t set = sequencerRead32(port, SCRIPTED_SEQUENCER_SET_SELECTOR);
    if ((!isLoad && !isSave) || set >= sequencer.setCount ||
        sequencerRead32(port, SCRIPTED_SEQUENCER_CONFIGURATION_MODE) != 1)
        return;
    const uint64_t stored = SCRIPTED_SEQUENCER_SET_STORE + uint64_t{set} * sequencer.size;
    if (isLoad)
        copyRegisters(port, stored, sequencer.address, sequencer.size);
    if (isSave)
        copyRegisters(port, sequencer.address, stored, sequencer.size);
}

GC_ERROR CScriptedProducer::setSequencerDevice(const SCRIPTED_REQUEST& request)
{
    Module* pPort = moduleOf(SCRIPTED_MODULE_REMOTE_DEVICE, request.pID);
    if (pPort == nullptr)
        return GC_ERR_INVALID_ID;
    const bool isInFirstRange = request.iAddress < SCRIPTED_REGISTER_SPACE_SIZE &&
                                request.iDataSize <= SCRIPTED_REGISTER_SPACE_SIZE - request.iAddress;
    if (request.iIndex == 0 || request.iIndex > SCRIPTED_SEQUENCER_SET_COUNT_MAX || request.iDataSize == 0 ||
        request.iDataSize > SCRIPTED_SEQUENCER_SET_BYTES_MAX || !isInFirstRange)
        return GC_ERR_INVALID_PARAMETER;
    pPort->pSequencer = std::make_unique<SequencerDevice>(
        SequencerDevice{.address = request.iAddress, .size = request.iDataSize, .setCount = request.iIndex});
    const std::vector<uint8_t> store(request.iDataSize * request.iIndex);
    pPort->registers.store(SCRIPTED_SEQUENCER_SET_STORE, store.data(), store.size());
    for (const uint64_t address : {SCRIPTED_SEQUENCER_CONFIGURATION_MODE, SCRIPTED_SEQUENCER_SET_SELECTOR,
                                   SCRIPTED_SEQUENCER_SET_LOAD, SCRIPTED_SEQUENCER_SET_SAVE})
        sequencerClear32(*pPort, address);
    return GC_ERR_SUCCESS;
}

} // namespace scripted
