#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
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

// Reads a description one node element at a time, so that no more than one node's elements are held: onRoot gets
// the root element (its name and attributes) first, onNode each complete element below the root or below a Group
// (Groups themselves are entered, not handed over), which it may take apart. Refuses a document type declaration
// (and with it every entity), more elements than maxElements and elements nested deeper than maxDepth:
// GenericException naming the fault and the line. An exception of a callback ends the reading and is rethrown.
void parseDescription(std::string_view xmlText, size_t maxElements, size_t maxDepth,
                      const std::function<void(const XmlElement&)>& onRoot,
                      const std::function<void(XmlElement&)>& onNode);

} // namespace zv::GenApi
