// The update check's download over libcurl against an HTTP server of the test's own on 127.0.0.1.
#include "WebTextRequest.h"
#include "Clock.h"
#include "FakeClock.h"
#include "WebTextTestServer.h"

#include <gtest/gtest.h>

#include <wx/mstream.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It has to stay outside the unnamed namespace,
// where it would name a different variable that nothing defines.
extern char** environ;

namespace {

const char* const kWebTextFeed = "<?xml version=\"1.0\"?><rss><channel><title>Vexlor Diridor release 2.6.0</title>"
                                 "</channel></rss>";

// Gives each test its own server with prepared answers. A path's answer must be registered before
// a test fetches it, which is why SetUp does it.
class WebTextFetch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server.respond("/feed", WebTextTestServer::ok(kWebTextFeed));
        m_server.respond("/401", WebTextTestServer::status(401, "Unauthorized"));
        m_server.respond("/500", WebTextTestServer::status(500, "Internal Server Error"));
        // One byte over the limit, while /limit is exactly at it, so the two paths pin down both
        // sides of the comparison.
        m_server.respond("/big", WebTextTestServer::ok(std::string(kWebTextMaxBodyBytes + 1, 'x')));
        m_server.respond("/limit", WebTextTestServer::ok(std::string(kWebTextMaxBodyBytes, 'y')));
        m_server.respond("/empty", WebTextTestServer::ok(""));
        // Points to another loopback address than the server's own, with an empty body so that the
        // answer is complete in itself.
        m_server.respond("/away", "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.2:9/feed\r\nContent-Length: 0\r\n"
                                  "Connection: close\r\n\r\n");
    }

    // The text as the update check gets it, waiting on the machine's clock.
    wxString fetch(const wxString& url)
    {
        // The request lives until this function returns, so it outlasts the fetch that works on
        // the raw pointer.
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
    // Creating a request does not start it; the fetch below takes it from idle to completed.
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
    // Passed to the server's url() together with the path, so that one row can use https against
    // the same plain server.
    const char* scheme;
    const char* text;
};

// Takes the parameter through WithParamInterface because WebTextFetch already derives from Test;
// TestWithParam would bring in a second Test base.
class WebTextFetchResults : public WebTextFetch, public ::testing::WithParamInterface<WebTextFetchCase>
{
};

TEST_P(WebTextFetchResults, GiveTheCheckItsText)
{
    EXPECT_EQ(fetch(m_server.url(GetParam().path, GetParam().scheme)), GetParam().text);
}

// Only 401 has a failure text of its own. A server error, an unknown path, a failed TLS handshake
// and a redirect share one text, so the user cannot tell them apart by it. An oversized and an
// empty body each have their own.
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
    // The body is plain ASCII, so characters and bytes count the same.
    EXPECT_EQ(text.length(), kWebTextMaxBodyBytes);
}

TEST_F(WebTextFetch, SilentServerLeavesTheRequestActiveAfterFiftyRounds)
{
    const auto pRequest = createCurlWebTextRequest(m_server.url("/silent"));
    // Records the sleeps instead of using the machine's clock, so the test can check the waiting
    // exactly.
    FakeClock clock;
    int pulses = 0;
    EXPECT_EQ(fetchUpdateCheckText(pRequest.get(), clock, [&] { ++pulses; }),
              "wxURL Error: The web request ended with state 2.\n");
    // One pulse and one sleep of 100 ms per round: 50 rounds make 5 seconds on a real clock before
    // the check gives up.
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
        // A refused address still yields a request object, one whose IsOk() is false, so callers
        // have to ask it rather than compare with null.
        EXPECT_EQ(pRequest->IsOk(), entry.isAccepted) << entry.url;
        if (!entry.isAccepted) {
            FakeClock clock;
            EXPECT_EQ(fetchUpdateCheckText(pRequest.get(), clock, {}),
                      "wxURL Error: The web request could not be created.\n")
                << entry.url;
            // The refusal comes before the first waiting round. Accepted addresses are not fetched
            // in this test.
            EXPECT_TRUE(clock.sleepsMs().empty());
        }
    }
}

TEST(WebTextRead, StreamsAsTheCheckReadsThem)
{
    wxString text;
    // The literal is split because a hex escape takes as many hex digits as follow: joined, the e
    // would become part of \x9f. The seven bytes decode to five characters.
    const std::string utf8 = "Gr\xc3\xbc\xc3\x9f"
                             "e";
    // The stream reads from the string's buffer without owning it, so the string must outlive the
    // stream.
    wxMemoryInputStream stream(utf8.data(), utf8.size());
    ReadContentFromInputStream(&stream, text);
    EXPECT_EQ(text, wxString::FromUTF8(utf8));
    // The text still holds the first result here, so this also shows that an error replaces the
    // old content instead of adding to it.
    ReadContentFromInputStream(nullptr, text);
    EXPECT_EQ(text, "wxURL Error: Something has been found, but the input stream is not OK.\n");
}

