// The door of the live map for the other machines of the local network: a request from
// one is served only with the run's secret. The link printed for a phone carries the
// secret as `?key=`; that first request gets a cookie holding it (HttpOnly, SameSite=Strict,
// named after the port and the run) and is sent on to the same page without the key, so that the
// key leaves the address bar; every later request carries the cookie. Wrong keys from one address
// are counted: after a few, that address is refused as too many for a while, so the secret cannot
// be guessed.
#pragma once

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace tlmaper {

// A new secret from the system's random source: 128 bits as 32 hexadecimal digits.
// Empty when the system gives no random bytes.
std::string NewSecret();

// Whether `a` and `b` are the same text, in a time that does not depend on where they
// differ.
bool SameSecret(const std::string& a, const std::string& b);

class SecretDoor {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int WrongKeysAllowed = 5;
  static constexpr auto RefusalTime = std::chrono::seconds(60);
  // Addresses remembered at once; past this, a new address is refused until room is made.
  static constexpr size_t AddressesKept = 1024;

  SecretDoor(std::string secret, int port);

  // For a request from another machine: true when it carries the secret in its cookie
  // and is to be served; otherwise `response` is the answer (the cookie and a redirect
  // for the right key, 403 without a key, 429 after too many wrong ones).
  bool Admit(const httplib::Request& request, httplib::Response& response,
             Clock::time_point now = Clock::now());

  const std::string& Secret() const { return secret_; }
  const std::string& CookieName() const { return cookieName_; }

 private:
  struct Tries {
    int wrong = 0;
    Clock::time_point refusedUntil{};
  };
  // Counts a wrong key or cookie from `address`; true when the address is now refused.
  bool CountWrong(const std::string& address, Clock::time_point now);
  bool IsRefused(const std::string& address, Clock::time_point now);

  const std::string secret_;
  const std::string cookieName_;
  std::mutex mutex_;
  std::map<std::string, Tries> tries_;
};

}  // namespace tlmaper
