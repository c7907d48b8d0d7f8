#include <gtest/gtest.h>
#include <windows.h>

#include "sysutil/private_dir_security_win32.h"
#include "tests/support/dir_access_win32.h"

namespace vell {
namespace {

using vell::testing::DaclText;
using vell::testing::ProcessUserSid;

TEST(PrivateDirectorySecurity, IsProtectedFullControlForSystemAdministratorsAndTheUser) {
  const std::string user = ProcessUserSid();
  ASSERT_EQ(user.rfind("S-1-5-", 0), 0u) << user;
  uint32_t error = 0;
  const TLocalMemory<void> descriptor = BuildPrivateDirectorySecurity(Advapi32Function, error);
  ASSERT_TRUE(descriptor) << "error " << error;
  EXPECT_EQ(DaclText(descriptor.Get()), "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + user + ")");
}

}  // namespace
}  // namespace vell
