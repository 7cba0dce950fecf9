// The update check's download over libcurl against an HTTP server of the test's own on 127.0.0.1.
#include "WebTextRequest.h"
#include "Clock.h"
#include "FakeClock.h"

#include <gtest/gtest.h>

#include <wx/mstream.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Answers GET requests by path on 127.0.0.1 (an ephemeral port): a fixed response per path, or none at all for
// "/silent", whose connections stay open until the server stops. One connection at a time.
class WebTextTestServer
{
public:
    WebTextTestServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_listener, 8) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~WebTextTestServer()
    {
        m_isStopping.store(true);
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    WebTextTestServer(const WebTextTestServer&) = delete;
    WebTextTestServer& operator=(const WebTextTestServer&) = delete;

    void respond(const std::string& path, const std::string& response) { m_responses[path] = response; }
    wxString url(const std::string& path, const char* scheme = "http") const
    {
        return wxString::Format("%s://127.0.0.1:%u%s", scheme, m_port, path);
    }
    int requestCount() const { return m_requestCount.load(); }

    static std::string ok(const std::string& body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
    static std::string status(int code, const char* reason)
    {
        return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

private:
    // Waits up to 100 ms for fd; whether it is readable.
    static bool isReadable(int fd)
    {
        pollfd entry{fd, POLLIN, 0};
        return ::poll(&entry, 1, 100) > 0;
    }

    void serve()
    {
        while (!m_isStopping.load()) {
            if (!isReadable(m_listener))
                continue;
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos && !m_isStopping.load()) {
                if (!isReadable(connection))
                    continue;
                const ssize_t read = ::recv(connection, buffer, sizeof(buffer), 0);
                if (read <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(read));
                // No HTTP (a TLS handshake): hang up as a plain server would after its parse error.
                if (!std::isupper(static_cast<unsigned char>(request.front())))
                    break;
            }
            ++m_requestCount;
            const size_t pathStart = request.find(' ') + 1;
            const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
            if (path == "/silent") {
                while (!m_isStopping.load())
                    if (isReadable(connection) && ::recv(connection, buffer, sizeof(buffer), 0) <= 0)
                        break;
            } else {
                const auto found = m_responses.find(path);
                const std::string response = found != m_responses.end() ? found->second : status(404, "Not Found");
                size_t sent = 0;
                while (sent < response.size()) {
                    const ssize_t written =
                        ::send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                    if (written <= 0)
                        break;
                    sent += static_cast<size_t>(written);
                }
            }
            ::close(connection);
        }
    }

    int m_listener = -1;
    unsigned m_port = 0;
    // Filled before the first request and only read by the server's thread afterwards.
    std::map<std::string, std::string> m_responses;
    std::atomic<bool> m_isStopping{false};
    std::atomic<int> m_requestCount{0};
    std::thread m_thread;
};

const char* const kWebTextFeed = "<?xml version=\"1.0\"?><rss><channel><title>Vexlor Diridor release 2.6.0</title>"
                                 "</channel></rss>";

class WebTextFetch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server.respond("/feed", WebTextTestServer::ok(kWebTextFeed));
        m_server.respond("/401", WebTextTestServer::status(401, "Unauthorized"));
        m_server.respond("/500", WebTextTestServer::status(500, "Internal Server Error"));
        m_server.respond("/big", WebTextTestServer::ok(std::string(kWebTextMaxBodyBytes + 1, 'x')));
        m_server.respond("/limit", WebTextTestServer::ok(std::string(kWebTextMaxBodyBytes, 'y')));
        m_server.respond("/empty", WebTextTestServer::ok(""));
        m_server.respond("/away", "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.2:9/feed\r\nContent-Length: 0\r\n"
                                  "Connection: close\r\n\r\n");
    }

    // The text as the update check gets it, waiting on the machine's clock.
    wxString fetch(const wxString& url)
    {
        const auto pRequest = createCurlWebTextRequest(url);
        SystemClock clock;
        return fetchUpdateCheckText(pRequest.get(), clock, [this] { ++m_pulses; });
    }

    WebTextTestServer m_server;
    int m_pulses = 0;
};

TEST_F(WebTextFetch, FeedCompletesWithItsText)
{
    const auto pRequest = createCurlWebTextRequest(m_server.url("/feed"));
    ASSERT_TRUE(pRequest->IsOk());
    EXPECT_EQ(pRequest->GetState(), WebTextRequest::State_Idle);
    SystemClock clock;
    EXPECT_EQ(fetchUpdateCheckText(pRequest.get(), clock, {}), kWebTextFeed);
    EXPECT_EQ(pRequest->GetState(), WebTextRequest::State_Completed);
    EXPECT_EQ(pRequest->GetStatusText(), "OK");
}

