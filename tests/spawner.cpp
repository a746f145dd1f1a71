// SPDX-License-Identifier: MIT
// Starts the programs of a test that runs under an emulator, where each
// process the test started itself would first copy the whole emulated test.
// This helper is built for the machine itself, started once by the test,
// and starts each program in its place.
//
// It talks on descriptor 3, a socket of messages, in text, which reads the
// same on a test of any byte order or word size.  It says "ready" first.  A
// request is one message of fields that each end in a zero byte: "G0 G1 G2
// SIGPIPE LIMIT WORDS", where GN is 1 where the program's standard stream N
// comes with the message as a descriptor and 0 where it starts without;
// then the program's WORDS words, then its environment.  The answer is the
// program's process id (or minus an error number), and once it has ended,
// its wait status.  The helper ends when the test closes the socket.

#include "start.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int test = 3;

[[noreturn]] void die(const char* what)
{
    std::fprintf(stderr, "spawner: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

void answer(const std::string& text)
{
    if (send(test, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
        die("send");
}

// A request: the program's words and environment, each list ended by a
// null pointer, and how it starts.
struct Request {
    std::vector<char*> argv;
    std::vector<char*> envp;
    int fd[3] = {-1, -1, -1};  // -1 for a stream it starts without
    bool default_sigpipe = true;
    long long limit = -1;
};

// The numbers of a request's first field, in turn.
long long number(char*& at)
{
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(at, &end, 10);
    if (end == at || errno != 0) {
        errno = EINVAL;
        die("a request");
    }
    at = end;
    return n;
}

// The next request, read into buffer; false once the test has closed the
// socket.
bool receive(std::vector<char>& buffer, Request& r)
{
    iovec part{buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    while ((got = recvmsg(test, &message, MSG_CMSG_CLOEXEC)) < 0)
        if (errno != EINTR)
            die("recvmsg");
    if (got == 0)
        return false;
    if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || buffer[got - 1] != '\0') {
        errno = EMSGSIZE;
        die("a request");
    }
    std::vector<int> given;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
            for (std::size_t i = 0; CMSG_LEN((i + 1) * sizeof(int)) <= c->cmsg_len; ++i) {
                int d;
                std::memcpy(&d, CMSG_DATA(c) + i * sizeof(int), sizeof d);
                given.push_back(d);
            }

    char* at = buffer.data();
    std::size_t next = 0;
    for (int& fd : r.fd)
        fd = number(at) != 0 && next < given.size() ? given[next++] : -1;
    for (; next < given.size(); ++next)
        close(given[next]);
    r.default_sigpipe = number(at) != 0;
    r.limit = number(at);
    long long words = number(at);
    r.argv.clear();
    r.envp.clear();
    for (char* f = buffer.data() + std::strlen(buffer.data()) + 1; f < buffer.data() + got;
         f += std::strlen(f) + 1)
        (words-- > 0 ? r.argv : r.envp).push_back(f);
    if (r.argv.empty() || words > 0) {
        errno = EINVAL;
        die("a request");
    }
    r.argv.push_back(nullptr);
    r.envp.push_back(nullptr);
    return true;
}

}  // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN);  // as the test has it, for the programs to inherit
    std::vector<char> buffer(1 << 20);
    Request r;
    answer("ready");
    while (receive(buffer, r)) {
        pid_t pid = -1;
        const int rc =
            start_program(pid, r.argv.data(), r.envp.data(), r.fd, r.default_sigpipe, r.limit);
        for (int fd : r.fd)
            if (fd >= 0)
                close(fd);
        answer(std::to_string(rc == 0 ? pid : -rc));
        if (rc != 0)
            continue;
        int wstatus = 0;
        while (waitpid(pid, &wstatus, 0) < 0)
            if (errno != EINTR)
                die("waitpid");
        answer(std::to_string(wstatus));
    }
    return 0;
}
