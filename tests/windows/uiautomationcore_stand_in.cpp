// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for Windows's uiautomationcore.dll, for testing under Wine what
// a screen reader would hear: it says that a client listens, answers the
// other entry points that Qt resolves as a system without a screen reader
// would, and writes the text of every UI Automation notification, one line
// each in UTF-8, to the file that QUANDRELLE_UIA_LOG names. Wine 8's own
// library has no notifications and says that no client listens.

#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The entry points are exported by name through the module definition
// file beside this one.
extern "C" {

BOOL WINAPI UiaClientsAreListening() {
    return TRUE;
}

LRESULT WINAPI UiaReturnRawElementProvider(HWND, WPARAM, LPARAM, void*) {
    return 0;
}

HRESULT WINAPI UiaHostProviderFromHwnd(HWND, void** provider) {
    if (provider != nullptr) {
        *provider = nullptr;
    }
    return S_OK;
}

HRESULT WINAPI UiaRaiseAutomationPropertyChangedEvent(void*, int, VARIANT, VARIANT) {
    return S_OK;
}

HRESULT WINAPI UiaRaiseAutomationEvent(void*, int) {
    return S_OK;
}

HRESULT WINAPI UiaRaiseNotificationEvent(void*, int, int, BSTR text, BSTR) {
    const char* log = std::getenv("QUANDRELLE_UIA_LOG");
    if (log == nullptr || text == nullptr) {
        return S_OK;
    }
    const int length = static_cast<int>(SysStringLen(text));
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), bytes, nullptr, nullptr);
    if (std::FILE* file = std::fopen(log, "ab")) {
        std::fprintf(file, "%s\n", utf8.c_str());
        std::fclose(file);
    }
    return S_OK;
}

} // extern "C"
