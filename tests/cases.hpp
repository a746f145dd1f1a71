// SPDX-License-Identifier: MIT
// What longline must write, said plainly, and the inputs at the edges of its
// search, shared by the tests that run the program and those that call its
// search in process.
#pragma once

#include "program.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace cases {

inline std::string rep(std::size_t n, char c)
{
    return std::string(n, c);
}

// The rules again, in another way: cut the input after each newline, cut each
// line into pieces of 999 bytes, and take the first of the longest pieces.
inline std::string model(const std::string& input)
{
    std::string best;
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t nl = input.find('\n', start);
        std::size_t stop = nl == std::string::npos ? input.size() : nl + 1;
        for (std::size_t p = start; p < stop; p += 999) {
            std::string piece = input.substr(p, std::min<std::size_t>(999, stop - p));
            if (piece.size() > best.size())
                best = piece;
        }
        start = stop;
    }
    return best;
}

// Shorter lines, each under below bytes long (below > 21), that fill exactly
// n bytes: some just under the longest, where passing over lines must
// measure them.
inline void short_lines(std::string& input, std::size_t n, std::size_t below)
{
    const std::size_t lengths[] = {below - 1, 1, below / 2, 7, below - 2, 20};
    for (std::size_t k = 0; n > 0; ++k) {
        const std::size_t len = std::min(lengths[k % std::size(lengths)], n);
        input.append(len - 1, 's');
        input += '\n';
        n -= len;
    }
}

// Short lines up to where the next line starts at offset within a 128-byte
// span, and so within every 64-byte window: two spans of them at least.
inline void move_to(std::string& input, std::size_t offset, std::size_t below)
{
    short_lines(input, 256 + (offset + 128 - input.size() % 128) % 128, below);
}

enum class Ending { none, newline, more };

// A longest line of len bytes (the newline counted) at offset, a tie with it
// later, and at last a line one byte longer, which wins.  The tie and the win
// start where the search's windows began after the first line at every
// offset as well.
inline std::string edge_case(std::size_t len, std::size_t offset, Ending ending,
                             std::string& winner)
{
    std::string input;
    move_to(input, offset, len);
    const std::string first = std::string(len - 1, 'w') + "\n";
    input += first;
    const std::size_t later = (2 * offset + offset / 64) % 128;
    move_to(input, later, len);
    input += std::string(len - 1, 't') + "\n";
    move_to(input, later, len);
    const std::string win =
        ending == Ending::none ? std::string(len + 1, 'x') : std::string(len, 'x') + "\n";
    input += win;
    if (ending == Ending::more)
        short_lines(input, 300, len + 1);
    // Past 999 bytes only the first piece comes back, and it ties.
    winner = len < 999 ? win.substr(0, 999) : first;
    return input;
}

// The edge cases of a longest line of len bytes: at every offset within two
// windows, with each ending; where says which.
struct Edge {
    std::string input;
    std::string winner;
    std::string where;
};

inline std::vector<Edge> edge_cases(std::size_t len)
{
    std::vector<Edge> all;
    for (std::size_t offset = 0; offset < 128; ++offset) {
        for (Ending ending : {Ending::none, Ending::newline, Ending::more}) {
            Edge e;
            e.input = edge_case(len, offset, ending, e.winner);
            e.where = "longest " + std::to_string(len) + ", offset " + std::to_string(offset) +
                      ", ending " + std::to_string(static_cast<int>(ending));
            all.push_back(e);
        }
    }
    return all;
}

// From this longest on, only some windows are looked at; below fits, a
// winner may lie inside one.
const std::size_t sampled = built::sampling();
const std::size_t fits = built::fits();

// The longest lines from sampling on where the sampled windows move a
// further window apart.
inline std::vector<std::size_t> stride_edges()
{
    std::vector<std::size_t> all;
    for (std::size_t len = sampled + 1; len < 999; ++len)
        if (built::stride(len) > built::stride(len - 1))
            all.push_back(len);
    return all;
}

// The longest lines at the edges of the search's regimes: below a window,
// every window is looked at; up to three, the line reaching into each; from
// there on only some windows, more apart as the longest grows (the first
// edge where they move a further window apart too); and at a piece.
inline std::vector<std::size_t> regime_edges()
{
    const std::size_t apart = stride_edges().at(0);
    return {fits - 1,     fits,        fits + 1, fits + 2,    2 * fits,  2 * fits + 1,
            2 * fits + 2, sampled - 1, sampled,  sampled + 1, apart - 1, apart,
            apart + 1,    997,         998,      999};
}

