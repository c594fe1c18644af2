// Outside text and addresses as the log shows them: nothing from outside can end a line, forge
// one, carry a secret into it or flood it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Utf8.h"
#include "tests/support/HostileTexts.h"

namespace {

using host::LogCapture;
using host::LogLevel;

TEST(LogExcerpt, HostileTextsBecomeOneHarmlessLine) {
  for (const jibtest::HostileText& c : jibtest::HostileTexts()) {
    LogCapture log;
    host::log::Warning("Player {} refused", host::log::Excerpt(c.text));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Player " + c.shown + " refused") << c.text;
  }
  EXPECT_EQ(host::log::Excerpt(""), "");
}

TEST(LogExcerpt, LongTextIsCutAtACharacterAndSaysHowMuchWasLeftOut) {
  const std::string reply = std::string(1 << 20, 'x');
  EXPECT_EQ(host::log::Excerpt(reply), std::string(200, 'x') + "...(1048376 more bytes)");
  EXPECT_EQ(host::log::Excerpt(std::string(200, 'y')), std::string(200, 'y')) << "exactly the limit is not cut";

  // "é" takes two bytes: it is shown whole or not at all.
  EXPECT_EQ(host::log::Excerpt("abcé", 4), "abc...(2 more bytes)");
  EXPECT_EQ(host::log::Excerpt("abcé", 5), "abcé");
  // Escapes stretch what is shown, but only the original bytes count against the limit.
  EXPECT_EQ(host::log::Excerpt(std::string(300, '\n')), [] {
    std::string s;
    for (int i = 0; i < 200; ++i) s += "\\n";
    return s + "...(100 more bytes)";
  }());
}

// Whatever the bytes, an excerpt is valid UTF-8 without a single control character or line break,
// and its length is bounded by the limit: each byte shown becomes at most a four-byte escape.
TEST(LogExcerpt, AnyBytesGiveOneBoundedLineOfPrintableUtf8) {
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> length(0, 400);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> pick(0, 5);
  const char* pieces[] = {"\xc2\x85", "\xe2\x80\xa8", "\xf0\x9f\x8f\x97", "\xed\xa0\x80", "\n", "é"};
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    const int n = length(random);
    while (static_cast<int>(text.size()) < n) {
      if (byte(random) < 32) text += pieces[pick(random)];
      else text += static_cast<char>(byte(random));
    }
    const std::string shown = host::log::Excerpt(text, 100);
    ASSERT_TRUE(host::IsValidUtf8(shown)) << shown;
    for (const char32_t c : host::DecodeUtf8(shown))
      ASSERT_FALSE(c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029)
          << "U+" << std::hex << static_cast<unsigned>(c) << " in " << shown;
    ASSERT_LE(shown.size(), 4 * 100 + std::string("...(400 more bytes)").size()) << shown;
    ASSERT_EQ(shown.find("more bytes)") != std::string::npos, text.size() > 100) << shown;
  }
}

struct AddressCase {
  std::string url;
  std::string shown;
};

TEST(LogAddress, CredentialsQueryAndFragmentNeverReachTheLog) {
  const AddressCase cases[] = {
      // address                                                  as the line shows it
      {"https://ads.example.com/pics/tray.png",                   "https://ads.example.com/pics/tray.png"},
      {"https://user:secret@ads.example.com/p.png?sig=abc#frag",  "https://ads.example.com/p.png"},
      {"HTTP://u@127.0.0.1:8080/events?token=t",                  "HTTP://127.0.0.1:8080/events"},
      {"https://a@b@host/x",                                      "https://host/x"},
      {"https://host/path@kept/too?q",                            "https://host/path@kept/too"},
      {"https://host#only-fragment",                              "https://host"},
      {"https://[::1]:9/v6?x",                                    "https://[::1]:9/v6"},
      {"http://user:pw@evil.example\\@good.example/",             "http://good.example/"},
      {"user:pw@host/path?k=v",                                   "host/path"},
      {"javascript:alert(1)//?x",                                 "javascript:alert(1)//"},
      {"file:///etc/passwd",                                      "file:///etc/passwd"},
      {"https://host/\n[error] forged?q",                         "https://host/\\n[error] forged"},
      {"",                                                        ""},
  };
  for (const AddressCase& c : cases) EXPECT_EQ(host::log::Address(c.url), c.shown) << c.url;
}

TEST(LogAddress, AHugeAddressIsCut) {
  const std::string url = "https://platform.example/" + std::string(100'000, 'a') + "?token=secret";
  const std::string shown = host::log::Address(url);
  EXPECT_EQ(shown, "https://platform.example/" + std::string(175, 'a') + "...(99825 more bytes)");
}

}  // namespace
