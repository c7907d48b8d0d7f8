#include "setupdata/language.h"

#include "setupdata/messages.h"

namespace vell {

int32_t ActiveLanguageIndex = -1;
uint32_t ActiveLangId = 0;

namespace {

uint8_t UpperAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - ('a' - 'A')) : c; }

bool CodePageFits(const TSetupLanguageEntry& entry, const TLanguageEnvironment& environment) {
  return entry.CodePage() == 0 || entry.CodePage() == environment.AnsiCodePage();
}

template <class Predicate>
int32_t FirstEntryWhere(const TLanguageEnumerator& enumerate, Predicate qualifies) {
  const TSetupLanguageEntry* entry = nullptr;
  for (int32_t i = 0; enumerate(i, entry); ++i) {
    if (qualifies(*entry)) return i;
  }
  return -1;
}

}  // namespace

bool EnumLanguageEntry(int32_t index, const TSetupLanguageEntry*& entry) {
  if (index < 0 || index >= LanguageEntryCount()) return false;
  entry = &LanguageEntries[size_t(index)];
  return true;
}

bool SameLanguageName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(uint8_t(a[i])) != UpperAscii(uint8_t(b[i]))) return false;
  }
  return true;
}

int32_t ChooseLanguageEntry(const TLanguageEnumerator& enumerate, uint8_t detectMode, const std::string& name,
                            const TLanguageEnvironment& environment) {
  if (!name.empty()) {
    const int32_t byName =
        FirstEntryWhere(enumerate, [&](const TSetupLanguageEntry& e) { return SameLanguageName(e.LangName(), name); });
    if (byName >= 0) return byName;
  }
  uint32_t detected = 0;
  if (detectMode == 0) {
    detected = environment.UILanguage();
  } else if (detectMode == 1) {
    detected = environment.UserDefaultLangId();
  }
  const uint32_t langId = detected & 0xFFFF;
  if (langId == 0) return 0;
  int32_t found = FirstEntryWhere(
      enumerate, [&](const TSetupLanguageEntry& e) { return e.LangId() == langId && CodePageFits(e, environment); });
  if (found >= 0) return found;
  found = FirstEntryWhere(enumerate, [&](const TSetupLanguageEntry& e) {
    return (e.LangId() & 0x3FF) == (langId & 0x3FF) && CodePageFits(e, environment);
  });
  return found >= 0 ? found : 0;
}

void ActivateLanguage(int32_t index) {
  if (index < 0 || index >= LanguageEntryCount() || index == ActiveLanguageIndex) return;
  const std::string& data = LanguageEntries[size_t(index)].MessageData();
  LoadLoaderMessages(data.data(), data.size());
  ActiveLanguageIndex = index;
  ActiveLangId = LanguageEntries[size_t(index)].LangId();
}

bool IsRightToLeftLanguage(uint32_t langId) {
  constexpr uint32_t kArabic = 0x01, kHebrew = 0x0D, kUrdu = 0x20, kPersian = 0x29;
  const uint32_t primary = langId & 0x3FF;
  return primary == kArabic || primary == kHebrew || primary == kUrdu || primary == kPersian;
}

uint32_t ParseHexLanguageText(const std::string& text) {
  if (text.empty()) return 0;
  uint32_t value = 0;
  for (const char c : text) {
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = uint32_t(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = uint32_t(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = uint32_t(c - 'a' + 10);
    } else {
      return 0;
    }
    if (value > 0x0FFFFFFFu) return 0;
    value = value << 4 | digit;
  }
  return value;
}

}  // namespace vell
