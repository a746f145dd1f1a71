// SPDX-License-Identifier: MIT
// Runs a program as its users do: bytes on standard input, and the exact
// bytes of standard output and standard error with the exit status.
#pragma once

#include <string>
#include <vector>

// direct: a file opened with O_DIRECT, which only an aligned buffer can read.
// hangup: a terminal that holds the input and whose other end has gone, so
// that reading fails once the input is read (keep such input small).
// proc: a file of /proc, which states a size of 0 and yet holds bytes: the
// command line of a waiting shell, whose arguments after its own words are
// the input in pieces of 100000 bytes, each ended by a zero byte.
// zero: /dev/zero, a character device that takes a seek, states a size of 0
// and never ends; the input is not used.
enum class Input { file, direct, pipe, directory, closed, hangup, proc, zero };
// gone: a pipe whose reader has gone, with SIGPIPE ignored, so that writing
// fails with EPIPE instead of killing the program.
enum class Output { file, pipe, full, closed, gone };

struct Streams {
    std::vector<std::string> args;
    Input in = Input::file;
    Output out = Output::file;
    std::string out_path;   // for Output::file: a named file in place of a temporary one
    std::string in_path;    // for Input::file: a named file in place of a temporary one
    long long in_size = 0;  // for Input::file: where larger, a hole after the input up to it
    // For Output::file: where not negative, the program's limit on the size
    // of a file it writes, with SIGXFSZ ignored, so that a write past it
    // stops part-way and the next fails with EFBIG.
    long long out_limit = -1;
};

struct Result {
    std::string out;
    std::string err;
    int status = -1;           // exit status, or -1 when killed by a signal
    long long in_offset = -1;  // read position of a file given as standard input
    long long in_unread = -1;  // for Input::proc: the bytes from there to its end
    bool input_cut = false;    // writing the input into a pipe met a broken pipe
};

// Why an input cannot be given here (no pseudo-terminal, no O_DIRECT on the
// temporary directory's file system), or "" when it can.
std::string unavailable(Input in);

// Why a limit on the size of the program's files cannot be tested here, or
// "" when it can: a program built for coverage writes its profile at exit,
// into a file that the limit would cut short.
std::string unlimitable();

// Whether the programs run under an emulator, as a build for another host's
// do.
bool emulated();

// The words of the emulator that TEST_EMULATOR names, with which a test
// preset runs a build's programs on an emulated CPU; empty where it names
// none.  Every test skips, and says why, where that emulator is missing.
std::vector<std::string> given_emulator();

// Whether a program can be started by that name: found on PATH, or, with a
// slash in it, where it says.
bool installed(const std::string& name);

// Why strace cannot follow the program here, or "" when it can.
std::string untraceable();
// strace fails with err (an errno value) every close of the file that is the
// program's standard output, and no other.
Result run_with_failing_close(const std::string& program, const std::string& input, int err);
// strace fails with EIO the nth read of the file that holds the input, and
// no other; the reads after it go on where the file was.  With Input::zero
// the input is /dev/zero instead, and its nth read fails.
Result run_with_failing_read(const std::string& program, const std::string& input, int nth,
                             Input in = Input::file);
// The run, and in reads the number of reads the program made of its
// standard input, as strace saw them.
Result run_counting_reads(const std::string& program, const std::string& input,
                          const Streams& streams, long& reads);

// Why the temporary directory cannot hold a file of size bytes with a hole,
// or "" when it can.
std::string no_sparse_file(long long size);

// The program a suite runs: the one named by the environment variable, as
// LONGLINE_TEST_PROGRAM=/path/to/longline, or else the one it was built with.
std::string program_under_test(const char* variable, const char* built);

// The seconds a program may run before it is killed and the test fails: far
// more than any honest run takes, and ten times that under an emulator.
constexpr int deadline_seconds = 10;

// Input and outputs go through temporary files, or through pipes that are
// written and drained together, so large inputs cannot deadlock.  A build for
// another host starts the program through its emulator.  A program that
// outlives its deadline is killed with its process group, and run throws.
Result run(const std::string& program, const std::string& input, const Streams& streams = {});
