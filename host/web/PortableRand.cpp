#include "host/web/PortableRand.h"

namespace {

// The seeding recurrence: x * 16807 modulo 2^31 - 1 by Schrage's split, 2^31 - 1 = 16807 * 127773 + 2836,
// on signed 32-bit words. A seed from 2^31 up enters as a negative word; the division truncates towards
// zero, and one correction by the modulus is all the desktop applies, so the exact steps matter.
int32_t Lehmer(int32_t nWord) {
    const int32_t nHi = nWord / 127773;
    const int32_t nLo = nWord % 127773;
    int32_t nNext = 16807 * nLo - 2836 * nHi;
    if (nNext < 0)
        nNext += 2147483647;
    return nNext;
}

// The draws thrown away after seeding, ten per word of state, so that seeds close together part.
constexpr int kWarmUp = 310;

} // namespace

void PortableRand::Seed(uint32_t nSeed) {
    if (nSeed == 0)
        nSeed = 1;
    int32_t nWord = static_cast<int32_t>(nSeed);
    maState[0] = static_cast<uint32_t>(nWord);
    for (int i = 1; i < kWords; ++i) {
        nWord = Lehmer(nWord);
        maState[i] = static_cast<uint32_t>(nWord);
    }
    mnFront = kLag;
    mnRear = 0;
    for (int i = 0; i < kWarmUp; ++i)
        (void)Next();
}

int32_t PortableRand::Next() {
    // Unsigned sums wrap modulo 2^32 as the desktop's do; the draw is the sum's upper 31 bits.
    maState[mnFront] += maState[mnRear];
    const int32_t nDraw = static_cast<int32_t>(maState[mnFront] >> 1);
    mnFront = mnFront + 1 == kWords ? 0 : mnFront + 1;
    mnRear = mnRear + 1 == kWords ? 0 : mnRear + 1;
    return nDraw;
}
