// SPDX-License-Identifier: MIT
// longline: write the first of the longest lines of standard input.
//
// A line replaces the saved one only when it is strictly longer, and its
// newline counts towards its length.  A line that reaches 999 bytes before its
// newline is taken in pieces of 999, and each piece competes on its own.

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

// What each host is built with.  A newline search is compiled in and always
// used, chosen at run time where the CPU has it, or left out.  Where none is
// used, memchr passes line by line; the C library tunes it to the CPU.  The
// build chooses among three with LONGLINE_SEARCH_BASELINE (no run-time
// choice: what the target always has) and LONGLINE_SEARCH_PORTABLE (no x86
// code either); without them the CPU chooses at run time.
//
//   host                                   SSE2      AVX2      vectors
//   x86-64                                 always    run time  -
//   x86-64, LONGLINE_SEARCH_BASELINE       always    -         -
//   32-bit x86 built for SSE2              always    -         -
//   32-bit x86 not built for SSE2 (i686)   run time  -         -
//   i686, LONGLINE_SEARCH_BASELINE         -         -         -
//   LONGLINE_SEARCH_PORTABLE with SSE2,
//     and any host with NEON, AltiVec or
//     z13's vectors                        -         -         always
//   any other                              -         -         -
//
// SSE2 compares 16 bytes at once and AVX2 32.  "vectors" are the compiler's
// generic vectors; on little-endian AArch64 without LONGLINE_SEARCH_PORTABLE
// they add byte pairs with NEON's addp, and the masks are counted with clz,
// which gives 64 for a mask without a bit.  What runs is chosen once, at
// start.
// A POSIX host also skips the end of a regular file and widens a pipe.
#if !defined(LONGLINE_SEARCH_PORTABLE) && defined(__SSE2__)
#define LONGLINE_SSE2_ALWAYS 1
#if defined(__x86_64__) && !defined(LONGLINE_SEARCH_BASELINE)
#define LONGLINE_AVX2_RUNTIME 1
#endif
#elif !defined(LONGLINE_SEARCH_PORTABLE) && defined(__i386__) && !defined(LONGLINE_SEARCH_BASELINE)
#define LONGLINE_SSE2_RUNTIME 1
#elif defined(__SSE2__) || defined(__ARM_NEON) || defined(__ALTIVEC__) || defined(__VX__)
#define LONGLINE_VECTORS_ALWAYS 1
#endif
#if defined(LONGLINE_AVX2_RUNTIME) || defined(LONGLINE_SSE2_RUNTIME)
#define LONGLINE_CPU_CHOICE 1  // the CPU's flags choose the search
#endif
#if defined(LONGLINE_VECTORS_ALWAYS) && !defined(LONGLINE_SEARCH_PORTABLE) &&                      \
    defined(__aarch64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define LONGLINE_AARCH64 1
#endif
#if defined(__unix__) || defined(__APPLE__)
#define LONGLINE_POSIX 1
#endif

#if defined(LONGLINE_SSE2_ALWAYS) || defined(LONGLINE_SSE2_RUNTIME)
#include <immintrin.h>
#endif
#ifdef LONGLINE_CPU_CHOICE
#include <cpuid.h>
#endif
#ifdef LONGLINE_AARCH64
#include <arm_neon.h>
#endif
#ifdef LONGLINE_POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The bytes read at a time; a build setting, so that tests can make blocks
// small enough for every input to cross them.  CMake reads the default from
// the #define, which stays alone on its line with a whole number.
#ifndef LONGLINE_BLOCK
#define LONGLINE_BLOCK 262144
#endif

namespace {

// A line buffer holds 1000 bytes.  The last one is for the terminating zero
// byte, which copy saves with the line but no output reads, and that is why
// a piece is 999 bytes long.
constexpr std::size_t linesize = 1000;
constexpr std::size_t piece = linesize - 1;

char line[linesize];     // the line being read, zero-terminated
char longest[linesize];  // the longest line so far, zero-terminated
std::size_t max;         // its length; 0 until a line has been read

// Input arrives through a fixed block, so that stdio is called once a block
// instead of once a byte.  A block of whole pages is aligned to the page, as
// a descriptor opened with O_DIRECT needs; any other has 16-byte alignment
// alone, so that the address sanitizer guards its end closely.
static_assert(LONGLINE_BLOCK > 0, "a block holds at least one byte");
alignas(LONGLINE_BLOCK % 4096 == 0 ? 4096 : 16) char block[LONGLINE_BLOCK];
std::size_t pos;     // the next byte of block to be taken
std::size_t filled;  // the number of bytes in block
int readerr;         // errno of the failed read; 0 while input is sound

// Whether standard input has reported its end or an error.  Once it has, it
// is not asked again: a terminal would wait for more.
bool ended()
{
    return std::feof(stdin) || std::ferror(stdin);
}

// Refill the block; false when no byte came.  A read that fails after some
// bytes still returns true, with readerr set; the next call, which asks
// stdin no more, returns false.
bool refill()
{
    if (ended())
        return false;
    pos = 0;
    errno = 0;
    filled = std::fread(block, 1, sizeof block, stdin);
    if (filled < sizeof block && std::ferror(stdin))
        readerr = errno != 0 ? errno : EIO;
    return filled > 0;
}

// The passes look at the block a window at a time: one bit of a mask for
// each byte, set where the byte is a newline.  A line that starts and ends
// inside a window, after one newline and up to another, is at most fits
// bytes long, so from fits on only a line that reaches into a window or
// across it can win.
constexpr std::size_t window = 64;
constexpr std::size_t fits = window - 1;        // the longest line inside a window
using MaskOf = std::uint64_t (*)(const char*);  // gives the mask of the window at p
static_assert(window == 8 * sizeof(std::uint64_t), "a mask has a bit for each byte");

// From sampling on, only some windows are looked at: a line that may win
// has max bytes or more before its newline, and any max bytes in a row hold
// k = (max + 1) / window - 1 whole windows of a grid, so one of every k-th.
// Below sampling k is at most 1 (0 from fits to 126, and no window at all
// below fits): sampling would look at every window, as reach does, and
// measure besides every line that holds a window without a newline.
constexpr std::size_t sampling = 3 * window - 1;

// The bytes from one window of that grid to the next: k windows.  Here and
// in the helpers of the passes below, [[maybe_unused]] is for a build with
// no search (armhf, riscv64, s390x), which uses no pass over windows.
[[maybe_unused]] constexpr std::size_t stride(std::size_t longest)
{
    return ((longest + 1) / window - 1) * window;
}

// Where lines are longer than a window, most windows sampled hold no newline,
// and each such clean sample costs a look back for its line's start and one
// back from max bytes past it, loops whose ends the CPU mispredicts:
// measured, about as much as reach spends on costly windows.  So once
// handover clean samples have come within fewer than handover * costly
// windows, the rest of the block goes to reach.  The count starts again
// after each handover clean samples, so that a stretch of long lines early
// in a block does not decide for all of it.  A build setting, so that a
// test can reach the hand-over in a small block.
#ifndef LONGLINE_HANDOVER
#define LONGLINE_HANDOVER 16
#endif
constexpr std::size_t handover = LONGLINE_HANDOVER;
// Ten windows with SSE2 and the generic vectors (with these, three and ten
// measured the same); AVX2's reach, cheaper a window, has its own below.
template <MaskOf newlines> [[maybe_unused]] constexpr std::size_t costly = 10;
static_assert(handover > 0, "a hand-over weighs at least one clean sample");

// The instruction sets of a search chosen at run time, named once for the
// attribute that builds its passes and for the check that the CPU has them.
// The AVX2 passes count bits with BMI1's tzcnt and with lzcnt, and shift
// with BMI2's shrx.
#define LONGLINE_NAME(set) #set
#define LONGLINE_COMMA() ","
#define LONGLINE_HAS(set) LONGLINE_HAS_##set
#define LONGLINE_HAS_sse2 ((cpu.edx1 & bit_SSE2) != 0)
#define LONGLINE_HAS_avx2 ((cpu.ebx7 & bit_AVX2) != 0 && ymmsaved(cpu))
#define LONGLINE_HAS_bmi ((cpu.ebx7 & bit_BMI) != 0)
#define LONGLINE_HAS_bmi2 ((cpu.ebx7 & bit_BMI2) != 0)
#define LONGLINE_HAS_lzcnt ((cpu.ecx81 & bit_LZCNT) != 0)
#define LONGLINE_AND() &&
#define LONGLINE_TARGET(sets) __attribute__((target(sets(LONGLINE_NAME, LONGLINE_COMMA))))
#define LONGLINE_CPU_HAS(sets)                                                                     \
    ([] {                                                                                          \
        const Cpu cpu = cpuflags();                                                                \
        return sets(LONGLINE_HAS, LONGLINE_AND);                                                   \
    }())
#define LONGLINE_SSE2_SETS(each, between) each(sse2)
#define LONGLINE_AVX2_SETS(each, between)                                                          \
    each(avx2) between() each(bmi) between() each(bmi2) between() each(lzcnt)

#ifdef LONGLINE_SSE2_RUNTIME
#define LONGLINE_SSE2_TARGET LONGLINE_TARGET(LONGLINE_SSE2_SETS)
#else
#define LONGLINE_SSE2_TARGET
#endif

#if defined(LONGLINE_SSE2_ALWAYS) || defined(LONGLINE_SSE2_RUNTIME)
LONGLINE_SSE2_TARGET std::uint64_t sse2mask(const char* p)
{
    const __m128i nl = _mm_set1_epi8('\n');
    std::uint32_t bits[4];
    for (std::size_t k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        bits[k] = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl)));
    }
    return static_cast<std::uint64_t>(bits[2] | bits[3] << 16) << 32 | (bits[0] | bits[1] << 16);
}
#endif

