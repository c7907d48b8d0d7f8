#include "setupdata/error_reporting.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "base/exceptions.h"
#include "base/loader_messages.h"
#include "base/system_error.h"
#include "container/offset_table.h"
#include "setupdata/messages.h"

namespace vell {
namespace {

struct TOddObject {};

// Restores every message and their code page when a test that sets some
// ends.
class ErrorTextTest : public ::testing::Test {
 protected:
  ~ErrorTextTest() override {
    LoaderMessages = Saved;
    LoaderMessagesCodePage = SavedCodePage;
  }
  std::array<std::string, kLoaderMessageCount> Saved = LoaderMessages;
  uint32_t SavedCodePage = LoaderMessagesCodePage;
};

std::string TextOf(const std::function<void()>& raise) {
  try {
    raise();
  } catch (...) {
    return CurrentExceptionText();
  }
  return "(nothing raised)";
}

TEST_F(ErrorTextTest, TextOfEachKindOfException) {
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[] { throw Exception("Access is denied"); }, "Access is denied."},
      {[] { throw Exception("Continue?"); }, "Continue?."},
      {[] { throw Exception("Stop!"); }, "Stop!"},
      {[] { throw Exception(""); }, ""},
      {[] { throw EOutOfMemory(); }, "Out of memory."},
      {[] { throw std::bad_alloc(); }, "Out of memory."},
      {[] { std::string().assign(std::string().max_size() + 1, 'x'); }, "Out of memory."},
      {[] { throw EFileError("The handle is invalid", 6); }, "The handle is invalid."},
      {[] { throw ECompressInternalError("lzma: 5"); }, "lzma: 5."},
      {[] { throw std::runtime_error("boom"); }, "std::runtime_error"},
      {[] { throw 42; }, "int"},
      {[] { throw TOddObject(); }, "vell::(anonymous namespace)::TOddObject"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextOf(c.first), c.second);
  EXPECT_EQ(CurrentExceptionText(nullptr), "[ExceptObject=nil]");
  EXPECT_EQ(CurrentExceptionText(), "[ExceptObject=nil]");  // outside any handler
}

TEST_F(ErrorTextTest, CorruptionSpeaksTheActiveLanguage) {
  EXPECT_EQ(TextOf(RaiseDataCorrupt), kBuiltInCorruptText);
  LoaderMessagesCodePage = 1252;
  LoaderMessages[MsgDataCorrupt] = "Die Setup-Dateien sind besch\xE4" "digt";
  EXPECT_EQ(TextOf(RaiseDataCorrupt), "Die Setup-Dateien sind besch\xC3\xA4" "digt.");
  // Read in the language's code page, the text ends in a full stop of its
  // own script.
  LoaderMessagesCodePage = 932;
  LoaderMessages[MsgDataCorrupt] = "\x83\x74\x83\x40\x83\x43\x83\x8B\x81\x42";  // ファイル。
  EXPECT_EQ(TextOf(RaiseDataCorrupt), "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x80\x82");
  // Message data that fails its checks can trust no message.
  EXPECT_EQ(TextOf(RaiseMessagesCorrupt), kBuiltInCorruptText);
}

// Only a text made from the language's messages takes its direction; the
// loader's English texts and the system's read left to right.
TEST_F(ErrorTextTest, OnlyTheLanguagesTextsSpeakIt) {
  LoaderMessages[MsgDataCorrupt] = "corrupt";
  LoaderMessages[MsgWin32ErrorFormat] = "%1: %2";
  const std::pair<std::function<void()>, bool> cases[] = {
      {RaiseDataCorrupt, true},
      {[] { RaiseWin32Failure(MsgTempExecFailed, 2); }, true},
      {RaiseMessagesCorrupt, false},
      {[] { throw EOutOfMemory(); }, false},
      {[] { throw std::bad_alloc(); }, false},
      {[] { throw EFileError("The handle is invalid", 6); }, false},
      {[] { throw ECompressInternalError("lzma: 5"); }, false},
      {[] { throw 42; }, false},
  };
  for (const auto& c : cases) {
    try {
      c.first();
    } catch (...) {
      EXPECT_EQ(SpeaksActiveLanguage(std::current_exception()), c.second) << CurrentExceptionText();
    }
  }
  LoaderMessages[MsgDataCorrupt].clear();
  try {
    RaiseDataCorrupt();
  } catch (...) {
    EXPECT_FALSE(SpeaksActiveLanguage(std::current_exception())) << "the built-in text";
  }
  EXPECT_FALSE(SpeaksActiveLanguage(nullptr));
}

}  // namespace
}  // namespace vell