// The lines before a later winner (below): empty lines, or the longest lines
// that cannot spoil the grid of windows after the longest: ties with the
// longest below sampling's start (one shorter line first, so that the ties
// end at every offset too), else short lines under 40 bytes, so that every
// window holds a newline.
enum class Gap { empty, close };

// Ties with a longest of len bytes that fill exactly n bytes, after one
// shorter line for what is left.
inline void ties(std::string& input, std::size_t n, std::size_t len)
{
    if (n % len != 0)
        input += rep(n % len - 1, 's') + "\n";
    for (std::size_t k = 0; k < n / len; ++k)
        input += rep(len - 1, 't') + "\n";
}

// A later winner, longer bytes longer than the longest line of len bytes
// (the newline counted) that opens the input, after gap bytes of lines of
// kind that cannot win, so that it starts at every offset against the
// windows, or the grid of sampled windows, that begin right after the
// longest.
inline std::string later_winner(std::size_t len, std::size_t gap, Gap kind, std::size_t longer,
                                std::string& winner)
{
    std::string input = rep(len - 1, 'w') + "\n";
    if (kind == Gap::empty)
        input.append(gap, '\n');
    else if (len < sampled)
        ties(input, gap, len);
    else
        short_lines(input, gap, 40);
    winner = rep(len + longer - 1, 'x') + "\n";
    input += winner;
    // Below sampling, four more windows of lines that cannot win, so that
    // the winner lies inside a whole step of four windows wherever it lands,
    // and the pass at the input's end does not find it.
    const std::size_t tail = input.size() + (len < sampled ? 4 * 64 : 0);
    do
        input += rep(len / 2, 's') + "\n";
    while (input.size() < tail);
    return input + "\n";
}

// The longest lengths of the later winners: across every window looked at
// (a byte before, at and past each power of two, where the runs' shifts and
// the scan chosen by the steps of the longest change), at the edges of
// reach, and from sampling on at every length where the sampling step grows
// by a window, and a byte either side.
inline std::vector<std::size_t> later_lengths()
{
    std::vector<std::size_t> all = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47};
    all.insert(all.end(), {fits - 1, fits, fits + 1, fits + 2, 2 * fits + 1, 2 * fits + 2});
    all.insert(all.end(), {sampled - 2, sampled - 1, sampled, sampled + 1});
    for (std::size_t edge : stride_edges())
        all.insert(all.end(), {edge - 1, edge, edge + 1});
    all.insert(all.end(), {997, 998});
    return all;
}

// How much longer than the longest the winner is: a byte; and where a line
// fits in a window, also two windows and a byte, so that wherever it starts
// it holds a whole window without a newline, whose count of bytes before its
// first newline some CPUs leave undefined.
inline std::vector<std::size_t> later_longer(std::size_t len)
{
    if (len < fits)
        return {1, 2 * 64 + 1};
    return {1};
}

// The gaps of a longest, with each kind of line before the winner: below
// sampling, over four windows, as many as the search may take in one step,
// so that the winner lands in each of them and across into the next step;
// and from sampling on over one sampled window and the byte after, behind
// short lines, which put a newline in every window as empty lines do.
// Every gap, or where each run costs more (under an emulator) those that
// start the winner at the first two bytes and the last of a window.
inline std::vector<std::size_t> later_gaps(std::size_t len, bool every)
{
    const std::size_t span = len < sampled ? 256 : 65;
    std::vector<std::size_t> all;
    for (std::size_t gap = 0; gap < span; ++gap)
        if (every || gap % 64 <= 1 || gap % 64 == 63)
            all.push_back(gap);
    return all;
}

inline std::vector<Gap> later_kinds(std::size_t len)
{
    if (len < sampled)
        return {Gap::empty, Gap::close};
    return {Gap::close};
}

// Once only every k-th window is looked at (k >= 2), a line one byte longer
// than the longest whose start lies back < 64 bytes from the first window
// looked at inside it: finding its start reads the window before, which holds
// the newline ending the empty lines before it.  The grid of windows starts
// right after the first line, back bytes from the next line's start.
inline std::string look_back_case(std::size_t len, std::size_t back, std::string& winner)
{
    std::string input = rep(len - 1, 'w') + "\n" + rep(built::stride(len) - back, '\n');
    winner = rep(len, 'x') + "\n";
    return input + winner + "short\n";
}

inline std::vector<std::size_t> look_back_lengths()
{
    const std::size_t apart = stride_edges().at(0);
    return {sampled, sampled + 1, apart, apart + 1, 500, 997};
}
const std::size_t look_back_distances[] = {1, 2, 32, 63};

// An input, the line it must give, and where that line starts.
struct Placed {
    std::string input;
    std::string winner;
    std::size_t at;
};

