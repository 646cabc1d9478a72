// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's messages in the user's language: German, the language
// the program is written in, or English where the locale asks for English
// (LC_ALL, else LC_MESSAGES, else LANG begins with "en", as POSIX orders
// them; the same variables on Windows). Help, usage, refusals and errors
// speak it; the lines of a search and the report are the window's and stay
// German in every locale.
//
// The messages are written in German where they are said, wrapped in tr();
// po/en.po, gettext's catalogue of their English, is compiled by msgfmt
// while building and carried in the program, so that neither an installed
// locale nor libintl is needed: with LANG=C, where gettext would fall back
// on the untranslated text, the program speaks German.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quandrelle {

enum class MessageLanguage : unsigned char { German, English };

// The language of this process's messages, read from the environment once.
MessageLanguage messageLanguage();

// The message in the user's language: `german` itself, or its English from
// the catalogue (or `german` where the catalogue has none). A printf format
// stays one for the same arguments: msgfmt --check holds the English to the
// German's directives, and the compiler holds the arguments to the German.
[[gnu::format_arg(1)]] const char* tr(const char* german);

// Marks a German message for the catalogue where it is written into a table,
// to be said later with tr().
constexpr const char* trMarked(const char* german) {
    return german;
}

namespace message_text {

// The places that a message with `%s` fills in; a message names each by
// `%s`, or where a translation puts them in another order by `%1$s`, `%2$s`…;
// "%%" is a percent sign.
consteval std::size_t placeholders(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        ++i;
        if (i < text.size() && text[i] == 's') {
            ++count;
        } else if (i >= text.size() || text[i] != '%') {
            throw "only %s and %% in a message that tr() fills in";
        }
    }
    return count;
}

// A German message with as many `%s` as it is given texts, which the
// compiler checks.
template <std::size_t Count> class Text {
public:
    template <std::size_t Size>
    // cppcheck-suppress noExplicitConstructor
    consteval Text(const char (&text)[Size]) : text_(text) { // NOLINT: a literal, as a format
        if (placeholders(text) != Count) {
            throw "a message needs as many %s as it is given texts";
        }
    }
    const char* text() const { return text_; }

private:
    const char* text_;
};

// `message` with its places filled in by `texts`.
std::string filledIn(std::string_view message, const std::string_view* texts, std::size_t count);

} // namespace message_text

// tr(german) with its `%s` filled in by the texts, in the order the message
// in the user's language names them: tr("kann „%s“ nicht lesen: %s", path,
// why).
template <typename... Texts>
std::string tr(message_text::Text<sizeof...(Texts)> german, const Texts&... texts) {
    const std::array<std::string_view, sizeof...(Texts)> given{std::string_view(texts)...};
    return message_text::filledIn(tr(german.text()), given.data(), given.size());
}

} // namespace quandrelle
