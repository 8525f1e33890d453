#pragma once

#include "Random.h"

namespace quiz {

// Where "Да" may land, in client pixels of the prompt: its left edge below 140, its top edge
// below 100. With the button's 57 x 25 pixels that keeps it inside the 204 x 135 client area.
inline constexpr int placementWidth = 140;
inline constexpr int placementHeight = 100;

struct Place {
    int left;
    int top;
};

// One jump: draws the left edge first, then the top edge. Where the pointer is plays no part.
Place nextPlace(Random& random);

} // namespace quiz