// A placed case, made when it is run.  The tables near a block's end hold
// hundreds of inputs each as large as a block; held all at once, they made
// each program start of the test under qemu-user slow, as the emulator
// copies the test's memory for every program it starts.
using Make = std::function<Placed()>;

// Where lines longer than a window come often, the search measures each and,
// after handover of them, looks at every window from the next line on: a
// longest line of len bytes, then handover lines of 100 bytes, each measured
// from its first window and close enough together for a hand-over with any
// mask, then the winner, one byte longer than the longest, where the
// hand-over starts, and short lines.  Short lines before it all move the
// winner.
inline Placed handover_case(std::size_t len, std::size_t before, std::size_t handover)
{
    Placed h;
    short_lines(h.input, before, 40);
    h.input += rep(len - 1, 'w') + "\n";
    for (std::size_t k = 0; k < handover; ++k)
        h.input += rep(99, 't') + "\n";
    h.at = h.input.size();
    h.winner = rep(len, 'x') + "\n";
    h.input += h.winner;
    short_lines(h.input, 300, 40);
    return h;
}

// The longest lines of the hand-over cases: the first that is sampled, and
// one whose grid is three windows apart.
const std::size_t handover_lengths[] = {191, 256};

// The hand-over cases of a longest of len bytes for blocks of block bytes:
// the winner at every offset of two windows mid-block, and starting from
// just after the block's end to a window and more before it, so that what is
// looked at after the hand-over ends in the block's last windows or in the
// line pass, and the winner crosses into the next block.  Where the block is
// too small to hold a hand-over, the cases are only cases.
inline std::vector<Make> handover_cases(std::size_t block, std::size_t handover, std::size_t len)
{
    std::vector<Make> all;
    const std::size_t lead = len + handover * 100;  // from the longest to the winner
    for (std::size_t offset = 0; offset < 128; ++offset)
        all.push_back([=] {
            return handover_case(len, 256 + offset, handover);
        });
    for (std::size_t end = 0; end < 200 && end + lead <= block; ++end)
        all.push_back([=] {  // the winner at block - end
            return handover_case(len, block - end - lead, handover);
        });
    return all;
}

// A winner one byte longer than a longest below sampling, where every
// window is looked at, starting at distances before a block's end: inside
// the last steps of four windows, the windows after them, the bytes after
// the last whole window, and across the end.  Ties with the longest come
// before and after it.  Where the block is too small for a step of windows,
// there are none.
inline std::vector<Make> every_window_block_end_cases(std::size_t block)
{
    std::vector<Make> all;
    if (block < 1024)
        return all;
    for (std::size_t len :
         {std::size_t{16}, std::size_t{47}, fits - 1, fits, 2 * fits, sampled - 2}) {
        for (std::size_t distance : {1,  2,   15,  16,  17,  46,  47,  48,  61,  62,  63,  64,
                                     65, 127, 128, 129, 191, 192, 193, 255, 256, 257, 319, 320}) {
            all.push_back([=] {
                Placed h;
                h.input = rep(len - 1, 'w') + "\n";
                ties(h.input, block - distance - h.input.size(), len);
                h.at = h.input.size();
                h.winner = rep(len, 'x') + "\n";
                h.input += h.winner;
                ties(h.input, 300, len);
                return h;
            });
        }
    }
    return all;
}

// A winner that starts in the last windows of a block, after short lines
// whose windows all hold newlines, so that no window the search samples lies
// whole inside it before the block ends: short lines, then the longest line
// of len bytes, so that the grid of sampled windows (stride bytes apart, from
// the line after it) has a window that starts less than a window before the
// block's end, then short lines and the winner, which starts after the grid
// window before that one and runs past the block's end.  Where the block is
// too small for that, there are none.
inline std::vector<Make> block_end_cases(std::size_t block)
{
    std::vector<Make> all;
    for (std::size_t len : {191, 256}) {
        const std::size_t stride = built::stride(len);
        if (block < 4 * stride + 2 * len)
            continue;
        for (std::size_t distance : {1, 2, 32, 63}) {   // from that window to the end
            const std::size_t grid = block - distance;  // where that window starts
            for (std::size_t back : {std::size_t{1}, std::size_t{2}, std::size_t{33}, stride - 2,
                                     stride - 1}) {  // the winner's start before it
                all.push_back([=] {
                    Placed h;
                    short_lines(h.input, (grid - len) % stride + stride, 40);
                    h.input += rep(len - 1, 'w') + "\n";
                    short_lines(h.input, grid - back - h.input.size(), 40);
                    h.at = h.input.size();
                    h.winner = rep(len, 'x') + "\n";
                    h.input += h.winner;
                    short_lines(h.input, 300, 40);
                    return h;
                });
            }
        }
    }
    return all;
}

}  // namespace cases
