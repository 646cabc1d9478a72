// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.hpp"
#include "commands/controls.hpp"
#include "commands/window_operations.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace quandrelle {

// Supplies the help line. helpText() maps a control to its text without touching the window;
// showHelp() fetches the limit where it is needed and writes the result to txtHilfe. A control
// without a text leaves the line as it was.
std::optional<std::string> helpText(Control control, std::string_view limitText) {
    switch (control) {
    case Control::Command1:
        return "Einzelne Zahl untersuchen";
    case Control::Command2:
        return "Bildschirm löschen";
    case Control::Command3:
        // The limit goes in exactly as txtGrenze shows it, so any blank after "=" has to come from
        // that text.
        return "Liste aller Treffer bis n =" + std::string(limitText) + " erstellen";
    // The "+" and "-" buttons share the text of the box they change.
    case Control::Command4:
    case Control::txtK1:
        return "+/- Schalter benutzen!";
    case Control::Command6:
        return "Abbruch des Suchvorgangs";
    case Control::Command7:
        return "Programm beenden";
    case Control::Label2:
        return "Hier das Sieb einstellen";
    case Control::Text1:
        return "Hier die gewünschte Zahl 0 < n < 100.000.000 eingeben";
    case Control::txtAusgabe:
        return "Ausgabebildschirm kann beschrieben und kopiert werden";
    case Control::txtGrenze:
        return "Empfehlung: Langsam hochfahren, da die Rechenzeit merklich wächst!";
    case Control::txtK2:
        return "Hier sind auch freihändige Eingaben erlaubt";
    // Nothing is not the same as an empty string, which showHelp() would write, blanking the help
    // line.
    default:
        return std::nullopt;
    }
}

void Commands::showHelp(Control control) {
    // Only the search button's text depends on the window; the others need
    // no read of txtGrenze.
    const std::string limit =
        control == Control::Command3 ? window_.Text(Control::txtGrenze) : std::string();
    if (auto text = helpText(control, limit)) {
        window_.SetText(Control::txtHilfe, *text);
    }
}

} // namespace quandrelle
