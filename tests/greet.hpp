// SPDX-License-Identifier: MIT
// What the suites that run greet share: the program and its one line.
#pragma once

#include "run.hpp"

#include <string>

inline const std::string program = program_under_test("GREET_TEST_PROGRAM", PROGRAM_PATH);
inline const std::string greeting = "hello, World!\n";
