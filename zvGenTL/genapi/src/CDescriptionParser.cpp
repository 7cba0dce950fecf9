/*
 * Drives expat over a description's text and turns its events into callbacks. Start tags push
 * elements on a path stack, character data fills the innermost one, and end tags trim its text and
 * pop it; an emptied stack means that a whole node can be handed over. The root and the Groups
 * entered are counted rather than kept, so the current depth is that counter plus the stack's
 * size. Faults met inside a handler are recorded in the reader and thrown once XML_Parse has
 * returned.
 */
#include "CDescriptionParser.h"

#include <genapi/GCException.h>

#include <base/CExpatImpl.h>

#include <climits>
#include <exception>
#include <string_view>

namespace zv::GenApi {

// The pointer leads into the attributes vector: it ends with the element or with a change of that
// vector.
const std::string* XmlElement::attribute(const std::string& attributeName) const
{
    for (const auto& [key, value] : attributes) {
        if (key == attributeName)
            return &value;
    }
    return nullptr;
}

// Looks at direct children, not at deeper ones. The pointer is lost once children is changed or
// moved away.
const XmlElement* XmlElement::child(const std::string& childName) const
{
    for (const XmlElement& element : children) {
        if (element.name == childName)
            return &element;
    }
    return nullptr;
}

namespace {

class CDescriptionReader : public CExpatImpl
{
public:
    CDescriptionReader(size_t maxElements, size_t maxDepth, const std::function<void(const XmlElement&)>& onRoot,
                       const std::function<void(XmlElement&)>& onNode)
        : m_maxElements(maxElements), m_maxDepth(maxDepth), m_onRoot(onRoot), m_onNode(onNode)
    {
    }

    void OnParserCreated() override
    {
        XML_SetElementHandler(getParser(), startElementHandler, endElementHandler);
        XML_SetCharacterDataHandler(getParser(), characterDataHandler);
        XML_SetStartDoctypeDeclHandler(getParser(), &CDescriptionReader::onDoctype);
        XML_SetEntityDeclHandler(getParser(), &CDescriptionReader::onEntity);
    }

    void OnStartElement(const XML_Char* name, const XML_Char** attributes) override
    {
        // Root and Groups count too. With a limit of 3, the fourth start tag stops the parser.
        if (++m_elementCount > m_maxElements)
            return stop("more than " + std::to_string(m_maxElements) + " elements");
        // The sum is the number of elements open around this one: with maxDepth 2 the root (0) and
        // its children (1) pass, a grandchild (2) is refused.
        if (m_containerDepth + m_stack.size() >= m_maxDepth)
            return stop("elements nested deeper than " + std::to_string(m_maxDepth));
        XmlElement element;
        element.name = name;
        for (size_t index = 0; attributes[index] != nullptr && attributes[index + 1] != nullptr; index += 2)
            element.attributes.emplace_back(attributes[index], attributes[index + 1]);
        if (!m_stack.empty()) {
            // Growing this vector may move the closed siblings, but no pointer on the stack leads
            // to them, so the path stays valid.
            m_stack.back()->children.push_back(std::move(element));
            m_stack.push_back(&m_stack.back()->children.back());
        } else if (m_containerDepth == 0) {
            ++m_containerDepth;
            deliver([&] { m_onRoot(element); });
        } else if (element.name == "Group") {
            // Reached with an empty stack, so a Group inside a node is kept as an ordinary child.
            ++m_containerDepth;
        } else {
            m_node = std::move(element);
            m_stack.push_back(&m_node);
        }
    }

    void OnEndElement(const XML_Char* /*name*/) override
    {
        // The root and the entered Groups were not pushed, so an end tag that finds the stack
        // empty closes one of them.
        if (m_stack.empty()) {
            --m_containerDepth;
            return;
        }
        std::string& text = m_stack.back()->text;
        // " 12 " gives first 1 and last 2, hence substr(1, 2), "12". Text of white space alone
        // becomes empty.
        const size_t first = text.find_first_not_of(" \t\r\n");
        const size_t last = text.find_last_not_of(" \t\r\n");
        if (first == std::string::npos)
            text.clear();
        else if (first != 0 || last + 1 != text.size())
            text = text.substr(first, last - first + 1);
        m_stack.pop_back();
        if (m_stack.empty()) {
            deliver([&] { m_onNode(m_node); });
            // Frees what the callback left of the node before the next one is read.
            m_node = XmlElement();
        }
    }

