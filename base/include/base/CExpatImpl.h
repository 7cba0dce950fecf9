#pragma once

#include <cstring>

#include <expat.h>

// Base of the expat SAX readers. Owns one parser and forwards expat's events to the virtual hooks of the object
// set as user data. A subclass installs the handlers it needs in OnParserCreated. One thread at a time.
class CExpatImpl
{
public:
    CExpatImpl() = default;
    CExpatImpl(const CExpatImpl&) = delete;
    CExpatImpl& operator=(const CExpatImpl&) = delete;
    virtual ~CExpatImpl()
    {
        if (m_parser != nullptr)
            XML_ParserFree(m_parser);
    }

    // attributes: expat's null-terminated array of alternating names and values.
    virtual void OnStartElement(const XML_Char* /*name*/, const XML_Char** /*attributes*/) {}
    virtual void OnEndElement(const XML_Char* /*name*/) {}
    // text is not zero-terminated.
    virtual void OnCharacterData(const XML_Char* /*text*/, int /*length*/) {}
    // Runs before the user data is set: install handlers and reset fields only.
    virtual void OnParserCreated() {}

    // Replaces any existing parser by a new one. Returns whether a parser exists.
    bool create()
    {
        if (m_parser != nullptr) {
            XML_ParserFree(m_parser);
            m_parser = nullptr;
        }
        m_parser = XML_ParserCreate_MM(nullptr, nullptr, nullptr);
        if (m_parser == nullptr)
            return false;
        OnParserCreated();
        XML_SetUserData(m_parser, this);
        return true;
    }

    // A negative length means text is zero-terminated. Returns non-zero on success, 0 without a parser.
    int parse(const char* text, int length, bool isFinal)
    {
        if (m_parser == nullptr || text == nullptr)
            return 0;
        if (length < 0)
            length = static_cast<int>(std::strlen(text));
        return XML_Parse(m_parser, text, length, isFinal ? 1 : 0);
    }

    // Expat's own input buffer of size bytes; null without a parser or on allocation failure.
    void* getBuffer(int size) { return m_parser != nullptr ? XML_GetBuffer(m_parser, size) : nullptr; }
    int parseBuffer(int length, bool isFinal)
    {
        return m_parser != nullptr ? XML_ParseBuffer(m_parser, length, isFinal ? 1 : 0) : 0;
    }

    // XML_ERROR_NO_MEMORY without a parser (expat could not create one).
    XML_Error getErrorCode() const { return m_parser != nullptr ? XML_GetErrorCode(m_parser) : XML_ERROR_NO_MEMORY; }
    const XML_LChar* getErrorString() const { return XML_ErrorString(getErrorCode()); }

    static void XMLCALL startElementHandler(void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<CExpatImpl*>(userData)->OnStartElement(name, attributes);
    }
    static void XMLCALL endElementHandler(void* userData, const XML_Char* name)
    {
        static_cast<CExpatImpl*>(userData)->OnEndElement(name);
    }
    static void XMLCALL characterDataHandler(void* userData, const XML_Char* text, int length)
    {
        static_cast<CExpatImpl*>(userData)->OnCharacterData(text, length);
    }

protected:
    XML_Parser getParser() const { return m_parser; }

private:
    XML_Parser m_parser{nullptr};
};
