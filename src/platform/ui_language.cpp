/*
 * Keeps a process-wide language choice in an atomic, where -1 means unset; until one is stored,
 * each query asks the default locale again.
 */
#include "platform/ui_language.h"

#include <QLocale>
#include <atomic>

namespace orv {

namespace {
std::atomic<int> g_language{-1};
}

UiLanguage CurrentUiLanguage() {
    const int v = g_language.load();
    // English is 0 and Korean 1, so neither looks unset.
    if (v >= 0)
        return static_cast<UiLanguage>(v);
    return QLocale().language() == QLocale::Korean ? UiLanguage::Korean : UiLanguage::English;
}

void SetUiLanguage(UiLanguage language) {
    g_language.store(static_cast<int>(language));
}

const char* DefaultCodePage(UiLanguage language) {
    return language == UiLanguage::Korean ? "CP949" : "CP1252";
}

} // namespace orv