    // expat may deliver one text in several pieces, hence the append.
    void OnCharacterData(const XML_Char* text, int length) override
    {
        // Text between child elements is layout only; the nodes' values are leaf texts.
        if (!m_stack.empty() && m_stack.back()->children.empty())
            m_stack.back()->text.append(text, static_cast<size_t>(length));
    }

    void parse(std::string_view rest)
    {
        if (!create())
            throw GenICam::GenericException("Description: out of memory");
        bool ok = true;
        // expat takes int lengths.
        constexpr size_t kSliceBytes = 1 << 20;
        // Runs at least once, so that an empty text also gets its final call and is reported as
        // malformed. A text of 2.5 MiB takes three calls, the last one marked final.
        do {
            const size_t slice = std::min(rest.size(), kSliceBytes);
            ok = XML_Parse(getParser(), rest.data(), static_cast<int>(slice), slice == rest.size()) != XML_STATUS_ERROR;
            rest.remove_prefix(slice);
        } while (ok && !rest.empty());
        // Stopping the parser makes XML_Parse fail as well, so the recorded causes are looked at
        // before expat's own error.
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (!m_fault.empty())
            throw GenICam::GenericException("Description refused at line " + std::to_string(m_faultLine) + ": " +
                                            m_fault);
        if (!ok)
            throw GenICam::GenericException("Description is no well-formed XML at line " +
                                            std::to_string(XML_GetCurrentLineNumber(getParser())) + ": " +
                                            getErrorString());
    }

private:
    static void XMLCALL onDoctype(void* userData, const XML_Char* /*name*/, const XML_Char* /*sysid*/,
                                  const XML_Char* /*pubid*/, int /*hasInternalSubset*/)
    {
        static_cast<CDescriptionReader*>(userData)->stop("document type declarations are not accepted");
    }
    static void XMLCALL onEntity(void* userData, const XML_Char* /*entityName*/, int /*isParameterEntity*/,
                                 const XML_Char* /*value*/, int /*valueLength*/, const XML_Char* /*base*/,
                                 const XML_Char* /*systemId*/, const XML_Char* /*publicId*/,
                                 const XML_Char* /*notationName*/)
    {
        // A declaration of this kind sits inside a document type declaration; if both are
        // reported, stop keeps the first fault.
        static_cast<CDescriptionReader*>(userData)->stop("entity declarations are not accepted");
    }

    // Exceptions do not cross expat's C frames: kept, and rethrown once the parser returned.
    template <class Call> void deliver(Call call)
    {
        // expat may still call a handler after it was stopped, such as the end of an empty
        // element; no node may be handed over then.
        if (m_failure || !m_fault.empty())
            return;
        try {
            call();
        } catch (...) {
            m_failure = std::current_exception();
            XML_StopParser(getParser(), XML_FALSE);
        }
    }

    void stop(const std::string& fault)
    {
        // The first fault wins, and its line is taken while the parser still stands there.
        if (m_fault.empty()) {
            m_fault = fault;
            m_faultLine = XML_GetCurrentLineNumber(getParser());
        }
        XML_StopParser(getParser(), XML_FALSE);
    }

    size_t m_maxElements;
    size_t m_maxDepth;
    // References to the caller's functions, which have to outlive the reader.
    const std::function<void(const XmlElement&)>& m_onRoot;
    const std::function<void(XmlElement&)>& m_onNode;
    size_t m_elementCount{0};
    // The root and the Groups open now.
    size_t m_containerDepth{0};
    // The node element being read, and the path to its element open now.
    XmlElement m_node;
    // Points into m_node's tree; the first entry is m_node itself.
    std::vector<XmlElement*> m_stack;
    std::exception_ptr m_failure;
    std::string m_fault;
    XML_Size m_faultLine{0};
};

} // namespace

void parseDescription(std::string_view xmlText, size_t maxElements, size_t maxDepth,
                      const std::function<void(const XmlElement&)>& onRoot,
                      const std::function<void(XmlElement&)>& onNode)
{
    // Counters and faults are not reset by parse, so a reader serves one text.
    CDescriptionReader reader(maxElements, maxDepth, onRoot, onNode);
    reader.parse(xmlText);
}

} // namespace zv::GenApi
