// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words for the errors a user of the command line meets (a full disk, a
// file that may not be written, one that is not there …) in the language of
// the messages they stand in: the system's own words are English on a
// machine without German locales, and on Windows, in the middle of a German
// line.

namespace quandrelle {

// The errno value in the messages' language, German or glibc's English; null
// for an error not among them, which the system's words then name.
const char* knownErrorText(int error);

} // namespace quandrelle