#ifdef LONGLINE_AVX2_RUNTIME
LONGLINE_TARGET(LONGLINE_AVX2_SETS) std::uint64_t avx2mask(const char* p)
{
    const __m256i nl = _mm256_set1_epi8('\n');
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const auto lowbits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, nl)));
    const auto highbits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, nl)));
    return static_cast<std::uint64_t>(highbits) << 32 | lowbits;
}

#endif

#ifdef LONGLINE_CPU_CHOICE
// The leaves of cpuid that the choice reads, each read once.  libgcc's
// __builtin_cpu_supports reads every leaf it knows at each start, and in a
// virtual machine each cpuid traps to the hypervisor: reading these alone,
// a start on empty input took 0.94 of the time (paired, dynamic x86-64).
struct Cpu {
    unsigned ecx1, edx1, ebx7, ecx81;
};

Cpu cpuflags()
{
    Cpu cpu{};
    unsigned r[4] = {};  // eax, ebx, ecx, edx
    // An int from clang's header, unsigned from gcc's.
    const auto top = static_cast<unsigned>(__get_cpuid_max(0, nullptr));
    if (top >= 1) {
        __cpuid(1, r[0], r[1], r[2], r[3]);
        cpu.ecx1 = r[2];
        cpu.edx1 = r[3];
    }
#ifdef LONGLINE_AVX2_RUNTIME
    if (top >= 7) {
        __cpuid_count(7, 0, r[0], r[1], r[2], r[3]);
        cpu.ebx7 = r[1];
    }
    if (static_cast<unsigned>(__get_cpuid_max(0x80000000, nullptr)) >= 0x80000001) {
        __cpuid(0x80000001, r[0], r[1], r[2], r[3]);
        cpu.ecx81 = r[2];
    }
#endif
    return cpu;
}
#endif

