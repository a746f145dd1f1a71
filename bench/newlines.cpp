// SPDX-License-Identifier: MIT
// The floor that longline is measured by: read standard input in the blocks
// longline reads, with its own refill, make each 64-byte window's newline
// mask with the mask of the search longline's choice takes in the same
// build, and count its bits; nothing else.  Any search that looks at every
// window pays at least this.  Prints the count, so that none of the work
// can be left out.  Built by bench/CMakeLists.txt with longline's own
// settings, and longline.cpp compiled in, so that each build of longline
// has its own floor.

#define main longline_main
#include "../longline/longline.cpp"  // NOLINT(bugprone-suspicious-include): on purpose
#undef main

namespace {

using Count = std::size_t (*)(std::size_t);

// Newlines in block from p on, a byte at a time: the tail of a block, or
// all of it where the build has no mask.
std::size_t bytewise(std::size_t p)
{
    std::size_t count = 0;
    for (; p < filled; ++p)
        count += block[p] == '\n';
    return count;
}

// Newlines in block, a window at a time.
template <MaskOf newlines> std::size_t windows(std::size_t p)
{
    std::size_t count = 0;
    for (; p + window <= filled; p += window)
        count += static_cast<unsigned>(__builtin_popcountll(newlines(block + p)));
    return count + bytewise(p);
}

// On x86 the bits are counted with popcnt, which every CPU with AVX2 has,
// and which chosen() asks for besides where the build's choice needs less;
// without it a count took more instructions than the mask.
#if defined(__x86_64__) || defined(__i386__)
#define FLOOR_POPCNT __attribute__((target("popcnt"), flatten))
#else
#define FLOOR_POPCNT __attribute__((flatten))
#endif

#ifdef LONGLINE_AVX2_RUNTIME
LONGLINE_TARGET(LONGLINE_AVX2_SETS) FLOOR_POPCNT std::size_t avx2(std::size_t p)
{
    return windows<avx2mask>(p);
}
#endif
#if defined(LONGLINE_SSE2_ALWAYS) || defined(LONGLINE_SSE2_RUNTIME)
LONGLINE_SSE2_TARGET FLOOR_POPCNT std::size_t sse2(std::size_t p)
{
    return windows<sse2mask>(p);
}
#endif
#ifdef LONGLINE_VECTORS_ALWAYS
FLOOR_POPCNT std::size_t vectors(std::size_t p)
{
    return windows<vectormask>(p);
}
#endif

// The count for the search that longline's choice takes here; bytewise
// where that is memchr's, or where an x86 CPU has no popcnt.
Count chosen()
{
    const Pass pass = choose();
    static_cast<void>(pass);  // where the build has no mask
#if defined(__x86_64__) || defined(__i386__)
    if (!__builtin_cpu_supports("popcnt"))
        return bytewise;
#endif
#ifdef LONGLINE_AVX2_RUNTIME
    if (pass == skipavx2)
        return avx2;
#endif
#ifdef LONGLINE_SSE2_RUNTIME
    if (pass == skipsse2)
        return sse2;
#endif
#ifdef LONGLINE_SSE2_ALWAYS
    if (pass == skipwith<sse2mask>)
        return sse2;
#endif
#ifdef LONGLINE_VECTORS_ALWAYS
    if (pass == skipwith<vectormask>)
        return vectors;
#endif
    return bytewise;
}

}  // namespace

int main()
{
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    const Count count = chosen();
    std::size_t total = 0;
    while (refill())
        total += count(0);
    if (readerr != 0) {
        std::fprintf(stderr, "newlines: read error: %s\n", std::strerror(readerr));
        return 1;
    }
    std::printf("%zu\n", total);
    return 0;
}
