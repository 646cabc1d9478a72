// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.hpp"

#include "platform.hpp"

#include "command_line/message_catalogue.hpp"
#include "command_line/options.hpp"
#include "command_line/run.hpp"
#include "window/identity.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quandrelle {

namespace {

// Decides from the command line whether the program answers in the terminal or goes on to open its
// window. answerCommandLine has the arguments read first; a refusal, the help, the version, a
// report, a search or a check ends there with an exit status. Only a run that asks for the window
// reaches displayNamed, whose text serves both the test whether a window can open and the result
// handed to the caller. The usage text below is kept untranslated and goes through tr() at each
// use, since the help and the refusal of bad options both print it; its one %s takes the program's
// name.
constexpr const char* kUsage =
    trMarked("Aufruf: %s [--help | --version | --report N |\n"
             "        --search K1 K2 --to L [--from A] [--format F | --count]\n"
             "                 [--output FILE] [--progress] [--threads N] |\n"
             "        --check FILE [--from A] [--to L] [--progress] [--threads N]]\n");

// Joins the short usage and the long explanation, with an empty line between them.
std::string helpText() {
    // snprintf writes at most 255 characters and the terminating null here. A usage text that
    // grows, in any language, needs a larger buffer, or its end is cut off without an error.
    char usage[256];
    std::snprintf(usage, sizeof usage, tr(kUsage), kProgramName);
    // The long text holds five %s: the first takes the window's title, the other four the
    // program's name in the examples. Another example needs another argument at the end, and a
    // translation has to keep the same placeholders in the same order.
    return usage + std::string("\n") +
           tr("%s: Teilersummen erforschen. Für eine Zahl n zeigt das Fenster die\n"
              "Primzahlpotenzen, S(n) = σ(n) − n und S(n) − n; bis 10.000.000 listet es\n"
              "alle n mit S(n) = k1·n + k2 (vollkommene Zahlen, Primzahlen, Zweierpotenzen …).\n"
              "Ohne Option öffnet sich das Fenster.\n"
              "\n"
              "  --help      diese Hilfe zeigen und beenden\n"
              "  --version   Version und Lizenz zeigen und beenden\n"
              "  --report N  den Bericht des Fensters für N schreiben, 1 ≤ N < 2^64\n"
              "  --search K1 K2 --to L [--from A]\n"
              "              alle n von A (sonst 2) bis L mit S(n) = K1·n + K2 auflisten,\n"
              "              ganzzahlig und exakt; K1 ≥ 0, L ≤ 10^18. K1 und K2 dürfen\n"
              "              Bereiche LO..HI sein, K1 auch * (jedes k1 ≥ 0): ein Durchlauf\n"
              "              findet jedes Paar; K2 hat höchstens 20001 Werte. Mit Strg+C\n"
              "              abbrechen (Status 130); auf einem Terminal zeigt die\n"
              "              Fehlerausgabe den Fortschritt.\n"
              "  --format text|numbers|tsv\n"
              "              text: die Zeilen des Fensters (sonst); numbers: nur n, eine Zahl\n"
              "              je Zeile; tsv: eine Kopfzeile n, k1, k2, sigma, factors, dann\n"
              "              eine Zeile je Treffer, mit Tabulatoren, Faktoren wie 2^3*3*5\n"
              "  --count     nur die Zahl der Treffer schreiben; mit Bereichen zuerst eine\n"
              "              Zeile k1, k2, Treffer je Paar mit Treffern\n"
              "  --output FILE\n"
              "              die Zeilen der Suche in FILE, mit einem Journal FILE.journal\n"
              "              daneben: derselbe Befehl setzt eine unterbrochene Suche fort;\n"
              "              nur ein Lauf zugleich schreibt FILE\n"
              "  --progress  den Fortschritt auf der Fehlerausgabe zeigen, auch wo sie kein\n"
              "              Terminal ist\n"
              "  --threads N die Suche auf N Kernen, 1 ≤ N ≤ die Kerne, die das Programm\n"
              "              nutzen darf (sonst alle)\n"
              "  --check FILE [--from A] [--to L]\n"
              "              jeden Teil der Suche in FILE (oder die, die A bis L berühren)\n"
              "              neu sieben und mit FILE und seinem Journal vergleichen; nennt\n"
              "              jeden Teil, der nicht stimmt. Status 0: alle stimmen, 1: einer\n"
              "              nicht, 2: FILE enthält keine Suche\n"
              "\n"
              "Die Zahlen der Optionen stehen in Ziffern, ohne Leerzeichen, Komma oder\n"
              "Pluszeichen (K2 mit Minuszeichen, wo es negativ ist), oder exakt als 1e12,\n"
              "10^12 oder 2^64-1; ein Wert wie „1 000“, „12,5“ oder „1.5e9“ wird\n"
              "abgewiesen. Das Fenster liest nachsichtiger: die Zahl am\n"
              "Anfang seines Textes, Leerzeichen übergangen.\n"
              "\n"
              "Beispiele:\n"
              "  %s --report 18446744073709551615\n"
              "  %s --search 2 0 --to 10000000000     (die 3-fach vollkommenen Zahlen)\n"
              "  %s --search 1 -100..100 --to 1e12 --format tsv   (|σ(n) − 2n| ≤ 100)\n"
              "  %s --search '*' 0 --to 1e12         (die mehrfach vollkommenen Zahlen)\n"
              "\n"
              "Das Fenster braucht eine grafische Sitzung, die Optionen --report und\n"
              "--search nicht. Das Programm schreibt nur die Dateien von --output und\n"
              "behält keine Einstellungen. Auf einem Rechnerverbund sucht quandrelle-mpi.\n",
              kWindowTitle, kProgramName, kProgramName, kProgramName, kProgramName);
}

// The display the window is to appear on, as the user named it.
std::string displayNamed(const Options& options) {
    // The options come before the environment: a display given outright wins over one inside the
    // platform's name.
    if (options.display) {
        return "-display " + *options.display;
    }
    // A platform counts only when it carries "display=" itself; any other leaves the answer to the
    // environment variables below.
    if (options.platform && options.platform->find("display=") != std::string::npos) {
        return "-platform " + *options.platform;
    }
    // A variable that is set but empty counts as unset, so it never yields a bare "DISPLAY=".
    const auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value == nullptr || *value == '\0' ? std::string()
                                                  : std::string(variable) + "=" + value;
    };
    std::string display = named("WAYLAND_DISPLAY");
    const std::string x = named("DISPLAY");
    // With one of the two empty, joining them gives the other alone, or nothing when neither is
    // set. With both, WAYLAND_DISPLAY=wayland-0 and DISPLAY=:0 become "WAYLAND_DISPLAY=wayland-0,
    // DISPLAY=:0".
    return display.empty() || x.empty() ? display + x : display + ", " + x;
}

} // namespace

