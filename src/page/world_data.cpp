#include "page/world_data.h"

#include <cstdint>

namespace tlmaper {
namespace {

constexpr char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Appends `bytes` in base64, padded with "=".
void AppendBase64(std::string& out, const std::vector<uint8_t>& bytes) {
  const size_t whole = bytes.size() / 3 * 3;
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < whole; i += 3) {
    const uint32_t group =
        (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += Base64Digits[(group >> 18) & 63];
    out += Base64Digits[(group >> 12) & 63];
    out += Base64Digits[(group >> 6) & 63];
    out += Base64Digits[group & 63];
  }
  const size_t rest = bytes.size() - whole;
  if (rest == 0) return;
  const uint32_t group =
      (uint32_t{bytes[whole]} << 16) | (rest == 2 ? uint32_t{bytes[whole + 1]} << 8 : 0);
  out += Base64Digits[(group >> 18) & 63];
  out += Base64Digits[(group >> 12) & 63];
  out += rest == 2 ? Base64Digits[(group >> 6) & 63] : '=';
  out += '=';
}

// Appends `value` as four little-endian bytes, whatever the machine's own order.
void PushInt32(std::vector<uint8_t>& bytes, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(bits >> shift));
}

// The x, y and difficulty of each record, as three runs of 32-bit integers.
template <typename Record>
std::vector<uint8_t> PositionsAndDifficulties(const std::vector<Record>& records) {
  std::vector<uint8_t> bytes;
  bytes.reserve(records.size() * 12);
  for (const Record& record : records) PushInt32(bytes, record.x);
  for (const Record& record : records) PushInt32(bytes, record.y);
  for (const Record& record : records) PushInt32(bytes, record.difficulty);
  return bytes;
}

// Marks `bit` in `kinds` as the page marks a town or an explored island from its plain
// marker list, which gives positions only: each marked island's mark goes to the first
// island at its position after the one marked before. Where islands share a position,
// the mark may so fall on another of them; the block gives exactly what the list gives.
void MarkAsListed(const std::vector<IslandRecord>& islands, bool IslandRecord::*isMarked,
                  uint8_t bit, std::vector<uint8_t>& kinds) {
  size_t next = 0;
  for (const IslandRecord& island : islands) {
    if (!(island.*isMarked)) continue;
    while (islands[next].x != island.x || islands[next].y != island.y) ++next;
    kinds[next++] |= bit;
  }
}

std::vector<uint8_t> IslandKinds(const std::vector<IslandRecord>& islands) {
  std::vector<uint8_t> kinds(islands.size(), 0);
  MarkAsListed(islands, &IslandRecord::isTown, 1, kinds);
  MarkAsListed(islands, &IslandRecord::isExplored, 2, kinds);
  return kinds;
}

}  // namespace

std::string WorldData(const std::vector<IslandRecord>& islands,
                      const std::vector<ShipRecord>& ships) {
  std::string data = "tlmaper-world 1 " + std::to_string(islands.size()) + ' ' +
                     std::to_string(ships.size()) + '\n';
  AppendBase64(data, PositionsAndDifficulties(islands));
  data += '\n';
  AppendBase64(data, IslandKinds(islands));
  data += '\n';
  AppendBase64(data, PositionsAndDifficulties(ships));
  for (const IslandRecord& island : islands) {
    data += '\n';
    AppendEscapedPageText(data, island.name);
  }
  return data;
}

void FillWorldData(PageTemplate& page, const std::vector<IslandRecord>& islands,
                   const std::vector<ShipRecord>& ships) {
  FillPlaceholder(page, "[WORLDDATA]", WorldData(islands, ships));
}

}  // namespace tlmaper