#ifdef LONGLINE_AVX2_RUNTIME
// Whether the system saves the YMM registers, without which AVX is off.
__attribute__((target("xsave"))) bool ymmsaved(const Cpu& cpu)
{
    return (cpu.ecx1 & bit_OSXSAVE) != 0 && (cpu.ecx1 & bit_AVX) != 0 && (_xgetbv(0) & 6) == 6;
}
#endif

#ifdef LONGLINE_VECTORS_ALWAYS
typedef unsigned char bytes16 __attribute__((vector_size(16)));

// The sums of the byte pairs of a then b, in order: the 32 bytes halved.
// AArch64 adds them in one instruction, addp, which gcc does not make of
// the two shuffles and the add: a window's mask then takes 16 instructions,
// not 21, and llvm-mca's Cortex-A57 model, which it gives Neoverse N1 and
// Cortex-A72 too, estimates the passes' loops at 0.46 to 0.67 of the cycles.
// bench/mca estimates the loops as they are compiled now; the estimates here
// and below compare them with what they replaced.
bytes16 pairs(bytes16 a, bytes16 b)
{
#ifdef LONGLINE_AARCH64
    return reinterpret_cast<bytes16>(
        vpaddq_u8(reinterpret_cast<uint8x16_t>(a), reinterpret_cast<uint8x16_t>(b)));
#else
    return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28,
                                   30) +
           __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
#endif
}

// The 16 bytes at p, where a compare sets every bit of each newline; byte i
// keeps only its bit i % 8.
bytes16 marked(const char* p)
{
    const bytes16 nl = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
    const bytes16 bit = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    bytes16 v;
    std::memcpy(&v, p, sizeof v);
    return static_cast<bytes16>(v == nl) & bit;
}

// Three rounds of pairs add up each eight marked bytes in a row into one
// byte of the mask: the bits are distinct, so a sum is an or.  Shuffles and
// adds are what every vector unit has; gathering the bits with a
// multiplication, eight bytes at a time, took three times the instructions
// on aarch64 and half as many again on x86-64.  Byte j of the sums holds
// bits 8j to 8j + 7 of the mask, as a little-endian load reads them, so a
// big-endian host swaps the bytes.
std::uint64_t vectormask(const char* p)
{
    const bytes16 fours =
        pairs(pairs(marked(p), marked(p + 16)), pairs(marked(p + 32), marked(p + 48)));
    const bytes16 eights = pairs(fours, fours);
    std::uint64_t mask;
    std::memcpy(&mask, &eights, sizeof mask);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    mask = __builtin_bswap64(mask);
#endif
    return mask;
}

#endif

#if UINTPTR_MAX <= 0xffffffff
// The bytes of a half window, 32 bits of a mask, ahead of its first newline
// and behind its last: each half is counted with its top or its bottom bit
// set, which changes no count of a half with a bit and gives 31 for one
// without.
unsigned halfbefore(std::uint32_t half)
{
    return static_cast<unsigned>(__builtin_ctz(half | 0x80000000));
}

unsigned halfbehind(std::uint32_t half)
{
    return static_cast<unsigned>(__builtin_clz(half | 1));
}
#endif

#ifdef LONGLINE_AARCH64
// The zero bits above a mask's highest set bit.  AArch64's clz gives 64 for
// a mask without a bit, as lzcnt does, where the builtin leaves it undefined.
std::size_t clz(std::uint64_t mask)
{
    std::uint64_t zeros;
    __asm__("clz %0, %1" : "=r"(zeros) : "r"(mask));
    return zeros;
}
#endif

// The lowest set bit of a nonzero mask.  A 32-bit host takes the mask in
// halves, as a 64-bit count would call libgcc's __ctzdi2 there, and counts
// both with halfbefore, so that no branch waits on which half holds the
// bit: the high half's count is added only where the low half has none.
// The compiler makes a branch of a select here.  Measured in the 32-bit x86
// build against a branch on the low half: 0.55 of the time on lines of 6 to
// 76 bytes, 0.85 on 60 to 120, 0.93 on lines up to 256 and 0.94 below 50,
// though with more instructions.
[[maybe_unused]] std::size_t lowbit(std::uint64_t mask)
{
#if UINTPTR_MAX > 0xffffffff
    return static_cast<unsigned>(__builtin_ctzll(mask));
#else
    const auto low = static_cast<std::uint32_t>(mask);
    const auto high = static_cast<std::uint32_t>(mask >> 32);
    const std::uint32_t none = 0 - static_cast<std::uint32_t>(low == 0);
    return halfbefore(low) + (none & (halfbefore(high) + 1));
#endif
}

