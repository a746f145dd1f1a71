// SPDX-License-Identifier: MIT
// longline: write the first of the longest lines of standard input.
//
// A line replaces the saved one only when it is strictly longer, and its
// newline counts towards its length.  A line that reaches 999 bytes before its
// newline is taken in pieces of 999, and each piece competes on its own.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

// SSE2 is part of every x86-64; elsewhere, or built with LONGLINE_PORTABLE,
// the compiler's generic vectors find the newlines.
#if defined(__SSE2__) && !defined(LONGLINE_PORTABLE)
#define LONGLINE_SSE2 1
#include <emmintrin.h>
#endif

// A POSIX host lets the end of a regular file be skipped and a pipe be
// widened; elsewhere the input is only read.
#if defined(__unix__) || defined(__APPLE__)
#define LONGLINE_POSIX 1
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A line buffer holds 1000 bytes.  The last one is for the terminating zero
// byte, which nothing here reads, and that is why a piece is 999 bytes long.
constexpr std::size_t size = 1000;
constexpr std::size_t piece = size - 1;

char line[size];     // the line being read, zero-terminated
char longest[size];  // the longest line so far, zero-terminated
std::size_t max;     // its length; 0 until a line has been read

// Input arrives through a fixed block, so that stdio is called once a block
// instead of once a byte.  It is aligned to the page, as a descriptor opened
// with O_DIRECT needs.
alignas(4096) char block[1 << 18];
std::size_t pos;  // the next byte of block to be taken
std::size_t end;  // the number of bytes in block
int readerr;      // errno of the failed read; 0 while input is sound

// Whether standard input has reported its end or an error.  Once it has, it
// is not asked again: a terminal would wait for more.
bool ended()
{
    return std::feof(stdin) || std::ferror(stdin);
}

// Refill the block; false at end of input or on a read error.
bool refill()
{
    if (ended())
        return false;
    pos = 0;
    errno = 0;
    end = std::fread(block, 1, sizeof block, stdin);
    if (end < sizeof block && std::ferror(stdin))
        readerr = errno != 0 ? errno : EIO;
    return end > 0;
}

#ifdef LONGLINE_SSE2
// One bit for each newline among the 64 bytes at p, bit i for p[i].
std::uint64_t newlines(const char* p)
{
    const __m128i nl = _mm_set1_epi8('\n');
    auto bits = [&](std::size_t k) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl)));
    };
    const std::uint32_t low = bits(0) | bits(1) << 16;
    const std::uint32_t high = bits(2) | bits(3) << 16;
    return static_cast<std::uint64_t>(high) << 32 | low;
}
#else
// The compiler's generic vectors, which it builds from whatever the host
// has: SIMD where there is some, plain words elsewhere.
typedef unsigned char bytes16 __attribute__((vector_size(16)));

// One bit for each newline among the 64 bytes at p, bit i for p[i].  A
// compare sets every bit of each byte that is a newline; byte i keeps only
// its bit i % 8, and a multiplication adds up eight bytes at a time into one
// byte of mask, the same on a big-endian host.
std::uint64_t newlines(const char* p)
{
    const bytes16 nl = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
    const bytes16 bit = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    std::uint64_t mask = 0;
    for (unsigned k = 0; k < 4; ++k) {
        bytes16 v;
        std::memcpy(&v, p + 16 * k, sizeof v);
        const bytes16 found = static_cast<bytes16>(v == nl) & bit;
        std::uint64_t half[2];
        std::memcpy(half, &found, sizeof half);
        for (unsigned h = 0; h < 2; ++h)
            mask |= (half[h] * 0x0101010101010101 >> 56) << (16 * k + 8 * h);
    }
    return mask;
}
#endif

// The first set bit of a nonzero mask.
std::size_t first(std::uint64_t mask)
{
    return static_cast<unsigned>(__builtin_ctzll(mask));
}

// One past the last set bit of a nonzero mask.
std::size_t after(std::uint64_t mask)
{
    return static_cast<unsigned>(63 ^ __builtin_clzll(mask)) + 1;
}

