// The platform's result codes and their texts.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/Log.h"
#include "kit/net/APIErrorMessages.h"
#include "tests/support/GameFixture.h"

namespace {

using host::LogLevel;
using Tavrel::Net::APIErrorMessages;

struct CodeCase {
  std::int32_t code;
  const char* message;
};
constexpr CodeCase kCodes[] = {
    // code   message
    {10500, "Log in Successful"},
    {10501, "Missing required arguments"},
    {10502, "Database error"},
    {10503, "Invalid email address"},
    {10504, "Invalid password"},
    {10600, "Get profile successful"},
    {10601, "Missing required arguments"},
    {10602, "Database error"},
    {10603, "Invalid access token"},
    {10604, "Profile not found"},
    {10700, "Register game successful"},
    {10701, "Missing required arguments"},
    {10702, "Database error"},
    {10703, "Invalid access token"},
    {10704, "Game not found"},
    {10705, "Game already registered"},
    {10800, "Event send successful"},
    {10801, "Missing required arguments"},
    {10802, "Invalid arguments"},
    {10803, "Database error"},
    {10804, "Invalid access token"},
    {10805, "Game not registered"},
    {10806, "No game event schemas"},
    {10807, "Invalid game events"},
    {10900, "Token refresh successful"},
    {10901, "Missing required arguments"},
    {10902, "Database error"},
    {10903, "Ivalid access token"},
    {10904, "Invalid refresh token"},
    // outside the table
    {0, "Unknown Error Code"},
    {-10500, "Unknown Error Code"},
    {10505, "Unknown Error Code"},
    {10706, "Unknown Error Code"},
    {10808, "Unknown Error Code"},
    {10905, "Unknown Error Code"},
    {11000, "Unknown Error Code"},
    {105, "Unknown Error Code"},
};

class APIErrorMessagesTest : public ::testing::Test {
 protected:
  APIErrorMessagesTest() { jibtest::ResetProcessState(); }
  ~APIErrorMessagesTest() override { jibtest::ResetProcessState(); }
};

TEST_F(APIErrorMessagesTest, EveryCodeHasItsTextAndAnyOtherCodeIsUnknown) {
  APIErrorMessages::Init();
  ASSERT_TRUE(APIErrorMessages::initialized);
  std::size_t known = 0;
  for (const CodeCase& c : kCodes) {
    EXPECT_EQ(APIErrorMessages::GetErrorMessage(c.code), c.message) << c.code;
    if (std::string_view(c.message) != "Unknown Error Code") ++known;
  }
  EXPECT_EQ(APIErrorMessages::errorCodeDict->size(), known) << "the table holds exactly the codes above";
}

TEST_F(APIErrorMessagesTest, InitBuildsOnceAndUnInitEmptiesTheTable) {
  {
    host::LogCapture log;
    EXPECT_EQ(APIErrorMessages::GetErrorMessage(10702), "Unknown Error Code");
    EXPECT_TRUE(log.HasFragment(LogLevel::Warning, "before Init")) << "asking before Init is a caller's mistake";
  }
  APIErrorMessages::Init();
  (*APIErrorMessages::errorCodeDict)[10702] = "changed";
  APIErrorMessages::Init();
  EXPECT_EQ(APIErrorMessages::GetErrorMessage(10702), "changed") << "a second Init keeps the table it has";

  APIErrorMessages::UnInit();
  EXPECT_FALSE(APIErrorMessages::initialized);
  EXPECT_EQ(APIErrorMessages::GetErrorMessage(10500), "Unknown Error Code");
  APIErrorMessages::Init();
  EXPECT_EQ(APIErrorMessages::GetErrorMessage(10702), "Database error");
}

}  // namespace
