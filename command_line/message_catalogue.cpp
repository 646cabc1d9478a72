// SPDX-License-Identifier: GPL-3.0-or-later
#include "message_catalogue.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace quandrelle {

// po/en.po as msgfmt compiled it, a .mo file, in a source that the build
// makes (embed_file.cmake).
extern const unsigned char kEnglishCatalogue[];
extern const std::size_t kEnglishCatalogueSize;

namespace {

MessageLanguage languageFromEnvironment() {
    // The first of them that is set and not empty decides, as it does for
    // the C library's LC_MESSAGES; "C", "POSIX", "de_DE.UTF-8" or none at
    // all leave the program's own German.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return std::string_view(value).starts_with("en") ? MessageLanguage::English
                                                             : MessageLanguage::German;
        }
    }
    return MessageLanguage::German;
}

// The translations of a .mo file: after a head of seven 32-bit words (the
// magic number, the revision, the number of strings N, where the table of
// originals and the table of translations begin, and the hash table, which
// is not needed here), each table holds N pairs of length and offset of a
// string that ends in NUL. The words are in the byte order of the machine
// that wrote the file, which the magic number tells.
class Catalogue {
public:
    Catalogue(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {
        constexpr std::uint32_t kMagic = 0x950412de;
        if (size_ < 28) {
            return;
        }
        const std::uint32_t magic = word(0);
        swapped_ = magic == swap(kMagic);
        if (magic != kMagic && !swapped_) {
            return;
        }
        const std::uint32_t count = word(8);
        const std::uint32_t originals = word(12);
        const std::uint32_t translations = word(16);
        for (std::uint32_t i = 0; i < count; ++i) {
            const char* original = string(originals + 8 * std::size_t{i});
            const char* translation = string(translations + 8 * std::size_t{i});
            if (original == nullptr || translation == nullptr) {
                texts_.clear(); // not a catalogue msgfmt wrote
                return;
            }
            texts_.emplace(original, translation);
        }
    }

    const char* find(const char* german) const {
        const auto found = texts_.find(german);
        return found == texts_.end() ? german : found->second;
    }

private:
    static std::uint32_t swap(std::uint32_t value) {
        return (value >> 24U) | ((value >> 8U) & 0xff00U) | ((value << 8U) & 0xff0000U) |
               (value << 24U);
    }
    std::uint32_t word(std::size_t at) const {
        if (at + 4 > size_) {
            return 0;
        }
        std::uint32_t value = 0;
        std::memcpy(&value, bytes_ + at, sizeof value);
        return swapped_ ? swap(value) : value;
    }
    // The string a table's entry at `at` names, where it lies in the file
    // and ends in NUL.
    const char* string(std::size_t at) const {
        if (at + 8 > size_) {
            return nullptr;
        }
        const std::size_t length = word(at);
        const std::size_t offset = word(at + 4);
        if (offset >= size_ || length >= size_ - offset || bytes_[offset + length] != 0) {
            return nullptr;
        }
        return reinterpret_cast<const char*>(bytes_ + offset);
    }

    const unsigned char* bytes_;
    std::size_t size_;
    bool swapped_ = false;
    std::unordered_map<std::string_view, const char*> texts_;
};

} // namespace

MessageLanguage messageLanguage() {
    static const MessageLanguage language = languageFromEnvironment();
    return language;
}

const char* tr(const char* german) {
    if (messageLanguage() == MessageLanguage::German) {
        return german;
    }
    static const Catalogue english(kEnglishCatalogue, kEnglishCatalogueSize);
    return english.find(german);
}

namespace message_text {

std::string filledIn(std::string_view message, const std::string_view* texts, std::size_t count) {
    std::string filled;
    std::size_t next = 0;
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] != '%' || i + 1 >= message.size()) {
            filled += message[i];
            continue;
        }
        // "%s", "%%" or "%2$s".
        std::size_t at = i + 1;
        std::size_t named = 0;
        while (at < message.size() && message[at] >= '0' && message[at] <= '9') {
            named = 10 * named + static_cast<std::size_t>(message[at] - '0');
            ++at;
        }
        if (message[i + 1] == '%') {
            filled += '%';
            i += 1;
        } else if (at == i + 1 && message[at] == 's') {
            filled += next < count ? texts[next] : std::string_view();
            ++next;
            i = at;
        } else if (at + 1 < message.size() && message[at] == '$' && message[at + 1] == 's' &&
                   named >= 1) {
            filled += named <= count ? texts[named - 1] : std::string_view();
            i = at + 1;
        } else {
            filled += message[i];
        }
    }
    return filled;
}

} // namespace message_text

} // namespace quandrelle
