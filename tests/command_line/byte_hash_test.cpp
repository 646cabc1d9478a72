// SPDX-License-Identifier: GPL-3.0-or-later
// The hash of a part's bytes in FILE: XXH64 with seed 0, as xxhsum -H1 and
// every other XXH64 computes it, however the bytes are cut into pieces.
#include "command_line/byte_hash.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quandrelle {
namespace {

// Bytes 7, 38, 69, …: every byte value comes, those above 127 among them.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 31 + 7) & 0xFFU);
    }
    return bytes;
}

struct Known {
    std::string bytes;
    std::uint64_t hash;
};

// XXH64 of libxxhash 0.8.1, seed 0: lengths on both sides of the 4- and
// 8-byte words of the tail and of the 32-byte stripes.
const std::vector<Known> known = {
    {"", 0xef46db3751d8e999},
    {"a", 0xd24ec4f1a98c6e5b},
    {"abc", 0x44bc2cf5ad770999},
    {pattern(1), 0xa96c7f0ce858bbb7},
    {pattern(4), 0xc60d15b1e3ff8f04},
    {pattern(7), 0xafbefc3d6c6f9a8e},
    {pattern(8), 0x3da5c7aa269683e0},
    {pattern(9), 0x4b17a9ba9e215c09},
    {pattern(12), 0x8fe8ab1c1fd0666e},
    {pattern(15), 0xae2a37eb9357caa7},
    {pattern(31), 0x4a74f3a1a39ad4a1},
    {pattern(32), 0x8d57d6a4671cc43d},
    {pattern(33), 0x62c9fd21ed857664},
    {pattern(36), 0xa4475c606b0abc3c},
    {pattern(41), 0xb410b48464dc1268},
    {pattern(63), 0x5c320a0d2707057f},
    {pattern(64), 0x7bbabbc45729d17e},
    {pattern(65), 0xf3980c34bae65dc1},
    {pattern(100), 0xefa0ad2d3e70c151},
    {pattern(1000), 0x99594f4828043d35},
    {pattern(4096), 0xe21174be82dc78d9},
};

TEST(ByteHash, IsXxh64WithSeedZero) {
    for (const Known& value : known) {
        EXPECT_EQ(ByteHash::of(value.bytes), value.hash) << value.bytes.size() << " bytes";
        ByteHash byteByByte;
        for (const char byte : value.bytes) {
            byteByByte.add(std::string_view(&byte, 1));
        }
        EXPECT_EQ(byteByByte.value(), value.hash) << value.bytes.size() << " bytes one by one";
    }
}

// Pieces of 1 to 100 bytes, and empty ones, give the hash of the bytes
// whole; asked for between them, the hash of those added so far.
TEST(ByteHash, AnyPiecesGiveTheHashOfTheWhole) {
    std::mt19937 random(20260414);
    std::string bytes(10'000, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    }
    const std::uint64_t whole = ByteHash::of(bytes);
    for (int cutting = 0; cutting < 200; ++cutting) {
        SCOPED_TRACE("cutting " + std::to_string(cutting));
        ByteHash hash;
        std::size_t at = 0;
        while (at < bytes.size()) {
            const std::size_t piece = std::min<std::size_t>(
                bytes.size() - at, std::uniform_int_distribution<std::size_t>(0, 100)(random));
            hash.add(std::string_view(bytes).substr(at, piece));
            at += piece;
            if (at < 300 || piece == 0) {
                // Early on, where every length of a stripe and its tail comes.
                ASSERT_EQ(hash.value(), ByteHash::of(std::string_view(bytes).substr(0, at)))
                    << at << " bytes";
            }
        }
        ASSERT_EQ(hash.value(), whole);
    }
}

} // namespace
} // namespace quandrelle
