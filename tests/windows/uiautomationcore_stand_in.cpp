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

extern "C" {

__declspec(dllexport) BOOL WINAPI UiaClientsAreListening() {
    return TRUE;
}

__declspec(dllexport) LRESULT WINAPI
    UiaReturnRawElementProvider(HWND /*window*/, WPARAM /*w*/, LPARAM /*l*/, void* /*provider*/) {
    return 0;
}

__declspec(dllexport) HRESULT WINAPI UiaHostProviderFromHwnd(HWND /*window*/, void** provider) {
    if (provider != nullptr) {
        *provider = nullptr;
    }
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseAutomationPropertyChangedEvent(void* /*provider*/, int /*property*/, VARIANT /*old*/,
                                           VARIANT /*now*/) {
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI UiaRaiseAutomationEvent(void* /*provider*/, int /*event*/) {
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseNotificationEvent(void* /*provider*/, int /*kind*/, int /*processing*/, BSTR text,
                              BSTR /*activity*/) {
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
