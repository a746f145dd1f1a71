// SPDX-License-Identifier: MIT
// greet's cases that need strace, which fails its close on purpose; where
// strace cannot follow the program, they skip and say why.

#include "greet.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// Some file systems report a failed write only when the file is closed.
TEST(Greet, ReportsAFailedClose)
{
    const std::string why = untraceable();
    if (!why.empty())
        GTEST_SKIP() << why;
    Result r = run_with_failing_close(program, "", EIO);
    EXPECT_EQ(r.out, greeting);
    EXPECT_EQ(r.err, "greet: write error: Input/output error\n");
    EXPECT_EQ(r.status, 1);
}

}  // namespace
