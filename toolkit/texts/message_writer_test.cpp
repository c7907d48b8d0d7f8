/*
 * Checks BuildMessageData against the layout the loader reads: an 80-byte header of a 64-byte
 * NUL-padded signature, the text count, the total size, its bitwise complement and the CRC-32 of
 * the body, followed by each text ending in a NUL. A wrong count of texts or a text holding a NUL
 * is refused.
 */
#include "toolkit/texts/message_writer.h"

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/loader_messages.h"
#include "container/crc32.h"
#include "toolkit/errors/build_error.h"

namespace vell {
namespace {

TEST(BuildMessageDataTest, HeaderDescribesTheTexts) {
  std::vector<std::string> texts(kLoaderMessageCount);
  texts[0] = "first";
  texts[206] = "last\r\n";
  const std::string data = BuildMessageData(texts);
  // The texts left empty still take one NUL each, so 206 NULs follow "first": its own terminator
  // plus those of the 205 empty texts between index 0 and 206.
  const std::string body = "first" + std::string(206, '\0') + "last\r\n" + std::string(1, '\0');
  ASSERT_EQ(data.size(), 80 + body.size());
  // The 28-character signature is padded with 36 NULs to fill the first 64 bytes.
  EXPECT_EQ(data.substr(0, 64), "Vell Setup Messages (5.1.11)" + std::string(36, '\0'));
  EXPECT_EQ(GetU32LE(&data[64]), 207u);
  EXPECT_EQ(GetU32LE(&data[68]), data.size());
  EXPECT_EQ(GetU32LE(&data[72]), ~uint32_t(data.size()));
  EXPECT_EQ(GetU32LE(&data[76]), Crc32Of(body.data(), body.size()));
  EXPECT_EQ(data.substr(80), body);
}

TEST(BuildMessageDataTest, RejectsWhatTheLoaderCouldNotRead) {
  // An empty list and a count one below or one above the 207 texts are each refused.
  for (const size_t count : {0, 206, 208}) {
    EXPECT_THROW(BuildMessageData(std::vector<std::string>(count)), EBuildError) << count;
  }
  std::vector<std::string> texts(kLoaderMessageCount);
  texts[12] = std::string("a\0b", 3);
  try {
    BuildMessageData(texts);
    ADD_FAILURE() << "NUL accepted";
  } catch (const EBuildError& e) {
    EXPECT_STREQ(e.what(), "message 12 holds a NUL byte");
  }
}

}  // namespace
}  // namespace vell
