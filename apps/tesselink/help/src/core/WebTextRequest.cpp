/*
 * Fetches a small text over HTTP with libcurl without blocking the caller. createWebTextRequest
 * makes the request, through an installed factory if there is one, and fetchUpdateCheckText starts
 * it, polls its state and turns the outcome into text. The transfer runs on a worker thread that
 * owns the result fields until it publishes a final state; after that the caller reads them.
 * Failures reach the caller as text too, beginning with "wxURL Error:".
 */
#include "WebTextRequest.h"

#include "Clock.h"

#include <wx/mstream.h>

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Starts as an empty function, which createWebTextRequest takes as the request for the libcurl
// implementation. Access is not locked, so a factory has to be installed while no other thread
// creates requests.
WebTextRequestFactory& installedWebTextRequestFactory()
{
    static WebTextRequestFactory factory;
    return factory;
}

// Owns a parsed URL of libcurl.
class CurlUrl
{
public:
    explicit CurlUrl(const std::string& url) : m_pUrl(curl_url())
    {
        // With flags of 0 libcurl guesses no scheme, so a text such as "example.com" does not
        // parse.
        m_isOk = m_pUrl != nullptr && curl_url_set(m_pUrl, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    }
    ~CurlUrl() { curl_url_cleanup(m_pUrl); }
    CurlUrl(const CurlUrl&) = delete;
    CurlUrl& operator=(const CurlUrl&) = delete;

    bool isOk() const { return m_isOk; }
    // An absent part and a failed lookup both give an empty string. The text belongs to libcurl
    // and is copied before it is released.
    std::string part(CURLUPart which) const
    {
        char* pText = nullptr;
        if (!m_isOk || curl_url_get(m_pUrl, which, &pText, 0) != CURLUE_OK || pText == nullptr)
            return std::string();
        std::string text(pText);
        curl_free(pText);
        return text;
    }

private:
    CURLU* m_pUrl;
    bool m_isOk = false;
};

// Run from Start before the worker exists, so that libcurl's global setup is done once and ahead
// of any transfer.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class CurlWebTextRequest : public WebTextRequest
{
public:
    explicit CurlWebTextRequest(const wxString& url) : m_url(url.utf8_string())
    {
        m_isOk = isAcceptedWebTextAddress(url);
        // The scheme alone is enough here, because isAcceptedWebTextAddress lets http through for
        // loopback addresses only.
        if (m_isOk)
            m_isPlainLoopback = CurlUrl(m_url).part(CURLUPART_SCHEME) == "http";
    }
    ~CurlWebTextRequest() override
    {
        // The worker uses this object, so it has to end before the members go. The flag makes
        // onProgress abort the transfer; libcurl calls that about once a second when nothing
        // moves, so the join can take a moment.
        m_isStopping.store(true);
        if (m_worker.joinable())
            m_worker.join();
    }
    CurlWebTextRequest(const CurlWebTextRequest&) = delete;
    CurlWebTextRequest& operator=(const CurlWebTextRequest&) = delete;

    bool IsOk() const override { return m_isOk; }

    void Start() override
    {
        // The state never returns to idle, so a request runs at most once and further calls do
        // nothing.
        if (!m_isOk || m_state.load() != State_Idle)
            return;
        initialiseCurlOnce();
        // Set before the thread starts; the other way round, a quick worker's final state could be
        // overwritten and the request would seem active for good.
        m_state.store(State_Active);
        m_worker = std::thread([this] { transfer(); });
    }

    State GetState() const override { return m_state.load(std::memory_order_acquire); }

    wxInputStream* GetResponseStream() override
    {
        if (GetState() != State_Completed)
            return nullptr;
        // The stream reads m_body in place, so it is valid only as long as the request. Later
        // calls return the same stream at the position where reading stopped.
        if (!m_pStream)
            m_pStream = std::make_unique<wxMemoryInputStream>(m_body.data(), m_body.size());
        return m_pStream.get();
    }

    wxString GetStatusText() const override
    {
        // While the worker is active it may be writing m_statusText, so the text is not touched
        // then.
        return GetState() == State_Active ? wxString() : wxString::FromUTF8(m_statusText);
    }

private:
    // Appends a chunk to the body. Body and room always add up to the limit plus one, so the
    // subtraction cannot wrap around. A body of exactly one byte too many is still accepted here,
    // and the reader refuses it by its length; a further byte finds a room of 0 and stops the
    // transfer, as libcurl treats a return value other than the chunk's size as a write error.
    static size_t onBody(char* pData, size_t size, size_t count, void* pUser)
    {
        auto* pThis = static_cast<CurlWebTextRequest*>(pUser);
        const size_t bytes = size * count;
        // One byte beyond the limit is kept, so that the reader sees the body is too large.
        const size_t room = kWebTextMaxBodyBytes + 1 - pThis->m_body.size();
        pThis->m_body.append(pData, std::min(bytes, room));
        if (bytes > room) {
            pThis->m_isTooLarge = true;
            return 0;
        }
        return bytes;
    }

    // Called for each header line of each response, so after redirects the last status line wins.
    static size_t onHeader(char* pData, size_t size, size_t count, void* pUser)
    {
        auto* pThis = static_cast<CurlWebTextRequest*>(pUser);
        const std::string line(pData, size * count);
        // The status line of each response ("HTTP/1.1 401 Unauthorized"): its reason phrase.
        if (line.rfind("HTTP/", 0) == 0) {
            // In "HTTP/1.1 401 Unauthorized" the spaces are at 8 and 12, so the phrase starts at
            // 13. A line without a phrase gives an empty text.
            const size_t code = line.find(' ');
            const size_t reason = code == std::string::npos ? std::string::npos : line.find(' ', code + 1);
            pThis->m_statusText = reason == std::string::npos ? std::string() : line.substr(reason + 1);
            while (!pThis->m_statusText.empty() &&
                   (pThis->m_statusText.back() == '\r' || pThis->m_statusText.back() == '\n'))
                pThis->m_statusText.pop_back();
        }
        return size * count;
    }

    // A non-zero result makes libcurl abort the transfer.
    static int onProgress(void* pUser, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<CurlWebTextRequest*>(pUser)->m_isStopping.load() ? 1 : 0;
    }

    void transfer()
    {
        CURL* const pCurl = curl_easy_init();
        if (pCurl == nullptr) {
            m_statusText = "curl_easy_init failed";
            m_state.store(State_Failed, std::memory_order_release);
            return;
        }
        char error[CURL_ERROR_SIZE] = {};
        const char* const scheme = m_isPlainLoopback ? "http" : "https";
        curl_easy_setopt(pCurl, CURLOPT_URL, m_url.c_str());
        curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, scheme);
        curl_easy_setopt(pCurl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        // Plain http is for the machine itself only: no redirect may lead it elsewhere.
        curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, m_isPlainLoopback ? 0L : 1L);
        curl_easy_setopt(pCurl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps libcurl from using signals for timeouts, which does not go together with running
        // on a worker thread.
        curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
        // Loopback requests go direct even when the environment names a proxy.
        curl_easy_setopt(pCurl, CURLOPT_NOPROXY, "127.0.0.1,::1,localhost");
        curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(pCurl, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(pCurl, CURLOPT_HEADERDATA, this);
        // The progress callback is called only with this option at 0; without it the destructor
        // could not interrupt a transfer.
        curl_easy_setopt(pCurl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(pCurl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(pCurl, CURLOPT_XFERINFODATA, this);
        const CURLcode result = curl_easy_perform(pCurl);
        long status = 0;
        // Has to come before the cleanup, which frees the handle. The status stays 0 when no
        // response arrived.
        curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(pCurl);

        State state = State_Failed;
        // The order matters: a stop wins over whatever the server answered. A body cut off at the
        // limit with status 200 counts as completed, so that the reader can report its size, while
        // a 404 received without any transfer error is a failure.
        if (m_isStopping.load())
            state = State_Cancelled;
        else if (status == 401 || status == 407)
            state = State_Unauthorized;
        else if ((result == CURLE_OK || (result == CURLE_WRITE_ERROR && m_isTooLarge)) && status >= 200 && status < 300)
            state = State_Completed;
        // A transport error replaces the reason phrase; an empty error buffer falls back to
        // libcurl's general text for the code.
        if (result != CURLE_OK && !m_isTooLarge)
            m_statusText = error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(result));
        // The last write of the worker: the release makes body and status text visible to a caller
        // that sees the new state.
        m_state.store(state, std::memory_order_release);
    }

    std::string m_url;
    bool m_isOk = false;
    bool m_isPlainLoopback = false;
    std::atomic<State> m_state{State_Idle};
    std::atomic<bool> m_isStopping{false};
    // Written by the worker only until m_state leaves State_Active (release); read by the caller after (acquire).
    std::string m_body;
    std::string m_statusText;
    // Touched by the worker thread only.
    bool m_isTooLarge = false;
    std::unique_ptr<wxMemoryInputStream> m_pStream;
    std::thread m_worker;
};

} // namespace

bool isAcceptedWebTextAddress(const wxString& url)
{
    const CurlUrl parsed(url.utf8_string());
    if (!parsed.isOk())
        return false;
    const std::string scheme = parsed.part(CURLUPART_SCHEME);
    const std::string host = parsed.part(CURLUPART_HOST);
    if (scheme == "https")
        return !host.empty();
    return scheme == "http" && (host == "127.0.0.1" || host == "[::1]");
}

std::unique_ptr<WebTextRequest> createCurlWebTextRequest(const wxString& url)
{
    return std::make_unique<CurlWebTextRequest>(url);
}

std::unique_ptr<WebTextRequest> createWebTextRequest(const wxString& url)
{
    const WebTextRequestFactory& factory = installedWebTextRequestFactory();
    return factory ? factory(url) : createCurlWebTextRequest(url);
}

// Returns the previous factory so that the caller can put it back; an empty function restores the
// libcurl implementation.
WebTextRequestFactory setWebTextRequestFactory(WebTextRequestFactory factory)
{
    return std::exchange(installedWebTextRequestFactory(), std::move(factory));
}

void ReadContentFromInputStream(wxInputStream* pStream, wxString& text)
{
    if (pStream == nullptr || !pStream->IsOk()) {
        text = "wxURL Error: Something has been found, but the input stream is not OK.\n";
        return;
    }
    if (pStream->GetSize() == 0) {
        text = "wxURL Error: Something has been found, but the size of it is reported as 0.\n";
        return;
    }
    // One byte more than allowed, so that a body over the limit shows as a length above it.
    std::vector<char> buffer(kWebTextMaxBodyBytes + 1);
    size_t length = 0;
    while (length < buffer.size() && !pStream->Eof()) {
        pStream->Read(buffer.data() + length, buffer.size() - length);
        const size_t read = pStream->LastRead();
        // Ends the loop for a stream that delivers nothing and yet does not report its end.
        if (read == 0)
            break;
        length += read;
    }
    if (length > kWebTextMaxBodyBytes) {
        text = wxString::Format("wxURL Error: Something has been found, but it is larger than %zu bytes.\n",
                                kWebTextMaxBodyBytes);
        return;
    }
    // FromUTF8 gives an empty string when the bytes are not valid UTF-8.
    text = wxString::FromUTF8(buffer.data(), length);
}

// Waits for at most 5000 / 100 = 50 sleeps, calling pulse before each on the caller's thread. Only
// the sleeps are counted, so a slow pulse lengthens the wait. A request still active afterwards is
// not stopped here; that happens when its owner destroys it.
wxString fetchUpdateCheckText(WebTextRequest* pRequest, Clock& clock, const std::function<void()>& pulse)
{
    constexpr unsigned long kPollMs = 100;
    constexpr unsigned long kWaitMs = 5000;
    if (pRequest == nullptr || !pRequest->IsOk())
        return "wxURL Error: The web request could not be created.\n";
    pRequest->Start();
    // Ends early at any final state: a refused or failed request has nothing more to wait for.
    for (unsigned long elapsed = 0; pRequest->GetState() == WebTextRequest::State_Active && elapsed < kWaitMs;
         elapsed += kPollMs) {
        if (pulse)
            pulse();
        clock.sleepMs(kPollMs);
    }
    // Read once, so that the branch taken and the number in the message belong to the same state
    // even if the worker finishes meanwhile.
    switch (const WebTextRequest::State state = pRequest->GetState()) {
    case WebTextRequest::State_Completed: {
        wxInputStream* const pStream = pRequest->GetResponseStream();
        if (pStream == nullptr)
            return wxString::Format("wxURL Error: %s.\n", pRequest->GetStatusText());
        wxString text;
        ReadContentFromInputStream(pStream, text);
        return text;
    }
    case WebTextRequest::State_Failed:
        return "wxURL Error: The web request failed.\n";
    case WebTextRequest::State_Unauthorized:
        return "wxURL Error: The web request was not authorized.\n";
    // Reached by a request still active after the wait and by a cancelled one.
    default:
        return wxString::Format("wxURL Error: The web request ended with state %u.\n", static_cast<unsigned>(state));
    }
}
