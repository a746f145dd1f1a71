// SPDX-License-Identifier: MIT
// The streams that make longline fail, or that might and do not: each row
// with its input and output, and the bytes and status it must end with.
#pragma once

#include "longline.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// A row: its streams, its input, and what it must write to each.
struct Device {
    const char* name;
    Input in;
    Output out;
    std::string input;
    std::string expected_out;
    std::string expected_err;
    // Where set, the input instead, made when the row runs, as a large one
    // made as every test program starts slowed that start under an emulator.
    std::string (*make)() = nullptr;
};

inline void PrintTo(const Device& f, std::ostream* os)
{
    *os << f.name;
}

// A row's run, with the status it must end with, and the row's message, or
// a skip where its streams cannot be made here.
inline void expect_device(const Device& f, int status)
{
    std::string why = unavailable(f.in);
    if (why.empty() && f.in == Input::direct && block % 4096 != 0)
        why = "O_DIRECT reads whole pages, and this build's block is " + std::to_string(block) +
              " bytes";
    if (!why.empty())
        GTEST_SKIP() << why;
    Streams streams;
    streams.in = f.in;
    streams.out = f.out;
    Result r = run(program, f.make != nullptr ? f.make() : f.input, streams);
    EXPECT_EQ(r.out, f.expected_out);
    EXPECT_EQ(r.err, f.expected_err);
    EXPECT_EQ(r.status, status);
}

class Failures : public testing::TestWithParam<Device> {};

TEST_P(Failures, AreReportedOnceWithStatus1)
{
    expect_device(GetParam(), 1);
}
