// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the keyboard does beyond Qt's own handling: Enter or the space bar on
// a focused button clicks it when pressed, once however long the key is
// held; Ctrl+Q ends the program as the exit button does, the one
// desktop habit a window without a menu would otherwise lack. No button is a
// default button, so Enter in a text box runs nothing.

namespace quandrelle {

class Form1;

void handleKeyboard(Form1& window);

} // namespace quandrelle
