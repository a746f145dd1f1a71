// longline: write the first of the longest lines of standard input.
//
// Lines are held in fixed buffers of 1000 bytes.  A line that reaches 999
// bytes before its newline is taken in pieces of 999, and each piece competes
// as a line of its own.  The newline counts towards a line's length, and a
// line replaces the saved one only when it is strictly longer.

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int size = 1000;

char line[size];     // the line being read, zero-terminated
char longest[size];  // the longest line so far, zero-terminated
int max;             // its length; 0 until a line has been read

// Input arrives through a fixed block, so that stdio is called once a block
// instead of once a byte.
char block[1 << 17];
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

// Read the next line, or the next 999-byte piece of one, into line; return
// its length, the newline included.  0 means input has ended.
int getline()
{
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

void report(const char* what, int err)
{
    std::fprintf(stderr, "longline: %s error: %s\n", what, std::strerror(err));
}

}  // namespace

int main()
{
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
    bool written = max == 0 ||
        std::fwrite(longest, 1, static_cast<std::size_t>(max), stdout) ==
            static_cast<std::size_t>(max);
    if (std::fflush(stdout) != 0 || !written || std::ferror(stdout)) {
        report("write", errno != 0 ? errno : EIO);
        status = 1;
    }
    if (readerr != 0) {
        report("read", readerr);
        status = 1;
    }
    return status;
}
