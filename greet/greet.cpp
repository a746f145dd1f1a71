// SPDX-License-Identifier: MIT
// greet: write the greeting line.

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int failed()
{
    std::fprintf(stderr, "greet: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

}  // namespace

int main()
{
    // A buffer of its own spares stdio an allocation and a terminal check at
    // start-up; the line leaves at the flush below, or at once with some C
    // libraries.
    static char buffer[BUFSIZ];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

    // A full disk or a closed standard output must not pass for success: the
    // line goes out at the flush, which also finds the error of a printf that
    // wrote at once.  errno is cleared before the calls whose failure it names.
    errno = 0;
    std::printf("hello, World!\n");
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return failed();
    // Some file systems report a failed write only at close.
    errno = 0;
    if (std::fclose(stdout) != 0)
        return failed();
    return 0;
}
