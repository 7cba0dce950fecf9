#pragma once

#include "WebTextRequest.h"

#include <wx/mstream.h>

#include <memory>
#include <string>

// A request that ends as scripted as soon as it is started: its final state and body, no network.
class ScriptedWebTextRequest : public WebTextRequest
{
public:
    ScriptedWebTextRequest(State finalState, std::string body) : m_finalState(finalState), m_body(std::move(body)) {}

    bool IsOk() const override { return true; }
    void Start() override { m_state = m_finalState; }
    State GetState() const override { return m_state; }
    wxInputStream* GetResponseStream() override
    {
        if (m_state != State_Completed)
            return nullptr;
        if (!m_pStream)
            m_pStream = std::make_unique<wxMemoryInputStream>(m_body.data(), m_body.size());
        return m_pStream.get();
    }
    wxString GetStatusText() const override { return m_state == State_Completed ? "OK" : "Failed"; }

private:
    State m_finalState;
    std::string m_body;
    State m_state = State_Idle;
    std::unique_ptr<wxMemoryInputStream> m_pStream;
};
