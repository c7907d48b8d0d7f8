/*
 * Supplies the real system's facts to the portable language choice. DetectUILanguage uses
 * GetUserDefaultUILanguage when kernel32 exports it, otherwise a registry locale text parsed by
 * ParseHexLanguageText. SystemLanguageEnvironment wraps each query in a lambda, so a query runs
 * only when ChooseLanguageEntry needs it. SelectStartupLanguage chains the choice and
 * ActivateLanguage, and ActiveLanguageBoxFlags reads the ActiveLangId that activation left behind.
 */
#include <windows.h>

#include "base/platform_win32.h"
#include "base/system_function_win32.h"
#include "setupdata/language.h"
#include "setupdata/registry_win32.h"

namespace vell {

namespace {

std::string RegistryLocaleText(HKEY rootKey, const char* subKey, const char* valueName) {
  std::string text;
  TRegKey key;
  // An unopenable key gives empty text, which ParseHexLanguageText turns into 0.
  if (OpenRegKey(rootKey, subKey, key) != ERROR_SUCCESS) return text;
  QueryRegString(key.get(), valueName, text);
  return text;
}

}  // namespace

uint32_t DetectUILanguage() {
  using TGetUILanguage = LANGID(WINAPI*)();
  // Looked up by name: systems before Windows 2000 lack it.
  const auto getUILanguage = reinterpret_cast<TGetUILanguage>(Kernel32Function("GetUserDefaultUILanguage"));
  if (getUILanguage) return getUILanguage();
  return RegistryUILanguage(IsNtPlatform());
}

uint32_t RegistryUILanguage(bool ntPlatform) {
  const std::string text =
      ntPlatform ? RegistryLocaleText(HKEY_USERS, ".DEFAULT\\Control Panel\\International", "Locale")
                 : RegistryLocaleText(HKEY_CURRENT_USER, "Control Panel\\Desktop\\ResourceLocale", "");
  return ParseHexLanguageText(text);
}

uint32_t ActiveLanguageBoxFlags() {
  return IsRightToLeftLanguage(ActiveLangId) ? MB_RTLREADING | MB_RIGHT : 0;
}

TLanguageEnvironment SystemLanguageEnvironment() {
  return {[] { return DetectUILanguage(); }, [] { return uint32_t(GetUserDefaultLangID()); },
          [] { return uint32_t(GetACP()); }, [](uint32_t codePage) { return IsValidCodePage(codePage) != FALSE; }};
}

void SelectStartupLanguage(const std::string& langOptionValue) {
  // A corruption exception from ActivateLanguage reaches the caller unchanged.
  ActivateLanguage(ChooseLanguageEntry(&EnumLanguageEntry, SetupHeader.LangDetectMode(), langOptionValue,
                                       SystemLanguageEnvironment()));
}

}  // namespace vell
