// Every size at which the kernels change their path, in bytes, in one place. Internal: not
// installed. The tests and the fuzz targets include this header (and fuzz/edge_inputs.py reads
// it) and take their boundary cases from it, so a changed threshold moves them along.
//
// Each threshold may be overridden with -D at build time, for experiments; the defaults were
// measured on an AMD Zen 5 machine (AVX-512, ERMS, FSRM) with the throughput benchmark, the
// path forced on and off at lengths on both sides (docs in the README, "How the kernels work").
#ifndef CHECKED_MEM_DETAIL_THRESHOLDS_H
#define CHECKED_MEM_DETAIL_THRESHOLDS_H

#include <stddef.h>

// The cache line: the long loops align dest to it so that no store splits a line.
#ifndef CHECKED_MEM_LINE
#define CHECKED_MEM_LINE 64
#endif

// From this length a copy or move aligns dest to the line before its loop: below it the lead
// cost more than the split stores it saves (misaligned 512 B: 0.65 against 0.85 times memcpy
// with the lead; 2 KiB mixed; from 3 KiB it wins for every layout, 1.35-1.65 against 1.05).
// Below it x86-64-v3 aligns dest to its 32-byte chunks instead, and its downward moves do so at
// every length (see vector_kernels.h).
#ifndef CHECKED_MEM_LINE_LEAD_FROM
#define CHECKED_MEM_LINE_LEAD_FROM 2048
#endif

// From this length x86-64-v3's loops are unrolled twice (x86-64-v4's always are; see
// vector_kernels.h): below it an unrolled loop's test for an odd count of steps mispredicts on
// half of all random lengths, while a long loop gains from the unrolling and pays that test once.
#ifndef CHECKED_MEM_UNROLLED_FROM
#define CHECKED_MEM_UNROLLED_FROM 2048
#endif

// From this length an upward copy between ranges apart is one rep movsb, in the _erms variants
// (see cpu_level.h): the chunk loop leads it up to 24 KiB (1.1-1.5 against 1.0 times memcpy) and
// trails it from 28 KiB.
#ifndef CHECKED_MEM_REP_MOVSB_FROM
#define CHECKED_MEM_REP_MOVSB_FROM 28672
#endif

// x86-64-v3's copies never run rep movsb where dest lies 1 to kRepMovsbNear - 1 bytes above
// src modulo kPage: on an AMD Zen 3 (the kernels timed beside glibc in one process) rep
// movsb copied 32 KiB to 4 MiB with dest 1 to 31 bytes above src modulo 4 KiB at a twelfth to
// an eighteenth of the chunk loop's speed, and 33 to 63 bytes above at 0.80-0.89 of it, while at
// 0 and from 64 bytes both ran within 5% of each other (glibc's memcpy ran as slowly up to
// 256 KiB). The chunk loop copies those.
#ifndef CHECKED_MEM_REP_MOVSB_NEAR
#define CHECKED_MEM_REP_MOVSB_NEAR 64
#endif
#define CHECKED_MEM_PAGE 4096

// From this length a fill of x86-64-v4's _erms variant is one rep stosq over whole lines (and
// x86-64-v3's, where the processor reports no last-level cache; see v3_rep_stos_from): the
// vector loop leads up to 832 KiB (about 200 against 135 GB/s at 512 KiB, 140 against 136 at
// 832 KiB) and trails from 896 KiB (115 against 134), once the fill outgrows the 1 MiB level-2
// cache and each line it stores must first be read (8 MiB: 82 against 104, memset 106).
#ifndef CHECKED_MEM_REP_STOS_FROM
#define CHECKED_MEM_REP_STOS_FROM 917504
#endif

// The vector levels' chunks: one register of x86-64-v3 (AVX2) and of x86-64-v4 (AVX-512).
#define CHECKED_MEM_V3_CHUNK 32
#define CHECKED_MEM_V4_CHUNK 64

namespace checked_mem::detail {

inline constexpr size_t kLine = CHECKED_MEM_LINE;
inline constexpr size_t kLineLeadFrom = CHECKED_MEM_LINE_LEAD_FROM;
inline constexpr size_t kUnrolledFrom = CHECKED_MEM_UNROLLED_FROM;
inline constexpr size_t kRepMovsbFrom = CHECKED_MEM_REP_MOVSB_FROM;
inline constexpr size_t kRepStosFrom = CHECKED_MEM_REP_STOS_FROM;
inline constexpr size_t kRepMovsbNear = CHECKED_MEM_REP_MOVSB_NEAR;
inline constexpr size_t kPage = CHECKED_MEM_PAGE;
inline constexpr size_t kV3Chunk = CHECKED_MEM_V3_CHUNK;
inline constexpr size_t kV4Chunk = CHECKED_MEM_V4_CHUNK;

// The size classes of a vector level with chunks of C bytes, each the largest length it takes:
// pairs of 1, 2, 4 and 8 bytes up to 16, of 16 up to 32, of 32 up to 64 (C = 64 only), then
// pairs of chunks up to 2C, two at each end up to 4C, four up to 8C (not x86-64-v4's fills),
// and for x86-64-v3's copies eight up to 16C. Longer fills run the aligned loop, longer copies
// the loop that kLineLeadFrom chooses.

// From which length a fill of x86-64-v3's _erms variant is one rep stosq, on a processor whose
// last-level cache holds last_level_cache bytes (0: unknown): the vector loop while the fill fits
// in that cache, as long as the lines it stores need not be read from memory first. On an AMD
// Zen 3 (32 MiB L3; the kernels timed beside glibc's memset in one process, GCC and clang) the
// loop filled 896 KiB to 16 MiB at 1.03-1.11 times memset's speed where rep stosq ran at
// 0.98-1.01, and 64 MiB at 0.53-0.55 where rep stosq ran at 0.96-1.13. The library reads the
// size once, as it loads (kernels.cpp), and keeps the answer in v3_rep_stos_from_in_use.
constexpr size_t v3_rep_stos_from(size_t last_level_cache)
{
    return last_level_cache != 0 ? last_level_cache : kRepStosFrom;
}

// Every length in bytes at which some level's path changes: the last length of each size class
// of both vector levels, the starts of the line lead, of the unrolled loops and of rep movsb (and
// for the fills those of kLongFillBoundaries). A boundary case is a length of one of these, and
// the lengths one element below and above it.
inline constexpr size_t kPathBoundaries[] = {
    1,           2,           4,           8,           16,           32,
    2 * kV3Chunk, 4 * kV3Chunk, 8 * kV3Chunk, 16 * kV3Chunk,
    2 * kV4Chunk, 4 * kV4Chunk, 8 * kV4Chunk,
    kLineLeadFrom, kUnrolledFrom, kRepMovsbFrom};

// Further lengths at which only the fills' path changes, beyond every copy's boundary.
// (x86-64-v3's rep stosq starts where the processor's cache ends, known only at run time: its
// tests set that length.)
inline constexpr size_t kLongFillBoundaries[] = {kRepStosFrom};

} // namespace checked_mem::detail

#endif // CHECKED_MEM_DETAIL_THRESHOLDS_H
