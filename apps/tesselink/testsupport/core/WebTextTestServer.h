/*
 * Serves canned HTTP responses to a test over real loopback sockets. The constructor binds and
 * listens before it starts the serving thread, so a client can connect as soon as the object
 * exists. That thread accepts a connection, reads up to the blank line after the headers, looks
 * the path up in the response map, answers and closes. Its waits for input are short polls,
 * between which it checks the stop flag that the destructor sets before joining.
 */
#pragma once

#include <gtest/gtest.h>

#include <wx/string.h>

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

// Answers GET requests by path on 127.0.0.1 (an ephemeral port): a fixed response per path, or none at all for
// "/silent", whose connections stay open until the server stops. One connection at a time.
class WebTextTestServer
{
public:
    WebTextTestServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so bind picks a free one and getsockname below reads it back.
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
        // Flag, join, close: the thread still polls the listener until it has ended. After a
        // failed setup there is no thread to join.
        m_isStopping.store(true);
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    // The thread's lambda holds this, so the object must stay at its address.
    WebTextTestServer(const WebTextTestServer&) = delete;
    WebTextTestServer& operator=(const WebTextTestServer&) = delete;

    // The response is sent as it stands, status line and headers included; ok() and status() build
    // such strings. The path must match exactly, query string included.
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
        // A hang-up or error also counts as readable, so the recv that follows sees the end.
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
            // Searches all the text so far, since the blank line may be split between two reads.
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
            // Also counts connections that ended before a complete request.
            ++m_requestCount;
            const size_t pathStart = request.find(' ') + 1;
            // "GET /a.xml HTTP/1.1" has spaces at 3 and 10: 6 characters from 4 give "/a.xml".
            // Without a space, npos + 1 wraps to 0 and the whole text is the path.
            const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
            if (path == "/silent") {
                // Discards further input until the client closes or the server stops; no other
                // connection is accepted meanwhile.
                while (!m_isStopping.load())
                    if (isReadable(connection) && ::recv(connection, buffer, sizeof(buffer), 0) <= 0)
                        break;
            } else {
                const auto found = m_responses.find(path);
                const std::string response = found != m_responses.end() ? found->second : status(404, "Not Found");
                size_t sent = 0;
                while (sent < response.size()) {
                    // send may take only part of the response. MSG_NOSIGNAL turns a client's early
                    // close into an error instead of a SIGPIPE that would end the test process.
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
