#pragma once

#include <cstdint>

namespace quiz {

// The program's random source: a 32-bit state, seeded once per run, drawing integers uniformly
// below a bound. The generator is Mulberry32, whose every seed gives a full-period sequence;
// draws use Lemire's multiply-and-reject method, so no bound is favoured by a modulo.
class Random {
public:
    explicit Random(std::uint32_t seed = 0) : state_(seed) {}

    void seed(std::uint32_t seed) { state_ = seed; }
    // Seeds from a reading of the steady high-resolution clock.
    void seedFromClock();

    // A value in [0, bound); a bound of 0 gives 0.
    std::uint32_t draw(std::uint32_t bound);

    std::uint32_t state() const { return state_; }

private:
    std::uint32_t next();

    std::uint32_t state_;
};

// The one random source of the process.
Random& processRandom();

} // namespace quiz
