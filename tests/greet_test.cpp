// SPDX-License-Identifier: MIT
// greet as a user meets it: one fixed line, and failures that are told.

#include "greet.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

namespace {

// The line and nothing else, whatever the arguments, into a file or a pipe,
// and the input, which is never read, left where it was.
TEST(Greet, WritesTheLineAndNothingElse)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Output out;
    };
    const Case table[] = {
        {"no arguments", {}, Output::file},
        {"-h", {"-h"}, Output::file},
        {"--version x", {"--version", "x"}, Output::file},
        {"a format", {"%s%n"}, Output::file},
        {"into a pipe", {}, Output::pipe},
    };
    for (const Case& c : table) {
        Streams streams;
        streams.args = c.args;
        streams.out = c.out;
        Result r = run(program, "some input\nthat must stay unread\n", streams);
        EXPECT_EQ(r.out, greeting) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.in_offset, 0) << c.what;
    }
}

TEST(Greet, ReportsWriteFailures)
{
    struct Case {
        Output out;
        const char* err;
    };
    for (const Case& c : {Case{Output::full, "greet: write error: No space left on device\n"},
                          Case{Output::closed, "greet: write error: Bad file descriptor\n"},
                          Case{Output::gone, "greet: write error: Broken pipe\n"}}) {
        Streams streams;
        streams.out = c.out;
        Result r = run(program, "", streams);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 1) << c.err;
    }
}

// A file that takes only part of the line: what it took, and the error.
TEST(Greet, ReportsAWriteCutShort)
{
    const std::string why = unlimitable();
    if (!why.empty())
        GTEST_SKIP() << why;
    Streams streams;
    streams.out_limit = 5;
    Result r = run(program, "", streams);
    EXPECT_EQ(r.out, "hello");
    EXPECT_EQ(r.err, "greet: write error: File too large\n");
    EXPECT_EQ(r.status, 1);
}

}  // namespace
