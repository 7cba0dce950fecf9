#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstddef>
#include <cstdint>

class ILogMsgWriter;

namespace zv {

// Answers the device manager's library-level DriverGetParam and DriverSetParam calls of a driver plug-in. Each
// entry point builds one as a local object for the duration of one call. Records are the property tree's parameter
// records. Results are 0 or a negative device-manager code.
class DriverConfigurator
{
public:
    // pLogWriter: the library's log writer, not owned; it outlives the configurator.
    explicit DriverConfigurator(const ILogMsgWriter* pLogWriter) : m_pLogWriter(pLogWriter) {}

    // -2120 (DEV_UNSUPPORTED_PARAMETER) for every parameter.
    virtual int DoGetParam(int32_t hDrv, int32_t paramID, const ParamRecord* pIn, size_t inCount, ParamRecord* pOut,
                           size_t outCount);
    // -2120 for every parameter.
    virtual int DoSetParam(int32_t hDrv, int32_t paramID, const ParamRecord* pRecords, size_t recordCount);
    virtual ~DriverConfigurator() = default;

    DriverConfigurator(const DriverConfigurator&) = delete;
    DriverConfigurator& operator=(const DriverConfigurator&) = delete;

    // The library's log writer; null when none was given.
    const ILogMsgWriter* GetLogWriter() const { return m_pLogWriter; }

protected:
    const ILogMsgWriter* m_pLogWriter;
};

// The guards of a plug-in's DriverGetParam and DriverSetParam: each passes its arguments to the configurator and
// returns its result. A Ezv thrown by the configurator is written as an error to the configurator's log writer and
// its code returned; other exceptions pass through.
int GetParam(DriverConfigurator& configurator, int32_t hDrv, int32_t paramID, const ParamRecord* pIn, size_t inCount,
             ParamRecord* pOut, size_t outCount);
// A null pRecords gives -2112 (DEV_INPUT_PARAM_INVALID) without asking the configurator.
int SetParam(DriverConfigurator& configurator, int32_t hDrv, int32_t paramID, const ParamRecord* pRecords,
             size_t recordCount);

} // namespace zv
