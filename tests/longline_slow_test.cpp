// SPDX-License-Identifier: MIT
// longline's slow cases: random inputs against the model, and the tables at
// every edge of its search, each a program run per case.

#include "cases.hpp"
#include "longline.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using cases::model;

const char awkward[] = {'a', 'b', '\0', '\xff', '\r', '\x1a', '%', ' ', '\x80'};

// cppcheck-suppress constParameter ; drawing a number changes the engine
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
// 64 * k - 1 bytes long for a k from 1 to 16 (998 at most), give or take
// two, and later lines that tie with it or beat it by a byte start at any
// offset, among shorter lines, some of them after the end of the reader's
// first block.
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

// Why a table of the search's regimes skips: under an emulator, a build that
// looks at no windows has none, as its lines go one at a time, with memchr,
// the same code on every CPU, which the native builds run at every offset.
std::string without_regimes()
{
    if (emulated() && !built::windows())
        return "this build looks at no windows, and its lines go one at a time on every CPU: "
               "the native builds run this table";
    return "";
}

class Edges : public testing::TestWithParam<std::size_t> {};

// Every edge of the search's regimes, at every offset of a window and, on
// the build with 128-byte blocks, of a block: the whole table on every run
// of a build that has them.
TEST_P(Edges, TheWinnerIsFoundAtEveryOffset)
{
    const std::string why = without_regimes();
    if (!why.empty())
        GTEST_SKIP() << why;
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

INSTANTIATE_TEST_SUITE_P(Regimes, Edges, testing::ValuesIn(cases::regime_edges()), longest_name);

// A winner longer than the longest so far, at every offset against the
// windows the search looks at after it, behind lines that cannot win.  Under
// an emulator, where each run costs ten times as much, and for the winners
// that hold a window without a newline, at the edges of each window alone:
// there the CPU's own counts and masks decide, and the rest of the passes
// are the same code on every host, which the native builds run at every
// offset.
class LaterWinners : public testing::TestWithParam<std::size_t> {};

TEST_P(LaterWinners, AreFoundAtEveryOffset)
{
    if (block < 64)
        GTEST_SKIP() << "a block of " << block
                     << " bytes holds no window: lines go one at a time, as the other tables check";
    const std::string why = without_regimes();
    if (!why.empty())
        GTEST_SKIP() << why;
    const std::size_t len = GetParam();
    bool file = true;  // and a pipe every other time
    for (cases::Gap kind : cases::later_kinds(len)) {
        for (std::size_t longer : cases::later_longer(len)) {
            for (std::size_t gap : cases::later_gaps(len, longer == 1 && !emulated())) {
                std::string winner;
                const std::string input = cases::later_winner(len, gap, kind, longer, winner);
                ASSERT_EQ(model(input), winner) << "the case itself is wrong";
                Streams streams;
                streams.in = file ? Input::file : Input::pipe;
                file = !file;
                Result r = run(program, input, streams);
                ASSERT_EQ(r.out, winner)
                    << "longest " << len << ", winner " << longer << " longer, gap " << gap
                    << " of " << (kind == cases::Gap::empty ? "empty" : "close") << " lines";
                ASSERT_EQ(r.status, 0) << r.err;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Regimes, LaterWinners, testing::ValuesIn(cases::later_lengths()),
                         longest_name);

// Each winner placed in its input is what the program writes.
void expect_placed(const std::vector<cases::Make>& all)
{
    for (const cases::Make& make : all) {
        const cases::Placed h = make();
        ASSERT_EQ(model(h.input), h.winner) << "the case itself is wrong";
        Result r = run(program, h.input);
        ASSERT_EQ(r.out, h.winner) << "longest " << h.winner.size() - 1 << ", winner at " << h.at
                                   << " of a block of " << block << ", standard error: " << r.err;
        ASSERT_EQ(r.status, 0) << r.err;
    }
}

// Lines longer than a window, each measured, until the rest of the block is
// looked at window by window from the winner on: mid-block at every offset,
// and near the end of a block, across which the winner goes on.  A test for
// each longest, as each takes a while under an emulator.
class HandOver : public testing::TestWithParam<std::size_t> {};

TEST_P(HandOver, TheWinnerIsFoundWhereTheHandOverStarts)
{
    expect_placed(cases::handover_cases(block, built::handover(), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Boundaries, HandOver, testing::ValuesIn(cases::handover_lengths),
                         longest_name);

// A winner that the block's end cuts before any window sampled inside it,
// which only the pass at the block's end finds.
TEST(Boundaries, TheWinnerAcrossABlocksEndIsFound)
{
    const std::vector<cases::Make> all = cases::block_end_cases(block);
    if (all.empty())
        GTEST_SKIP() << "a block of " << block << " bytes is too small for a sampled grid in it";
    expect_placed(all);
}

// Where every window is looked at, a winner at a block's end, in the last
// steps of windows and after them, and across into the next block.
TEST(Boundaries, TheWinnerAtABlocksEndIsFoundWhereEveryWindowIsLookedAt)
{
    const std::vector<cases::Make> all = cases::every_window_block_end_cases(block);
    if (all.empty())
        GTEST_SKIP() << "a block of " << block << " bytes holds too few steps of four windows";
    expect_placed(all);
}

// A winner whose start is found by looking back from a window inside it.
TEST(Boundaries, TheStartOfALineFoundBehindAWindowIsExact)
{
    for (std::size_t len : cases::look_back_lengths()) {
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
