// The door for other machines: the key taken into a cookie, wrong keys counted per
// address and refused for a while, and the addresses the tool may be asked to serve.
#include "live/secret_door.h"

#include <gtest/gtest.h>

#include <string>

#include "live/lan_addresses.h"

namespace tlmaper {
namespace {

// A 32-character hex secret, the length NewSecret makes.
const std::string Secret = "0123456789abcdef0123456789abcdef";

// Any empty key or cookie is left off the request, so a request without either can be built.
httplib::Request From(const std::string& address, const std::string& key,
                      const std::string& cookie = "") {
  httplib::Request request;
  request.remote_addr = address;
  request.path = "/";
  if (!key.empty()) request.params.emplace("key", key);
  if (!cookie.empty()) request.headers.emplace("Cookie", cookie);
  return request;
}

// Admitted requests count as 200; otherwise the answer is the status Admit set on the response.
int Answer(SecretDoor& door, const httplib::Request& request, SecretDoor::Clock::time_point now) {
  httplib::Response response;
  return door.Admit(request, response, now) ? 200 : response.status;
}

// A right key in the query is not served directly. It answers 303 to /, setting the secret as a
// cookie whose name begins with the port.
TEST(SecretDoor, TheKeyBecomesACookieAndOnlyTheRightOneOpens) {
  SecretDoor door(Secret, 8642);
  const auto now = SecretDoor::Clock::now();
  httplib::Response entered;
  EXPECT_FALSE(door.Admit(From("10.0.0.2", Secret), entered, now));
  EXPECT_EQ(entered.status, 303);
  EXPECT_EQ(entered.get_header_value("Location"), "/");
  const std::string name = door.CookieName();
  EXPECT_TRUE(name.starts_with("tlmaper-8642-")) << name;
  EXPECT_EQ(entered.get_header_value("Set-Cookie"),
            name + "=" + Secret + "; Path=/; HttpOnly; SameSite=Strict");
  // The cookie is found among other cookies in the header. A cookie for another port, no key, a
  // shortened key and a lengthened cookie value are all refused with 403.
  EXPECT_EQ(Answer(door, From("10.0.0.2", "", "a=1; " + name + "=" + Secret), now), 200);
  EXPECT_EQ(Answer(door, From("10.0.0.2", "", "tlmaper-8643=" + Secret), now), 403);
  EXPECT_EQ(Answer(door, From("10.0.0.2", ""), now), 403);
  EXPECT_EQ(Answer(door, From("10.0.0.2", Secret.substr(1)), now), 403);
  EXPECT_EQ(Answer(door, From("10.0.0.2", "", name + "=" + Secret + "0"), now), 403);
  // No secret made: nothing opens, an empty key least of all.
  SecretDoor none("", 8642);
  EXPECT_EQ(Answer(none, From("10.0.0.2", "", none.CookieName() + "="), now), 403);
}

TEST(SecretDoor, APageLeftOpenFromAnEarlierRunDoesNotLockThePhoneOut) {
  SecretDoor earlier("ffffffffffffffffffffffffffffffff", 8642);
  SecretDoor door(Secret, 8642);
  // The cookie name depends on the secret as well as the port, so two runs on one port use
  // different cookies.
  EXPECT_NE(earlier.CookieName(), door.CookieName());
  const auto now = SecretDoor::Clock::now();
  const std::string stale = earlier.CookieName() + "=" + earlier.Secret();
  // Cookies of another run are not counted as wrong keys: three times the allowed number of them
  // still gives 403, never 429.
  for (int i = 0; i < 3 * SecretDoor::WrongKeysAllowed; ++i) {
    EXPECT_EQ(Answer(door, From("10.0.0.2", "", stale), now), 403);
  }
  // The right key is taken even with the stale cookie sent alongside.
  EXPECT_EQ(Answer(door, From("10.0.0.2", Secret, stale), now), 303);
}

TEST(SecretDoor, WrongKeysAreRefusedForAWhileFromThatAddressAlone) {
  SecretDoor door(Secret, 8642);
  auto now = SecretDoor::Clock::now();
  // The first WrongKeysAllowed - 1 wrong keys get 403; the next one reaches the limit and gets
  // 429.
  for (int i = 1; i < SecretDoor::WrongKeysAllowed; ++i) {
    EXPECT_EQ(Answer(door, From("10.0.0.2", "wrong"), now), 403);
  }
  EXPECT_EQ(Answer(door, From("10.0.0.2", "wrong"), now), 429);
  EXPECT_EQ(Answer(door, From("10.0.0.2", Secret), now), 429);  // even the right one
  EXPECT_EQ(Answer(door, From("10.0.0.3", Secret), now), 303);  // another address
  // Once RefusalTime has passed, the same address is admitted again.
  now += SecretDoor::RefusalTime;
  EXPECT_EQ(Answer(door, From("10.0.0.2", Secret), now), 303);
  // A right key clears the count.
  for (int i = 1; i < SecretDoor::WrongKeysAllowed; ++i) {
    EXPECT_EQ(Answer(door, From("10.0.0.2", "wrong"), now), 403);
  }
  EXPECT_EQ(Answer(door, From("10.0.0.2", Secret), now), 303);
  EXPECT_EQ(Answer(door, From("10.0.0.2", "wrong"), now), 403);
}

// Each call makes a new 32-character secret, and SameSecret is false for any difference in length,
// including against an empty text.
TEST(SecretDoor, SecretsAreNewAndComparedWhole) {
  const std::string first = NewSecret();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_NE(first, NewSecret());
  EXPECT_TRUE(SameSecret(first, first));
  EXPECT_FALSE(SameSecret(first, first.substr(0, 31)));
  EXPECT_FALSE(SameSecret("", first));
}

// Accepted: four dotted decimal parts of 0 to 255, not only private ranges. Refused: loopback, the
// all-zero address, three or five parts, a leading zero, 256, a trailing dot, IPv6, host names,
// file names and empty text.
TEST(LanAddresses, OnlyPlainNetworkAddressesAreTaken) {
  for (const char* address : {"192.168.1.20", "10.0.0.1", "172.16.0.255", "1.2.3.4"}) {
    EXPECT_TRUE(IsLanAddressText(address)) << address;
  }
  for (const char* address : {"127.0.0.1", "0.0.0.0", "192.168.1", "192.168.1.20.5", "192.168.01.2",
                              "256.1.1.1", "192.168.1.", "::1", "localhost", "world.xml", ""}) {
    EXPECT_FALSE(IsLanAddressText(address)) << address;
  }
}

}  // namespace
}  // namespace tlmaper
