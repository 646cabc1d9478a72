// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// XXH64 (xxHash's 64-bit hash, seed 0), fed piece by piece: what a journal
// keeps of each part's bytes in FILE, so that a changed, missing or added
// byte is found when the file is read again. It is not cryptographic (it
// finds damage, not forgery) and is documented and widely available, so that
// anyone can check a part's bytes by hand:
//   tail -c +$((FROM + 1)) FILE | head -c $((TO - FROM)) | xxhsum -H1
// It hashes some gigabytes a second on one core, far faster than the search
// makes lines.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quandrelle {

class ByteHash {
public:
    void add(std::string_view bytes);
    // The hash of every byte added so far; more may follow.
    [[nodiscard]] std::uint64_t value() const;

    static std::uint64_t of(std::string_view bytes) {
        ByteHash hash;
        hash.add(bytes);
        return hash.value();
    }

private:
    std::array<std::uint64_t, 4> lanes_{};
    std::array<char, 32> stripe_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

} // namespace quandrelle
