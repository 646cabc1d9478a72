// SPDX-License-Identifier: GPL-3.0-or-later
// An installed version's uninstaller that refuses, as one does while the
// program runs where the Setup did not see it: it changes nothing and ends
// with status 2. The Setup test puts it in place of the uninstaller that the
// Setup made, for the Setup to meet during an upgrade.
//
//   uninstall.exe /S _?=<folder>

int main() {
    return 2;
}
