// The one address check: which addresses anything in the program may fetch, open or show.
#include <gtest/gtest.h>

#include "engine/net/WebAddress.h"

namespace {

struct AddressCase {
  const char* url;
  const char* problem;  // "" when accepted, else a fragment of why it is refused
};
constexpr AddressCase kAddresses[] = {
    // address                                 refused because
    {"http://127.0.0.1:8080/events",           ""},
    {"https://platform.example/events?k=v#f",  ""},
    {"HtTp://127.0.0.1/events",                ""},
    {"HTTPS://Platform.Example",               ""},
    {"https://user:pw@platform.example/",      ""},
    {"http://[::1]:9/v6",                      ""},
    {"http://host:/empty-port-is-default",     ""},
    {"http://host?query-right-after-host",     ""},
    {"http:///etc/passwd",                     "names no host"},
    {"https:///path",                          "names no host"},
    {"http://",                                "names no host"},
    {"http://user:pw@/x",                      "names no host"},
    {"http://:8080/",                          "names no host"},
    {"http://?q",                              "names no host"},
    {"http://\\\\host/",                       "names no host"},
    {"http://[::1/",                           "unclosed '['"},
    {"http://[::1]x/",                         "after its bracketed host"},
    {"http://host:80a/",                       "port"},
    {"http://host:99999/",                     "port"},
    {"http:host/path",                         "not an absolute http or https address"},
    {"https:/host",                            "not an absolute http or https address"},
    {"//host/path",                            "not an absolute http or https address"},
    {"127.0.0.1/events",                       "not an absolute http or https address"},
    {"file:///etc/passwd",                     "scheme 'file' refused"},
    {"ftp://host/file",                        "scheme 'ftp' refused"},
    {"javascript:alert(1)",                    "scheme 'javascript' refused"},
    {"http://host/\r\nHost: elsewhere",        "control character"},
    {"http://host/\x7f",                       "control character"},
    {"",                                       "empty"},
};

TEST(WebAddressCheck, OnlyAbsoluteHttpAndHttpsAddressesThatNameAHostPass) {
  for (const AddressCase& c : kAddresses) {
    const std::string why = host::WebAddressProblem(c.url);
    if (*c.problem == '\0') {
      EXPECT_EQ(why, "") << c.url;
    } else {
      EXPECT_NE(why.find(c.problem), std::string::npos) << c.url << " -> " << why;
    }
    EXPECT_EQ(host::IsWebAddress(c.url), *c.problem == '\0') << c.url;
  }
}

TEST(WebAddressCheck, TheReasonQuotesNoMoreThanAShortScheme) {
  const std::string why = host::WebAddressProblem("x\n[error]forged" + std::string(5000, 'a') + ":rest");
  EXPECT_EQ(why.find('\n'), std::string::npos) << why;
  EXPECT_LT(why.size(), 120u) << why;
}

}  // namespace
