// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the window looks: the designed places of the controls, their colours,
// fonts and pictures, which control lies above which, and the tab order.

namespace quandrelle {

class Form1;

void applyAppearance(Form1& window);

} // namespace quandrelle
