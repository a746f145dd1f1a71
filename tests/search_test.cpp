// SPDX-License-Identifier: MIT
// longline's newline search, called in process: every mask this build has
// against one made a byte at a time, and every pass over lines against a
// plain walk over the bytes.  Whole program runs reach a pass only through
// the choice the CPU makes, and only as far as their block lets them.

#include "cases.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "program.cpp"  // longline.cpp itself, with its constants for the cases
#include "searches.hpp"

namespace {

class Searches : public testing::TestWithParam<Search> {
  protected:
    void SetUp() override
    {
        search = choose();  // as main does, for skip
        if (const char* why = GetParam().missing())
            GTEST_SKIP() << why;
    }
};

std::string name_of(const testing::TestParamInfo<Search>& info)
{
    return info.param.name;
}

std::vector<Search> with_masks()
{
    std::vector<Search> found;
    std::copy_if(searches.begin(), searches.end(), std::back_inserter(found), [](const Search& s) {
        return s.mask != nullptr;
    });
    return found;
}

std::uint64_t bytewise(const char* p)
{
    std::uint64_t mask = 0;
    for (unsigned i = 0; i < window; ++i)
        if (p[i] == '\n')
            mask |= std::uint64_t{1} << i;
    return mask;
}

class Masks : public Searches {};

TEST_P(Masks, MarkEveryNewlineAndNothingElse)
{
    const MaskOf mask = GetParam().mask;
    // Every bit alone, and every bit missing, then random windows whose bytes
    // are newlines or their neighbours, with and without the top bit.
    std::vector<std::string> windows;
    for (unsigned i = 0; i < window; ++i) {
        std::string one(window, 'a');
        std::string all(window, '\n');
        one[i] = '\n';
        all[i] = '\x8a';
        windows.push_back(one);
        windows.push_back(all);
    }
    const char near[] = {'\n', '\x8a', '\x0b', '\x09', '\0', '\xff', 'a', '\x0a' ^ '\x20'};
    std::mt19937_64 rng(64);
    for (int n = 0; n < 200; ++n) {
        std::string w(2 * window, 'a');
        const auto density = rng() % 8 + 1;
        for (char& c : w)
            c = rng() % density == 0 ? '\n' : near[rng() % std::size(near)];
        windows.push_back(w);
    }
    // At every alignment, and with the window at the very end of a buffer,
    // where the address sanitizer guards a read past it.
    for (const std::string& w : windows) {
        for (std::size_t at = 0; at < window; ++at) {
            std::vector<char> buffer(at + window);
            std::copy_n(w.begin(), window, buffer.begin() + static_cast<std::ptrdiff_t>(at));
            const char* p = buffer.data() + at;
            ASSERT_EQ(mask(p), bytewise(p)) << "alignment " << at;
        }
    }
}

// The first line from p on that has no newline among its first max bytes,
// or that runs to the end of the block: a walk over the bytes.
std::size_t first_that_may_win(std::size_t p)
{
    std::size_t start = p;
    for (std::size_t i = p; i < filled; ++i) {
        if (i - start == max)
            return start;
        if (block[i] == '\n')
            start = i + 1;
    }
    return start;
}

// Each input in the block, and the pass from every line start in it.
void expect_the_model(Pass pass, const std::string& input, std::size_t longest)
{
    filled = std::min(input.size(), sizeof block);
    std::memcpy(block, input.data(), filled);
    max = longest;
    for (std::size_t p = 0; p <= filled; ++p) {
        if (p > 0 && block[p - 1] != '\n')
            continue;
        ASSERT_EQ(pass(p), first_that_may_win(p)) << "longest " << longest << ", from " << p;
    }
}

// Hosts without a vector unit build no mask.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Masks);
INSTANTIATE_TEST_SUITE_P(InProcess, Masks, testing::ValuesIn(with_masks()), name_of);

class Passes : public Searches {};

TEST_P(Passes, StopAtTheFirstLineThatMayWin)
{
    const Search& tried = GetParam();
    for (std::size_t len : cases::regime_edges()) {
        if (len >= piece)
            continue;  // nothing is passed over once a piece is the longest
        for (const cases::Edge& e : cases::edge_cases(len))
            ASSERT_NO_FATAL_FAILURE(expect_the_model(tried.pass, e.input, len)) << e.where;
    }
    for (std::size_t len : cases::look_back_lengths()) {
        for (std::size_t back : cases::look_back_distances) {
            std::string winner;
            const std::string input = cases::look_back_case(len, back, winner);
            ASSERT_NO_FATAL_FAILURE(expect_the_model(tried.pass, input, len)) << "back " << back;
        }
    }
}

// The pass from the line after the longest, where the program starts it, and
// from the input's start: the winner is found where the hand-over starts.
TEST_P(Passes, FindTheWinnerWhereTheHandOverStarts)
{
    const Search& tried = GetParam();
    std::vector<cases::Make> all;
    for (std::size_t len : cases::handover_lengths) {
        const std::vector<cases::Make> these = cases::handover_cases(sizeof block, handover, len);
        all.insert(all.end(), these.begin(), these.end());
    }
    for (const cases::Make& make : all) {
        const cases::Placed h = make();
        if (h.input.size() > sizeof block && h.at + h.winner.size() <= sizeof block)
            continue;  // all of it in the block, or the winner across its end
        const std::size_t len = h.winner.size() - 1;
        filled = std::min(h.input.size(), sizeof block);
        std::memcpy(block, h.input.data(), filled);
        max = len;
        for (std::size_t p : {h.at - handover * 100, std::size_t{0}})
            ASSERT_EQ(tried.pass(p), h.at)
                << "longest " << len << ", winner at " << h.at << ", from " << p;
    }
}

// The pass from the line after the longest, over a block that ends inside
// the winner before any window sampled inside it.
TEST_P(Passes, FindTheWinnerThatTheBlockCuts)
{
    const Search& tried = GetParam();
    for (const cases::Make& make : cases::block_end_cases(sizeof block)) {
        const cases::Placed h = make();
        const std::size_t len = h.winner.size() - 1;
        filled = sizeof block;
        std::memcpy(block, h.input.data(), filled);
        max = len;
        ASSERT_EQ(tried.pass(len), h.at) << "longest " << len << ", winner at " << h.at;
    }
}

INSTANTIATE_TEST_SUITE_P(InProcess, Passes, testing::ValuesIn(searches), name_of);

// Where TEST_EMULATOR names an emulated CPU, as the presets that run a
// build's programs on one do, this program runs itself again under it, so
// that the search is called on that CPU too.  Where that emulator is
// missing it runs on, and the runner's check skips every test.
void run_under_emulator(char** argv)
{
    std::vector<std::string> words = given_emulator();
    if (words.empty() || !installed(words[0]))
        return;
    char self[4096] = {};  // this program's own file, not the emulator's after the exec
    if (readlink("/proc/self/exe", self, sizeof self - 1) < 0) {
        std::perror("search_test: /proc/self/exe");
        std::exit(1);
    }
    words.emplace_back(self);
    for (char** a = argv + 1; *a != nullptr; ++a)
        words.emplace_back(*a);
    std::vector<char*> args;
    args.reserve(words.size() + 1);
    for (std::string& w : words)
        args.push_back(w.data());
    args.push_back(nullptr);
    unsetenv("TEST_EMULATOR");
    execvp(args[0], args.data());
    std::perror(("search_test: " + words[0]).c_str());
    std::exit(1);
}

#ifdef LONGLINE_CPU_CHOICE
// The choice reads cpuid itself: each set it reads must be what libgcc reads
// on the same CPU.  Not every libgcc names lzcnt; a CPU without it that took
// the AVX2 passes would count wrong, which the fixed cases show.
TEST(Choice, ReadsTheSetsThatLibgccReads)
{
    const Cpu cpu = cpuflags();
    EXPECT_EQ(LONGLINE_HAS_sse2, __builtin_cpu_supports("sse2") != 0);
#ifdef LONGLINE_AVX2_RUNTIME
    EXPECT_EQ(LONGLINE_HAS_avx2, __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(LONGLINE_HAS_bmi, __builtin_cpu_supports("bmi") != 0);
    EXPECT_EQ(LONGLINE_HAS_bmi2, __builtin_cpu_supports("bmi2") != 0);
#endif
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    run_under_emulator(argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