// One past the highest set bit of a nonzero mask.
[[maybe_unused]] std::size_t after(std::uint64_t mask)
{
#ifdef LONGLINE_AARCH64
    // Two instructions fewer a window in scan than the bsr form below:
    // llvm-mca estimates 0.94 of its cycles with the Cortex-A57 model, 0.97
    // with Neoverse N2's.
    return window - clz(mask);
#elif UINTPTR_MAX > 0xffffffff
    // The top bit's index is 63 - clz, which is 63 ^ clz: bsr's result.
    return static_cast<unsigned>((window - 1) ^ __builtin_clzll(mask)) + 1;
#else
    // As lowbit, with halfbehind: the high half without a bit gives 33,
    // from which the low half's count takes what it lacks of 32.
    const auto low = static_cast<std::uint32_t>(mask);
    const auto high = static_cast<std::uint32_t>(mask >> 32);
    const std::uint32_t none = 0 - static_cast<std::uint32_t>(high == 0);
    return 64 - halfbehind(high) - (none & (halfbehind(low) + 1));
#endif
}

// The bytes of a window ahead of its first newline (before) and behind its
// last (behind).  They are exact for a mask with a bit.  Without one, each
// mask is counted with a bit set that changes no count of a mask with a
// newline, and both give 63; where the CPU counts 64 for a mask without a
// bit, as tzcnt and lzcnt do, the counts are exact for it too, and reach
// needs no correction for a window without a newline.
template <MaskOf newlines> struct Counts {
    static constexpr bool exact = false;
    static std::size_t before(std::uint64_t mask)
    {
        return lowbit(mask | std::uint64_t{1} << (window - 1));
    }
    static std::size_t behind(std::uint64_t mask) { return window - after(mask | 1); }
};
#ifdef LONGLINE_AVX2_RUNTIME
template <> struct Counts<avx2mask> {
    static constexpr bool exact = true;
    LONGLINE_TARGET(LONGLINE_AVX2_SETS) static std::size_t before(std::uint64_t mask)
    {
        return _tzcnt_u64(mask);
    }
    LONGLINE_TARGET(LONGLINE_AVX2_SETS) static std::size_t behind(std::uint64_t mask)
    {
        return _lzcnt_u64(mask);
    }
};

// Sixteen with AVX2.  Measured against ten on files whose longest line is
// 998 bytes, where the others are drawn from 100 to 998 bytes and ten kept
// hop to the end: 0.90 to 0.98 of the time; where ten hands over already, or
// samples are seldom clean, 1.00.
template <> constexpr std::size_t costly<avx2mask> = 16;
#endif
#ifdef LONGLINE_AARCH64
// Estimated by llvm-mca, reach's four windows a step took 105 instructions
// where they took 134, and the cycles a window 0.81 of what they were with
// the Cortex-A57 model and 0.72 with Neoverse N2's.
template <> struct Counts<vectormask> {
    static constexpr bool exact = true;
    static std::size_t before(std::uint64_t mask)
    {
        __asm__("rbit %0, %0" : "+r"(mask));  // so that clz counts from the bottom
        return clz(mask);
    }
    static std::size_t behind(std::uint64_t mask) { return clz(mask); }
};
#endif

// The shifts that, ANDed in turn, leave bit b of a mask set only where bits
// b to b + n - 1 all were, for 1 <= n <= window - 1: each doubles the run a
// bit stands for, 1, 2, 4 and so on, steps of them where 2^steps < n <=
// 2^(steps + 1), none up to 2; then one shift, rest, adds what n lacks of
// 2^steps.  So no shift reaches 32.
constexpr unsigned doublings(std::size_t n)
{
    unsigned steps = 0;
    while (std::size_t{2} << steps < n)
        ++steps;
    return steps;
}
static_assert(doublings(fits - 1) < 6, "below fits, at most five doublings");

// The bits of x that begin a run of n set bits, where n takes steps
// doublings and rest after them: x is a mask, or lanes of masks, each
// shifted on its own.  A scan for each count of steps, chosen by max
// (scanning), knows the doublings' shifts, and shifts only as often as max
// needs.  AArch64's AND takes a known shift in the same
// instruction, and there it took llvm-mca's estimate of scan's window from
// 17.1 to 14.1-16.2 cycles with the Cortex-A57 model, and from 9.2 to
// 6.6-7.7 with Neoverse N2's, the fewer steps the fewer.  x86-64 without
// BMI2 shifts by a register only in cl, and a 32-bit host a 64-bit mask only
// with a select; SSE2 and AVX2 shift their lanes by an immediate.  Measured
// against a scan that read all six shifts, on files whose longest line is 8
// to 62 bytes: 0.90 to 0.98 of the time in the portable build on x86-64,
// 0.87 to 0.99 in the 32-bit x86 build and 0.96 to 0.99 with x86-64's SSE2,
// the least where max takes the fewest steps; with AVX2, the same.
template <unsigned steps, typename Bits> Bits runs(Bits x, unsigned rest)
{
    // A count as wide as a lane: clang shifts each lane on its own for a
    // narrower one.
    for (unsigned k = 0; k < steps; ++k)
        x &= x >> (std::uint64_t{1} << k);
    return x & x >> std::uint64_t{rest};
}

// The position in block just after the newline at nl.
std::size_t past(const void* nl)
{
    return static_cast<std::size_t>(static_cast<const char*>(nl) - block) + 1;
}

