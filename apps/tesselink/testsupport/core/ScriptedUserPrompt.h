#pragma once

#include "UserPrompt.h"

#include <deque>
#include <string>
#include <vector>

// Answers the viewer's questions from a script, in order. Each entry names the kind of question and, optionally, a
// text that its message must contain. A question without a script entry, of another kind or with another message
// fails the test (and gets the cancel answer); entries left at destruction fail it too.
class ScriptedUserPrompt : public UserPrompt
{
public:
    enum TKind
    {
        kMessage,
        kNumber,
        kText,
        kChoice,
        kMultiChoice,
        kFile,
        kDirectory,
        kColour,
        kFont,
        kImageFile
    };
    // One question as it was asked.
    struct Question
    {
        TKind kind;
        wxString caption;
        wxString message;
        // A choice question's choices and preselected index; empty and -1 for the other kinds. A multiple choice
        // question's choices too.
        wxArrayString choices;
        int initialSelection = -1;
        // Of a number question: the initial value and the range offered.
        long value = 0;
        long min = 0;
        long max = 0;
        // Of a text question: the proposed text; of a file question: the proposed file name.
        wxString defaultText{};
        // Of a file question: the start folder.
        wxString defaultPath{};
        // Of a file or image file question: the wildcard and the style; of an image file question also the check
        // box's first state.
        wxString wildcard{};
        long style = 0;
        bool saveMetaData = false;
    };

    ~ScriptedUserPrompt() override;

    // Script entries. messagePart empty: any message.
    void expectMessage(int answer, const wxString& messagePart = wxString());
    void expectNumber(long answer, const wxString& messagePart = wxString());
    void expectText(const wxString& answer, const wxString& messagePart = wxString());
    void expectChoice(int answer, const wxString& messagePart = wxString());
    // The positions chosen, in the order given; cancelled answers -1.
    void expectMultiChoice(const std::vector<int>& selections, const wxString& messagePart = wxString());
    void expectMultiChoiceCancelled(const wxString& messagePart = wxString());
    void expectFile(const wxString& answer, const wxString& messagePart = wxString());
    void expectDirectory(const wxString& answer, const wxString& messagePart = wxString());
    // Colour and font questions have no message: captionPart is looked for in the caption.
    void expectColour(long answer, const wxString& captionPart = wxString());
    void expectFont(const wxString& answer, const wxString& captionPart = wxString());
    // An image file dialog ended with OK on path (empty: cancelled), the filter and the check box's state.
    void expectImageFile(const wxString& path, int filterIndex, bool saveMetaData,
                         const wxString& messagePart = wxString());

    // Every question asked so far.
    const std::vector<Question>& asked() const { return m_asked; }

    int message(const wxString& text, const wxString& caption, long style, wxWindow* pParent) override;
    long number(const wxString& message, const wxString& prompt, const wxString& caption, long value, long min,
                long max, wxWindow* pParent) override;
    wxString text(const wxString& message, const wxString& caption, const wxString& defaultValue,
                  wxWindow* pParent) override;
    int choice(const wxString& message, const wxString& caption, const wxArrayString& choices, int initialSelection,
               wxWindow* pParent) override;
    int multiChoice(wxArrayInt& selections, const wxString& message, const wxString& caption,
                    const wxArrayString& choices, wxWindow* pParent) override;
    wxString file(const wxString& message, const wxString& defaultPath, const wxString& defaultFile,
                  const wxString& wildcard, int flags, wxWindow* pParent) override;
    wxString directory(const wxString& message, const wxString& defaultPath, long style, wxWindow* pParent) override;
    long colour(const wxString& caption, long initialRgb, wxWindow* pParent) override;
    wxString font(const wxString& caption, const wxString& initialFont, wxWindow* pParent) override;
    wxString imageFile(const wxString& message, const wxString& wildcard, long style, bool& saveMetaData,
                       int& filterIndex, wxWindow* pParent) override;

private:
    struct Entry
    {
        TKind kind;
        wxString messagePart;
        long number;
        wxString text;
        std::vector<int> selections{};
        bool flag = false;
    };
    // The entry that answers the question; null (after a failure) when the script has none for it.
    const Entry* next(TKind kind, const wxString& caption, const wxString& message);

    std::deque<Entry> m_script;
    std::vector<Question> m_asked;
    Entry m_answered;
};
