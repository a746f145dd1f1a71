// SPDX-License-Identifier: MIT
// The loops that bench/mca gives llvm-mca to estimate: each pass of the
// search over the compiler's generic vectors, the newline count that
// bench/run measures them by, the masks alone and a plain NEON count, each
// in a function of its own that the script finds by its name.  Built by
// bench/CMakeLists.txt with longline's own settings, into assembly only:
// nothing runs it.

#include "newlines.cpp"  // NOLINT(bugprone-suspicious-include): on purpose

#ifdef LONGLINE_VECTORS_ALWAYS
namespace {

// The masks alone, each window's XORed into the last, so that none is left
// out.  Here and below the loop steps a pointer, and the compiler then
// keeps no offset besides it.
std::size_t masks(std::size_t p)
{
    std::uint64_t all = 0;
    for (const char* at = block + p; at + window <= block + filled; at += window)
        all ^= vectormask(at);
    return static_cast<std::size_t>(all);
}

// The 16 bytes at p, loaded one by one: an array of four went through the
// stack.
bytes16 load(const char* p)
{
    bytes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The count of a vector unit without masks: each window's four compares,
// every bit of a newline's byte set, subtracted from byte counters, which
// are summed every 255 windows, before one could overflow.
std::size_t bytecounts(std::size_t p)
{
    const bytes16 nl = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
    std::size_t count = 0;
    while (p + window <= filled) {
        const std::size_t batch = (filled - p) / window < 255 ? (filled - p) / window : 255;
        bytes16 counters = {};
        const char* at = block + p;
        for (std::size_t n = batch; n != 0; --n, at += window) {
            counters -= (load(at) == nl) + (load(at + 16) == nl) + (load(at + 32) == nl) +
                        (load(at + 48) == nl);
        }
        p += batch * window;
        for (unsigned i = 0; i < sizeof counters; ++i)
            count += counters[i];
    }
    return count;
}

}  // namespace

// Each loop in a function of its own, everything it calls inlined but the
// C library.
#define MCA_LOOP(name, call)                                                                       \
    extern "C" __attribute__((flatten, used)) std::size_t mca_##name(std::size_t p)                \
    {                                                                                              \
        return call;                                                                               \
    }

MCA_LOOP(scan0, (scan<vectormask, 0>(p)))
MCA_LOOP(scan1, (scan<vectormask, 1>(p)))
MCA_LOOP(scan2, (scan<vectormask, 2>(p)))
MCA_LOOP(scan3, (scan<vectormask, 3>(p)))
MCA_LOOP(scan4, (scan<vectormask, 4>(p)))
MCA_LOOP(scan5, (scan<vectormask, 5>(p)))
MCA_LOOP(reach, reach<vectormask>(p))
MCA_LOOP(hop, hop<vectormask>(p))
MCA_LOOP(masks, masks(p))
MCA_LOOP(newlines, windows<vectormask>(p))
MCA_LOOP(bytecounts, bytecounts(p))
#endif
