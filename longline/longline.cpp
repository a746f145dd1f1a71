// longline: write the first of the longest lines of standard input.
//
// Lines are held in fixed buffers of 1000 bytes.  A line that reaches 999
// bytes before its newline is taken in pieces of 999, and each piece competes
// as a line of its own.  The newline counts towards a line's length, and a
// line replaces the saved one only when it is strictly longer.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

// SSE2 is part of every x86-64; elsewhere, or built with LONGLINE_PORTABLE,
// the standard library alone finds the newlines.
#if defined(__SSE2__) && !defined(LONGLINE_PORTABLE)
#define LONGLINE_SSE2 1
#include <emmintrin.h>
#endif

namespace {

constexpr int size = 1000;

char line[size];     // the line being read, zero-terminated
char longest[size];  // the longest line so far, zero-terminated
int max;             // its length; 0 until a line has been read

// Input arrives through a fixed block, so that stdio is called once a block
// instead of once a byte.  64 KiB, a pipe's capacity, measured fastest from
// pipes and as fast as larger blocks from files.
char block[1 << 16];
std::size_t pos;
std::size_t end;
int readerr;  // errno of the failed read; 0 while input is sound

// Refill the block; false at end of input or on a read error.
bool refill()
{
    // Once input has ended, do not ask again: a terminal would wait for more.
    if (std::feof(stdin) || std::ferror(stdin))
        return false;
    pos = 0;
    end = std::fread(block, 1, sizeof block, stdin);
    if (end < sizeof block && std::ferror(stdin))
        readerr = errno != 0 ? errno : EIO;
    return end > 0;
}

#ifdef LONGLINE_SSE2
// One bit for each newline among the 64 bytes at p.
std::uint64_t newlines(const char* p)
{
    const __m128i nl = _mm_set1_epi8('\n');
    auto bits = [&](std::size_t k) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        auto m = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl)));
        return static_cast<std::uint64_t>(m) << (16 * k);
    };
    return bits(0) | bits(1) | bits(2) | bits(3);
}
#endif

// Pass over the whole lines in the block that cannot be longer than max, so
// that only a line that may win is copied.  While max is below 999 a line
// longer than max may win, since its first piece is.  At 999 nothing can,
// and the rest of the input is only read to its end.
void skip()
{
    if (max == size - 1) {
        pos = end;  // nor can anything left in the block
        while (refill())
            pos = end;
        return;
    }
    const auto most = static_cast<std::size_t>(max);
#ifdef LONGLINE_SSE2
    std::size_t start = pos;  // of the line being scanned
    for (std::size_t q = pos; q + 64 <= end && q - start <= most; q += 64) {
        std::uint64_t mask = newlines(block + q);
        if (mask != 0 && most >= 63) {
            // A line that ends and starts among these 64 bytes is at most 63
            // long and cannot win: only the one reaching into them can.
            if (q + static_cast<std::size_t>(__builtin_ctzll(mask)) + 1 - start > most) {
                pos = start;
                return;
            }
            start = q + 64 - static_cast<std::size_t>(__builtin_clzll(mask));
            continue;
        }
        for (; mask != 0; mask &= mask - 1) {
            std::size_t next = q + static_cast<std::size_t>(__builtin_ctzll(mask)) + 1;
            if (next - start > most) {
                pos = start;
                return;
            }
            start = next;
        }
    }
    pos = start;
#endif
    for (;;) {
        std::size_t n = end - pos < most + 1 ? end - pos : most + 1;
        const void* nl = std::memchr(block + pos, '\n', n);
        if (nl == nullptr)
            return;
        std::size_t len =
            static_cast<std::size_t>(static_cast<const char*>(nl) - (block + pos)) + 1;
        if (len > most)
            return;
        pos += len;
    }
}

// Read the next line, or the next 999-byte piece of one, into line; return
// its length, the newline included.  Lines that cannot be longer than max
// may be passed over first.  0 means input has ended.
int getline()
{
    skip();
    int i = 0;
    while (i < size - 1) {
        if (pos == end && !refill())
            break;
        std::size_t n = end - pos;
        if (n > static_cast<std::size_t>(size - 1 - i))
            n = static_cast<std::size_t>(size - 1 - i);
        const char* p = block + pos;
        const void* nl = std::memchr(p, '\n', n);
        if (nl != nullptr)
            n = static_cast<std::size_t>(static_cast<const char*>(nl) - p) + 1;
        std::memcpy(line + i, p, n);
        i += static_cast<int>(n);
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
    std::memcpy(longest, line, static_cast<std::size_t>(max) + 1);
}

// Write the longest line, all max bytes of it; false if that failed.
bool output()
{
    const auto n = static_cast<std::size_t>(max);
    const bool written = std::fwrite(longest, 1, n, stdout) == n;
    return std::fflush(stdout) == 0 && written && std::ferror(stdout) == 0;
}

void report(const char* what, int err)
{
    std::fprintf(stderr, "longline: %s error: %s\n", what, std::strerror(err));
}

}  // namespace

int main()
{
    // The block is the input buffer, and the output is one write: stdio need
    // not allocate buffers of its own.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    max = 0;
    int len;
    while ((len = getline()) > 0) {
        if (len > max) {
            max = len;
            copy();
        }
    }

    // The longest line read so far is written even after a read error.
    int status = 0;
    if (!output()) {
        report("write", errno != 0 ? errno : EIO);
        status = 1;
    }
    if (readerr != 0) {
        report("read", readerr);
        status = 1;
    }
    return status;
}
