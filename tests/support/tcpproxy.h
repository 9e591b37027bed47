#pragma once
// Loopback stand-ins for a network that fails: a proxy that forwards to a port and cuts every
// connection once the server has sent a given number of bytes through it, and a listener that
// takes connections and never answers (a hung server). Both run without an event loop, so the
// code under test may block on its own thread.
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// A socket listening on a free loopback port; 0 from port() when none could be made.
inline int listenOnLoopback(int &port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(s, 16) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        port = 0;
        return s;
    }
    port = ntohs(a.sin_port);
    return s;
}

// Takes connections (the system completes them) and never reads or writes.
class SilentListener {
public:
    SilentListener() { fd_ = listenOnLoopback(port_); }
    ~SilentListener() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class CuttingProxy {
public:
    // Forwards to loopback port `target`; cuts each connection after `cutAfter` bytes from the
    // server (never when negative).
    CuttingProxy(int target, long cutAfter) : target_(target), cutAfter_(cutAfter) {
        fd_ = listenOnLoopback(port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~CuttingProxy() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    int cuts() const { return cuts_; }
    // Bytes the server sent through the proxy so far, over every connection.
    long bytesFromServer() const { return total_; }
    void setCutAfter(long bytes) { cutAfter_ = bytes; }

private:
    struct Pair {
        int client, server;
        long fromServer = 0;
    };
    void serve() {
        std::vector<Pair> pairs;
        while (!stop_) {
            std::vector<pollfd> fds{{fd_, POLLIN, 0}};
            for (const Pair &p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            const size_t polled = pairs.size(); // a connection taken below is polled next time
            if (fds[0].revents & POLLIN) {
                const int client = ::accept(fd_, nullptr, nullptr);
                const int server = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(uint16_t(target_));
                if (::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
                    pairs.push_back({client, server});
                } else {
                    ::close(client);
                    ::close(server);
                }
            }
            std::vector<Pair> kept;
            for (size_t i = 0; i < pairs.size(); ++i) {
                Pair p = pairs[i];
                if (i >= polled) {
                    kept.push_back(p);
                    continue;
                }
                bool open = true;
                char buf[16384];
                if (fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t n = ::read(p.client, buf, sizeof buf);
                    open = n > 0 && ::write(p.server, buf, size_t(n)) == n;
                }
                if (open && (fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    ssize_t n = ::read(p.server, buf, sizeof buf);
                    const long cut = cutAfter_;
                    bool cutNow = false;
                    if (n > 0 && cut >= 0 && p.fromServer + n >= cut) {
                        n = cut - p.fromServer;
                        cutNow = true;
                    }
                    if (n > 0)
                        open = ::write(p.client, buf, size_t(n)) == n;
                    else if (!cutNow)
                        open = false;
                    p.fromServer += std::max<ssize_t>(0, n);
                    total_ += std::max<ssize_t>(0, n);
                    if (cutNow) {
                        open = false;
                        ++cuts_;
                    }
                }
                if (open) {
                    kept.push_back(p);
                } else {
                    ::close(p.client);
                    ::close(p.server);
                }
            }
            pairs = kept;
        }
        for (const Pair &p : pairs) {
            ::close(p.client);
            ::close(p.server);
        }
    }
    int target_;
    std::atomic<long> cutAfter_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> cuts_{0};
    std::atomic<long> total_{0};
    std::thread thread_;
};

} // namespace testsupport
