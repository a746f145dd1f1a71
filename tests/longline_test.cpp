// SPDX-License-Identifier: MIT
// longline as a user meets it: bytes in, bytes out, exit status.

#include "cases.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string program = program_under_test("LONGLINE_TEST_PROGRAM", PROGRAM_PATH);
constexpr std::size_t block = PROGRAM_BLOCK;  // the bytes the built program reads at a time

using cases::model;
using cases::rep;

struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class Lines : public testing::TestWithParam<Case> {};

TEST_P(Lines, WritesTheFirstLongestLine)
{
    const Case& c = GetParam();
    for (Input in : {Input::file, Input::pipe}) {
        Streams streams;
        streams.in = in;
        streams.out = in == Input::pipe ? Output::pipe : Output::file;
        Result r = run(program, c.input, streams);
        EXPECT_EQ(r.out, c.expected) << (in == Input::pipe ? "from a pipe" : "from a file");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

using namespace std::string_literals;

template <class Param> std::string name_of(const testing::TestParamInfo<Param>& info)
{
    return info.param.name;
}

const Case rules[] = {
    {"empty", "", ""},
    {"one_newline", "\n", "\n"},
    {"first_of_a_tie", "a\nbb\ncc\nd\n", "bb\n"},
    {"newline_counts", "abc\nabcd", "abc\n"},
    {"unterminated_last_line_wins", "ab\nabcd", "abcd"},
    {"later_line_strictly_longer", "a\nbb\nccc\n", "ccc\n"},
    {"only_empty_lines", "\n\n\n", "\n"},
    {"one_byte_longer_right_after_a_winner", "a\nbb\n" + rep(100, '\n'), "bb\n"},
    {"63_after_62_with_a_newline_before_it",
     rep(61, 'x') + "\n\n" + rep(62, 'y') + "\n" + rep(70, '\n'), rep(62, 'y') + "\n"},
};
INSTANTIATE_TEST_SUITE_P(Rules, Lines, testing::ValuesIn(rules), name_of<Case>);

// The 1000-byte buffer holds 999 bytes: the pieces start there.
const Case pieces[] = {
    {"998_and_newline_is_whole", rep(998, 'a') + "\n", rep(998, 'a') + "\n"},
    {"998_unterminated", rep(998, 'a'), rep(998, 'a')},
    {"999_and_newline_splits", rep(999, 'a') + "\n", rep(999, 'a')},
    {"999_unterminated", rep(999, 'a'), rep(999, 'a')},
    {"1000_unterminated", rep(999, 'a') + "b", rep(999, 'a')},
    {"1000_and_newline", rep(999, 'a') + "b\n", rep(999, 'a')},
    {"three_pieces", rep(999, 'a') + rep(999, 'b') + rep(502, 'c') + "\n", rep(999, 'a')},
    {"piece_ties_with_whole_line", rep(998, 'x') + "\n" + rep(999, 'y') + "\n",
     rep(998, 'x') + "\n"},
    {"piece_beats_shorter_line", rep(997, 'x') + "\n" + rep(1500, 'y') + "\n", rep(999, 'y')},
    {"rest_of_a_line_competes", rep(999, 'a') + "\n\n", rep(999, 'a')},
    {"tail_of_split_line_loses_to_first_piece", "ab\n" + rep(999, 'a') + rep(998, 'b') + "\n",
     rep(999, 'a')},
    {"longest_after_a_block", rep(200000, 'z') + "\n" + rep(10, 'q') + "\n", rep(999, 'z')},
};
INSTANTIATE_TEST_SUITE_P(Pieces, Lines, testing::ValuesIn(pieces), name_of<Case>);

// Bytes that a reader built on text functions or a signed char gets wrong.
const Case bytes[] = {
    {"zero_byte_inside", "a\0b\nxy\n"s, "a\0b\n"s},
    {"zero_byte_first", "\0abc\nxy\n"s, "\0abc\n"s},
    {"zero_bytes_only", "\0\0\0"s, "\0\0\0"s},
    {"byte_255_is_not_end", "a\377b\377\nxy\n", "a\377b\377\n"},
    {"high_bytes", "\200\201\376\n\303\251\n", "\200\201\376\n"},
    {"carriage_return_is_a_byte", "ab\r\nabc\n", "ab\r\n"},
    {"ctrl_z_is_a_byte", "ab\032cd\nxyz\n", "ab\032cd\n"},
    {"percent_signs", "x\n%s%d%n%%\n", "%s%d%n%%\n"},
};
INSTANTIATE_TEST_SUITE_P(Bytes, Lines, testing::ValuesIn(bytes), name_of<Case>);

TEST(Arguments, AreIgnored)
{
    const std::string input = "one\nthree\n";
    for (std::vector<std::string> args :
         {std::vector<std::string>{"-h"}, {"--version"}, {"/nonexistent", "x"}, {"-"}}) {
        Streams streams;
        streams.args = args;
        Result r = run(program, input, streams);
        EXPECT_EQ(r.out, "three\n") << args[0];
        EXPECT_EQ(r.err, "") << args[0];
        EXPECT_EQ(r.status, 0) << args[0];
    }
}

// After a 999-byte piece nothing can win.  A file is then left at its end,
// as if read; a pipe is still drained, so that its writer is not cut off,
// and so is a file of /proc, whose stated size of 0 says nothing of its end.
TEST(Input, IsReadToTheEndOrLeftAtItsEnd)
{
    const std::string input = "abc\n" + rep(1200, 'x') + "\n" + rep(600000, 'y') + "\nshort\n";
    for (Input in : {Input::file, Input::pipe, Input::proc}) {
        Streams streams;
        streams.in = in;
        Result r = run(program, input, streams);
        EXPECT_EQ(r.out, rep(999, 'x')) << static_cast<int>(in);
        EXPECT_EQ(r.err, "") << static_cast<int>(in);
        EXPECT_EQ(r.status, 0) << static_cast<int>(in);
        EXPECT_FALSE(r.input_cut);
        if (in == Input::file) {
            EXPECT_EQ(r.in_offset, static_cast<long long>(input.size()));
        }
        if (in == Input::proc) {
            EXPECT_GT(r.in_offset, static_cast<long long>(input.size()));
            EXPECT_EQ(r.in_unread, 0) << "the /proc file was not read to its end";
        }
    }
}

// Past 4 GiB, which a 32-bit host reaches only with 64-bit file offsets, the
// rest of a file after a 999-byte piece is still skipped, not read.
TEST(Input, ALargeFileIsSkippedAfterAPiece)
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
TEST(Input, ADeviceIsReadOnAfterAPiece)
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

struct Failure {
    const char* name;
    Input in;
    Output out;
    std::string input;
    std::string expected_out;
    std::string expected_err;
};

void PrintTo(const Failure& f, std::ostream* os)
{
    *os << f.name;
}

// A row's run, with the status it must end with, and the row's message, or
// a skip where its streams cannot be made here.
void expect_device(const Failure& f, int status)
{
    std::string why = unavailable(f.in);
    if (why.empty() && f.in == Input::direct && block % 4096 != 0)
        why = "O_DIRECT reads whole pages, and this build's block is " + std::to_string(block) +
              " bytes";
    if (!why.empty())
        GTEST_SKIP() << why;
    Streams streams;
    streams.in = f.in;
    streams.out = f.out;
    Result r = run(program, f.input, streams);
    EXPECT_EQ(r.out, f.expected_out);
    EXPECT_EQ(r.err, f.expected_err);
    EXPECT_EQ(r.status, status);
}

class Failures : public testing::TestWithParam<Failure> {};

TEST_P(Failures, AreReportedOnceWithStatus1)
{
    expect_device(GetParam(), 1);
}

// Streams that are out of the ordinary but where nothing fails: no message.
class Devices : public testing::TestWithParam<Failure> {};

TEST_P(Devices, ThatDoNotFailAreNoFailure)
{
    expect_device(GetParam(), 0);
}

// Many short lines, so that reading takes several blocks and ends short.
const std::string lines_then_longest = [] {
    std::string s;
    for (int i = 0; i < 100000; ++i)
        s += "abcd\n";
    return s + "longest\n" + rep(100, '\n');
}();

const Failure quiet[] = {
    {"direct_io_input_is_read", Input::direct, Output::file, lines_then_longest, "longest\n", ""},
    {"nothing_to_write_to_full_device", Input::file, Output::full, "", "", ""},
    {"nothing_to_write_to_closed_output", Input::file, Output::closed, "", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Quiet, Devices, testing::ValuesIn(quiet), name_of<Failure>);

const Failure failures[] = {
    {"full_device", Input::file, Output::full, "a\nbb\n", "",
     "longline: write error: No space left on device\n"},
    {"closed_output", Input::file, Output::closed, "a\nbb\n", "",
     "longline: write error: Bad file descriptor\n"},
    {"reader_gone", Input::file, Output::gone, "a\nbb\n", "",
     "longline: write error: Broken pipe\n"},
    {"directory_as_input", Input::directory, Output::file, "", "",
     "longline: read error: Is a directory\n"},
    {"closed_input", Input::closed, Output::file, "", "",
     "longline: read error: Bad file descriptor\n"},
    {"read_error_with_output_to_full_device", Input::directory, Output::full, "", "",
     "longline: read error: Is a directory\n"},
};
INSTANTIATE_TEST_SUITE_P(Devices, Failures, testing::ValuesIn(failures), name_of<Failure>);

// A terminal whose other end has gone fails the read after the input.
const Failure hangups[] = {
    {"read_error_after_some_lines", Input::hangup, Output::file, "abc\nlongest line\nx\n",
     "longest line\n", "longline: read error: Input/output error\n"},
    {"write_error_then_read_error", Input::hangup, Output::full, "abc\nlongest line\nx\n", "",
     "longline: write error: No space left on device\nlongline: read error: Input/output error\n"},
};
INSTANTIATE_TEST_SUITE_P(Terminal, Failures, testing::ValuesIn(hangups), name_of<Failure>);

// A read that fails ends the input, even where the next read would give more:
// the line read up to the failure competes, and nothing after it is read.
TEST(Input, EndsAtAFailedRead)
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
// a close that fails after the whole line went out is a failure all the
// same, whatever the reason it gives.
TEST(Output, AFailedCloseIsAWriteError)
{
    const std::string why = untraceable();
    if (!why.empty())
        GTEST_SKIP() << why;
    for (int err : {EIO, EBADF}) {
        Result r = run_with_failing_close(program, "a\nbb\n", err);
        EXPECT_EQ(r.out, "bb\n");
        EXPECT_EQ(r.err, std::string("longline: write error: ") + std::strerror(err) + "\n");
        EXPECT_EQ(r.status, 1) << std::strerror(err);
    }
}

// A file that takes only part of the longest line, a 999-byte piece: what it
// took, and the error; and one that takes all of it, with none.
TEST(Output, AWriteCutShortIsAWriteError)
{
    const std::string why = unlimitable();
    if (!why.empty())
        GTEST_SKIP() << why;
    const std::string input = "short\n" + rep(1500, 'x') + "\nshort\n";
    for (long long limit : {0, 1, 512, 998, 999}) {
        Streams streams;
        streams.out_limit = limit;
        Result r = run(program, input, streams);
        EXPECT_EQ(r.out, rep(static_cast<std::size_t>(limit), 'x')) << "limit " << limit;
        EXPECT_EQ(r.err, limit < 999 ? "longline: write error: File too large\n" : "")
            << "limit " << limit;
        EXPECT_EQ(r.status, limit < 999 ? 1 : 0) << "limit " << limit;
    }
}

const char awkward[] = {'a', 'b', '\0', '\xff', '\r', '\x1a', '%', ' ', '\x80'};

void add_line(std::string& input, std::size_t len, std::mt19937_64& rng)
{
    for (std::size_t i = 0; i < len; ++i)
        input += awkward[rng() % std::size(awkward)];
}

// Lengths near the buffer's edges, and bytes that matter to readers.
std::string random_input(std::mt19937_64& rng)
{
    static const std::size_t edges[] = {0,   1,    2,    61,   62,   63,   64,   997,  998,
                                        999, 1000, 1001, 1997, 1998, 1999, 2000, 2997, 2998};
    std::string input;
    // Now and then many short lines, so that lines cross the reader's blocks,
    // or lines that grow by a byte or so, so that each may just beat the last.
    const int mode = static_cast<int>(rng() % 5);
    const bool many = mode == 0;
    const bool rising = mode == 1;
    int lines = std::uniform_int_distribution<int>(0, many ? 6000 : rising ? 300 : 40)(rng);
    for (int l = 0; l < lines; ++l) {
        std::size_t len = many && rng() % 50 != 0 ? rng() % 80
                          : rising                ? static_cast<std::size_t>(l) / 2 + rng() % 2
                          : rng() % 3 == 0        ? rng() % 3000
                                                  : edges[rng() % std::size(edges)];
        add_line(input, len, rng);
        if (l + 1 < lines || rng() % 2 == 0)
            input += '\n';
    }
    return input;
}

// Where passing over lines can go wrong once a longest line is known: it is
// 64k - 1 bytes long, give or take two, and later lines that tie with it or
// beat it by a byte start at any offset, among shorter lines, some of them
// after the end of the reader's first block.
std::string crowded_input(std::mt19937_64& rng)
{
    const auto k = static_cast<std::size_t>(1 + rng() % 16);
    std::size_t best = std::min<std::size_t>(64 * k - 3 + rng() % 5, 998);  // newline included
    std::string input;
    add_line(input, best - 1, rng);
    input += '\n';
    const std::size_t size = rng() % 4 == 0 ? 300000 + rng() % 40000 : 2000 + rng() % 60000;
    while (input.size() < size) {
        const auto pick = rng() % 16;
        std::size_t len = pick == 0 ? best - 1 : pick == 1 ? best : rng() % (best - 1);
        if (pick == 1 && best < 998)
            ++best;
        add_line(input, len, rng);
        input += '\n';
    }
    if (rng() % 2 == 0)  // a last line without a newline, just long enough to tie or win
        add_line(input, best + rng() % 2, rng);
    return input;
}

TEST(Differential, MatchesTheModelOnRandomInputs)
{
    // A failure names its seed; LONGLINE_TEST_SEED runs that seed again.
    std::uint64_t seed = std::random_device{}();
    if (const char* fixed = std::getenv("LONGLINE_TEST_SEED")) {
        char* stop = nullptr;
        errno = 0;
        seed = std::strtoull(fixed, &stop, 10);
        ASSERT_TRUE(*fixed != '\0' && *stop == '\0' && errno == 0)
            << "LONGLINE_TEST_SEED must be a decimal number, not \"" << fixed << '"';
    }
    std::mt19937_64 rng(seed);
    for (int n = 0; n < 400; ++n) {
        std::string input = n % 4 == 3 ? random_input(rng) : crowded_input(rng);
        Streams streams;
        streams.in = n % 2 == 0 ? Input::file : Input::pipe;
        Result r = run(program, input, streams);
        ASSERT_EQ(r.out, model(input)) << "seed " << seed << ", input " << n;
        ASSERT_EQ(r.status, 0) << "seed " << seed << ", input " << n;
    }
}

class Boundaries : public testing::TestWithParam<std::size_t> {};

// Every edge of the search's regimes, at every offset of a window and, on
// the build with 128-byte blocks, of a block: the whole table on every run.
TEST_P(Boundaries, TheWinnerIsFoundAtEveryOffset)
{
    bool file = true;  // and a pipe every other time
    for (const cases::Edge& e : cases::edge_cases(GetParam())) {
        ASSERT_EQ(model(e.input), e.winner) << "the case itself is wrong";
        Streams streams;
        streams.in = file ? Input::file : Input::pipe;
        file = !file;
        Result r = run(program, e.input, streams);
        ASSERT_EQ(r.out, e.winner)
            << e.where << ", status " << r.status << ", standard error: " << r.err;
        ASSERT_EQ(r.status, 0) << r.err;
    }
}

std::string longest_name(const testing::TestParamInfo<std::size_t>& info)
{
    return "longest_" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Regimes, Boundaries, testing::ValuesIn(cases::regime_edges), longest_name);

// A winner one byte longer than the longest so far, at every offset against
// the windows the search looks at after it, behind lines that cannot win.
// Under an emulator its thousands of runs would take minutes, for passes
// that are the same code on every host: the native builds run them with
// every mask, and search_test checks each host's mask in process.
class LaterWinners : public testing::TestWithParam<std::size_t> {};

TEST_P(LaterWinners, AreFoundAtEveryOffset)
{
    if (emulated())
        GTEST_SKIP() << "the passes are the same on every host, and native builds run this table";
    if (block < 64)
        GTEST_SKIP() << "a block of " << block
                     << " bytes holds no window: lines go one at a time, as the other tables check";
    const std::size_t len = GetParam();
    bool file = true;  // and a pipe every other time
    for (cases::Gap kind : cases::later_kinds(len)) {
        for (std::size_t gap = 0; gap < cases::later_gaps(len); ++gap) {
            std::string winner;
            const std::string input = cases::later_winner(len, gap, kind, winner);
            ASSERT_EQ(model(input), winner) << "the case itself is wrong";
            Streams streams;
            streams.in = file ? Input::file : Input::pipe;
            file = !file;
            Result r = run(program, input, streams);
            ASSERT_EQ(r.out, winner) << "longest " << len << ", gap " << gap << " of "
                                     << (kind == cases::Gap::empty ? "empty" : "close") << " lines";
            ASSERT_EQ(r.status, 0) << r.err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Regimes, LaterWinners, testing::ValuesIn(cases::later_lengths()),
                         longest_name);

// Each winner placed in its input is what the program writes.
void expect_placed(const std::vector<cases::Placed>& all)
{
    for (const cases::Placed& h : all) {
        ASSERT_EQ(model(h.input), h.winner) << "the case itself is wrong";
        Result r = run(program, h.input);
        ASSERT_EQ(r.out, h.winner) << "longest " << h.winner.size() - 1 << ", winner at " << h.at
                                   << " of a block of " << block << ", standard error: " << r.err;
        ASSERT_EQ(r.status, 0) << r.err;
    }
}

// Lines longer than a window, each measured, until the rest of the block is
// looked at window by window from the winner on: mid-block at every offset,
// and near the end of a block, across which the winner goes on.
TEST(Boundaries, TheWinnerIsFoundWhereTheHandOverStarts)
{
    expect_placed(cases::handover_cases(block, PROGRAM_HANDOVER));
}

// A winner that the block's end cuts before any window sampled inside it,
// which only the pass at the block's end finds.
TEST(Boundaries, TheWinnerAcrossABlocksEndIsFound)
{
    const std::vector<cases::Placed> all = cases::block_end_cases(block);
    if (all.empty())
        GTEST_SKIP() << "a block of " << block << " bytes is too small for a sampled grid in it";
    expect_placed(all);
}

// Where every window is looked at, a winner at a block's end, in the last
// steps of windows and after them, and across into the next block.
TEST(Boundaries, TheWinnerBelowAWindowAtABlocksEndIsFound)
{
    const std::vector<cases::Placed> all = cases::scan_block_end_cases(block);
    if (all.empty())
        GTEST_SKIP() << "a block of " << block << " bytes holds too few steps of four windows";
    expect_placed(all);
}

// A winner whose start is found by looking back from a window inside it.
TEST(Boundaries, TheStartOfALineFoundBehindAWindowIsExact)
{
    for (std::size_t len : cases::look_back_lengths) {
        for (std::size_t back : cases::look_back_distances) {
            std::string winner;
            const std::string input = cases::look_back_case(len, back, winner);
            ASSERT_EQ(model(input), winner) << "the case itself is wrong";
            Result r = run(program, input);
            EXPECT_EQ(r.out, winner) << "longest " << len << ", back " << back;
            EXPECT_EQ(r.status, 0) << r.err;
        }
    }
}

}  // namespace
