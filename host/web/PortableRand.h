#pragma once
// The desktop's rand sequence anywhere: the additive feedback generator of the GNU C library's default
// random (31 words of state, lag 3), so that a game recorded on one platform draws the same numbers on
// the other. The page's own C library has another generator; WebRand.cpp puts this one in its place.
#include <cstdint>

class PortableRand {
public:
    // The largest draw; the same as the desktop's RAND_MAX.
    static constexpr int32_t kMax = 2147483647;

    // As srand(nSeed); a generator that was never seeded draws as one seeded with 1.
    explicit PortableRand(uint32_t nSeed = 1) { Seed(nSeed); }

    // Starts the sequence of nSeed over, as srand does; 0 acts as 1.
    void Seed(uint32_t nSeed);

    // The next draw, 0 to kMax, as rand gives it.
    int32_t Next();

private:
    static constexpr int kWords = 31;
    static constexpr int kLag = 3;

    uint32_t maState[kWords];
    int mnFront = kLag; // the word that takes the sum
    int mnRear = 0;     // the word added to it
};
