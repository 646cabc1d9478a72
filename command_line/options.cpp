// SPDX-License-Identifier: GPL-3.0-or-later
#include "options.hpp"

#include "message_catalogue.hpp"
#include "search_lines.hpp"

#include "arithmetic/divisor_sum_sieve.hpp"
#include "arithmetic/number_text.hpp"
#include "arithmetic/sieve_ahead.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <limits>
#include <span>

namespace quandrelle {

namespace {

// Turns the words of a command line into options, or into the text of a refusal. readOptions
// drives it in two passes: readWords first sorts the words into one Given per Name, looking only
// at their form, then readOptions tests which options may stand together and reads their values as
// numbers, ranges or names. The first problem found ends the work, so the order of the tests
// decides which message the user sees. The Given entries hold views into argv, and what must last
// is copied into Options as strings or numbers. A new option needs a Name, a row in kOptions and a
// place in the tests of readOptions.
enum class Name : std::uint8_t {
    Help,
    Version,
    Report,
    Search,
    Check,
    To,
    From,
    Output,
    Progress,
    Threads,
    Format,
    CountHits,
    // Not an option but the number of names above it, which sizes the array of Given; a new name
    // goes before it. The option --count is CountHits.
    Count
};

struct Option {
    std::string_view name;
    Name id;
    // Exactly 1 also allows the joined form "--name=value". No row may ask for more than 2, the
    // room that Given has for values.
    int values;                   // how many words follow it
    std::string_view whenMissing; // what is said when they do not
};

// Searched by the whole name, so abbreviations such as "--sea" are not found and the order of the
// rows does not matter.
constexpr Option kOptions[] = {
    {"--help", Name::Help, 0, ""},
    {"--version", Name::Version, 0, ""},
    {"--report", Name::Report, 1, trMarked("--report braucht eine Zahl N")},
    {"--search", Name::Search, 2, trMarked("--search braucht zwei Zahlen K1 und K2")},
    {"--check", Name::Check, 1, trMarked("--check braucht einen Dateinamen")},
    {"--to", Name::To, 1, trMarked("--to braucht eine Zahl")},
    {"--from", Name::From, 1, trMarked("--from braucht eine Zahl")},
    {"--output", Name::Output, 1, trMarked("--output braucht einen Dateinamen")},
    {"--progress", Name::Progress, 0, ""},
    {"--threads", Name::Threads, 1, trMarked("--threads braucht eine Zahl")},
    {"--format", Name::Format, 1, trMarked("--format braucht text, numbers oder tsv")},
    {"--count", Name::CountHits, 0, ""},
};

// Qt's own options, which go on to Qt; those that name a value take the
// next word, or one joined by "=". Qt reads them with one dash or two.
struct QtOption {
    // Without dashes, since qtOptionOf strips them before it compares.
    std::string_view name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"style", true},           {"stylesheet", true},
    {"display", true},         {"geometry", true},
    {"reverse", false},        {"widgetcount", false},
    {"nograb", false},         {"dograb", false},
    {"sync", false},           {"qmljsdebugger", true},
};

// The Qt option that a word names: "-name", "--name", or with a value
// joined by "=".
const QtOption* qtOptionOf(std::string_view word) {
    if (!word.starts_with('-')) {
        return nullptr;
    }
    // At most two dashes come off: "---style" leaves "-style", which matches no name, and "--"
    // leaves an empty word, which matches none either.
    word.remove_prefix(word.starts_with("--") ? 2 : 1);
    const std::size_t joined = word.find('=');
    // Without "=", substr(0, npos) is the whole word. With it, the option must take a value:
    // "-style=x" is found, while "-sync=1" is not and ends as an unknown option.
    const auto* found = std::ranges::find_if(kQtOptions, [&](const QtOption& option) {
        return option.name == word.substr(0, joined) &&
               (joined == std::string_view::npos || option.takesValue);
    });
    return found == std::end(kQtOptions) ? nullptr : found;
}

// A word that stands for an option, not a value: a dash and no digit, so
// that -5 is a value (K2) and so is a lone "-".
bool looksLikeOption(std::string_view word) {
    // The size is tested first, so an empty word is never indexed.
    return word.size() >= 2 && word[0] == '-' && (word[1] < '0' || word[1] > '9');
}

// A run of decimal digits at the start of `text`, taken off it; false where
// there is none or it exceeds 2^64 − 1.
bool takeDigits(std::string_view& text, std::uint64_t& value) {
    // For an unsigned type from_chars takes no sign and skips no blanks. An empty text gives an
    // error, so front() is not reached on it. A number past the range is an error too, not a
    // wrapped value: 18446744073709551616 is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data() || text.front() == '-') {
        return false;
    }
    // What is left tells the caller which form it has: "2^64-1" becomes "^64-1" here.
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

// A whole number, optionally with a minus sign: decimal digits, or one of
// the exact forms M e E (M·10^E), B ^ E (B^E) with at most one + D or − D
// after it (2^64-1; −2^63-1 is −2^63 − 1); within [lowest, highest]. No blank, plus sign, comma
// or fraction: 1.5e9, 10^9.5, 1 000 and 12,5 are not whole numbers.
template <typename Integer>
bool readWhole(std::string_view text, Integer lowest, Integer highest, Integer& value) {
    // Where a power is capped. It is 2^65 rather than 2^64 because an offset may still follow:
    // 2^65 less the largest offset, 2^64 − 1, is 2^64 + 1, still too large for 64 bits, so a
    // capped power cannot come back into range.
    constexpr Int128 kBeyond = Int128{1} << 65U; // more than any value read
    const bool negative = text.starts_with('-');
    if (negative) {
        text.remove_prefix(1);
    }
    std::uint64_t first = 0;
    if (!takeDigits(text, first)) {
        return false;
    }
    Int128 read = first;
    if (!text.empty() && (text.front() == 'e' || text.front() == 'E' || text.front() == '^')) {
        const bool power = text.front() == '^';
        const Int128 base = power ? Int128{first} : Int128{10};
        // One loop of multiplications serves both forms, from different starts: 10^3 goes 1, 10,
        // 100, 1000, and 15e2 goes 15, 150, 1500.
        read = power ? 1 : first;
        text.remove_prefix(1);
        std::uint64_t exponent = 0;
        if (!takeDigits(text, exponent)) {
            return false;
        }
        // 0^E and 1^E stay what they are, however large E.
        for (std::uint64_t i = 0; i < exponent && base > 1 && read != 0 && read < kBeyond; ++i) {
            read = std::min(read * base, kBeyond);
        }
        // The sign belongs to the power and goes on before the offset: -10^3+1 is −999, not −1001.
        read = negative ? -read : read;
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            const bool add = text.front() == '+';
            text.remove_prefix(1);
            std::uint64_t offset = 0;
            if (!takeDigits(text, offset)) {
                return false;
            }
            read += add ? Int128{offset} : -Int128{offset};
        }
    } else {
        read = negative ? -read : read;
    }
    // Anything left over refuses the text: "1.5" stops at ".5", and "2^3+1+1" at the second "+1".
    // The bounds are compared as Int128, so that a value outside Integer is refused before the
    // cast below could change it.
    if (!text.empty() || read < static_cast<Int128>(lowest) ||
        read > static_cast<Int128>(highest)) {
        return false;
    }
    // Written only on success; a refused text leaves the caller's value as it was.
    value = static_cast<Integer>(read);
    return true;
}

