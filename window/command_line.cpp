// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.hpp"

#include "platform.hpp"

#include "arithmetic/divisor_sum_sieve.hpp"
#include "arithmetic/sieve_ahead.hpp"
#include "commands/command_line_search.hpp"
#include "window/identity.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace quandrelle {

namespace {

constexpr const char* kUsage =
    "Aufruf: %s [--help | --version | --report N | --search K1 K2 --to L [--from A]]\n";

void printVersion() {
    std::printf("%s %s\n"
                "Copyright 2026 The Quandrelle developers\n"
                "Lizenz GPL-3.0-or-later: GNU GPL Version 3 oder neuer "
                "<https://www.gnu.org/licenses/gpl-3.0.html>\n",
                kProgramName, kVersion);
}

void printHelp() {
    std::printf(kUsage, kProgramName);
    std::printf("\n"
                "%s: Teilersummen erforschen. Für eine Zahl n zeigt das Fenster die\n"
                "Primzahlpotenzen, S(n) = σ(n) − n und S(n) − n; bis 10.000.000 listet es\n"
                "alle n mit S(n) = k1·n + k2 (vollkommene Zahlen, Primzahlen, Zweierpotenzen …).\n"
                "Ohne Option öffnet sich das Fenster.\n"
                "\n"
                "  --help      diese Hilfe zeigen und beenden\n"
                "  --version   Version und Lizenz zeigen und beenden\n"
                "  --report N  den Bericht des Fensters für N schreiben, 1 ≤ N < 2^64\n"
                "  --search K1 K2 --to L [--from A]\n"
                "              alle n von A (sonst 2) bis L mit S(n) = K1·n + K2 auflisten,\n"
                "              ganzzahlig und exakt; K1 ≥ 0, L ≤ 10^14. Mit Strg+C\n"
                "              abbrechen (Status 130); auf einem Terminal zeigt die\n"
                "              Fehlerausgabe den Fortschritt.\n"
                "\n"
                "Beispiele:\n"
                "  %s --report 18446744073709551615\n"
                "  %s --search 2 0 --to 10000000000     (die 3-fach vollkommenen Zahlen)\n"
                "\n"
                "Das Fenster braucht eine grafische Sitzung, die Optionen --report und\n"
                "--search nicht. Das Programm liest und schreibt keine Dateien und behält\n"
                "keine Einstellungen.\n",
                kWindowTitle, kProgramName, kProgramName);
}

// Qt's own options, which go on to Qt; those that name a value take the
// next argument, or one joined by "=".
struct QtOption {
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

// How many arguments a Qt option at argv[i] takes in all, or 0 for none.
int qtOptionLength(std::string_view argument) {
    if (!argument.starts_with('-')) {
        return 0;
    }
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    for (const QtOption& option : kQtOptions) {
        if (argument == option.name) {
            return option.takesValue ? 2 : 1;
        }
        if (option.takesValue && argument.starts_with(option.name) &&
            argument.substr(option.name.size()).starts_with('=')) {
            return 1;
        }
    }
    return 0;
}

// A whole number in decimal digits, optionally with a minus sign (from_chars
// takes no plus sign), within [lowest, highest].
template <typename Integer>
bool readWhole(std::string_view text, Integer lowest, Integer highest, Integer& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value >= lowest &&
           value <= highest;
}

int refuse(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, why.c_str());
    std::fprintf(stderr, kUsage, kProgramName);
    return 2;
}

std::string quoted(std::string_view text) {
    return "„" + std::string(text) + "“";
}

} // namespace

std::optional<int> answerCommandLine(int argc, char* argv[]) {
    bool help = false;
    bool version = false;
    std::string_view report;    // N, or empty
    std::string_view search[2]; // K1 and K2, or empty
    std::string_view to;        // L
    std::string_view from;      // A
    bool searching = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The values an option takes, or a refusal when they are missing.
        const auto values = [&](int count) {
            if (i + count >= argc) {
                return false;
            }
            i += count;
            return true;
        };
        if (argument == "--help") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--report") {
            if (!report.empty() || searching) {
                return refuse("nur eine von --report und --search, und jede einmal");
            }
            if (!values(1)) {
                return refuse("--report braucht eine Zahl N");
            }
            report = argv[i];
        } else if (argument == "--search") {
            if (!report.empty() || searching) {
                return refuse("nur eine von --report und --search, und jede einmal");
            }
            if (!values(2)) {
                return refuse("--search braucht zwei Zahlen K1 und K2");
            }
            searching = true;
            search[0] = argv[i - 1];
            search[1] = argv[i];
        } else if (argument == "--to" || argument == "--from") {
            if (!values(1)) {
                return refuse(std::string(argument) + " braucht eine Zahl");
            }
            (argument == "--to" ? to : from) = argv[i];
        } else if (const int length = qtOptionLength(argument); length > 0) {
            if (length == 2 && !values(1)) {
                return refuse(std::string(argument) + " braucht einen Wert");
            }
        } else {
            return refuse(
                (argument.starts_with('-') ? "unbekannte Option " : "unerwartetes Wort ") +
                quoted(argument));
        }
    }
    if ((!to.empty() || !from.empty()) && !searching) {
        return refuse("--to und --from gehören zu --search");
    }
    if (searching && to.empty()) {
        return refuse("--search braucht --to L");
    }
    if (help || version) {
        platform::reachTerminal();
        if (help) {
            printHelp();
        } else {
            printVersion();
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!report.empty()) {
        std::uint64_t n = 0;
        if (!readWhole<std::uint64_t>(report, 1, std::numeric_limits<std::uint64_t>::max(), n)) {
            return refuse("N muss eine ganze Zahl von 1 bis 18446744073709551615 sein, nicht " +
                          quoted(report));
        }
        platform::reachTerminal();
        return reportToStream(n, stdout);
    }
    if (searching) {
        constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
        SearchRequest request;
        if (!readWhole<std::int64_t>(search[0], 0, kMost, request.k1)) {
            return refuse("K1 muss eine ganze Zahl von 0 bis " + std::to_string(kMost) +
                          " sein, nicht " + quoted(search[0]));
        }
        if (!readWhole<std::int64_t>(search[1], std::numeric_limits<std::int64_t>::min(), kMost,
                                     request.k2)) {
            return refuse("K2 muss eine ganze Zahl von " +
                          std::to_string(std::numeric_limits<std::int64_t>::min()) + " bis " +
                          std::to_string(kMost) + " sein, nicht " + quoted(search[1]));
        }
        if (!readWhole<std::uint64_t>(to, 1, DivisorSumSieve::kLargestLimit, request.to)) {
            return refuse("L muss eine ganze Zahl von 1 bis " +
                          std::to_string(DivisorSumSieve::kLargestLimit) + " sein, nicht " +
                          quoted(to));
        }
        if (from.empty()) {
            request.from = std::min<std::uint64_t>(2, request.to);
        } else if (!readWhole<std::uint64_t>(from, 1, request.to, request.from)) {
            return refuse("A muss eine ganze Zahl von 1 bis L sein, nicht " + quoted(from));
        }
        platform::reachTerminal();
        const std::atomic<bool>& interrupted = platform::catchInterrupt();
        return searchToStream(request, stdout, platform::isTerminal(stderr) ? stderr : nullptr,
                              interrupted, SieveAhead::helpersForThisMachine());
    }
    if (const char* why = platform::whyNoWindow(argc, argv)) {
        std::fprintf(stderr, "%s: %s\n", kProgramName, why);
        return 1;
    }
    return std::nullopt;
}

} // namespace quandrelle
