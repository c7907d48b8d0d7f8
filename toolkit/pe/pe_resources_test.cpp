/*
 * Tests FindOffsetTableResource on images built by TPeImageFixture. One test checks that a
 * well-formed image gives the 44-byte resource at the section's raw offset plus the data offset.
 * Another checks that each of a set of damaged or foreign images raises EBuildError with a given
 * phrase. A third checks every prefix of a valid image. ErrorOf turns each outcome into a string,
 * so success and every failure can be compared the same way.
 */
#include "toolkit/pe/pe_resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/bytes.h"
#include "toolkit/errors/build_error.h"
#include "toolkit/pe/pe_image_fixture.h"

namespace vell {
namespace {

// Returns the EBuildError message, or "ok" when the table resource was found. Any other exception
// escapes and fails the test.
std::string ErrorOf(const std::string& image) {
  try {
    FindOffsetTableResource(image);
  } catch (const EBuildError& e) {
    return e.what();
  }
  return "ok";
}

TEST(PeResources, FindsTheTableResource) {
  TPeImageFixture fixture;
  fixture.ResourceData = std::string(44, 'T');
  const std::string image = fixture.Make();
  const TPeResourceLocation r = FindOffsetTableResource(image);
  EXPECT_EQ(r.FileOffset, TPeImageFixture::kRawOffset + TPeImageFixture::kData);
  EXPECT_EQ(r.Size, 44u);
  EXPECT_EQ(image.substr(r.FileOffset, r.Size), fixture.ResourceData);
}

TEST(PeResources, RejectsWhatIsNotTheLoader) {
  using Fix = TPeImageFixture;
  struct Case {
    const char* what;
    std::function<std::string()> image;
    const char* expected;
  } cases[] = {
      {"text file", [] { return std::string(300, 'x'); }, "no MZ header"},
      {"empty", [] { return std::string(); }, "no MZ header"},
      {"no PE signature",
       [] {
         std::string s = Fix().Make();
         s[Fix::kPeOffset] = 'N';
         return s;
       },
       "no PE signature"},
      {"PE header offset beyond the file",
       [] {
         std::string s = Fix().Make();
         // 0x3C is the MZ header field that holds the PE header offset. A value near 4 GiB must be
         // rejected before anything is read there.
         PutU32LE(&s[0x3C], 0xFFFFFFF0);
         return s;
       },
       "beyond the end of the file"},
      {"x64 machine", [] { Fix f; f.Machine = 0x8664; return f.Make(); }, "not i386"},
      {"PE32+ optional header", [] { Fix f; f.OptionalMagic = 0x20B; return f.Make(); }, "not PE32"},
      {"no resources", [] { Fix f; f.WithResourceDirectory = false; return f.Make(); }, "no resources"},
      {"other id", [] { Fix f; f.ResourceId = 11112; return f.Make(); }, "no resource 11111"},
      {"other type", [] { Fix f; f.ResourceType = 3; return f.Make(); }, "no resource 11111"},
      {"43 bytes", [] { Fix f; f.ResourceData.resize(43); return f.Make(); }, "is 43 bytes"},
      {"45 bytes", [] { Fix f; f.ResourceData.resize(45); return f.Make(); }, "is 45 bytes"},
      {"data RVA outside the sections",
       [] {
         std::string s = Fix().Make();
         // The first word of the resource data entry is its RVA. 0x9000 maps into no section of
         // the fixture.
         PutU32LE(&s[Fix::kRawOffset + Fix::kDataEntry], 0x9000);
         return s;
       },
       "outside the sections"},
      {"data size beyond the section",
       [] {
         std::string s = Fix().Make();
         // The second word is the data's size. Near 2^31, it puts the data's end far past its
         // section.
         PutU32LE(&s[Fix::kRawOffset + Fix::kDataEntry + 4], 0x7FFFFFFF);
         return s;
       },
       "outside the sections"},
      {"subdirectory offset beyond the tree",
       [] {
         std::string s = Fix().Make();
         // Offset 20 is the offset word of the root directory's first entry (16-byte header, then
         // 4-byte id). The high bit marks a subdirectory, and 0xFFF0 points past the tree.
         PutU32LE(&s[Fix::kRawOffset + 20], 0x8000FFF0);
         return s;
       },
       "beyond the end of the file"},
      {"section raw data beyond the file",
       [] { return Fix().Make().substr(0, Fix::kRawOffset + 0x20); },
       "beyond the end of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The streamed message runs ErrorOf a second time, but gtest only evaluates it when the check
    // fails.
    EXPECT_NE(ErrorOf(c.image()).find(c.expected), std::string::npos) << ErrorOf(c.image());
  }
}

// Every prefix of a valid image either fails cleanly or, once the resource
// is wholly inside, finds it; the sanitizers catch any read past the end.
TEST(PeResources, EveryTruncationFailsCleanly) {
  const std::string image = TPeImageFixture().Make();
  // The shortest prefix that holds the whole resource: raw offset plus data offset plus its 44
  // bytes.
  const size_t needed = TPeImageFixture::kRawOffset + TPeImageFixture::kData + 44;
  for (size_t n = 0; n < image.size(); ++n) {
    SCOPED_TRACE(n);
    // Success exactly from `needed` on means no check may require bytes after the resource data.
    EXPECT_EQ(ErrorOf(image.substr(0, n)) == "ok", n >= needed);
  }
}

}  // namespace
}  // namespace vell
