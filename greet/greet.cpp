// greet: write the greeting line.

#include <cerrno>
#include <cstdio>
#include <cstring>

int main()
{
    std::printf("hello, World!\n");

    // A full disk or a closed standard output must not pass for success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "greet: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
        return 1;
    }
    return 0;
}
