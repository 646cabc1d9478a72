// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.hpp"

#include "platform.hpp"

#include "window/identity.hpp"

#include <cstdio>
#include <cstring>

namespace quandrelle {

namespace {

void printVersion() {
    std::printf("%s %s\n"
                "Copyright 2026 The Quandrelle developers\n"
                "Lizenz GPL-3.0-or-later: GNU GPL Version 3 oder neuer "
                "<https://www.gnu.org/licenses/gpl-3.0.html>\n",
                kProgramName, kVersion);
}

void printHelp() {
    std::printf("Aufruf: %s [--help | --version]\n"
                "\n"
                "%s: Teilersummen erforschen. Für eine Zahl n zeigt das Fenster die\n"
                "Primzahlpotenzen, S(n) = σ(n) − n und S(n) − n; bis 10.000.000 listet es\n"
                "alle n mit S(n) = k1·n + k2 (vollkommene Zahlen, Primzahlen, Zweierpotenzen …).\n"
                "\n"
                "  --help      diese Hilfe zeigen und beenden\n"
                "  --version   Version und Lizenz zeigen und beenden\n"
                "\n"
                "Das Programm braucht eine grafische Sitzung. Es liest und schreibt keine\n"
                "Dateien und behält keine Einstellungen.\n",
                kProgramName, kWindowTitle);
}

} // namespace

std::optional<int> answerCommandLine(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const bool version = std::strcmp(argv[i], "--version") == 0;
        if (version || std::strcmp(argv[i], "--help") == 0) {
            platform::reachTerminal();
            if (version) {
                printVersion();
            } else {
                printHelp();
            }
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    if (const char* why = platform::whyNoWindow(argc, argv)) {
        std::fprintf(stderr, "%s: %s\n", kProgramName, why);
        return 1;
    }
    return std::nullopt;
}

} // namespace quandrelle
