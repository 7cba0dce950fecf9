/*
 * Drives CExpatImpl through a recording subclass and compares the event text, return values or
 * error code that come out. create() leads to OnParserCreated, which attaches the static handlers;
 * these pass Expat's events on to the virtual hooks, and the hooks append to one string. Other
 * cases call create() twice on one object, fill the parser's own buffer, or parse before any
 * create().
 */
#include "base/CExpatImpl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Records the events it receives as text.
class CRecordingParser : public CExpatImpl
{
public:
    void OnParserCreated() override
    {
        ++m_creations;
        // Cleared here so that a second create() leaves only the new document's events in the
        // record.
        m_events.clear();
        XML_SetStartElementHandler(getParser(), CExpatImpl::startElementHandler);
        XML_SetEndElementHandler(getParser(), CExpatImpl::endElementHandler);
        XML_SetCharacterDataHandler(getParser(), CExpatImpl::characterDataHandler);
    }
    void OnStartElement(const XML_Char* name, const XML_Char** attributes) override
    {
        m_events += std::string("<") + name;
        // Expat passes names and values alternately and ends the array with a null pointer, hence
        // the step of two.
        for (size_t i = 0; attributes[i] != nullptr; i += 2)
            m_events += std::string(" ") + attributes[i] + "=" + attributes[i + 1];
        m_events += ">";
    }
    void OnEndElement(const XML_Char* name) override { m_events += std::string("</") + name + ">"; }
    // Expat's text is not null-terminated, so the length decides what is appended.
    void OnCharacterData(const XML_Char* text, int length) override { m_events.append(text, length); }

    std::string m_events;
    int m_creations{0};
};

TEST(CExpatImpl, ForwardsEventsToHooks)
{
    CRecordingParser parser;
    ASSERT_TRUE(parser.create());
    EXPECT_NE(parser.parse("<a x=\"1\" y=\"&amp;\"><b/>text</a>", -1, true), 0);
    EXPECT_EQ(parser.m_events, "<a x=1 y=&><b></b>text</a>");
}

TEST(CExpatImpl, CreateAgainParsesAnotherDocument)
{
    CRecordingParser parser;
    ASSERT_TRUE(parser.create());
    EXPECT_NE(parser.parse("<a/>", -1, true), 0);
    ASSERT_TRUE(parser.create());
    const char* second = "<b/>ignored";
    // Length 4 covers just "<b/>"; the text behind it would be an error after the root element.
    EXPECT_NE(parser.parse(second, 4, true), 0);
    EXPECT_EQ(parser.m_events, "<b></b>");
    EXPECT_EQ(parser.m_creations, 2);
}

TEST(CExpatImpl, ParsesFileBufferAndReportsErrors)
{
    CRecordingParser parser;
    ASSERT_TRUE(parser.create());
    const char* text = "<a><b></a>";
    // One byte more than the text, because the copy below includes the terminator; parseBuffer
    // gets the length without it.
    auto* buffer = static_cast<char*>(parser.getBuffer(static_cast<int>(std::strlen(text)) + 1));
    ASSERT_NE(buffer, nullptr);
    std::memcpy(buffer, text, std::strlen(text) + 1);
    EXPECT_EQ(parser.parseBuffer(static_cast<int>(std::strlen(text)), true), 0);
    EXPECT_EQ(parser.getErrorCode(), XML_ERROR_TAG_MISMATCH);
    EXPECT_STREQ(parser.getErrorString(), XML_ErrorString(XML_ERROR_TAG_MISMATCH));
}

TEST(CExpatImpl, OperationsWithoutParserFail)
{
    CExpatImpl parser;
    EXPECT_EQ(parser.parse("<a/>", -1, true), 0);
    EXPECT_EQ(parser.getBuffer(10), nullptr);
    EXPECT_EQ(parser.parseBuffer(0, true), 0);
}

} // namespace
