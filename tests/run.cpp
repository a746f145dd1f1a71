// SPDX-License-Identifier: MIT
#include "run.hpp"
#include "start.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A new temporary file in TMPDIR, or /tmp, whose name is left in name. Like
// every descriptor here it is closed on exec, so that a program gets only the
// streams it is given.
int named_temp_file(std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    name = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/longline-test-XXXXXX";
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        fail("mkostemp " + name);
    return fd;
}

// An unlinked temporary file: gone when closed, whatever the test does.  In
// memory where the system makes such files: the tables' thousands of runs
// each create two or three, which a disk's file system takes a tenth of
// their time to create and remove.
int temp_file()
{
#ifdef MFD_CLOEXEC
    const int memory = memfd_create("longline-test", MFD_CLOEXEC);
    if (memory >= 0)
        return memory;
#endif
    std::string name;
    int fd = named_temp_file(name);
    unlink(name.c_str());
    return fd;
}

// The fields of text between each sep, empty ones included.
std::vector<std::string> split(const std::string& text, char sep)
{
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        std::size_t stop = std::min(text.find(sep, start), text.size());
        fields.push_back(text.substr(start, stop - start));
        if (stop == text.size())
            return fields;
        start = stop + 1;
    }
}

void rewind(int fd)
{
    if (lseek(fd, 0, SEEK_SET) < 0)
        fail("lseek");
}

// Writes bytes in odd-sized pieces, which a pipe's reader gets a piece or so
// at a time: stdio has to put each of longline's blocks together from many
// reads, and the pipe is written and drained in turns.  False if the reader
// has gone.  Returns after one piece if once is set.
bool write_some(int fd, const std::string& bytes, std::size_t& done, bool once)
{
    while (done < bytes.size()) {
        std::size_t n = std::min<std::size_t>(bytes.size() - done, 4093);
        ssize_t w = write(fd, bytes.data() + done, n);
        if (w < 0 && errno == EPIPE)
            return false;
        if (w < 0 && errno != EINTR && errno != EAGAIN)
            fail("write");
        if (w > 0)
            done += static_cast<std::size_t>(w);
        if (once)
            break;
    }
    return true;
}

void write_all(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    if (!write_some(fd, bytes, done, false))
        fail("write");
}

// Reads what is there; false at end of file.
bool read_some(int fd, std::string& bytes)
{
    char buf[65536];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n < 0)
        fail("read");
    bytes.append(buf, static_cast<std::size_t>(n));
    return n > 0;
}

// Reads from where fd is to its end.
std::string read_rest(int fd)
{
    std::string bytes;
    while (read_some(fd, bytes)) {
    }
    return bytes;
}

std::string read_file(int fd)
{
    rewind(fd);
    return read_rest(fd);
}

using Clock = std::chrono::steady_clock;

// The milliseconds from now to the deadline, 0 once it has passed.
int left(Clock::time_point deadline)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms > 0 ? static_cast<int>(ms) : 0;
}

