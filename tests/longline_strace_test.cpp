// SPDX-License-Identifier: MIT
// longline's cases that need strace: it counts a program's reads, and fails
// one of its reads or its close on purpose.  Where strace cannot follow the
// program, they skip and say why.

#include "cases.hpp"
#include "longline.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

using cases::rep;

// Past 4 GiB, which a 32-bit host reaches only with 64-bit file offsets, the
// rest of a file after a 999-byte piece is still skipped, not read.
TEST(StandardInput, ALargeFileIsSkippedAfterAPiece)
{
    constexpr long long size = 5LL << 30;
    const std::string why = no_sparse_file(size);
    if (!why.empty())
        GTEST_SKIP() << "no file of 5 GiB with a hole here: " << why;
    const std::string input = "abc\n" + rep(1200, 'x') + "\n";
    Streams streams;
    streams.in_size = size;
    Result r = run(program, input, streams);
    EXPECT_EQ(r.out, rep(999, 'x'));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.in_offset, size);
    // Where strace can follow the program, the reads are counted too: no
    // more than the blocks that hold the piece.
    if (untraceable().empty()) {
        long reads = -1;
        r = run_counting_reads(program, input, streams, reads);
        EXPECT_EQ(r.out, rep(999, 'x'));
        EXPECT_EQ(r.status, 0);
        const std::size_t piece_ends = input.find('x') + 999;
        EXPECT_LE(reads, static_cast<long>((piece_ends + block - 1) / block))
            << "the rest of the file was read, not skipped";
    }
}

// A device is not a regular file even where it takes a seek, as /dev/zero
// does: after a piece it is read on, never skipped to an end it does not
// have, so a read error there is still reported.  The read that fails comes
// after the blocks that hold the piece.
TEST(StandardInput, ADeviceIsReadOnAfterAPiece)
{
    const std::string why = untraceable();
    if (!why.empty())
        GTEST_SKIP() << why;
    const int piece_reads = static_cast<int>((999 + block - 1) / block);
    for (int nth : {piece_reads + 1, piece_reads + 3}) {
        Result r = run_with_failing_read(program, "", nth, Input::zero);
        EXPECT_EQ(r.out, rep(999, '\0')) << "read " << nth;
        EXPECT_EQ(r.err, "longline: read error: Input/output error\n") << "read " << nth;
        EXPECT_EQ(r.status, 1) << "read " << nth;
    }
}

// A read that fails ends the input, even where the next read would give more:
// the line read up to the failure competes, and nothing after it is read.
TEST(StandardInput, EndsAtAFailedRead)
{
    const std::string why = untraceable();
    if (!why.empty())
        GTEST_SKIP() << why;
    // The first read takes the whole block, which ends inside the line "ab".
    const std::string longest = "the longest line of them all\n";
    std::string input = longest;
    cases::short_lines(input, block - 2 - input.size(), 22);
    input += "ab";
    const std::string after = rep(40, 'c') + "\n";
    Result r = run_with_failing_read(program, input + after, 2);
    EXPECT_EQ(r.out, longest) << "the input went on after the failed read";
    EXPECT_EQ(r.err, "longline: read error: Input/output error\n");
    EXPECT_EQ(r.status, 1);
}

// Some file systems report a failed write only when the file is closed, and
// a close that fails is a failure all the same, whatever the reason it
// gives, after the whole line went out or after nothing did.
TEST(StandardOutput, AFailedCloseIsAWriteError)
{
    const std::string why = untraceable();
    if (!why.empty())
        GTEST_SKIP() << why;
    // With nothing written, only a standard output that was never open is
    // no failure, and its close fails with EBADF.
    struct Case {
        const char* input;
        const char* out;
        int err;
    };
    for (const Case& c : {Case{"a\nbb\n", "bb\n", EIO}, Case{"a\nbb\n", "bb\n", EBADF},
                          Case{"", "", EIO}, Case{"", "", ENOSPC}, Case{"", "", EINTR}}) {
        Result r = run_with_failing_close(program, c.input, c.err);
        const std::string what = std::string(std::strerror(c.err)) + ", input \"" + c.input + '"';
        EXPECT_EQ(r.out, c.out) << what;
        EXPECT_EQ(r.err, std::string("longline: write error: ") + std::strerror(c.err) + "\n")
            << what;
        EXPECT_EQ(r.status, 1) << what;
    }
}

}  // namespace
