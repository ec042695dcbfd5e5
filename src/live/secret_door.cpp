#include "live/secret_door.h"

#include <string_view>
#include <utility>

#include "live/system_random.h"

namespace tlmaper {
namespace {

constexpr size_t SecretBytes = 16;

// What a machine without the secret is shown, in every language of the map's page.
constexpr const char* LockedPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
    "<title>tlmaper</title></head><body>"
    "<p lang=\"en\">To see this map, scan the code shown on the computer that runs tlmaper.</p>"
    "<p lang=\"de\">Um diese Karte zu sehen, scanne den Code, den der Computer zeigt, auf dem "
    "tlmaper läuft.</p>"
    "<p lang=\"fr\">Pour voir cette carte, scannez le code affiché sur l’ordinateur où tourne "
    "tlmaper.</p>"
    "<p lang=\"es\">Para ver este mapa, escanea el código que muestra el ordenador donde se "
    "ejecuta tlmaper.</p>"
    "<p lang=\"pt-BR\">Para ver este mapa, escaneie o código mostrado no computador que executa "
    "o tlmaper.</p>"
    "<p lang=\"ru\">Чтобы увидеть эту карту, отсканируйте код на компьютере, где запущен "
    "tlmaper.</p>"
    "<p lang=\"pl\">Aby zobaczyć tę mapę, zeskanuj kod wyświetlony na komputerze, na którym "
    "działa tlmaper.</p>"
    "<p lang=\"ja\">この地図を見るには、tlmaper "
    "を実行しているコンピューターに表示されたコードを読み取ってください。</p>"
    "<p lang=\"zh-CN\">要查看此地图，请扫描运行 tlmaper 的电脑上显示的二维码。</p>"
    "</body></html>";

// The value of the cookie `name` in the request's Cookie headers, if any.
bool FindCookie(const httplib::Request& request, const std::string& name, std::string& value) {
  const size_t count = request.get_header_value_count("Cookie");
  for (size_t i = 0; i < count; ++i) {
    const std::string header = request.get_header_value("Cookie", i);
    std::string_view rest = header;
    while (!rest.empty()) {
      const size_t end = std::min(rest.find(';'), rest.size());
      std::string_view pair = rest.substr(0, end);
      rest.remove_prefix(std::min(end + 1, rest.size()));
      while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
      if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
        value = pair.substr(name.size() + 1);
        return true;
      }
    }
  }
  return false;
}

// The path to send a request on to once its key is taken: its own when plainly
// written, else the page's.
std::string PathWithoutKey(const std::string& path) {
  if (path.empty() || path.front() != '/') return "/";
  for (const char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '-' || c == '_';
    if (!plain) return "/";
  }
  return path;
}

void Refuse(httplib::Response& response, int status) {
  response.status = status;
  if (status == 429) response.set_header("Retry-After", "60");
  response.set_content(LockedPage, "text/html; charset=utf-8");
}

// The cookie's name: the port's, and a mark of this run, so that a page left open from
// an earlier run, whose cookie holds that run's secret, is not taken for a guess.
std::string CookieNameFor(int port) {
  return "tlmaper-" + std::to_string(port) + "-" + NewSecret().substr(0, 8);
}

}  // namespace

std::string NewSecret() {
  unsigned char bytes[SecretBytes];
  if (!FillFromSystemRandom(bytes, SecretBytes)) return {};
  constexpr const char* Digits = "0123456789abcdef";
  std::string secret;
  for (const unsigned char byte : bytes) {
    secret += Digits[byte >> 4];
    secret += Digits[byte & 15];
  }
  return secret;
}

bool SameSecret(const std::string& a, const std::string& b) {
  // The length of the secret is no secret; its digits are.
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

SecretDoor::SecretDoor(std::string secret, int port)
    : secret_(std::move(secret)), cookieName_(CookieNameFor(port)) {}

bool SecretDoor::IsRefused(const std::string& address, Clock::time_point now) {
  const auto found = tries_.find(address);
  if (found != tries_.end()) return now < found->second.refusedUntil;
  if (tries_.size() < AddressesKept) return false;
  // Full: the addresses no longer refused make room; with none, the newcomer waits.
  std::erase_if(tries_, [&](const auto& entry) { return now >= entry.second.refusedUntil; });
  return tries_.size() >= AddressesKept;
}

bool SecretDoor::CountWrong(const std::string& address, Clock::time_point now) {
  Tries& tries = tries_[address];
  if (now >= tries.refusedUntil && tries.refusedUntil != Clock::time_point{}) {
    tries = {};  // a refusal over starts the count again
  }
  if (++tries.wrong >= WrongKeysAllowed) tries.refusedUntil = now + RefusalTime;
  return now < tries.refusedUntil;
}

bool SecretDoor::Admit(const httplib::Request& request, httplib::Response& response,
                       Clock::time_point now) {
  if (secret_.empty()) {  // no secret could be made: nothing opens the door
    Refuse(response, 403);
    return false;
  }
  std::string cookie;
  const bool hasCookie = FindCookie(request, cookieName_, cookie);
  const bool hasKey = request.has_param("key");
  if (!hasCookie && !hasKey) {
    Refuse(response, 403);
    return false;
  }
  std::lock_guard lock(mutex_);
  const std::string& address = request.remote_addr;
  if (IsRefused(address, now)) {
    Refuse(response, 429);
    return false;
  }
  const bool right =
      hasKey ? SameSecret(request.get_param_value("key"), secret_) : SameSecret(cookie, secret_);
  if (!right) {
    Refuse(response, CountWrong(address, now) ? 429 : 403);
    return false;
  }
  tries_.erase(address);
  if (!hasKey) return true;
  response.status = 303;
  response.set_header("Location", PathWithoutKey(request.path));
  response.set_header("Set-Cookie",
                      cookieName_ + "=" + secret_ + "; Path=/; HttpOnly; SameSite=Strict");
  return false;
}

}  // namespace tlmaper
