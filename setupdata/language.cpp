/*
 * Picks the language the loader's messages are shown in, and loads that language's texts.
 * ChooseLanguageEntry walks the entries through an enumerator. It tries a given name first, then a
 * detected language identifier under the code-page rule of CodePageFits, and otherwise falls back
 * to index 0. ActivateLanguage passes the chosen entry's message data to LoadLoaderMessages, and
 * only after that returns does it record the index, LangId and code page in the shared globals.
 * IsRightToLeftLanguage and ParseHexLanguageText are standalone helpers for language identifiers.
 */
#include "setupdata/language.h"

#include "setupdata/messages.h"

namespace vell {

// Assigned only after LoadLoaderMessages returns, so a throw during loading keeps the previous
// value.
int32_t ActiveLanguageIndex = -1;
uint32_t ActiveLangId = 0;

namespace {

// Folds only the bytes a-z. Bytes from 0x80 up pass through unchanged, so 0xC4 and 0xE4 stay
// different.
uint8_t UpperAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - ('a' - 'A')) : c; }

constexpr uint32_t kUtf8CodePage = 65001;

// Example: an entry with code page 932 fits a 932 system and fails on a 1252 system. On a 65001
// system it fits only if IsValidCodePage(932) is true. IsValidCodePage is never called on any
// other system.
bool CodePageFits(const TSetupLanguageEntry& entry, const TLanguageEnvironment& environment) {
  const uint32_t codePage = entry.CodePage();
  if (codePage == 0) return true;
  const uint32_t ansiCodePage = environment.AnsiCodePage();
  if (codePage == ansiCodePage) return true;
  // A UTF-8 system is no language's own: its boxes show any code page the
  // system converts.
  return ansiCodePage == kUtf8CodePage && environment.IsValidCodePage(codePage);
}

// Asks for indexes 0, 1, 2 and so on until the enumerator returns false. The enumerator must set
// `entry` whenever it returns true. Returns -1 when no entry qualifies, including when there are
// no entries.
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
  // Rejects negative indexes before the size comparison, so a negative index never reaches
  // size_t(index).
  if (index < 0 || index >= LanguageEntryCount()) return false;
  entry = &LanguageEntries[size_t(index)];
  return true;
}

bool SameLanguageName(const std::string& a, const std::string& b) {
  // Comparing lengths first rejects "ja" against "jap" without a scan. Embedded NUL bytes are
  // compared like any other byte.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(uint8_t(a[i])) != UpperAscii(uint8_t(b[i]))) return false;
  }
  return true;
}

int32_t ChooseLanguageEntry(const TLanguageEnumerator& enumerate, uint8_t detectMode, const std::string& name,
                            const TLanguageEnvironment& environment) {
  // An empty name skips the name search, and no environment function has been called by this
  // point.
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
  // Only the low 16 bits count, so 0x50407 is treated as 0x0407.
  const uint32_t langId = detected & 0xFFFF;
  // Index 0 is returned even when there are no entries, and ActivateLanguage ignores that
  // out-of-range index.
  if (langId == 0) return 0;
  int32_t found = FirstEntryWhere(
      enumerate, [&](const TSetupLanguageEntry& e) { return e.LangId() == langId && CodePageFits(e, environment); });
  if (found >= 0) return found;
  // Example: for detected 0x0807 there is no exact entry, but 0x0807 & 0x3FF = 0x007 equals the
  // value for an entry with 0x0407.
  found = FirstEntryWhere(enumerate, [&](const TSetupLanguageEntry& e) {
    return (e.LangId() & 0x3FF) == (langId & 0x3FF) && CodePageFits(e, environment);
  });
  return found >= 0 ? found : 0;
}

void ActivateLanguage(int32_t index) {
  if (index < 0 || index >= LanguageEntryCount() || index == ActiveLanguageIndex) return;
  // The messages are loaded before any global changes, so a corruption throw leaves the index,
  // LangId and code page as they were.
  const std::string& data = LanguageEntries[size_t(index)].MessageData();
  LoadLoaderMessages(data.data(), data.size());
  ActiveLanguageIndex = index;
  ActiveLangId = LanguageEntries[size_t(index)].LangId();
  LoaderMessagesCodePage = LanguageEntries[size_t(index)].CodePage();
}

bool IsRightToLeftLanguage(uint32_t langId) {
  // Primary languages: Arabic, Hebrew, Urdu, Persian, Yiddish, Sindhi,
  // Syriac, Pashto, Divehi, Uyghur, Central Kurdish.
  static constexpr uint16_t kRightToLeft[] = {0x01, 0x0D, 0x20, 0x29, 0x3D, 0x59, 0x5A, 0x63, 0x65, 0x80, 0x92};
  // Sindhi of India (0x0459) is written in Devanagari, from left to right.
  constexpr uint32_t kSindhiDevanagari = 0x0459;
  // Tested on the full low 16 bits before masking, because Sindhi 0x0859 shares the primary value
  // 0x59 and must stay right to left.
  if ((langId & 0xFFFF) == kSindhiDevanagari) return false;
  const uint32_t primary = langId & 0x3FF;
  for (const uint16_t rightToLeft : kRightToLeft)
    if (primary == rightToLeft) return true;
  return false;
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
    // Above 0x0FFFFFFF the shift would drop high bits. "FFFFFFFF" passes because the value is
    // 0x0FFFFFF before its last digit. "100000000" fails at its ninth digit, where the value has
    // reached 0x10000000. Leading zeros never count against this limit.
    if (value > 0x0FFFFFFFu) return 0;
    value = value << 4 | digit;
  }
  return value;
}

}  // namespace vell
