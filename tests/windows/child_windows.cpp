// SPDX-License-Identifier: GPL-3.0-or-later
// Lists a window and the visible windows inside it, as any other program of
// the same desktop sees them, one a line in UTF-8, tab-separated: class,
// control id, style (hexadecimal), rectangle on the screen (left, top,
// right, bottom), text (at most 200 characters, line breaks as spaces) and,
// for a tree view, the height of its rows. The Setup test reads the pages of
// the Setup through it: which page shows, where its pictures and its list
// lie, whether the list has a horizontal scroll bar (its style's WS_HSCROLL)
// and what the description beside the list says. Ends with 1 when no
// window has that caption.
//
//   child_windows.exe <window caption>

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), converted.data(),
                        size, nullptr, nullptr);
    return converted;
}

void describe(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    wchar_t text[201] = {};
    GetWindowTextW(window, text, 201);
    std::wstring shown(text);
    for (wchar_t& character : shown) {
        if (character == L'\r' || character == L'\n' || character == L'\t') {
            character = L' ';
        }
    }
    RECT area{};
    GetWindowRect(window, &area);
    std::string rows;
    if (std::wstring(name) == WC_TREEVIEWW) {
        rows = std::to_string(SendMessageW(window, TVM_GETITEMHEIGHT, 0, 0));
    }
    std::printf("%s\t%d\t%08lx\t%ld %ld %ld %ld\t%s\t%s\n", utf8(name).c_str(),
                GetDlgCtrlID(window), static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)),
                area.left, area.top, area.right, area.bottom, utf8(shown).c_str(), rows.c_str());
}

BOOL CALLBACK describeVisible(HWND window, LPARAM) {
    if (IsWindowVisible(window) != FALSE) {
        describe(window);
    }
    return TRUE;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        return 2;
    }
    HWND window = FindWindowA(nullptr, argv[1]);
    if (window == nullptr) {
        return 1;
    }
    describe(window);
    EnumChildWindows(window, describeVisible, 0);
    return 0;
}
