#pragma once
// Interface language: Korean when the locale's language is ko, else English.
namespace orv {

enum class UiLanguage { English, Korean };

UiLanguage CurrentUiLanguage();
// Tests and the start-up code may fix the language for the whole process.
void SetUiLanguage(UiLanguage language);
// The code page device texts are written in: CP949 for Korean, CP1252 otherwise,
// unless the "Device/CodePage" setting names another.
const char* DefaultCodePage(UiLanguage language);

} // namespace orv
