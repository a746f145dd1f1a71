// SPDX-License-Identifier: MIT
// libFuzzer on longline's own code: each input becomes standard input, a file,
// read 256 bytes at a time by the program's main, and what it writes must be
// what the plain model says.  Then every other search the build holds, where
// this CPU has it, reads the same input and must keep the same line.  Build
// with -DLONGLINE_FUZZ=ON and clang; run as
//
//   build/tests/longline_fuzz CORPUS tests/fuzz-seeds -max_total_time=60
//
// A wrong line prints the input, what it should be and what came, and stops.

#include "cases.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <string>

#include "program.cpp"  // longline.cpp itself, its main renamed
#include "searches.hpp"

namespace {

// The bytes, escaped as a C string would have them.
void show(const char* what, const std::string& s)
{
    std::fprintf(stderr, "%s (%zu bytes): \"", what, s.size());
    for (unsigned char c : s)
        std::fprintf(stderr,
                     c == '\\' || c == '"' ? "\\%c"
                     : c >= 32 && c < 127  ? "%c"
                                           : "\\x%02x",
                     c);
    std::fprintf(stderr, "\"\n");
}

[[noreturn]] void fail(const std::string& why, const std::string& input, const std::string& out)
{
    std::fprintf(stderr, "longline_fuzz: %s\n", why.c_str());
    show("input", input);
    show("expected", cases::model(input));
    show("written", out);
    std::abort();
}

// Files in memory that hold each input and each output in turn.
int in = -1;
int out = -1;

std::string written()
{
    struct stat st {};
    if (fstat(out, &st) != 0)
        std::abort();
    std::string s(static_cast<std::size_t>(st.st_size), '\0');
    if (pread(out, s.data(), s.size(), 0) != static_cast<ssize_t>(s.size()))
        std::abort();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Standard input is a file, so that the skip of a file's end runs too;
    // standard output is a new stream on a file, as the program closes it.
    if ((in < 0 && (in = memfd_create("input", 0)) < 0) ||
        (out < 0 && (out = memfd_create("output", 0)) < 0))
        std::abort();
    if (ftruncate(in, 0) != 0 || pwrite(in, input.data(), size, 0) != static_cast<ssize_t>(size) ||
        dup2(in, STDIN_FILENO) < 0 || lseek(STDIN_FILENO, 0, SEEK_SET) != 0 ||
        ftruncate(out, 0) != 0 || lseek(out, 0, SEEK_SET) != 0)
        std::abort();
    std::clearerr(stdin);
    if ((stdout = fdopen(dup(out), "w")) == nullptr)
        std::abort();

    // The program's state as it starts.
    pos = filled = 0;
    readerr = 0;
    const int status = longline_main();
    const std::string got = written();

    const std::string expected = cases::model(input);
    if (status != 0)
        fail("the exit status is not 0", input, got);
    if (got != expected)
        fail("the output is not the first of the longest lines", input, got);
    if (lseek(STDIN_FILENO, 0, SEEK_CUR) != static_cast<off_t>(size))
        fail("standard input is not left at its end", input, got);

    // main has chosen one search; each of the others reads the input again.
    for (const Search& s : searches) {
        if (s.pass == skip || s.missing() != nullptr)
            continue;
        if (lseek(STDIN_FILENO, 0, SEEK_SET) != 0)
            std::abort();
        std::clearerr(stdin);
        pos = filled = 0;
        readerr = 0;
        search = s.pass;
        readall();
        const std::string kept(longest, max);
        if (readerr != 0 || kept != expected)
            fail(std::string("the search ") + s.name + " keeps another line", input, kept);
    }
    return 0;
}