// K1 or K2: a whole number of [lowest, highest], a range LO..HI of them
// (LO ≤ HI), or where `every` allows it "*", every number from lowest.
bool readRange(std::string_view text, std::int64_t lowest, std::int64_t highest, bool every,
               std::int64_t& low, std::uint64_t& span) {
    std::int64_t high = 0;
    if (every && text == "*") {
        low = lowest;
        high = highest;
    } else if (const std::size_t dots = text.find(".."); dots != std::string_view::npos) {
        // HI is read with LO as its lowest value, which is what refuses 7..3, while 5..5 passes
        // with a span of 0. LO has then already been written to `low`, so `low` means something
        // only when the function returns true.
        if (!readWhole(text.substr(0, dots), lowest, highest, low) ||
            !readWhole(text.substr(dots + 2), low, highest, high)) {
            return false;
        }
    } else if (readWhole(text, lowest, highest, low)) {
        high = low;
    } else {
        return false;
    }
    // The span is HI − LO, one less than how many numbers there are: 3..7 gives 4, a single number
    // 0. The subtraction is done in Int128 because the ends may lie up to 2^64 − 1 apart, which
    // overflows a signed 64-bit number but fits the unsigned span.
    span = static_cast<std::uint64_t>(static_cast<Int128>(high) - low);
    return true;
}

