// SPDX-License-Identifier: GPL-3.0-or-later
#include "byte_hash.hpp"

#include <bit>
#include <cstring>
#include <numeric>

namespace quandrelle {

namespace {

// Computes XXH64 over input that arrives in pieces of any size. add() cuts it into 32-byte stripes
// and mixes each into four lanes, holding an unfinished stripe back until later bytes complete it;
// value() folds lanes, total length and held bytes into a local hash, so that adding can go on
// afterwards. The arithmetic is on unsigned 64-bit words and relies on wrapping modulo 2^64.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

// XXH64 reads its input as little-endian words, whatever the machine.
std::uint64_t word64(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    return word;
}

// Widened to 64 bits so that the product with kPrime1 in value() keeps its high half.
std::uint64_t word32(const char* bytes) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap32(word);
    }
    return word;
}

std::uint64_t round(std::uint64_t lane, std::uint64_t input) {
    return std::rotl(lane + input * kPrime2, 31) * kPrime1;
}

std::uint64_t merge(std::uint64_t hash, std::uint64_t lane) {
    return (hash ^ round(0, lane)) * kPrime1 + kPrime4;
}

void stripe(std::array<std::uint64_t, 4>& lanes, const char* bytes) {
    for (std::size_t i = 0; i < 4; ++i) {
        lanes[i] = round(lanes[i], word64(bytes + 8 * i));
    }
}

} // namespace

// With nothing held, 40 bytes mix one stripe and leave 8 in stripe_; 30 more then give 24 to
// complete the second stripe and leave 6.
void ByteHash::add(std::string_view bytes) {
    if (length_ == 0 && buffered_ == 0) {
        // Needed before the first stripe, as the members start at zero; an empty first piece only
        // leads to setting them again.
        lanes_ = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    }
    length_ += bytes.size();
    if (buffered_ > 0) {
        const std::size_t taken = std::min(bytes.size(), stripe_.size() - buffered_);
        std::memcpy(stripe_.data() + buffered_, bytes.data(), taken);
        buffered_ += taken;
        bytes.remove_prefix(taken);
        if (buffered_ < stripe_.size()) {
            return;
        }
        stripe(lanes_, stripe_.data());
        buffered_ = 0;
    }
    while (bytes.size() >= stripe_.size()) {
        stripe(lanes_, bytes.data());
        bytes.remove_prefix(stripe_.size());
    }
    std::memcpy(stripe_.data(), bytes.data(), bytes.size());
    buffered_ = bytes.size();
}

std::uint64_t ByteHash::value() const {
    std::uint64_t hash = 0;
    if (length_ >= stripe_.size()) {
        hash = std::accumulate(lanes_.begin(), lanes_.end(),
                               std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) +
                                   std::rotl(lanes_[2], 12) + std::rotl(lanes_[3], 18),
                               merge);
    } else {
        hash = kPrime5;
    }
    hash += length_;
    const char* rest = stripe_.data();
    std::size_t left = buffered_;
    // The 0 to 31 held bytes go in by eights, then at most one four, then singly: 15 bytes take
    // one step of 8, one of 4 and three of 1.
    for (; left >= 8; rest += 8, left -= 8) {
        hash = std::rotl(hash ^ round(0, word64(rest)), 27) * kPrime1 + kPrime4;
    }
    if (left >= 4) {
        hash = std::rotl(hash ^ (word32(rest) * kPrime1), 23) * kPrime2 + kPrime3;
        rest += 4;
        left -= 4;
    }
    for (; left > 0; ++rest, --left) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed, and
        // the hash would differ between machines.
        hash = std::rotl(hash ^ (static_cast<unsigned char>(*rest) * kPrime5), 11) * kPrime1;
    }
    hash ^= hash >> 33U;
    hash *= kPrime2;
    hash ^= hash >> 29U;
    hash *= kPrime3;
    hash ^= hash >> 32U;
    return hash;
}

} // namespace quandrelle
