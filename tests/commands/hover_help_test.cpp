// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/controls.hpp"
#include "scripted_window.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace quandrelle::testing {
namespace {

// Sends a MouseMove for a control through the commands and reads the help line back from txtHilfe.
// The window starts with the limit 100, which is why the table expects n =100 for the search
// button. One window serves the whole table, so each text has to replace the one left by the
// control before it.
TEST(HelpLine, ShowsTheTextOfTheControlUnderTheMouse) {
    const std::pair<Control, const char*> texts[] = {
        {Control::Command1, "Einzelne Zahl untersuchen"},
        {Control::Command2, "Bildschirm löschen"},
        {Control::Command3, "Liste aller Treffer bis n =100 erstellen"},
        {Control::Command4, "+/- Schalter benutzen!"},
        {Control::Command6, "Abbruch des Suchvorgangs"},
        {Control::Command7, "Programm beenden"},
        {Control::Label2, "Hier das Sieb einstellen"},
        {Control::Text1, "Hier die gewünschte Zahl 0 < n < 100.000.000 eingeben"},
        {Control::txtAusgabe, "Ausgabebildschirm kann beschrieben und kopiert werden"},
        {Control::txtGrenze, "Empfehlung: Langsam hochfahren, da die Rechenzeit merklich wächst!"},
        {Control::txtK1, "+/- Schalter benutzen!"},
        {Control::txtK2, "Hier sind auch freihändige Eingaben erlaubt"},
    };
    ScriptedWindow window;
    for (const auto& [control, text] : texts) {
        window.hover(control);
        EXPECT_EQ(window.Text(Control::txtHilfe), text);
    }
}

TEST(HelpLine, SearchButtonNamesTheCurrentLimit) {
    ScriptedWindow window;
    // The scroll must come before the hover: the text names the limit in force when the mouse
    // arrives, here 10^4.
    window.scrollTo(4);
    window.hover(Control::Command3);
    EXPECT_EQ(window.Text(Control::txtHilfe), "Liste aller Treffer bis n =10000 erstellen");
}

TEST(HelpLine, ControlsWithoutHelpLeaveTheLineAlone) {
    ScriptedWindow window;
    // Puts a known text in the line first, so that a control that cleared or replaced it would
    // show.
    window.hover(Control::Text1);
    for (const Control control : {Control::Command5, Control::Label3, Control::Label4,
                                  Control::VScroll1, Control::txtHilfe}) {
        window.hover(control);
        EXPECT_EQ(window.Text(Control::txtHilfe),
                  "Hier die gewünschte Zahl 0 < n < 100.000.000 eingeben");
    }
    // Typed text gets no protection: the next control that has a help text replaces it.
    window.type(Control::txtHilfe, "getippt");
    window.hover(Control::Command7);
    EXPECT_EQ(window.Text(Control::txtHilfe), "Programm beenden");
}

} // namespace
} // namespace quandrelle::testing
