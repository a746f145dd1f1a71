// SPDX-License-Identifier: MIT
// longline as a user meets it: bytes in, bytes out, exit status.  The cases
// that need strace, a terminal, or time (the boundary tables and random
// inputs) are in the test programs named for them, and labelled so.

#include "cases.hpp"
#include "failures.hpp"
#include "longline.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using cases::rep;

struct Case {
    const char* name;
    std::string input;
    std::string expected;
    // Where set, the input instead, made when the case runs, as a Device's
    // (failures.hpp).
    std::string (*make)() = nullptr;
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
        Result r = run(program, c.make != nullptr ? c.make() : c.input, streams);
        EXPECT_EQ(r.out, c.expected) << (in == Input::pipe ? "from a pipe" : "from a file");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

using namespace std::string_literals;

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
    {"first_piece_of_a_200000_byte_line", "", rep(999, 'z'),
     [] {
         return rep(200000, 'z') + "\n" + rep(10, 'q') + "\n";
     }},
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
TEST(StandardInput, IsReadToTheEndOrLeftAtItsEnd)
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

// Streams that are out of the ordinary but where nothing fails: no message.
class QuietStreams : public testing::TestWithParam<Device> {};

TEST_P(QuietStreams, ThatDoNotFailAreNoFailure)
{
    expect_device(GetParam(), 0);
}

// Many short lines, so that reading takes several blocks and ends short.
// Made by doubling, which a loop of 100000 appends made slow under an
// emulator.
std::string lines_then_longest()
{
    std::string s = "abcd\n";
    const std::size_t size = std::size_t{100000} * 5;
    while (s.size() < size)
        s += s;
    s.resize(size);
    return s + "longest\n" + rep(100, '\n');
}

const Device quiet[] = {
    {"direct_io_input_is_read", Input::direct, Output::file, "", "longest\n", "",
     lines_then_longest},
    {"nothing_to_write_to_full_device", Input::file, Output::full, "", "", ""},
    {"nothing_to_write_to_closed_output", Input::file, Output::closed, "", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Devices, QuietStreams, testing::ValuesIn(quiet), name_of<Device>);

const Device failures[] = {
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
INSTANTIATE_TEST_SUITE_P(Devices, Failures, testing::ValuesIn(failures), name_of<Device>);

// A file that takes only part of the longest line, a 999-byte piece: what it
// took, and the error; and one that takes all of it, with none.
TEST(StandardOutput, AWriteCutShortIsAWriteError)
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

}  // namespace
