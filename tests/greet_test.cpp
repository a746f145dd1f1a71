// SPDX-License-Identifier: MIT
// greet as a user meets it: one fixed line, and failures that are told.

#include "run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string program = program_under_test("GREET_TEST_PROGRAM", PROGRAM_PATH);
const std::string greeting = "hello, World!\n";

TEST(Greet, WritesTheLineWhateverTheArguments)
{
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, {"-h"}, {"--version", "x"}, {"%s%n"}}) {
        Streams streams;
        streams.args = args;
        Result r = run(program, "", streams);
        EXPECT_EQ(r.out, greeting) << args.size() << " arguments";
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Greet, NeverReadsStandardInput)
{
    Result r = run(program, "some input\nthat must stay unread\n");
    EXPECT_EQ(r.in_offset, 0);
    EXPECT_EQ(r.out, greeting);
    EXPECT_EQ(r.status, 0);
}

TEST(Greet, WritesTheWholeLineIntoAPipe)
{
    Streams streams;
    streams.out = Output::pipe;
    Result r = run(program, "", streams);
    EXPECT_EQ(r.out, greeting);
    EXPECT_EQ(r.status, 0);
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

// Some file systems report a failed write only when the file is closed.
TEST(Greet, ReportsAFailedClose)
{
    const std::string why = untraceable();
    if (!why.empty())
        GTEST_SKIP() << why;
    Result r = run_with_failing_close(program, "");
    EXPECT_EQ(r.out, greeting);
    EXPECT_EQ(r.err, "greet: write error: Input/output error\n");
    EXPECT_EQ(r.status, 1);
}

}  // namespace