// The int is an exit status: the run is over. The string means that the window is to open, and
// names its display for messages.
std::variant<int, std::string> answerCommandLine(int argc, char* argv[]) {
    const ReadOptions read = readOptions(argc, argv, true);
    if (!read.refusal.empty()) {
        // Both the reason and the usage go to stderr, so output piped elsewhere stays free of
        // them.
        std::fprintf(stderr, "%s: %s\n", kProgramName, read.refusal.c_str());
        std::fprintf(stderr, tr(kUsage), kProgramName);
        return 2;
    }
    const Options& options = read.options;
    switch (options.command) {
    case Options::Command::Help:
        return printText(helpText(), kProgramName);
    case Options::Command::Version:
        return printText(versionText(kProgramName), kProgramName);
    case Options::Command::Report:
    case Options::Command::Search:
    case Options::Command::Check:
        return runReportOrSearch(options, kProgramName);
    // The one command that leaves the switch without returning; what follows is for the window
    // alone.
    case Options::Command::Window:
        break;
    }
    const std::string display = displayNamed(options);
    // A null answer means that nothing speaks against a window; otherwise it is the reason to
    // print. The second argument tells only whether some display was named, not which.
    if (const char* why = platform::whyNoWindow(options.platform, !display.empty())) {
        std::fprintf(stderr, "%s: %s\n", kProgramName, why);
        return 1;
    }
    // An empty name still arrives as the string alternative, so a caller has to ask which
    // alternative it holds, not whether the text is empty.
    return display;
}

} // namespace quandrelle
