// SPDX-License-Identifier: MIT
// greet: write the greeting line.

#include <cerrno>
#include <cstdio>
#include <cstring>

int main()
{
    // A buffer of its own spares stdio an allocation and a terminal check at
    // start-up; the line leaves at the flush below.
    static char buffer[BUFSIZ];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

    std::printf("hello, World!\n");

    // A full disk or a closed standard output must not pass for success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "greet: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
        return 1;
    }
    return 0;
}
