// Page addresses: which ones the web view and the system browser accept, and the space encoding
// the web panel applies before loading.
#include <gtest/gtest.h>

#include <string>

#include "kit/web/WebAddress.h"

namespace {

using Tavrel::Lumbrix::WebAddress;

struct EncodeCase {
  const char* url;
  const char* encoded;
};
constexpr EncodeCase kEncode[] = {
    // address                                      loaded and stored as
    {"https://example.com/crane safety/site map",   "https://example.com/crane%20safety/site%20map"},
    {"https://example.com/a  b",                    "https://example.com/a%20%20b"},
    {"https://example.com/no-spaces?q=1&r=2#top",   "https://example.com/no-spaces?q=1&r=2#top"},
    {"https://example.com/already%20encoded x",     "https://example.com/already%20encoded%20x"},
    {"https://example.com/plus+sign/tab\tkept",     "https://example.com/plus+sign/tab\tkept"},
    {" ",                                           "%20"},
    {"",                                            ""},
};

TEST(WebAddress, OnlySpacesAreEncoded) {
  for (const EncodeCase& c : kEncode) EXPECT_EQ(WebAddress::EncodeSpaces(c.url), c.encoded) << c.url;
}

struct SchemeCase {
  const char* url;
  bool accepted;
};
constexpr SchemeCase kSchemes[] = {
    // address                                  opened or loaded
    {"https://example.com/",                    true},
    {"http://127.0.0.1:8080/page.html",         true},
    {"HTTPS://Example.com",                     true},
    {"https://example.com/a b",                 true},   // spaces are the browser's to encode
    {"ftp://example.com/file",                  false},
    {"file:///etc/passwd",                      false},
    {"javascript:alert(1)",                     false},
    {"mailto:someone@example.com",              false},
    {"xdg-open://x",                            false},
    {"--help",                                  false},  // never an option to the opener
    {"example.com",                             false},  // no scheme
    {"https:/example.com",                      false},
    {"http://",                                 false},  // no host
    {"https:///path",                           false},
    {"https://example.com/\nsecond line",       false},
    {"https://example.com/\x7f",                false},
    {" https://example.com",                    false},
    {"",                                        false},
};

TEST(WebAddress, OnlyAbsoluteHttpAndHttpsAddressesAreAccepted) {
  for (const SchemeCase& c : kSchemes) EXPECT_EQ(WebAddress::IsWebAddress(c.url), c.accepted) << c.url;
}

}  // namespace