// What readWords found for one option. The values are views into argv and stay empty for an option
// that takes none; --search fills both.
struct Given {
    bool seen = false;
    std::array<std::string_view, 2> values;
};

// Reads the words; fills `given` and the Qt options of `options`.
std::string readWords(std::span<const char* const> words, bool qtOptions,
                      std::array<Given, static_cast<std::size_t>(Name::Count)>& given,
                      Options& options) {
    // The index also moves inside the loop, past the values an option takes: in "--search 3 -5
    // --to 100" the words 3 and -5 go with --search, and the next turn starts at --to.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        // "--to=10" is "--to 10".
        const std::size_t equals = word.find('=');
        const std::string_view name = word.starts_with("--") ? word.substr(0, equals) : word;
        // A joined value matches only options that take exactly one, so "--search=3" and
        // "--help=1" are not found here and end as unknown options.
        const auto* found = std::ranges::find_if(kOptions, [&](const Option& candidate) {
            return candidate.name == name &&
                   (equals == std::string_view::npos || candidate.values == 1);
        });
        const Option* option = found == std::end(kOptions) ? nullptr : found;
        if (option != nullptr) {
            Given& it = given[static_cast<std::size_t>(option->id)];
            const auto seen = [&](Name other) {
                return given[static_cast<std::size_t>(other)].seen;
            };
            const bool command = option->id == Name::Report || option->id == Name::Search ||
                                 option->id == Name::Check;
            // Tested before the general test for repeats, so that a second --search gets this
            // message too.
            if (command && (seen(Name::Report) || seen(Name::Search) || seen(Name::Check))) {
                return tr("nur eine von --report, --search und --check, und jede einmal");
            }
            if (it.seen) {
                return tr("%s steht mehr als einmal", option->name);
            }
            it.seen = true;
            // A joined value is taken as it stands, even empty or with a dash in front:
            // "--output=-x" names the file -x, where "--output -x" is refused as lacking its
            // value. Empty values are left to the tests in readOptions.
            if (equals != std::string_view::npos && name.size() == equals) {
                it.values[0] = word.substr(equals + 1);
                continue;
            }
            for (int k = 0; k < option->values; ++k) {
                if (i + 1 >= words.size() || looksLikeOption(words[i + 1])) {
                    // The table's texts are literals: each ends in NUL.
                    return tr(option->whenMissing.data());
                }
                it.values[static_cast<std::size_t>(k)] = words[++i];
            }
            continue;
        }
        // The program's own names were tried first. Without qtOptions a word such as "-platform"
        // falls through to the unknown options.
        if (const QtOption* qt = qtOptions ? qtOptionOf(word) : nullptr) {
            std::optional<std::string> value;
            if (const std::size_t joined = word.find('='); joined != std::string_view::npos) {
                value = std::string(word.substr(joined + 1));
            } else if (qt->takesValue) {
                // Unlike the program's own options, one of Qt's takes the next word even where it
                // looks like an option.
                if (i + 1 >= words.size()) {
                    return tr("%s braucht einen Wert", word);
                }
                value = words[++i];
            }
            // Repeats are not refused here: the last value stands. The other Qt options are
            // accepted without being recorded.
            if (qt->name == "platform") {
                options.platform = value;
            } else if (qt->name == "display") {
                options.display = value;
            }
            continue;
        }
        return word.starts_with('-') ? tr("unbekannte Option „%s“", word)
                                     : tr("unerwartetes Wort „%s“", word);
    }
    // An empty text means no refusal; readOptions tests for just that.
    return "";
}

} // namespace

