#pragma once

#include <cstdint>
#include <string>

// Reads a kernel parameter by its "sysctl -a" name. Any thread.
class KernelParameterReader
{
public:
    virtual ~KernelParameterReader() = default;
    // The value, clamped to 0..INT32_MAX; -1 when the parameter is unknown or cannot be read.
    virtual int32_t read(const std::string& name) const = 0;
};

// Linux: the receive-buffer names "net.inet.udp.recvspace" and "net.inet.raw.recvspace" both read
// net/core/rmem_max below root, the largest receive buffer an unprivileged socket may ask for. Other names are
// unknown.
class ProcSysKernelParameterReader : public KernelParameterReader
{
public:
    explicit ProcSysKernelParameterReader(std::string root = "/proc/sys");
    int32_t read(const std::string& name) const override;

private:
    std::string m_root;
};

// The value of name in "sysctl -a" output: lines "name: value" (BSD) or "name = value" (procps). The last line
// naming it wins; a value without leading digits reads 0; -1 when no line names it. Values are clamped to
// 0..INT32_MAX.
int32_t parseKernelParameterLines(const std::string& text, const std::string& name);