struct WebTextFetchCase
{
    const char* name;
    const char* path;
    const char* scheme;
    const char* text;
};

class WebTextFetchResults : public WebTextFetch, public ::testing::WithParamInterface<WebTextFetchCase>
{
};

TEST_P(WebTextFetchResults, GiveTheCheckItsText)
{
    EXPECT_EQ(fetch(m_server.url(GetParam().path, GetParam().scheme)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Server, WebTextFetchResults,
    ::testing::Values(
        WebTextFetchCase{"unauthorized", "/401", "http", "wxURL Error: The web request was not authorized.\n"},
        WebTextFetchCase{"serverError", "/500", "http", "wxURL Error: The web request failed.\n"},
        WebTextFetchCase{"notFound", "/nothing", "http", "wxURL Error: The web request failed.\n"},
        // TLS to a server that speaks none.
        WebTextFetchCase{"httpsToPlainServer", "/feed", "https", "wxURL Error: The web request failed.\n"},
        WebTextFetchCase{"tooLarge", "/big", "http",
                         "wxURL Error: Something has been found, but it is larger than 1048576 bytes.\n"},
        WebTextFetchCase{"empty", "/empty", "http",
                         "wxURL Error: Something has been found, but the size of it is reported as 0.\n"},
        // A plain-http redirect is not followed.
        WebTextFetchCase{"redirectAway", "/away", "http", "wxURL Error: The web request failed.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebTextFetch, BodyOfExactlyTheLimitIsRead)
{
    const wxString text = fetch(m_server.url("/limit"));
    EXPECT_EQ(text.length(), kWebTextMaxBodyBytes);
}

TEST_F(WebTextFetch, SilentServerLeavesTheRequestActiveAfterFiftyRounds)
{
    const auto pRequest = createCurlWebTextRequest(m_server.url("/silent"));
    FakeClock clock;
    int pulses = 0;
    EXPECT_EQ(fetchUpdateCheckText(pRequest.get(), clock, [&] { ++pulses; }),
              "wxURL Error: The web request ended with state 2.\n");
    EXPECT_EQ(pulses, 50);
    EXPECT_EQ(clock.sleepsMs(), std::vector<unsigned long>(50, 100));
    // Released while it runs: the transfer stops and its thread ends.
}

struct WebTextAddressCase
{
    const char* url;
    bool isAccepted;
};

TEST(WebTextAddress, HttpsEverywhereHttpOnlyToTheMachineItself)
{
    const WebTextAddressCase cases[] = {
        {"https://downloads.kestrow.example/feeds/x.xml", true},
        {"http://127.0.0.1:8080/feed", true},
        {"http://[::1]/feed", true},
        {"http://downloads.kestrow.example/feeds/x.xml", false},
        {"http://localhost/feed", false},
        {"http://127.0.0.2/feed", false},
        {"ftp://127.0.0.1/feed", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
        {"", false},
    };
    for (const WebTextAddressCase& entry : cases) {
        EXPECT_EQ(isAcceptedWebTextAddress(entry.url), entry.isAccepted) << entry.url;
        const auto pRequest = createCurlWebTextRequest(entry.url);
        EXPECT_EQ(pRequest->IsOk(), entry.isAccepted) << entry.url;
        if (!entry.isAccepted) {
            FakeClock clock;
            EXPECT_EQ(fetchUpdateCheckText(pRequest.get(), clock, {}),
                      "wxURL Error: The web request could not be created.\n")
                << entry.url;
            EXPECT_TRUE(clock.sleepsMs().empty());
        }
    }
}

TEST(WebTextRead, StreamsAsTheCheckReadsThem)
{
    wxString text;
    const std::string utf8 = "Gr\xc3\xbc\xc3\x9f"
                             "e";
    wxMemoryInputStream stream(utf8.data(), utf8.size());
    ReadContentFromInputStream(&stream, text);
    EXPECT_EQ(text, wxString::FromUTF8(utf8));
    ReadContentFromInputStream(nullptr, text);
    EXPECT_EQ(text, "wxURL Error: Something has been found, but the input stream is not OK.\n");
}

TEST(WebTextFactory, InstalledFactoryMakesTheRequests)
{
    std::vector<wxString> asked;
    const WebTextRequestFactory previous = setWebTextRequestFactory([&](const wxString& url) {
        asked.push_back(url);
        return std::unique_ptr<WebTextRequest>();
    });
    EXPECT_EQ(createWebTextRequest("https://a.example/x"), nullptr);
    EXPECT_EQ(asked, std::vector<wxString>{"https://a.example/x"});
    setWebTextRequestFactory(previous);
    EXPECT_NE(createWebTextRequest("https://a.example/x"), nullptr);
}

} // namespace
