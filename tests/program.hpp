// SPDX-License-Identifier: MIT
// What the tests must know of the longline they run: where it is, and the
// constants it was built with, taken from its own source (program.cpp).
#pragma once

#include <cstddef>

namespace built {

const char* path();                       // the program built with these constants
const char* emulated_path();              // the same, as the build links it for an emulator
std::size_t block();                      // the bytes it reads at a time
std::size_t handover();                   // clean samples before a hand-over
std::size_t fits();                       // the longest line inside a window
std::size_t sampling();                   // the longest from which windows are sampled
std::size_t stride(std::size_t longest);  // the bytes between two sampled windows
bool windows();                           // whether it has a search that looks at windows

}  // namespace built
