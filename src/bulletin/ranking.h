#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace marvol::bulletin {

// The numbers 0 to count - 1 of count keys, in the order largest key first, where keys compare
// byte by byte as unsigned values (as memcmp compares them) and equal keys keep their order: the
// order a stable sort would give. Key n is the key_length bytes at first_key + n * stride; count
// must be below 2^32.
//
// It is a least-significant-digit radix sort. Positions at which every key holds the same byte
// decide nothing and are skipped; at the others, only the byte values that occur there are
// counted, so several positions make up one digit of at most 65536 values. Besides the result it
// holds two bytes per key for each digit. Against std::stable_sort: docs/performance.md.
std::vector<std::uint32_t> largest_first_order(const char* first_key, std::size_t count,
                                               std::size_t stride, std::size_t key_length);

}  // namespace marvol::bulletin
