/*
 * Builds the private-directory descriptor twice through a lookup that can hide one function. It
 * checks the DACL text with and without the protected flag.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "sysutil/private_dir_security_win32.h"
#include "tests/support/dir_access_win32.h"

namespace vell {
namespace {

using vell::testing::DaclText;
using vell::testing::ProcessUserSid;

// Systems before Windows 2000 lack SetSecurityDescriptorControl: the same
// entries then, without the protection they have no use for.
TEST(PrivateDirectorySecurity, IsFullControlForSystemAdministratorsAndTheUser) {
  const std::string user = ProcessUserSid();
  ASSERT_EQ(user.rfind("S-1-5-", 0), 0u) << user;
  const std::string entries = "(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + user + ")";
  const struct {
    const char* Missing;
    std::string Dacl;
  } cases[] = {{"", "D:P" + entries}, {"SetSecurityDescriptorControl", "D:" + entries}};
  for (const auto& c : cases) {
    uint32_t error = 0;
    // The lookup returns null only for c.Missing; the empty name in the first case hides nothing.
    // Every other name goes on to Advapi32Function.
    const TLocalMemory<void> descriptor = BuildPrivateDirectorySecurity(
        [&](const char* name) { return std::strcmp(name, c.Missing) == 0 ? nullptr : Advapi32Function(name); },
        error);
    ASSERT_TRUE(descriptor) << "error " << error;
    EXPECT_EQ(DaclText(descriptor.Get()), c.Dacl) << c.Missing;
  }
}

}  // namespace
}  // namespace vell