// Pass over lines one at a time with memchr, up to the end of the block.  A
// line starting at p can beat max only if no newline stands among its first
// max bytes.
std::size_t bylines(std::size_t p)
{
    for (;;) {
        const std::size_t n = filled - p < max ? filled - p : max;
        const void* nl = std::memchr(block + p, '\n', n);
        if (nl == nullptr)
            return p;
        p = past(nl);
    }
}

// Whether any of four windows, their masks in m, holds a run of n bytes
// without a newline, where n takes steps doublings and rest, the runs of all
// four in lanes of 64 bits: SSE2 holds two a register, AVX2 four.  Elsewhere scan
// goes a window at a time.  For the generic vectors llvm-mca estimated
// AArch64's scan with four windows a step, the runs in lanes or in the
// integer unit, at 1.08 and 0.91 of the cycles a window with the Cortex-A57
// model, but 1.26 and 1.35 with Neoverse N2's.  Where across is true, a run
// also goes on from each of the first three windows into the next, so that
// the runs alone find the lines that cross between them; where a block is
// smaller than a step, nothing reads it.
template <MaskOf newlines> struct Runs {
    static constexpr bool batched = false;
    static constexpr bool across = false;
};
#if defined(LONGLINE_SSE2_ALWAYS) || defined(LONGLINE_SSE2_RUNTIME)
// Whether any bit of v is set: its bytes' compare in one move.  Unused where
// a block is smaller than a step, as no scan then makes any() of a step.
[[maybe_unused]] LONGLINE_SSE2_TARGET bool anyset(__m128i v)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) != 0xffff;
}
#endif
#if (defined(LONGLINE_SSE2_ALWAYS) || defined(LONGLINE_SSE2_RUNTIME)) && UINTPTR_MAX > 0xffffffff
typedef std::uint64_t lanes2 __attribute__((vector_size(16)));
template <> struct Runs<sse2mask> {
    static constexpr bool batched = true;
    [[maybe_unused]] static constexpr bool across = false;
    template <unsigned steps>
    LONGLINE_SSE2_TARGET static bool any(const std::uint64_t m[4], unsigned rest)
    {
        const lanes2 low = runs<steps>(~lanes2{m[0], m[1]}, rest);
        const lanes2 high = runs<steps>(~lanes2{m[2], m[3]}, rest);
        return anyset(reinterpret_cast<__m128i>(low | high));
    }
};
#elif defined(LONGLINE_SSE2_ALWAYS) || defined(LONGLINE_SSE2_RUNTIME)
// A 32-bit host counts a mask in both its halves, and counting the lines
// that cross between the windows took more than the runs: here the runs
// go across.  Measured on files whose longest line is 16 to 49 bytes: 78
// instructions a window became 60, and the time 0.86 to 0.94 of what it
// was; on x86-64, where the counts take an instruction each, 1.05 to 1.10.
template <> struct Runs<sse2mask> {
    static constexpr bool batched = true;
    [[maybe_unused]] static constexpr bool across = true;

    // The lanes of masks a and b, from their halves: built from 64-bit
    // values, they went through memory, and the time was 1.17 to 1.26 of
    // what it had been with the counts.
    LONGLINE_SSE2_TARGET static __m128i lanes(std::uint64_t a, std::uint64_t b)
    {
        return _mm_set_epi32(static_cast<int>(b >> 32), static_cast<int>(b),
                             static_cast<int>(a >> 32), static_cast<int>(a));
    }

    // Each bit takes the one by above it, from the next lane where that
    // lies past its own, and none past the last window: a lane shifted by 64
    // is 0.  A known by becomes an immediate.
    LONGLINE_SSE2_TARGET static void extend(__m128i& low, __m128i& high, int by)
    {
        const __m128i lownext =
            _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(low), _mm_castsi128_pd(high), 1));
        const __m128i highnext = _mm_srli_si128(high, 8);
        low = _mm_and_si128(
            low, _mm_or_si128(_mm_srli_epi64(low, by), _mm_slli_epi64(lownext, int{window} - by)));
        high = _mm_and_si128(high, _mm_or_si128(_mm_srli_epi64(high, by),
                                                _mm_slli_epi64(highnext, int{window} - by)));
    }

    template <unsigned steps>
    LONGLINE_SSE2_TARGET static bool any(const std::uint64_t m[4], unsigned rest)
    {
        const __m128i ones = _mm_set1_epi8(-1);
        __m128i low = _mm_xor_si128(lanes(m[0], m[1]), ones);
        __m128i high = _mm_xor_si128(lanes(m[2], m[3]), ones);
        for (unsigned k = 0; k < steps; ++k)
            extend(low, high, 1 << k);
        extend(low, high, static_cast<int>(rest));
        return anyset(_mm_or_si128(low, high));
    }
};
#endif
#ifdef LONGLINE_AVX2_RUNTIME
typedef std::uint64_t lanes4 __attribute__((vector_size(32)));
template <> struct Runs<avx2mask> {
    static constexpr bool batched = true;
    [[maybe_unused]] static constexpr bool across = false;
    template <unsigned steps>
    LONGLINE_TARGET(LONGLINE_AVX2_SETS)
    static bool any(const std::uint64_t m[4], unsigned rest)
    {
        // runs' loop again: a function outside the AVX2 target cannot take
        // or give 32-byte vectors without changing the ABI.
        lanes4 x = ~lanes4{m[0], m[1], m[2], m[3]};
        for (unsigned k = 0; k < steps; ++k)
            x &= x >> (std::uint64_t{1} << k);
        x &= x >> std::uint64_t{rest};
        const auto v = reinterpret_cast<__m256i>(x);
        return _mm256_testz_si256(v, v) == 0;
    }
};
#endif

