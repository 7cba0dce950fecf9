#pragma once

#include <wx/stream.h>
#include <wx/string.h>

#include <functional>
#include <memory>

// One download of a text over HTTPS, for the update check (the toolkit's web request is missing here). The transfer
// runs on a thread of its own; the caller starts it and polls the state. States are numbered as the toolkit's.
// Destroying a request that still runs stops its transfer and waits for the thread. GUI thread for every call.
class WebTextRequest
{
public:
    enum State
    {
        State_Idle = 0,
        State_Unauthorized = 1,
        State_Active = 2,
        State_Completed = 3,
        State_Failed = 4,
        State_Cancelled = 5
    };

    virtual ~WebTextRequest() = default;
    // Whether the request could be made (a valid address the fetch layer accepts).
    virtual bool IsOk() const = 0;
    virtual void Start() = 0;
    virtual State GetState() const = 0;
    // The body once Completed (the request keeps ownership), else null.
    virtual wxInputStream* GetResponseStream() = 0;
    // The server's reason phrase or the transfer's error text.
    virtual wxString GetStatusText() const = 0;
};

// What the viewer's requests are made with: libcurl, unless replaced (tests). The factory gets the address.
using WebTextRequestFactory = std::function<std::unique_ptr<WebTextRequest>(const wxString& url)>;
std::unique_ptr<WebTextRequest> createWebTextRequest(const wxString& url);
// Returns the factory installed before; an empty factory restores libcurl. GUI thread.
WebTextRequestFactory setWebTextRequestFactory(WebTextRequestFactory factory);

// A request over libcurl: https with the peer's certificate and host name verified, or plain http to 127.0.0.1 or
// [::1] only; redirects stay on the scheme they started with. Bodies above kWebTextMaxBodyBytes fail the transfer.
std::unique_ptr<WebTextRequest> createCurlWebTextRequest(const wxString& url);

inline constexpr size_t kWebTextMaxBodyBytes = 1024 * 1024;

// Whether the fetch layer accepts the address (see createCurlWebTextRequest).
bool isAcceptedWebTextAddress(const wxString& url);

// The whole stream as UTF-8 text into text, at most kWebTextMaxBodyBytes; "wxURL Error: …" texts for a stream that
// is not OK, reports size 0 or holds more.
void ReadContentFromInputStream(wxInputStream* pStream, wxString& text);

class Clock;

// The update check's text from one request: the body, or one of the "wxURL Error: …" texts. Starts the request and
// polls it every 100 ms of clock for at most 5 s, calling pulse once per round (the toolkit's events, the progress
// dialog); a request still running then is left (state 2). Null or a request that is not OK: "could not be created".
wxString fetchUpdateCheckText(WebTextRequest* pRequest, Clock& clock, const std::function<void()>& pulse);
