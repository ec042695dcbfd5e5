// What making the map of a save failed at: the one-shot run says it in its message, and
// the live map tells its open pages.
#pragma once

namespace tlmaper {

enum class MapFailure {
  Read,   // the save could not be read (half-written, broken, not a save)
  Draw,   // its map is too large to draw
  Write,  // the bitmap or the page could not be written
};

}  // namespace tlmaper
