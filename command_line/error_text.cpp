// SPDX-License-Identifier: GPL-3.0-or-later
#include "error_text.hpp"

#include "message_catalogue.hpp"

#include <cerrno>

namespace quandrelle {

namespace {

// Pairs errno values with German phrases and gives out the phrase for an error in the messages'
// language. The phrases stand in a constant table, only marked there for translation;
// knownErrorText() passes the one it finds through tr() at each call, so the table itself stays
// German whatever language is in use. Entries under an #ifdef are compiled in only where the
// system defines that name.
struct ErrorText {
    int error;
    const char* german;
};

// Those that C++ does not require are there where the system has them.
constexpr ErrorText kErrorTexts[] = {
    {ENOSPC, trMarked("Kein Platz mehr auf dem Gerät")},
    {EACCES, trMarked("Keine Berechtigung")},
    {EPERM, trMarked("Vorgang nicht erlaubt")},
    {ENOENT, trMarked("Datei oder Verzeichnis nicht gefunden")},
    {EISDIR, trMarked("Ist ein Verzeichnis")},
    {ENOTDIR, trMarked("Ist kein Verzeichnis")},
    {EROFS, trMarked("Dateisystem nur lesbar")},
    {EEXIST, trMarked("Datei existiert bereits")},
    {EIO, trMarked("Ein-/Ausgabefehler")},
    {EFBIG, trMarked("Datei zu groß")},
    {EMFILE, trMarked("Zu viele offene Dateien")},
    {ENFILE, trMarked("Zu viele offene Dateien im System")},
    {ENAMETOOLONG, trMarked("Dateiname zu lang")},
    {EPIPE, trMarked("Unterbrochene Pipe")},
    {EBUSY, trMarked("Gerät oder Ressource belegt")},
    {EAGAIN, trMarked("Ressource vorübergehend nicht verfügbar")},
    {ENOMEM, trMarked("Kein Speicher mehr verfügbar")},
    {EINVAL, trMarked("Ungültiges Argument")},
    {ENXIO, trMarked("Gerät oder Adresse nicht gefunden")},
    {ENODEV, trMarked("Gerät nicht gefunden")},
    {EBADF, trMarked("Ungültiger Dateideskriptor")},
    {EINTR, trMarked("Unterbrochener Systemaufruf")},
    {ENOLCK, trMarked("Keine Sperren verfügbar")},
    {EXDEV, trMarked("Ungültige Verknüpfung über Gerätegrenzen")},
    {ENOTEMPTY, trMarked("Verzeichnis nicht leer")},
#ifdef EDQUOT
    {EDQUOT, trMarked("Plattenkontingent überschritten")},
#endif
#ifdef ELOOP
    {ELOOP, trMarked("Zu viele Ebenen symbolischer Verknüpfungen")},
#endif
#ifdef ETXTBSY
    {ETXTBSY, trMarked("Programmdatei in Benutzung")},
#endif
#ifdef ESTALE
    {ESTALE, trMarked("Veraltetes Datei-Handle")},
#endif
#ifdef ENOTSUP
    {ENOTSUP, trMarked("Vorgang nicht unterstützt")},
#endif
};

} // namespace

const char* knownErrorText(int error) {
    // Scans in table order and stops at the first match, so where a system gives two names the
    // same number, the earlier entry's phrase is used.
    for (const ErrorText& known : kErrorTexts) {
        // cppcheck-suppress useStlAlgorithm
        if (known.error == error) {
            return tr(known.german);
        }
    }
    // Callers must test for null before they make a string of the result.
    return nullptr;
}

} // namespace quandrelle