// Scan passes over four windows a step, from q on; start is the start of
// the line that reaches into q, and what comes back is the first window not
// passed over.  A step has one branch, for the line reaching into each
// window, counted or found by runs that go across, and the runs inside all
// four.  A window without a newline holds a run of max bytes, whatever the
// counts say, so its step is left to the pass a window at a time, as is a
// step where anything may win: from the same state, that pass finds what
// wins.  Measured with AVX2: 38 instructions a window become 22, and the
// time on files whose longest line is 16 to 50 bytes 0.79 to 0.87 of what
// it was; with SSE2, 133 instructions a window in the 32-bit build became
// 60, and the time 0.78 of what it was, and in x86-64's SSE2 passes 64
// became 48, and the time 0.93.
template <MaskOf newlines, unsigned steps>
std::size_t batches(std::size_t q, std::size_t& start, unsigned rest)
{
    using Count = Counts<newlines>;
    constexpr std::size_t step = 4 * window;
    for (; q + step <= filled; q += step) {
        std::uint64_t m[4];
        for (unsigned i = 0; i < 4; ++i)
            m[i] = newlines(block + q + window * i);
        // The line from start into the first window, and where the runs do
        // not go across, from the last newline of each window into the next.
        bool reaches = q - start + Count::before(m[0]) >= max;
        if constexpr (!Runs<newlines>::across)
            for (unsigned i = 1; i < 4; ++i)
                reaches |= Count::behind(m[i - 1]) + Count::before(m[i]) >= max;
        if (reaches || Runs<newlines>::template any<steps>(m, rest))
            break;
        start = q + step - Count::behind(m[3]);
    }
    return q;
}

// Below fits, a winner may lie inside a window: every window is looked at,
// for the line that reaches into it and for a run of max bytes without a
// newline after one, which runs finds.
template <MaskOf newlines, unsigned steps> std::size_t scan(std::size_t p)
{
    const auto rest = static_cast<unsigned>(max - (std::size_t{1} << steps));
    std::size_t start = p;  // of the line that reaches into the next window
    std::size_t q = p;
    // A block smaller than a step never holds one.
    if constexpr (Runs<newlines>::batched && sizeof block >= 4 * window)
        q = batches<newlines, steps>(q, start, rest);
    for (; q + window <= filled; q += window) {
        const std::uint64_t mask = newlines(block + q);
        if (__builtin_expect(mask == 0, 0) || q + lowbit(mask) - start >= max)
            return start;
        const std::uint64_t run = runs<steps>(~mask, rest);
        if (run != 0)
            return q + lowbit(run);
        start = q + after(mask);
    }
    return bylines(start);
}

// From fits on, every window is looked at for the line that reaches into it,
// and run counts its bytes before the window.  No branch waits on whether a
// window holds a newline.  Where the counts are not exact, a window without
// one (on a 32-bit host, a half) is taken as if its top byte were one: the
// line is then undercounted by a byte, which misses it only when run and
// the bytes looked at make exactly max, and then the next half or window,
// with run at max, or the line pass at the block's end returns the same
// line's start.
template <MaskOf newlines> struct Reach {
#if UINTPTR_MAX > 0xffffffff
    // Whether the line that reaches into the window of mask, with run bytes
    // before it, may win.
    static bool wins(std::size_t run, std::uint64_t mask)
    {
        return run + Counts<newlines>::before(mask) >= max;
    }

    // run after the window of mask.
    static std::size_t next(std::size_t run, std::uint64_t mask)
    {
        if constexpr (Counts<newlines>::exact) {
            // A window without a newline adds all 64 bytes to run, and
            // behind is 64 only there, so its top bit keeps run.
            const std::size_t behind = Counts<newlines>::behind(mask);
            return behind + (run & (0 - (behind >> 6)));
        }
        else {
            // run grows by the window where it holds no newline, else starts
            // again after the last one, in arithmetic rather than a branch.
            const std::size_t empty = 0 - static_cast<std::size_t>(mask == 0);
            return ((run + 1) & empty) + Counts<newlines>::behind(mask);
        }
    }
#else
    // A 32-bit host goes through a window in its two halves, each counted in
    // one instruction, where a count of the whole mask takes both halves and
    // a select.  Measured on files whose longest line is 76, 128 and 60 to
    // 190 bytes: 65 instructions a window became 53, and the time 0.90 to
    // 0.92 of what it was.  Where the low half has a newline, the high
    // half's check measures a line inside the window, which cannot win from
    // fits on: wins finds only the line that reaches in.
    static bool wins(std::size_t run, std::uint64_t mask)
    {
        const auto low = static_cast<std::uint32_t>(mask);
        const bool inlow = wins(run, low);
        const bool inhigh = wins(next(run, low), static_cast<std::uint32_t>(mask >> 32));
        return inlow || inhigh;
    }

    static std::size_t next(std::size_t run, std::uint64_t mask)
    {
        return next(next(run, static_cast<std::uint32_t>(mask)),
                    static_cast<std::uint32_t>(mask >> 32));
    }

    // The same for a half window.
    static bool wins(std::size_t run, std::uint32_t half)
    {
        return run + halfbefore(half) >= max;
    }

    static std::size_t next(std::size_t run, std::uint32_t half)
    {
        const std::size_t empty = 0 - static_cast<std::size_t>(half == 0);
        return ((run + 1) & empty) + halfbehind(half);
    }
#endif
};