TEST(WebTextFactory, InstalledFactoryMakesTheRequests)
{
    std::vector<wxString> asked;
    // The factory is shared by the whole program, and this one refers to a local vector. It must
    // be replaced before the test ends.
    const WebTextRequestFactory previous = setWebTextRequestFactory([&](const wxString& url) {
        asked.push_back(url);
        return std::unique_ptr<WebTextRequest>();
    });
    // A null result of the factory reaches the caller unchanged. EXPECT is used here and not
    // ASSERT, which would return early and skip putting the previous factory back.
    EXPECT_EQ(createWebTextRequest("https://a.example/x"), nullptr);
    EXPECT_EQ(asked, std::vector<wxString>{"https://a.example/x"});
    setWebTextRequestFactory(previous);
    EXPECT_NE(createWebTextRequest("https://a.example/x"), nullptr);
}

} // namespace

namespace {

// A TLS server on 127.0.0.1 with a self-signed certificate (openssl s_server), stopped at destruction.
class WebTextTlsServer
{
public:
    // Each step needs the one before it: folder, key and certificate, port, server. A failed step
    // returns early and leaves m_pid at -1, which isListening() reports as false.
    WebTextTlsServer()
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char pattern[] = "/tmp/webTextTls.XXXXXX";
        const char* const pFolder = mkdtemp(pattern);
        if (pFolder == nullptr)
            return;
        m_folder = pFolder;
        const std::string key = m_folder + "/key.pem";
        const std::string certificate = m_folder + "/certificate.pem";
        // Waits until the tool has ended, as the server needs both files at its start. With -nodes
        // the key is not encrypted and nothing asks for a passphrase.
        if (runWebTextTool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                            certificate, "-subj", "/CN=127.0.0.1", "-days", "1"}) != 0)
            return;
        m_port = freeWebTextPort();
        m_pid = spawnWebTextTool({"openssl", "s_server", "-quiet", "-accept", "127.0.0.1:" + std::to_string(m_port),
                                  "-cert", certificate, "-key", key, "-www"});
    }
    ~WebTextTlsServer()
    {
        // The check matters: kill with -1 would signal every process the user may signal. Waiting
        // afterwards reaps the child and makes sure it has ended before its files are removed.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    // A copy would stop the same process and remove the same folder a second time.
    WebTextTlsServer(const WebTextTlsServer&) = delete;
    WebTextTlsServer& operator=(const WebTextTlsServer&) = delete;

    // Whether the server accepts connections, waiting up to 10 s for it.
    bool isListening() const
    {
        // Without a started process the condition fails at once and nothing is waited for.
        // Otherwise each failed attempt is followed by a 100 ms pause, made by polling no
        // descriptors.
        for (int attempt = 0; m_pid > 0 && attempt < 100; ++attempt) {
            // A new socket for each attempt, since the state of a socket after a failed connect is
            // unspecified.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(m_port));
            const bool isConnected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
            ::close(fd);
            if (isConnected)
                return true;
            ::poll(nullptr, 0, 100);
        }
        return false;
    }
    wxString url() const { return wxString::Format("https://127.0.0.1:%u/", m_port); }

private:
    // Starts a tool found through PATH and returns its process id without waiting, or -1 if it
    // could not be started. The caller has to wait for the process.
    static pid_t spawnWebTextTool(const std::vector<std::string>& argv)
    {
        std::vector<char*> arguments;
        for (const std::string& argument : argv)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        // The argument list must end with a null pointer, as the call is given no count.
        arguments.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The tool gets no input and its output is dropped, so it neither waits for the terminal
        // nor mixes into the test's output.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        // Returns the error number itself instead of setting errno; the pid is only meaningful
        // when that is 0.
        const int result = posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return result == 0 ? pid : -1;
    }
    // Gives the tool's exit code, or -1 if it did not start, could not be waited for or was ended
    // by a signal. Only 0 means success.
    static int runWebTextTool(const std::vector<std::string>& argv)
    {
        const pid_t pid = spawnWebTextTool(argv);
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Binding to port 0 lets the system choose an unused port, and getsockname then reads back
    // which one it was.
    static unsigned freeWebTextPort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

    std::string m_folder;
    unsigned m_port = 0;
    pid_t m_pid = -1;
};

// A peer whose certificate no authority signed is refused: the transfer fails on the certificate.
TEST(WebTextTls, UnverifiedCertificateFailsTheRequest)
{
    const WebTextTlsServer server;
    // Must stop the test: with no server listening, the refused connection would fail the request
    // too, and with the same text as a refused certificate.
    ASSERT_TRUE(server.isListening()) << "openssl s_server did not start";
    const auto pRequest = createCurlWebTextRequest(server.url());
    SystemClock clock;
    EXPECT_EQ(fetchUpdateCheckText(pRequest.get(), clock, {}), "wxURL Error: The web request failed.\n");
    EXPECT_EQ(pRequest->GetState(), WebTextRequest::State_Failed);
    // The error text and state are the same for other failures, so only the status text shows that
    // the certificate was the cause.
    EXPECT_NE(pRequest->GetStatusText().Lower().Find("certificate"), wxNOT_FOUND) << pRequest->GetStatusText();
}

} // namespace
