// SPDX-License-Identifier: MIT
// longline.cpp compiled in, with its main renamed, to give the tests its
// constants as the program's build has them.

#define main longline_main
#include "longline.cpp"
#undef main

#include "program.hpp"

namespace built {

#ifdef PROGRAM_PATH
const char* path()
{
    return PROGRAM_PATH;
}

const char* emulated_path()
{
#ifdef STATIC_PROGRAM_PATH
    return STATIC_PROGRAM_PATH;
#else
    return PROGRAM_PATH;
#endif
}
#endif

std::size_t block()
{
    return sizeof ::block;
}

std::size_t handover()
{
    return ::handover;
}

std::size_t fits()
{
    return ::fits;
}

std::size_t sampling()
{
    return ::sampling;
}

std::size_t stride(std::size_t longest)
{
    return ::stride(longest);
}

bool windows()
{
#if defined(LONGLINE_SSE2_ALWAYS) || defined(LONGLINE_SSE2_RUNTIME) ||                             \
    defined(LONGLINE_VECTORS_ALWAYS)
    return true;
#else
    return false;
#endif
}

}  // namespace built