// On a 64-bit host reach takes four windows a step, the checks ORed, so
// that a step where none holds is passed over with one branch; a step where
// one holds is left to the pass a window at a time, from the same run,
// which finds the line.  run stays arithmetic, as a select became a branch
// on a window without a newline, which lost time.  Measured: with AVX2, 23
// instructions a window became 21; with SSE2 on x86-64, 42 became 38 and
// the time 0.97 to 0.99; with the generic vectors 70 became 66, the time
// the same on x86-64, and on AArch64 llvm-mca's Cortex-A57 model estimates
// 55 cycles a window became 23, as the windows' chains overlap.  The 32-bit
// x86 build, whose registers cannot hold the four windows' counts, took 1.0
// to 1.06 of the time with it, and goes a window at a time.
template <MaskOf newlines> std::size_t reach(std::size_t p)
{
    constexpr bool batched = UINTPTR_MAX > 0xffffffff;
    std::size_t q = p;
    std::size_t run = 0;
    for (; batched && q + 4 * window <= filled; q += 4 * window) {
        std::size_t next = run;
        bool wins = false;
        for (unsigned i = 0; i < 4; ++i) {
            const std::uint64_t mask = newlines(block + q + window * i);
            wins |= Reach<newlines>::wins(next, mask);
            next = Reach<newlines>::next(next, mask);
        }
        if (wins)
            break;
        run = next;
    }
    for (; q + window <= filled; q += window) {
        const std::uint64_t mask = newlines(block + q);
        if (Reach<newlines>::wins(run, mask))
            return q - run;
        run = Reach<newlines>::next(run, mask);
    }
    return bylines(q - run);
}

// The start of the line that holds the clean window at q, looking back no
// further than start, which begins a line.
template <MaskOf newlines> std::size_t linestart(std::size_t q, std::size_t start)
{
    // The windows read go back from q, each ending where the last began, and
    // the first at start where less than a window is left; so none begins
    // before start or ends past the clean window at q, and all lie in the
    // block.
    while (q > start) {
        const std::size_t w = q - start < window ? start : q - window;
        const std::uint64_t mask = newlines(block + w);
        if (mask != 0)
            return w + after(mask);
        q = w;
    }
    return start;
}

// The start of a line that begins after a newline in from to stop: the last
// such line, looking back from stop a window at a time, or where less than a
// window is left, the first; 0 where no byte there is a newline.
template <MaskOf newlines> std::size_t lastline(std::size_t from, std::size_t stop)
{
    std::size_t w = stop;
    for (; w >= from + window; w -= window) {
        const std::uint64_t mask = newlines(block + w - window);
        if (mask != 0)
            return w - window + after(mask);
    }
    const void* nl = w > from ? std::memchr(block + from, '\n', w - from) : nullptr;
    return nl == nullptr ? 0 : past(nl);
}

// From sampling on, every k-th window of a grid is looked at, stride bytes
// apart.  For max = 200, k = 2: 200 bytes that begin just after a window's
// first byte take 63 bytes of it, then two whole windows and 9 bytes.  Where
// a window looked at holds no newline, the line that holds it is measured:
// it may win only if none of the max bytes from its start is a newline.
// Those are looked at from their end back, so that the grid starts again
// after the last newline among them: every line up to there lies inside
// those max bytes, so none can win.  The grid starts at p and again there;
// every line that may win starts at or after the grid's start.  Measured at
// a longest line of 998: the search took 14 instructions a window, 10 of them
// in a memchr forward to each measured line's end; looking back, it takes 7.
template <MaskOf newlines> std::size_t hop(std::size_t p)
{
    const std::size_t step = stride(max);
    assert(step >= 2 * window);  // else reach serves
    std::size_t start = p;       // of a line; every line from p to it is short
    std::size_t q = p;           // the grid starts at a line's start
    std::size_t clean = 0;       // clean samples since the last weighing
    std::size_t weighed = p;     // where that was
    while (q + window <= filled) {
        const std::uint64_t mask = newlines(block + q);
        if (mask != 0) {
            start = q + after(mask);
            q += step;
            continue;
        }
        const std::size_t b = linestart<newlines>(q, start);
        const std::size_t stop = b + max < filled ? b + max : filled;
        const std::size_t from = q + window;
        start = lastline<newlines>(from, stop);
        if (start == 0)
            return b;  // it may win, or it runs past the block
        q = start;
        if (++clean == handover) {
            if (start - weighed < handover * costly<newlines> * window)
                return reach<newlines>(start);
            clean = 0;
            weighed = start;
        }
    }
    return bylines(start);
}

// The scan whose runs take as many steps as max needs.
template <MaskOf newlines> std::size_t scanning(std::size_t p)
{
    switch (doublings(max)) {
    case 0:
        return scan<newlines, 0>(p);
    case 1:
        return scan<newlines, 1>(p);
    case 2:
        return scan<newlines, 2>(p);
    case 3:
        return scan<newlines, 3>(p);
    case 4:
        return scan<newlines, 4>(p);
    default:
        return scan<newlines, 5>(p);
    }
}

