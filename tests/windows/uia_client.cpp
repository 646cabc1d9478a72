// SPDX-License-Identifier: GPL-3.0-or-later
// Asks a window for its UI Automation root, as a screen reader does when it
// meets a window: WM_GETOBJECT with UiaRootObjectId. Ends with 0 when the
// window was found.
//
//   uia_client.exe <window caption>

#include <windows.h>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        return 2;
    }
    HWND window = FindWindowA(nullptr, argv[1]);
    if (window == nullptr) {
        return 1;
    }
    constexpr LPARAM kUiaRootObjectId = -25;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_GETOBJECT, 0, kUiaRootObjectId, SMTO_BLOCK, 10000, &result);
    return 0;
}
