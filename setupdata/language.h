#pragma once
// Which language entry the loader speaks: chosen by name, by the user's
// language and the system's ANSI code page, or the first one.

#include <cstdint>
#include <functional>
#include <string>

#include "setupdata/setup_records.h"

namespace vell {

// Index into LanguageEntries of the entry whose texts are in
// LoaderMessages; -1 until the first successful activation.
extern int32_t ActiveLanguageIndex;
// That entry's LangId, which outlives the entries; 0 until then.
extern uint32_t ActiveLangId;

// Gives entry `index` and true, or false when there is no such entry.
using TLanguageEnumerator = std::function<bool(int32_t index, const TSetupLanguageEntry*& entry)>;

// The system facts the choice depends on; each is asked only when needed.
struct TLanguageEnvironment {
  std::function<uint32_t()> UILanguage;            // DetectUILanguage
  std::function<uint32_t()> UserDefaultLangId;     // GetUserDefaultLangID
  std::function<uint32_t()> AnsiCodePage;          // GetACP
  std::function<bool(uint32_t)> IsValidCodePage;  // asked only where GetACP is 65001
};

// The entry of the loader's LanguageEntries.
bool EnumLanguageEntry(int32_t index, const TSetupLanguageEntry*& entry);

// Equality of language names: same length, bytes equal once a-z are
// mapped to A-Z; nothing else is folded.
bool SameLanguageName(const std::string& a, const std::string& b);

// The entry to start with: the first whose LangName equals `name`; else,
// for the identifier that `detectMode` selects (0 UI language, 1 user
// default, other: none), the first exact LangId match, then the first
// primary-language match, each only for an entry whose CodePage is 0 or the
// ANSI code page, or, where the ANSI code page is UTF-8 (65001), one that
// the system can convert; else 0.
int32_t ChooseLanguageEntry(const TLanguageEnumerator& enumerate, uint8_t detectMode, const std::string& name,
                            const TLanguageEnvironment& environment);

// Loads the messages of entry `index` and makes it the active one. Negative,
// out-of-range and already active indexes are ignored; when the message data
// fails its checks the built-in corruption error propagates and the active
// index stays.
void ActivateLanguage(int32_t index);

// True for a language written right to left, by its primary language
// (Arabic, Hebrew, Persian, Urdu, Pashto, Sindhi, Uyghur, Syriac, Divehi,
// Yiddish, Central Kurdish); Sindhi of India is written in Devanagari.
bool IsRightToLeftLanguage(uint32_t langId);

// A registry language text: one or more hex digits and nothing else, the
// value accumulated while it stays at most 0x0FFFFFFF before each digit.
// Returns 0 for any other text.
uint32_t ParseHexLanguageText(const std::string& text);

#ifdef _WIN32
// The user-interface language: GetUserDefaultUILanguage where the system has
// it, else the locale stored in the registry; 0 when unknown.
uint32_t DetectUILanguage();
// The registry part of the detection, used where GetUserDefaultUILanguage is
// missing: the default user's locale on NT, the resource locale elsewhere.
uint32_t RegistryUILanguage(bool ntPlatform);

// What every box of the active language's texts adds to its flags:
// MB_RTLREADING | MB_RIGHT for a language written right to left, else
// nothing (and nothing before the first activation).
uint32_t ActiveLanguageBoxFlags();

// The facts of the running system.
TLanguageEnvironment SystemLanguageEnvironment();

// Chooses among the loader's LanguageEntries with SetupHeader's
// LangDetectMode and the /Lang= value (empty: not given), and activates it.
void SelectStartupLanguage(const std::string& langOptionValue);
#endif

}  // namespace vell