// The shifts that, ANDed in turn, leave bit b of a mask set only where bits
// b to b + n - 1 all were, for 1 <= n < 64: each doubles the run a bit stands
// for, up to n.  Unused steps shift by 0, which changes nothing.
struct Runs {
    unsigned shift[6];
    explicit Runs(std::size_t n) : shift{}
    {
        std::size_t have = 1;
        for (unsigned& s : shift) {
            s = static_cast<unsigned>(have < n - have ? have : n - have);
            have += s;
        }
    }
    std::uint64_t operator()(std::uint64_t x) const
    {
        x &= x >> shift[0];
        x &= x >> shift[1];
        x &= x >> shift[2];
        x &= x >> shift[3];
        x &= x >> shift[4];
        return x & x >> shift[5];
    }
};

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
        const std::size_t n = end - p < max ? end - p : max;
        const void* nl = std::memchr(block + p, '\n', n);
        if (nl == nullptr)
            return p;
        p = past(nl);
    }
}

// Below 127, every 64-byte window is looked at.  From 64 on, only the line
// that reaches into a window can win there, since one that starts and ends
// in it is at most 63 long; below 64 a winner may lie inside the window too.
std::size_t scan(std::size_t p)
{
    const Runs runs(max < 64 ? max : 1);
    std::size_t start = p;  // of the line that reaches into the next window
    for (std::size_t q = p; q + 64 <= end; q += 64) {
        const std::uint64_t mask = newlines(block + q);
        if (__builtin_expect(mask == 0, 0)) {
            if (q + 64 - start >= max)
                return start;
            continue;
        }
        if (q + first(mask) - start >= max)
            return start;
        if (max < 64) {
            // A run of max bytes without a newline, after a newline.
            const std::uint64_t inside = runs(~mask);
            if (inside != 0)
                return q + first(inside);
        }
        start = q + after(mask);
    }
    return bylines(start);
}

// The start of the line that holds the clean window at q, looking back no
// further than start, which begins a line.
std::size_t linestart(std::size_t q, std::size_t start)
{
    // Each window read ends inside bytes already known to hold no newline.
    while (q > start) {
        const std::size_t w = q - start < 64 ? start : q - 64;
        const std::uint64_t mask = newlines(block + w);
        if (mask != 0)
            return w + after(mask);
        q = w;
    }
    return start;
}

// From 127 on, a run of max bytes without a newline holds k whole windows of
// any grid of 64-byte windows, k = (max + 1) / 64 - 1, so it holds one of
// every k-th window: only those are looked at.  Where one holds no newline,
// its line is measured.
std::size_t sample(std::size_t p)
{
    const std::size_t stride = ((max + 1) / 64 - 1) * 64;
    std::size_t start = p;  // of a line; every line from p to it is short
    std::size_t q = p;      // the grid starts at a line's start
    while (q + 64 <= end) {
        const std::uint64_t mask = newlines(block + q);
        if (mask != 0) {
            start = q + after(mask);
            q += stride;
            continue;
        }
        const std::size_t b = linestart(q, start);
        const std::size_t stop = b + max < end ? b + max : end;
        const void* nl = std::memchr(block + q + 64, '\n', stop > q + 64 ? stop - q - 64 : 0);
        if (nl == nullptr)
            return b;  // it may win, or it runs past the block
        start = past(nl);
        q = start;
    }
    return bylines(start);
}

// The position, from p on, of the first line that may be longer than max.
// Every line that starts from p up to the position returned ends with a
// newline and is at most max bytes long, so it cannot win.  The position is
// the start of a line, or of the last line in the block, which may go on in
// the next.
std::size_t find(std::size_t p)
{
    if (max == 0)
        return p;
    return max >= 127 ? sample(p) : scan(p);
}

// Move a regular file's offset to its end, as reading it would; false where
// that cannot be known to be the same, as for a pipe, a terminal, or a file
// whose size says nothing of its contents.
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
// other side of a pipe is never cut off and a read error is still seen.
void drain()
{
    pos = end;
    if (ended() || seekend())
        return;
    while (refill())
        pos = end;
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
    pos = find(pos);
    std::size_t i = 0;
    while (i < piece) {
        if (pos == end && !refill())
            break;
        std::size_t n = end - pos < piece - i ? end - pos : piece - i;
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

// A wider pipe lets its writer run further ahead.  Where the call is missing
// or refused, or standard input is no pipe, nothing changes.
void widen()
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
    errno = 0;
    if (std::fflush(stdout) != 0)
        return false;
    // Some file systems report a failed write only at close.  With nothing
    // written, a standard output that was never open is no failure.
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
    widen();
    max = 0;
    std::size_t len;
    while ((len = getline()) > 0) {
        if (len > max) {
            max = len;
            copy();
        }
    }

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
