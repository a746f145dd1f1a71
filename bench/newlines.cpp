// SPDX-License-Identifier: MIT
// The floor that longline is measured by: read standard input in the blocks
// longline reads, make each 64-byte window's newline mask as longline's AVX2
// search does, and count its bits; nothing else.  Any search that looks at
// every window pays at least this.  Prints the count, so that none of the
// work can be left out.  Built by bench/CMakeLists.txt, with longline's block.

#include <cstdint>
#include <cstdio>

#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace {

alignas(4096) char block[BLOCK];

// Newlines in n bytes from p, a byte at a time: the tail of a block.
std::size_t bytewise(const char* p, std::size_t n)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i)
        count += p[i] == '\n';
    return count;
}

#ifdef __x86_64__
__attribute__((target("avx2,popcnt"))) std::size_t avx2count(const char* p, std::size_t n)
{
    const __m256i nl = _mm256_set1_epi8('\n');
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
        const auto lowbits =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, nl)));
        const auto highbits =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, nl)));
        const std::uint64_t mask = static_cast<std::uint64_t>(highbits) << 32 | lowbits;
        count += static_cast<std::size_t>(_mm_popcnt_u64(mask));
    }
    return count + bytewise(p + i, n - i);
}
#endif

using Count = std::size_t (*)(const char*, std::size_t);

// Chosen once, as longline chooses its search.
Count choose()
{
#ifdef __x86_64__
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"))
        return avx2count;
#endif
    return bytewise;
}

}  // namespace

int main()
{
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    const Count count = choose();
    std::size_t total = 0;
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, stdin)) > 0)
        total += count(block, n);
    if (std::ferror(stdin)) {
        std::perror("newlines: read error");
        return 1;
    }
    std::printf("%zu\n", total);
    return 0;
}
