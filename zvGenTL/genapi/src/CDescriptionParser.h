#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zv::GenApi {

// One element of a description, with its text (trimmed) and its child elements.
struct XmlElement
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<XmlElement> children;

    // Null when absent.
    const std::string* attribute(const std::string& attributeName) const;
    // The first child of that name; null when absent.
    const XmlElement* child(const std::string& childName) const;
};

// Parses a description into elements. Refuses a document type declaration (and with it every entity), more
// elements than maxElements and elements nested deeper than maxDepth: GenericException naming the fault and the
// line.
XmlElement parseDescription(const std::string& xmlText, size_t maxElements, size_t maxDepth);

} // namespace zv::GenApi
