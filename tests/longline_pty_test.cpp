// SPDX-License-Identifier: MIT
// longline's cases that need a pseudo-terminal; where none can be opened,
// they skip and say why.

#include "failures.hpp"
#include "longline.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

namespace {

// A terminal whose other end has gone fails the read after the input.
const Device hangups[] = {
    {"read_error_after_some_lines", Input::hangup, Output::file, "abc\nlongest line\nx\n",
     "longest line\n", "longline: read error: Input/output error\n"},
    {"write_error_then_read_error", Input::hangup, Output::full, "abc\nlongest line\nx\n", "",
     "longline: write error: No space left on device\nlongline: read error: Input/output error\n"},
};
INSTANTIATE_TEST_SUITE_P(Terminal, Failures, testing::ValuesIn(hangups), name_of<Device>);

}  // namespace
