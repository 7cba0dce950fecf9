/*
 * Answers the program's dialogs from a queue that the test fills beforehand with the expect
 * methods. Each dialog method goes through next(), which records the question, takes the front
 * entry and checks it against the kind and text asked; the method then adds its own details to the
 * record and converts the entry to its return type. Questions must come in exactly the scripted
 * order. An unexpected question fails the test and is answered like a cancelled dialog, so the
 * program under test can carry on, and entries left over fail it in the destructor.
 */
#include "ScriptedUserPrompt.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

namespace {

const char* kindName(ScriptedUserPrompt::TKind kind)
{
    switch (kind) {
    case ScriptedUserPrompt::kMessage:
        return "message";
    case ScriptedUserPrompt::kNumber:
        return "number";
    case ScriptedUserPrompt::kText:
        return "text";
    case ScriptedUserPrompt::kChoice:
        return "choice";
    case ScriptedUserPrompt::kMultiChoice:
        return "multiple choice";
    case ScriptedUserPrompt::kFile:
        return "file";
    case ScriptedUserPrompt::kDirectory:
        return "directory";
    case ScriptedUserPrompt::kColour:
        return "colour";
    case ScriptedUserPrompt::kFont:
        return "font";
    case ScriptedUserPrompt::kImageFile:
        return "image file";
    }
    // Reached only by a value outside the cases above. Without a default label, compilers can warn
    // when a new kind is not handled.
    return "?";
}

} // namespace

// ADD_FAILURE() does not stop the test, so each leftover entry gets its own report. The prompt
// must end while the test still runs for the failure to count there.
ScriptedUserPrompt::~ScriptedUserPrompt()
{
    for (const Entry& entry : m_script)
        ADD_FAILURE() << "ScriptedUserPrompt: the " << kindName(entry.kind) << " question '"
                      << entry.messagePart.utf8_string() << "' was never asked";
}

void ScriptedUserPrompt::expectMessage(int answer, const wxString& messagePart)
{
    // The fields are kind, messagePart, number, text, selections and flag, in this order; each
    // expect method fills those its dialog reads and leaves the others neutral.
    m_script.push_back(Entry{kMessage, messagePart, answer, wxString()});
}

void ScriptedUserPrompt::expectNumber(long answer, const wxString& messagePart)
{
    m_script.push_back(Entry{kNumber, messagePart, answer, wxString()});
}

void ScriptedUserPrompt::expectText(const wxString& answer, const wxString& messagePart)
{
    m_script.push_back(Entry{kText, messagePart, 0, answer});
}

void ScriptedUserPrompt::expectChoice(int answer, const wxString& messagePart)
{
    m_script.push_back(Entry{kChoice, messagePart, answer, wxString()});
}

void ScriptedUserPrompt::expectMultiChoice(const std::vector<int>& selections, const wxString& messagePart)
{
    // number holds the count of selections, so confirming with nothing ticked gives 0 and stays
    // distinct from the -1 of a cancelled dialog.
    m_script.push_back(Entry{kMultiChoice, messagePart, static_cast<long>(selections.size()), wxString(), selections});
}

void ScriptedUserPrompt::expectMultiChoiceCancelled(const wxString& messagePart)
{
    m_script.push_back(Entry{kMultiChoice, messagePart, -1, wxString(), {}});
}

void ScriptedUserPrompt::expectFile(const wxString& answer, const wxString& messagePart)
{
    m_script.push_back(Entry{kFile, messagePart, 0, answer});
}

void ScriptedUserPrompt::expectDirectory(const wxString& answer, const wxString& messagePart)
{
    m_script.push_back(Entry{kDirectory, messagePart, 0, answer});
}

void ScriptedUserPrompt::expectColour(long answer, const wxString& captionPart)
{
    // A colour or font dialog has no message, so the part is looked for in the caption.
    m_script.push_back(Entry{kColour, captionPart, answer, wxString()});
}

void ScriptedUserPrompt::expectFont(const wxString& answer, const wxString& captionPart)
{
    m_script.push_back(Entry{kFont, captionPart, 0, answer});
}

void ScriptedUserPrompt::expectImageFile(const wxString& path, int filterIndex, bool saveMetaData,
                                         const wxString& messagePart)
{
    // The filter index travels in number, the path in text and the metadata choice in flag. An
    // empty path means the dialog was cancelled.
    m_script.push_back(Entry{kImageFile, messagePart, filterIndex, path, {}, saveMetaData});
}

