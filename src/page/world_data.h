// The world as compact data for the page: the islands' and ships' numbers as
// little-endian binary in base64, and the islands' names, in one inert block. The page
// decodes it in place of scanning the marker lists, which stay in the page as they are.
#pragma once

#include <string>
#include <vector>

#include "page/page.h"
#include "save/world.h"

namespace tlmaper {

// The block's text, in lines joined by "\n":
//   tlmaper-world 1 ISLANDS SHIPS
//   base64 of the islands' x, then their y, then their difficulties (32-bit integers)
//   base64 of the islands' kinds, a byte each (1: town, 2: explored, both or neither),
//     marked as the page reads the town and explored lists
//   base64 of the ships' x, then their y, then their difficulties (32-bit integers)
//   the islands' names, escaped as in the lists, one a line, in island order.
// A name never holds a line break, as line breaks are escaped with the rest.
std::string WorldData(const std::vector<IslandRecord>& islands,
                      const std::vector<ShipRecord>& ships);

// Fills [WORLDDATA] with WorldData(islands, ships).
void FillWorldData(PageTemplate& page, const std::vector<IslandRecord>& islands,
                   const std::vector<ShipRecord>& ships);

}  // namespace tlmaper
