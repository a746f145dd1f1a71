// SPDX-License-Identifier: MIT
// What the suites that run longline share: the program, its block, and
// how a table's rows are named.
#pragma once

#include "program.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

// Under an emulator that TEST_EMULATOR names, the build's statically linked
// twin, where it made one.
inline const std::string program = program_under_test(
    "LONGLINE_TEST_PROGRAM", given_emulator().empty() ? built::path() : built::emulated_path());
inline const std::size_t block = built::block();  // the bytes it reads at a time

template <class Param> std::string name_of(const testing::TestParamInfo<Param>& info)
{
    return info.param.name;
}
