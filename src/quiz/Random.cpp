#include "Random.h"

#include <chrono>

namespace quiz {

void Random::seedFromClock()
{
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Fold the whole reading in: the low word alone repeats every few seconds.
    seed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

std::uint32_t Random::next()
{
    std::uint32_t z = (state_ += 0x6D2B79F5u);
    z = (z ^ (z >> 15)) * (z | 1u);
    z ^= z + (z ^ (z >> 7)) * (z | 61u);
    return z ^ (z >> 14);
}

std::uint32_t Random::draw(std::uint32_t bound)
{
    if (bound == 0)
        return 0;
    std::uint64_t product = std::uint64_t{next()} * bound;
    auto low = static_cast<std::uint32_t>(product);
    if (low < bound) {
        // Reject the few products that would make some values one draw more likely.
        const std::uint32_t threshold = -bound % bound;
        while (low < threshold) {
            product = std::uint64_t{next()} * bound;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

Random& processRandom()
{
    static Random random;
    return random;
}

} // namespace quiz
