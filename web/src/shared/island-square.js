// The square an island takes on the map, shared by everything that draws beside one or
// keeps clear of it.

// Half the side of an island's square, in world units: the bitmap draws a record at
// world (x, y) as the 9 x 9 pixels around pixel (2x, 2y).
export const HalfSquare = 2.25;
