#include "run.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// An unlinked temporary file: gone when closed, whatever the test does. Like
// every descriptor here it is closed on exec, so that a program gets only the
// streams it is given.
int temp_file()
{
    char name[] = "/tmp/longline-test-XXXXXX";
    int fd = mkostemp(name, O_CLOEXEC);
    if (fd < 0)
        fail("mkstemp");
    unlink(name);
    return fd;
}

void write_all(int fd, const std::string& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        // Odd-sized writes, so that a reader meets short reads from a pipe.
        std::size_t n = std::min<std::size_t>(bytes.size() - done, 4093);
        ssize_t w = write(fd, bytes.data() + done, n);
        if (w < 0 && errno == EPIPE)
            return;  // the reader has gone; what it did is in its status
        if (w < 0 && errno != EINTR)
            fail("write");
        if (w > 0)
            done += static_cast<std::size_t>(w);
    }
}

std::string read_all(int fd)
{
    if (lseek(fd, 0, SEEK_SET) < 0 && errno != ESPIPE)
        fail("lseek");
    std::string bytes;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("read");
        if (n == 0)
            return bytes;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
}

// The master side of a pseudo-terminal whose slave side wrote the input and
// closed: reading it gives the input, then EIO.
int hung_up_terminal(const std::string& input)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) < 0 || unlockpt(master) < 0)
        fail("posix_openpt");
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        fail("open terminal");
    termios raw{};
    if (tcgetattr(slave, &raw) < 0)
        fail("tcgetattr");
    cfmakeraw(&raw);  // no translation of the bytes
    if (tcsetattr(slave, TCSANOW, &raw) < 0)
        fail("tcsetattr");
    write_all(slave, input);
    close(slave);
    return master;
}

}  // namespace

Result run(const std::string& program, const std::string& input, const Streams& streams)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);

    int in = -1;
    int in_pipe[2] = {-1, -1};
    switch (streams.in) {
    case Input::file:
        in = temp_file();
        write_all(in, input);
        lseek(in, 0, SEEK_SET);
        posix_spawn_file_actions_adddup2(&actions, in, 0);
        break;
    case Input::pipe:
        if (pipe2(in_pipe, O_CLOEXEC) < 0)
            fail("pipe");
        posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
        break;
    case Input::directory:
        posix_spawn_file_actions_addopen(&actions, 0, "/", O_RDONLY | O_DIRECTORY, 0);
        break;
    case Input::closed:
        posix_spawn_file_actions_addclose(&actions, 0);
        break;
    case Input::hangup:
        in = hung_up_terminal(input);
        posix_spawn_file_actions_adddup2(&actions, in, 0);
        break;
    }

    int out = -1;
    int out_pipe[2] = {-1, -1};
    switch (streams.out) {
    case Output::file:
        out = temp_file();
        posix_spawn_file_actions_adddup2(&actions, out, 1);
        break;
    case Output::pipe:
        if (pipe2(out_pipe, O_CLOEXEC) < 0)
            fail("pipe");
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
        break;
    case Output::full:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    case Output::closed:
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
    case Output::gone:
        if (pipe2(out_pipe, O_CLOEXEC) < 0)
            fail("pipe");
        close(out_pipe[0]);
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
        break;
    }

    int err = temp_file();
    posix_spawn_file_actions_adddup2(&actions, err, 2);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    std::transform(streams.args.begin(), streams.args.end(), std::back_inserter(argv),
                   [](const std::string& a) {
                       return const_cast<char*>(a.c_str());
                   });
    argv.push_back(nullptr);

    // The test survives a reader that stops early; the program itself gets
    // the default action back, as it would from a shell, unless its reader
    // is gone.
    std::signal(SIGPIPE, SIG_IGN);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t dfl;
    sigemptyset(&dfl);
    if (streams.out != Output::gone)
        sigaddset(&dfl, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &dfl);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        errno = rc;
        fail("posix_spawn " + program);
    }

    Result result;
    if (streams.out == Output::gone)
        close(out_pipe[1]);
    if (streams.in == Input::pipe) {
        close(in_pipe[0]);
        write_all(in_pipe[1], input);
        close(in_pipe[1]);
    }
    if (streams.out == Output::pipe) {
        close(out_pipe[1]);
        result.out = read_all(out_pipe[0]);
        close(out_pipe[0]);
    }

    int wstatus;
    while (waitpid(pid, &wstatus, 0) < 0)
        if (errno != EINTR)
            fail("waitpid");
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;

    if (in >= 0) {
        result.in_offset = lseek(in, 0, SEEK_CUR);
        close(in);
    }
    if (out >= 0) {
        result.out = read_all(out);
        close(out);
    }
    result.err = read_all(err);
    close(err);
    return result;
}