// Closes fd where it is open, and marks it closed (-1).
void close_open(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Writes the input into one pipe while draining the output from another, so
// that a program that writes before it has read everything cannot block the
// test.  Either end may be absent (-1).  Returns false if the input met a
// broken pipe; late is set if the deadline came first.
bool pump(int in, const std::string& input, int out, std::string& output,
          Clock::time_point deadline, bool& late)
{
    bool whole = true;
    std::size_t done = 0;
    if (input.empty())
        close_open(in);
    while (in >= 0 || out >= 0) {
        pollfd fds[2] = {{in, POLLOUT, 0}, {out, POLLIN, 0}};
        const int ready = poll(fds, 2, left(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            fail("poll");
        if (ready == 0) {
            late = true;
            break;
        }
        if (in >= 0 && fds[0].revents != 0) {
            whole = (fds[0].revents & POLLERR) == 0 && write_some(in, input, done, true);
            if (!whole || done == input.size())
                close_open(in);
        }
        if (out >= 0 && fds[1].revents != 0 && !read_some(out, output))
            close_open(out);
    }
    close_open(in);
    close_open(out);
    return whole;
}

// The master side of a pseudo-terminal whose slave side wrote the input and
// closed: reading it gives the input, then EIO.  -1 where there is none.
int hung_up_terminal(const std::string& input)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return -1;
    int slave = -1;
    if (grantpt(master) == 0 && unlockpt(master) == 0) {
        const char* name = ptsname(master);
        slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    }
    if (slave < 0) {
        close(master);
        return -1;
    }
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

// A file that holds the input, opened for reading with O_DIRECT; -1 where the
// file system refuses that.
int direct_file(const std::string& input)
{
    std::string name;
    int fd = named_temp_file(name);
    write_all(fd, input);
    close(fd);
    int direct = open(name.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
    unlink(name.c_str());
    return direct;
}

// The emulator that runs the programs under test: the one TEST_EMULATOR
// names, else that of a build for another host, its words separated by
// spaces.  Empty for a native run.
std::vector<std::string> emulator()
{
    std::vector<std::string> words = given_emulator();
#ifdef BUILD_EMULATOR
    if (words.empty())
        for (std::string& w : split(BUILD_EMULATOR, ' '))
            if (!w.empty())
                words.push_back(std::move(w));
#endif
    return words;
}

// The shell whose command line is the input of Input::proc, and the pipe it
// waits on, until the test ends it.
pid_t holder = -1;
int holding = -1;

// The command line of a shell that waits with the input as its arguments, as
// a file of /proc, open for reading; the shell is left in holder.
int proc_file(const std::string& input)
{
    // The shell says it runs before its command line is read: until its exec
    // is done, which may be after posix_spawn returns, the file is empty.
    std::vector<std::string> words = {"sh", "-c", "echo; read x"};
    for (std::size_t p = 0; p < input.size(); p += 100000)
        words.push_back(input.substr(p, 100000));
    std::vector<char*> argv(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), argv.begin(), [](std::string& w) {
        return w.data();
    });
    int wait[2];
    int ready[2];
    if (pipe2(wait, O_CLOEXEC) < 0 || pipe2(ready, O_CLOEXEC) < 0)
        fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, wait[0], 0);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 1);
    const int rc = posix_spawn(&holder, "/bin/sh", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(wait[0]);
    close(ready[1]);
    if (rc != 0) {
        errno = rc;
        fail("posix_spawn /bin/sh");
    }
    holding = wait[1];
    char said;
    ssize_t got;
    while ((got = read(ready[0], &said, 1)) < 0 && errno == EINTR) {
    }
    close(ready[0]);
    if (got != 1)
        fail("the shell holding the input did not start");
    const std::string name = "/proc/" + std::to_string(holder) + "/cmdline";
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("open " + name);
    return fd;
}

void end_holder()
{
    if (holder < 0)
        return;
    close(holding);
    kill(holder, SIGKILL);
    while (waitpid(holder, nullptr, 0) < 0 && errno == EINTR) {
    }
    holder = -1;
}

const char zero_device[] = "/dev/zero";  // Input::zero

// The descriptors that become the program's standard streams as it starts
// (-1 for one it starts without), and those of them the test opened for
// that alone, which it closes once the program has started.
struct Given {
    int fd[3] = {-1, -1, -1};
    std::vector<int> opened;

    void open_for(int stream, const char* path, int flags)
    {
        fd[stream] = open(path, flags | O_CLOEXEC);
        if (fd[stream] < 0)
            fail(std::string("open ") + path);
        opened.push_back(fd[stream]);
    }
};

// Gives the program its standard input; returns the descriptor the test keeps
// open for it (-1 for none), and the pipe's write end in in_pipe[1].
int plan_input(Given& given, const Streams& streams, const std::string& input, int (&in_pipe)[2])
{
    int in = -1;
    switch (streams.in) {
    case Input::file:
        in = streams.in_path.empty() ? temp_file()
                                     : open(streams.in_path.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
        if (in < 0)
            fail("open " + streams.in_path);
        write_all(in, input);
        if (streams.in_size > static_cast<long long>(input.size()) &&
            ftruncate(in, streams.in_size) < 0)
            fail("ftruncate");
        rewind(in);
        break;
    case Input::direct:
        in = direct_file(input);
        if (in < 0)
            fail("open with O_DIRECT");
        break;
    case Input::pipe:
        if (pipe2(in_pipe, O_CLOEXEC) < 0)
            fail("pipe");
        given.fd[0] = in_pipe[0];
        break;
    case Input::directory:
        given.open_for(0, "/", O_RDONLY | O_DIRECTORY);
        break;
    case Input::closed:
        break;
    case Input::hangup:
        in = hung_up_terminal(input);
        if (in < 0)
            fail("pseudo-terminal");
        break;
    case Input::proc:
        in = proc_file(input);
        break;
    case Input::zero:
        given.open_for(0, zero_device, O_RDONLY);
        break;
    }
    if (in >= 0)
        given.fd[0] = in;
    return in;
}

// Gives the program its standard output; returns the file that collects it
// (-1 for none), and the pipe's read end in out_pipe[0] where one is read.
int plan_output(Given& given, const Streams& streams, int (&out_pipe)[2])
{
    int out = -1;
    switch (streams.out) {
    case Output::file:
        out = streams.out_path.empty()
                  ? temp_file()
                  : open(streams.out_path.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
        if (out < 0)
            fail("open " + streams.out_path);
        given.fd[1] = out;
        break;
    case Output::pipe:
    case Output::gone:
        if (pipe2(out_pipe, O_CLOEXEC) < 0)
            fail("pipe");
        given.fd[1] = out_pipe[1];
        break;
    case Output::full:
        given.open_for(1, "/dev/full", O_WRONLY);
        break;
    case Output::closed:
        break;
    }
    if (streams.out == Output::gone) {
        close(out_pipe[0]);
        out_pipe[0] = -1;
    }
    return out;
}

// Gives the program its standard error: a file, or for a program whose files
// are limited in size a pipe, which no such limit cuts short (what it says
// there fits in the pipe).  Returns the end the test reads, and the pipe's
// write end in err_pipe[1].
int plan_error(Given& given, const Streams& streams, int (&err_pipe)[2])
{
    if (streams.out_limit < 0) {
        given.fd[2] = temp_file();
        return given.fd[2];
    }
    if (pipe2(err_pipe, O_CLOEXEC) < 0)
        fail("pipe");
    given.fd[2] = err_pipe[1];
    return err_pipe[0];
}

// What the program said on standard error, once it has ended: a file from its
// start, or a pipe to its end, once the test has closed writer, its own copy
// of the write end (-1 for a file).
std::string read_error(int err, int writer)
{
    if (writer < 0)
        return read_file(err);
    close(writer);
    return read_rest(err);
}

// The helper that starts the programs of a test that runs under an
// emulator (spawner.cpp): there each process the test started itself would
// first copy the whole emulated test.  None elsewhere.
#ifdef SPAWNER
const char spawner_path[] = SPAWNER;
#else
const char spawner_path[] = "";
#endif
int spawner_socket = -2;  // not yet started
pid_t spawner_pid = -1;

// Ends the helper as the test ends, and reaps it: its runs count in the
// test's own times.
void end_spawner()
{
    close(spawner_socket);
    while (waitpid(spawner_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The socket to the helper, started with the first program; -1 where there
// is none, or it does not start, and the test starts the programs itself.
int spawner()
{
    if (spawner_socket != -2)
        return spawner_socket;
    spawner_socket = -1;
    // cppcheck-suppress knownConditionTrueFalse ; only a build for another host names one
    if (spawner_path[0] == '\0')
        return -1;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) < 0)
        fail("socketpair");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
    char* argv[] = {const_cast<char*>(spawner_path), nullptr};
    const int rc = posix_spawn(&spawner_pid, spawner_path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pair[1]);
    // It says it is ready, unless it could not start: then the socket ends.
    char ready[8];
    const bool started = rc == 0 && recv(pair[0], ready, sizeof ready, 0) > 0;
    spawner_socket = pair[0];
    if (rc == 0)
        std::atexit(end_spawner);
    if (!started) {
        close(spawner_socket);
        spawner_socket = -1;
    }
    return spawner_socket;
}

// The helper's next answer, a number.
long long heard(int helper)
{
    char text[32];
    ssize_t got;
    while ((got = recv(helper, text, sizeof text - 1, 0)) < 0)
        if (errno != EINTR)
            fail("recv from the spawner");
    if (got == 0) {
        errno = EPIPE;
        fail("the spawner");
    }
    text[got] = '\0';
    return std::strtoll(text, nullptr, 10);
}

// Starts the program through the helper, as start_program would; returns 0
// or an error number.
int start_by(int helper, pid_t& pid, char* const argv[], const Given& given, bool default_sigpipe,
             long long limit)
{
    std::string request;
    for (int fd : given.fd)
        request += fd >= 0 ? "1 " : "0 ";
    std::size_t words = 0;
    while (argv[words] != nullptr)
        ++words;
    request += std::to_string(default_sigpipe ? 1 : 0) + ' ' + std::to_string(limit) + ' ' +
               std::to_string(words);
    request += '\0';
    for (std::size_t w = 0; w < words; ++w)
        request.append(argv[w]) += '\0';
    for (char** e = environ; *e != nullptr; ++e)
        request.append(*e) += '\0';

    int fds[3];
    std::size_t count = 0;
    for (int fd : given.fd)
        if (fd >= 0)
            fds[count++] = fd;
    iovec part{request.data(), request.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof fds)] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (count > 0) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(count * sizeof(int));
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(count * sizeof(int));
        std::memcpy(CMSG_DATA(c), fds, count * sizeof(int));
    }
    while (sendmsg(helper, &message, MSG_NOSIGNAL) < 0)
        if (errno != EINTR)
            fail("send to the spawner");
    const long long answer = heard(helper);
    if (answer < 0)
        return static_cast<int>(-answer);
    pid = static_cast<pid_t>(answer);
    return 0;
}

// Whether a program of that name is in a folder of PATH.
bool on_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    for (std::string dir : split(path != nullptr ? path : "", ':')) {
        if (dir.empty())
            dir = ".";  // an empty entry means the current folder
        dir += '/';
        dir += name;
        if (access(dir.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// Every test skips, and says why, where the emulator it would run the
// programs under is missing: the test program ends with the status that
// ctest takes for a skip, as gtest reports a skip of its whole environment
// as a pass.  The line it prints starts as gtest's skips do, which is what
// ctest's log and tests/skipped show.
class EmulatorPresent : public testing::Environment {
  public:
    void SetUp() override
    {
        const std::vector<std::string> words = emulator();
        if (!words.empty() && !installed(words[0])) {
            std::printf("[  SKIPPED ] %s, the emulator the programs run under, is not installed\n",
                        words[0].c_str());
            std::fflush(stdout);
            std::_Exit(SKIP_STATUS);
        }
    }
};
// Registered before main, the one place that gtest_main leaves; a failed
// allocation there ends the test program, as it should.
// NOLINTNEXTLINE(cert-err58-cpp)
testing::Environment* const emulator_check = testing::AddGlobalTestEnvironment(new EmulatorPresent);

}  // namespace

std::vector<std::string> given_emulator()
{
    const char* given = std::getenv("TEST_EMULATOR");
    std::vector<std::string> words;
    for (std::string& w : split(given != nullptr ? given : "", ' '))
        if (!w.empty())
            words.push_back(std::move(w));
    return words;
}

bool installed(const std::string& name)
{
    return name.find('/') == std::string::npos ? on_path(name) : access(name.c_str(), X_OK) == 0;
}

std::string program_under_test(const char* variable, const char* built)
{
    const char* given = std::getenv(variable);
    return given != nullptr && *given != '\0' ? given : built;
}

std::string unavailable(Input in)
{
    int fd = -1;
    if (in == Input::hangup && (fd = hung_up_terminal("")) < 0)
        return std::string("no pseudo-terminal can be opened: ") + std::strerror(errno);
    if (in == Input::direct && (fd = direct_file("")) < 0)
        return std::string("the temporary directory refuses O_DIRECT: ") + std::strerror(errno);
    if (fd >= 0)
        close(fd);
    return "";
}

std::string unlimitable()
{
    if (std::getenv("LLVM_PROFILE_FILE") != nullptr)
        return "a coverage build writes its profile at exit, which the limit would cut short";
    return "";
}

bool emulated()
{
    return !emulator().empty();
}

std::string untraceable()
{
    if (emulated())
        return "strace cannot follow a program under an emulator";
    if (!on_path("strace"))
        return "strace is not installed";
    return "";
}

std::string no_sparse_file(long long size)
{
    const int fd = temp_file();
    std::string why =
        ftruncate(fd, size) == 0 ? "" : std::string("ftruncate: ") + std::strerror(errno);
    close(fd);
    return why;
}

namespace {

// The program run under strace with its options before the program's name.
Result run_traced(const std::string& program, const std::string& input, Streams streams,
                  std::vector<std::string> options)
{
    // A sanitized build's leak check cannot run under ptrace, and says so:
    // it is off for this run.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string saved = asan != nullptr ? asan : "";
    setenv("ASAN_OPTIONS", (saved + ":detect_leaks=0").c_str(), 1);
    struct Restore {
        const std::string& saved;
        bool had;
        ~Restore()
        {
            if (had)
                setenv("ASAN_OPTIONS", saved.c_str(), 1);
            else
                unsetenv("ASAN_OPTIONS");
        }
    } restore{saved, asan != nullptr};

    options.push_back(program);
    options.insert(options.end(), streams.args.begin(), streams.args.end());
    streams.args = options;
    return run("strace", input, streams);
}

}  // namespace

Result run_with_failing_close(const std::string& program, const std::string& input, int err)
{
    // strace's -P confines the failure to the calls on that one file.
    std::string name;
    close(named_temp_file(name));
    Streams streams;
    streams.out_path = name;
    const std::string inject = "inject=close:error=" + std::to_string(err);
    Result result =
        run_traced(program, input, streams, {"-o", "/dev/null", "-P", name, "-e", inject});
    unlink(name.c_str());
    return result;
}

Result run_with_failing_read(const std::string& program, const std::string& input, int nth,
                             Input in)
{
    Streams streams;
    streams.in = in;
    std::string name = zero_device;
    if (in != Input::zero) {
        close(named_temp_file(name));
        streams.in_path = name;
    }
    const std::string inject = "inject=read:error=EIO:when=" + std::to_string(nth);
    Result result =
        run_traced(program, input, streams, {"-o", "/dev/null", "-P", name, "-e", inject});
    if (in != Input::zero)
        unlink(name.c_str());
    return result;
}

Result run_counting_reads(const std::string& program, const std::string& input,
                          const Streams& streams, long& reads)
{
    std::string log;
    close(named_temp_file(log));
    Result result = run_traced(program, input, streams, {"-o", log, "-e", "trace=read"});
    const int fd = open(log.c_str(), O_RDONLY | O_CLOEXEC);
    unlink(log.c_str());
    if (fd < 0)
        fail("open " + log);
    const std::vector<std::string> calls = split(read_file(fd), '\n');
    reads = static_cast<long>(std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
        return c.rfind("read(0,", 0) == 0;
    }));
    close(fd);
    return result;
}

namespace {

// Waits for the program to end, or for the deadline, without a step: on a
// descriptor for the process where the kernel gives one (Linux 5.3 on).
// False where it cannot; then the caller polls.
bool wait_on_pidfd(pid_t pid, Clock::time_point deadline)
{
#ifdef SYS_pidfd_open
    const auto pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return false;
    pollfd ended = {pidfd, POLLIN, 0};
    while (poll(&ended, 1, left(deadline)) < 0)
        if (errno != EINTR)
            fail("poll");
    close(pidfd);
    return true;
#else
    (void)pid;
    (void)deadline;
    return false;
#endif
}

// The program's wait status once it has ended, or -1 if the deadline came
// first: then its process group is killed and reaped.  Without a pidfd the
// wait polls, in steps that grow from a tenth of a millisecond, as most
// programs here end within a few.
int wait_until(pid_t pid, Clock::time_point deadline)
{
    const bool waited = wait_on_pidfd(pid, deadline);
    int wstatus = 0;
    auto step = std::chrono::microseconds(100);
    for (;;) {
        const pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid)
            return wstatus;
        if (done < 0 && errno != EINTR)
            fail("waitpid");
        if (waited || Clock::now() >= deadline)
            break;
        const timespec pause{0, static_cast<long>(step.count()) * 1000};
        nanosleep(&pause, nullptr);
        step = std::min(2 * step, std::chrono::microseconds(10000));
    }
    kill(-pid, SIGKILL);
    while (waitpid(pid, &wstatus, 0) < 0)
        if (errno != EINTR)
            fail("waitpid");
    return -1;
}

// The same for a program the helper started, which says its status.
int wait_by(int helper, pid_t pid, Clock::time_point deadline)
{
    pollfd said = {helper, POLLIN, 0};
    int ready;
    while ((ready = poll(&said, 1, left(deadline))) < 0)
        if (errno != EINTR)
            fail("poll");
    if (ready == 0)
        kill(-pid, SIGKILL);
    const auto wstatus = static_cast<int>(heard(helper));
    return ready == 0 ? -1 : wstatus;
}

}  // namespace

Result run(const std::string& program, const std::string& input, const Streams& streams)
{
    Given given;
    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    const int in = plan_input(given, streams, input, in_pipe);
    const int out = plan_output(given, streams, out_pipe);
    int err_pipe[2] = {-1, -1};
    const int err = plan_error(given, streams, err_pipe);

    std::vector<std::string> words = emulator();
    words.push_back(program);
    words.insert(words.end(), streams.args.begin(), streams.args.end());
    std::vector<char*> argv(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), argv.begin(), [](std::string& w) {
        return w.data();
    });

    // The test survives a reader that stops early; the program gets the
    // default action back unless its reader is gone.
    std::signal(SIGPIPE, SIG_IGN);
    const bool default_sigpipe = streams.out != Output::gone;
    const int helper = spawner();
    pid_t pid;
    const int rc =
        helper >= 0 ? start_by(helper, pid, argv.data(), given, default_sigpipe, streams.out_limit)
                    : start_program(pid, argv.data(), environ, given.fd, default_sigpipe,
                                    streams.out_limit);
    for (int fd : given.opened)
        close(fd);
    if (rc != 0) {
        errno = rc;
        fail("posix_spawn " + words[0]);
    }

    // The test's own ends never block: pump waits for them with poll.
    for (int fd : {in_pipe[1], out_pipe[0]})
        if (fd >= 0 && fcntl(fd, F_SETFL, O_NONBLOCK) < 0)
            fail("fcntl");

    Result result;
    if (out_pipe[1] >= 0)
        close(out_pipe[1]);
    if (in_pipe[0] >= 0)
        close(in_pipe[0]);
    const int seconds = emulated() ? 10 * deadline_seconds : deadline_seconds;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    bool late = false;
    result.input_cut = !pump(in_pipe[1], input, out_pipe[0], result.out, deadline, late);
    const Clock::time_point end = late ? Clock::now() : deadline;
    const int wstatus = helper >= 0 ? wait_by(helper, pid, end) : wait_until(pid, end);
    if (wstatus < 0) {
        end_holder();
        throw std::runtime_error(words[0] + " ran longer than " + std::to_string(seconds) +
                                 " s and was killed, with what it had started");
    }
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;

    if (in >= 0 && streams.in != Input::hangup) {
        result.in_offset = lseek(in, 0, SEEK_CUR);
        if (result.in_offset < 0)
            fail("lseek");
    }
    if (streams.in == Input::proc) {
        result.in_unread = static_cast<long long>(read_rest(in).size());
        end_holder();
    }
    if (in >= 0)
        close(in);
    if (out >= 0) {
        result.out = read_file(out);
        close(out);
    }
    result.err = read_error(err, err_pipe[1]);
    close(err);
    return result;
}
