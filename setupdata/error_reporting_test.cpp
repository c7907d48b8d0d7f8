#include "setupdata/error_reporting.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "base/exceptions.h"
#include "base/loader_messages.h"
#include "container/offset_table.h"
#include "setupdata/messages.h"

namespace vell {
namespace {

struct TOddObject {};

// Restores every message when a test that sets some ends.
class ErrorTextTest : public ::testing::Test {
 protected:
  ~ErrorTextTest() override { LoaderMessages = Saved; }
  std::array<std::string, kLoaderMessageCount> Saved = LoaderMessages;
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
  LoaderMessages[MsgDataCorrupt] = "Die Setup-Dateien sind besch\xE4" "digt";
  EXPECT_EQ(TextOf(RaiseDataCorrupt), "Die Setup-Dateien sind besch\xE4" "digt.");
  // Message data that fails its checks can trust no message.
  EXPECT_EQ(TextOf(RaiseMessagesCorrupt), kBuiltInCorruptText);
}

}  // namespace
}  // namespace vell