// Where `refusal` is not empty, `options` may be partly filled, so a caller looks at the refusal
// first. argv[0] is skipped, which needs argc to be at least 1.
ReadOptions readOptions(int argc, const char* const argv[], bool qtOptions) {
    ReadOptions read;
    Options& options = read.options;
    std::array<Given, static_cast<std::size_t>(Name::Count)> given;
    const std::span<const char* const> words(argv + 1, static_cast<std::size_t>(argc - 1));
    read.refusal = readWords(words, qtOptions, given, options);
    if (!read.refusal.empty()) {
        return read;
    }
    const auto named = [&](Name name) -> const Given& {
        return given[static_cast<std::size_t>(name)];
    };
    const Given& help = named(Name::Help);
    const Given& version = named(Name::Version);
    const Given& report = named(Name::Report);
    const Given& search = named(Name::Search);
    const Given& to = named(Name::To);
    const Given& from = named(Name::From);
    const Given& output = named(Name::Output);
    const Given& check = named(Name::Check);
    const Given& progress = named(Name::Progress);
    const Given& threads = named(Name::Threads);
    options.progress = progress.seen;
    const Given& format = named(Name::Format);
    const Given& count = named(Name::CountHits);
    const unsigned cores = SieveAhead::coresForThisMachine();
    // Wrong combinations are tested before any command is chosen, so they are refused even beside
    // --help: "--help --count" is a refusal, not a help text. Among commands that pass, --help
    // goes before --version, and both before the others.
    if ((format.seen || count.seen) && !search.seen) {
        read.refusal = tr("--format und --count gehören zu --search");
    } else if (format.seen && count.seen) {
        read.refusal = tr("--count schreibt nur die Zahl der Treffer, in keinem --format");
    } else if (format.seen && !formatNamed(format.values[0])) {
        read.refusal = tr("--format braucht text, numbers oder tsv, nicht „%s“", format.values[0]);
    } else if (threads.seen && !search.seen && !check.seen) {
        read.refusal = tr("--threads gehört zu --search und --check");
    } else if (threads.seen && !readWhole<unsigned>(threads.values[0], 1, cores, options.threads)) {
        read.refusal = tr("--threads braucht eine ganze Zahl von 1 bis %s (die Kerne, die das "
                          "Programm nutzen darf), nicht „%s“",
                          std::to_string(cores), threads.values[0]);
    } else if (check.seen && output.seen) {
        read.refusal = tr("--output gehört zu --search, nicht zu --check");
    } else if ((to.seen || from.seen || output.seen || progress.seen) && !search.seen &&
               !check.seen) {
        read.refusal = tr("--to, --from, --output und --progress gehören zu --search");
    } else if (search.seen && !to.seen) {
        read.refusal = tr("--search braucht --to L");
    } else if (help.seen) {
        options.command = Options::Command::Help;
    } else if (version.seen) {
        options.command = Options::Command::Version;
    } else if (report.seen) {
        options.command = Options::Command::Report;
        if (!readWhole<std::uint64_t>(report.values[0], 1,
                                      std::numeric_limits<std::uint64_t>::max(), options.n)) {
            read.refusal = tr("N muss eine ganze Zahl von 1 bis 18446744073709551615 sein, "
                              "nicht „%s“",
                              report.values[0]);
        }
    } else if (check.seen) {
        // L is read before A because it is the upper bound for A. Without --to, that bound is the
        // value checkTo already holds.
        options.command = Options::Command::Check;
        options.check = std::string(check.values[0]);
        if (options.check->empty()) {
            read.refusal = tr("FILE von --check muss ein Dateiname sein, nicht „“");
        } else if (to.seen &&
                   !readWhole<std::uint64_t>(to.values[0], 1, DivisorSumSieve::kLargestLimit,
                                             options.checkTo)) {
            read.refusal = tr("L muss eine ganze Zahl von 1 bis %s sein, nicht „%s“",
                              std::to_string(DivisorSumSieve::kLargestLimit), to.values[0]);
        } else if (from.seen && !readWhole<std::uint64_t>(from.values[0], 1, options.checkTo,
                                                          options.checkFrom)) {
            read.refusal =
                tr("A muss eine ganze Zahl von 1 bis L sein, nicht „%s“", from.values[0]);
        }
    } else if (search.seen) {
        options.command = Options::Command::Search;
        constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
        constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
        SearchRequest& request = options.search;
        if (!readRange(search.values[0], 0, kMost, true, request.k1, request.k1Span)) {
            read.refusal = tr("K1 muss eine ganze Zahl von 0 bis %s, ein Bereich LO..HI solcher "
                              "Zahlen oder * sein, nicht „%s“",
                              std::to_string(kMost), search.values[0]);
        } else if (!readRange(search.values[1], kLeast, kMost, false, request.k2, request.k2Span)) {
            read.refusal = tr("K2 muss eine ganze Zahl von %s bis %s oder ein Bereich LO..HI "
                              "solcher Zahlen sein, nicht „%s“",
                              std::to_string(kLeast), std::to_string(kMost), search.values[1]);
        } else if (request.k2Span >= SearchRequest::kMostK2Values) {
            // The span is one less than the count, so a span equal to the limit is already one
            // number too many.
            read.refusal = tr("Ein Bereich von K2 hat höchstens %s Zahlen, nicht „%s“",
                              std::to_string(SearchRequest::kMostK2Values), search.values[1]);
        } else if (request.ranges() && (request.k2 < -SearchRequest::kFarthestK2 ||
                                        request.k2 + static_cast<std::int64_t>(request.k2Span) >
                                            SearchRequest::kFarthestK2)) {
            // Both ends are held to the limit: k2 is LO, and k2 plus its span is HI again.
            read.refusal = tr("Mit einem Bereich liegt K2 zwischen -%s und %s, nicht „%s“",
                              std::to_string(SearchRequest::kFarthestK2),
                              std::to_string(SearchRequest::kFarthestK2), search.values[1]);
        } else if (!readWhole<std::uint64_t>(to.values[0], 1, DivisorSumSieve::kLargestLimit,
                                             request.to)) {
            read.refusal = tr("L muss eine ganze Zahl von 1 bis %s sein, nicht „%s“",
                              std::to_string(DivisorSumSieve::kLargestLimit), to.values[0]);
        } else if (from.seen &&
                   !readWhole<std::uint64_t>(from.values[0], 1, request.to, request.from)) {
            // `request.to` was read in the branch before, so A above L fails here.
            read.refusal =
                tr("A muss eine ganze Zahl von 1 bis L sein, nicht „%s“", from.values[0]);
        } else if (output.seen && output.values[0].empty()) {
            read.refusal = tr("FILE von --output muss ein Dateiname sein, nicht „“");
        } else {
            // Reached once all values have passed. The default start is 2, though --from accepts
            // 1: a search takes in 1 only when asked to.
            if (!from.seen) {
                request.from = 2;
            }
            if (output.seen) {
                options.output = std::string(output.values[0]);
            }
            if (format.seen) {
                // An unknown name was refused further up, so there is a format to dereference.
                request.format = *formatNamed(format.values[0]);
            }
            request.count = count.seen;
        }
    }
    return read;
}

} // namespace quandrelle
