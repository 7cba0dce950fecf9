#pragma once

#include <exception>
#include <string>
#include <vector>

namespace zv::GenICam {

using gcstring = std::string;
using gcstring_vector = std::vector<std::string>;

// Root of every failure of the node map: a description naming the node and the fault. Thrown by value, caught by
// reference.
class GenericException : public std::exception
{
public:
    explicit GenericException(std::string description) : m_description(std::move(description)) {}
    const char* GetDescription() const noexcept { return m_description.c_str(); }
    const char* what() const noexcept override { return m_description.c_str(); }

private:
    std::string m_description;
};

#define ZV_GENICAM_EXCEPTION(cls)                                                                                      \
    class cls : public GenericException                                                                                \
    {                                                                                                                  \
    public:                                                                                                            \
        using GenericException::GenericException;                                                                      \
    };

// A node or node map that is missing, not implemented, not readable or not writable.
ZV_GENICAM_EXCEPTION(AccessException)
// A call that makes no sense in the state the object is in (an empty pointer dereferenced).
ZV_GENICAM_EXCEPTION(LogicalErrorException)
// A node whose description or value breaks its rules.
ZV_GENICAM_EXCEPTION(PropertyException)
// A failure at run time (a second creation of a node map).
ZV_GENICAM_EXCEPTION(RuntimeException)
// A value off the node's minimum, maximum or increment, or a text that is no value of the node.
ZV_GENICAM_EXCEPTION(OutOfRangeException)
// A null or malformed argument.
ZV_GENICAM_EXCEPTION(InvalidArgumentException)
#undef ZV_GENICAM_EXCEPTION

} // namespace zv::GenICam