// Returns the entry that answers the question, or null after reporting a failure.
const ScriptedUserPrompt::Entry* ScriptedUserPrompt::next(TKind kind, const wxString& caption, const wxString& message)
{
    // Recorded before any check, so that m_asked.back() is this question for the caller even when
    // null is returned.
    m_asked.push_back(Question{kind, caption, message, wxArrayString(), -1});
    if (m_script.empty()) {
        ADD_FAILURE() << "ScriptedUserPrompt: unscripted " << kindName(kind) << " question '" << caption.utf8_string()
                      << "': " << message.utf8_string();
        return nullptr;
    }
    // A copy, because pop_front() destroys the element. The entry is used up even if it does not
    // match, so the next question meets the entry after it.
    const Entry entry = m_script.front();
    m_script.pop_front();
    // The text need only contain the scripted part, with the same upper and lower case; an empty
    // part fits any message.
    if (entry.kind != kind || !message.Contains(entry.messagePart)) {
        ADD_FAILURE() << "ScriptedUserPrompt: asked the " << kindName(kind) << " question '" << message.utf8_string()
                      << "', the script expected the " << kindName(entry.kind) << " question '"
                      << entry.messagePart.utf8_string() << "'";
        return nullptr;
    }
    // Kept in a member so that the returned pointer outlives this call. The next matching question
    // overwrites it, so callers must not hold on to it.
    m_answered = entry;
    return &m_answered;
}

int ScriptedUserPrompt::message(const wxString& text, const wxString& caption, long, wxWindow*)
{
    const Entry* pEntry = next(kMessage, caption, text);
    return pEntry != nullptr ? static_cast<int>(pEntry->number) : wxCANCEL;
}

long ScriptedUserPrompt::number(const wxString& message, const wxString&, const wxString& caption, long value, long min,
                                long max, wxWindow*)
{
    const Entry* pEntry = next(kNumber, caption, message);
    // back() is the question next() has just added; the details are recorded whether or not an
    // answer was found.
    m_asked.back().value = value;
    m_asked.back().min = min;
    m_asked.back().max = max;
    return pEntry != nullptr ? pEntry->number : -1;
}

wxString ScriptedUserPrompt::text(const wxString& message, const wxString& caption, const wxString& defaultValue,
                                  wxWindow*)
{
    const Entry* pEntry = next(kText, caption, message);
    m_asked.back().defaultText = defaultValue;
    return pEntry != nullptr ? pEntry->text : wxString();
}

int ScriptedUserPrompt::choice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                               int initialSelection, wxWindow*)
{
    const Entry* pEntry = next(kChoice, caption, message);
    m_asked.back().choices = choices;
    m_asked.back().initialSelection = initialSelection;
    return pEntry != nullptr ? static_cast<int>(pEntry->number) : -1;
}

int ScriptedUserPrompt::multiChoice(wxArrayInt& selections, const wxString& message, const wxString& caption,
                                    const wxArrayString& choices, wxWindow*)
{
    const Entry* pEntry = next(kMultiChoice, caption, message);
    m_asked.back().choices = choices;
    // On cancel or a failed match the caller's selections stay untouched.
    if (pEntry == nullptr || pEntry->number < 0)
        return -1;
    // Drops the preselected positions passed in, so the result holds the scripted ones alone.
    selections.clear();
    for (const int position : pEntry->selections)
        selections.Add(position);
    return static_cast<int>(selections.size());
}

wxString ScriptedUserPrompt::file(const wxString& message, const wxString& defaultPath, const wxString& defaultFile,
                                  const wxString& wildcard, int flags, wxWindow*)
{
    // This dialog is given no caption, so an empty one is recorded.
    const Entry* pEntry = next(kFile, wxString(), message);
    m_asked.back().defaultText = defaultFile;
    m_asked.back().defaultPath = defaultPath;
    m_asked.back().wildcard = wildcard;
    m_asked.back().style = flags;
    return pEntry != nullptr ? pEntry->text : wxString();
}

wxString ScriptedUserPrompt::directory(const wxString& message, const wxString&, long, wxWindow*)
{
    const Entry* pEntry = next(kDirectory, wxString(), message);
    return pEntry != nullptr ? pEntry->text : wxString();
}

long ScriptedUserPrompt::colour(const wxString& caption, long, wxWindow*)
{
    // The caption is passed twice: once to be recorded as such, once as the text to match.
    const Entry* pEntry = next(kColour, caption, caption);
    return pEntry != nullptr ? pEntry->number : -1;
}

wxString ScriptedUserPrompt::font(const wxString& caption, const wxString&, wxWindow*)
{
    const Entry* pEntry = next(kFont, caption, caption);
    return pEntry != nullptr ? pEntry->text : wxString();
}

wxString ScriptedUserPrompt::imageFile(const wxString& message, const wxString& wildcard, long style,
                                       bool& saveMetaData, int& filterIndex, wxWindow*)
{
    const Entry* pEntry = next(kImageFile, wxString(), message);
    m_asked.back().wildcard = wildcard;
    m_asked.back().style = style;
    // Records the value the caller came with, before the answer overwrites it below.
    m_asked.back().saveMetaData = saveMetaData;
    // When cancelled, saveMetaData and filterIndex keep the caller's values.
    if (pEntry == nullptr || pEntry->text.empty())
        return wxString();
    saveMetaData = pEntry->flag;
    filterIndex = static_cast<int>(pEntry->number);
    return pEntry->text;
}
