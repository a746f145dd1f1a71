// SPDX-License-Identifier: MIT
// Runs a program as its users do: bytes on standard input, and the exact
// bytes of standard output and standard error with the exit status.
#pragma once

#include <string>
#include <vector>

// direct: a file opened with O_DIRECT, which only an aligned buffer can read.
// hangup: a terminal that holds the input and whose other end has gone, so
// that reading fails once the input is read (keep such input small).
enum class Input { file, direct, pipe, directory, closed, hangup };
// gone: a pipe whose reader has gone, with SIGPIPE ignored, so that writing
// fails with EPIPE instead of killing the program.
enum class Output { file, pipe, full, closed, gone };

struct Streams {
    std::vector<std::string> args;
    Input in = Input::file;
    Output out = Output::file;
    std::string out_path;   // for Output::file: a named file in place of a temporary one
    long long in_size = 0;  // for Input::file: where larger, a hole after the input up to it
};

struct Result {
    std::string out;
    std::string err;
    int status = -1;           // exit status, or -1 when killed by a signal
    long long in_offset = -1;  // read position of a file given as standard input
    bool input_cut = false;    // writing the input into a pipe met a broken pipe
};

// Why an input cannot be given here (no pseudo-terminal, no O_DIRECT on the
// temporary directory's file system), or "" when it can.
std::string unavailable(Input in);

// Why strace cannot follow the program here, or "" when it can.
std::string untraceable();
// strace fails with EIO every close of the file that is the program's
// standard output, and no other.
Result run_with_failing_close(const std::string& program, const std::string& input);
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

// Input and outputs go through temporary files, or through pipes that are
// written and drained together, so large inputs cannot deadlock.  A build for
// another host starts the program through its emulator.
Result run(const std::string& program, const std::string& input, const Streams& streams = {});
