// SPDX-License-Identifier: MIT
// The newline searches of the longline.cpp compiled in before this header,
// for the tests that call them in process, each with why this CPU cannot
// run it.
#pragma once

#include <vector>

// Unnamed, as longline.cpp's own namespace is: each program that includes
// this compiles longline.cpp in, once.
// NOLINTNEXTLINE(cert-dcl59-cpp)
namespace {

// Why this CPU cannot run a search, or nullptr where it can.
using Missing = const char* (*)();

const char* runs_anywhere()
{
    return nullptr;
}

#ifdef LONGLINE_SSE2_RUNTIME
const char* lacks_sse2()
{
    return LONGLINE_CPU_HAS(LONGLINE_SSE2_SETS) ? nullptr : "this CPU has no SSE2";
}
#endif

#ifdef LONGLINE_AVX2_RUNTIME
const char* lacks_avx2()
{
    return LONGLINE_CPU_HAS(LONGLINE_AVX2_SETS) ? nullptr
                                                : "this CPU lacks AVX2, BMI1, BMI2 or LZCNT";
}
#endif

struct Search {
    const char* name;
    Missing missing;
    MaskOf mask;  // its newline mask; nullptr for memchr alone
    Pass pass;    // from a position on, for the current max
};

// Every search that this build has, memchr alone, and the one the program
// chooses (skip, which calls the search set in search).
const std::vector<Search> searches = {
#ifdef LONGLINE_SSE2_ALWAYS
    {"sse2", runs_anywhere, sse2mask, skipwith<sse2mask>},
#endif
#ifdef LONGLINE_SSE2_RUNTIME
    {"sse2", lacks_sse2, sse2mask, skipsse2},
#endif
#ifdef LONGLINE_AVX2_RUNTIME
    {"avx2", lacks_avx2, avx2mask, skipavx2},
#endif
#ifdef LONGLINE_VECTORS_ALWAYS
    {"vectors", runs_anywhere, vectormask, skipwith<vectormask>},
#endif
    {"memchr", runs_anywhere, nullptr, bylines},
    {"chosen", runs_anywhere, nullptr, skip},
};

}  // namespace