// The position, from p on, of the first line that may be longer than max,
// by the pass for max with the mask given.  Every line that starts from p up
// to the position returned ends with a newline and is at most max bytes
// long, so it cannot win.  The position is the start of a line, or of the
// last line in the block, which may go on in the next.
template <MaskOf newlines> std::size_t skipwith(std::size_t p)
{
    // A block smaller than a window never holds one: lines go one at a time,
    // and the compiler drops the passes over windows unseen.
    if (sizeof block < window)
        return bylines(p);
    if (max < fits)
        return scanning<newlines>(p);
    return max < sampling ? reach<newlines>(p) : hop<newlines>(p);
}

// The same passes, built for the instructions chosen at run time, with the
// mask inlined.
#ifdef LONGLINE_SSE2_RUNTIME
LONGLINE_TARGET(LONGLINE_SSE2_SETS) __attribute__((flatten)) std::size_t skipsse2(std::size_t p)
{
    return skipwith<sse2mask>(p);
}
#endif
#ifdef LONGLINE_AVX2_RUNTIME
LONGLINE_TARGET(LONGLINE_AVX2_SETS) __attribute__((flatten)) std::size_t skipavx2(std::size_t p)
{
    return skipwith<avx2mask>(p);
}
#endif

using Pass = std::size_t (*)(std::size_t);

// The search this build and this CPU run, chosen once.  With a run-time
// choice, the passes built for AVX2 on x86-64, or for SSE2 on 32-bit x86,
// where the CPU has their sets, else SSE2's passes or memchr line by line;
// without one, the search compiled in.
Pass choose()
{
#if defined(LONGLINE_AVX2_RUNTIME)
    return LONGLINE_CPU_HAS(LONGLINE_AVX2_SETS) ? skipavx2 : skipwith<sse2mask>;
#elif defined(LONGLINE_SSE2_RUNTIME)
    return LONGLINE_CPU_HAS(LONGLINE_SSE2_SETS) ? skipsse2 : bylines;
#elif defined(LONGLINE_SSE2_ALWAYS)
    return skipwith<sse2mask>;
#elif defined(LONGLINE_VECTORS_ALWAYS)
    return skipwith<vectormask>;
#else
    return bylines;
#endif
}

Pass search;  // set by main from choose()

// The first line from p on that may be longer than max, as skipwith says.
std::size_t skip(std::size_t p)
{
    return max == 0 ? p : search(p);
}

// Move a regular file's offset to its end, as reading it would; false for a
// pipe or a terminal, and for a file already read past the size it states
// (those of /proc state 0), which is read instead.  A file that states a
// size its contents do not fill is left at that size.
bool seekend()
{
#ifdef LONGLINE_POSIX
    struct stat st {};
    if (fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
    return at >= 0 && st.st_size >= at && lseek(STDIN_FILENO, 0, SEEK_END) >= 0;
#else
    return false;
#endif
}

// After a 999-byte piece nothing can win: pass over the rest of the input.
// What is not a regular file is read to its end, so that a writer on the
// other side of a pipe is never cut off and a read error there is still
// reported; the rest of a regular file is neither read nor checked.
void drain()
{
    pos = filled;
    if (ended() || seekend())
        return;
    while (refill())
        pos = filled;
}

// Read the next line, or the next 999-byte piece of one, into line; return
// its length, the newline included.  Lines that cannot be longer than max
// are passed over first.  0 means input has ended.
std::size_t getline()
{
    if (max == piece) {
        drain();
        return 0;
    }
    pos = skip(pos);
    std::size_t i = 0;
    while (i < piece) {
        if (pos == filled && !refill())
            break;
        std::size_t n = filled - pos < piece - i ? filled - pos : piece - i;
        const void* nl = std::memchr(block + pos, '\n', n);
        if (nl != nullptr)
            n = past(nl) - pos;
        std::memcpy(line + i, block + pos, n);
        i += n;
        pos += n;
        if (nl != nullptr)
            break;
    }
    line[i] = '\0';
    return i;
}

// Save line as the longest.  The whole of it: a zero byte is data here.
void copy()
{
    std::memcpy(longest, line, max + 1);
}

// Read standard input to its end, keeping the first of its longest lines.
void readall()
{
    max = 0;
    std::size_t len;
    while ((len = getline()) > 0) {
        if (len > max) {
            max = len;
            copy();
        }
    }
}

// A wider pipe lets its writer run further ahead.  Where the call is missing
// or refused, or standard input is no pipe, nothing changes.
void widenpipe()
{
#if defined(LONGLINE_POSIX) && defined(F_SETPIPE_SZ)
    fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1 << 20);
#endif
}

// Write the longest line, all max bytes of it, and close standard output;
// false if any of it failed, with errno saying why.
bool output()
{
    errno = 0;
    if (std::fwrite(longest, 1, max, stdout) != max)
        return false;
    // The write went out unbuffered; fclose would flush what a C library
    // kept all the same.  Some file systems report a failed write only at
    // close.  With nothing written, a standard output that was never open is
    // no failure.
    errno = 0;
    return std::fclose(stdout) == 0 || (max == 0 && errno == EBADF);
}

void report(const char* what, int err)
{
    std::fprintf(stderr, "longline: %s error: %s\n", what, std::strerror(err != 0 ? err : EIO));
}

}  // namespace

int main()
{
    // The block is the input buffer, and the output is one write: stdio need
    // not allocate buffers of its own.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    widenpipe();
    search = choose();
    readall();

    // The longest line read so far is written even after a read error.
    int status = 0;
    if (!output()) {
        report("write", errno);
        status = 1;
    }
    if (readerr != 0) {
        report("read", readerr);
        status = 1;
    }
    return status;
}
