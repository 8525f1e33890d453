/*
 * Picks a random top-left corner for the next jump.
 */
#include "Placement.h"

namespace quiz {

Place nextPlace(Random& random)
{
    // Left is drawn before top; swapping them changes the places a given seed yields.
    const auto left = static_cast<int>(random.draw(placementWidth));
    const auto top = static_cast<int>(random.draw(placementHeight));
    return {left, top};
}

} // namespace quiz
