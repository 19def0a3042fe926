// The page's rand against this machine's own: the C library of a desktop build draws the numbers a
// replay expects, so every case here compares PortableRand with the real srand/rand, draw by draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "host/web/PortableRand.h"

namespace {

constexpr int kDraws = 5000;

// Compares nCount draws; at the first difference, says which draw and both values.
void ExpectSameDraws(PortableRand& rOurs, int nCount) {
    for (int i = 0; i < nCount; ++i) {
        const int32_t nWant = std::rand();
        const int32_t nGot = rOurs.Next();
        if (nGot != nWant) {
            ADD_FAILURE() << "draw " << i << ": expected " << nWant << ", got " << nGot;
            return;
        }
    }
}

// The seed the game makes from a time of day: the milliseconds since midnight, modulo 1000.
uint32_t GameSeed(int32_t nHour, int32_t nMinute, int32_t nSecond, int32_t nMs) {
    const int32_t nTime = ((nHour * 60 + nMinute) * 60 + nSecond) * 1000 + nMs;
    return unsigned(nTime % 1000);
}

} // namespace

TEST(PortableRand, DrawsTheDesktopSequence) {
#ifndef __GLIBC__
    GTEST_SKIP() << "the sequence to match is the GNU C library's";
#endif
    ASSERT_EQ(RAND_MAX, PortableRand::kMax);
    const uint32_t aSeeds[] = {
        0,
        1,
        2,
        42,
        12345,
        2147483647u, // 2^31 - 1, the modulus itself
        2147483648u, // 2^31: a negative word in the seeding
        4294967295u, // 2^32 - 1
        GameSeed(0, 0, 0, 0),
        GameSeed(12, 34, 56, 789),
        GameSeed(23, 59, 59, 999),
        GameSeed(7, 5, 0, 1),
    };
    for (const uint32_t nSeed : aSeeds) {
        SCOPED_TRACE(testing::Message() << "seed " << nSeed);
        std::srand(nSeed);
        PortableRand aOurs(nSeed);
        ExpectSameDraws(aOurs, kDraws);
    }
}

TEST(PortableRand, ReseedingInTheMiddleStartsTheNewSequence) {
#ifndef __GLIBC__
    GTEST_SKIP() << "the sequence to match is the GNU C library's";
#endif
    struct Case {
        uint32_t nFirst;
        int nBefore; // draws on the first seed
        uint32_t nSecond;
    };
    const Case aCases[] = {
        {1, 1, 1},   // the same seed again: its sequence from the start
        {42, 17, 0}, // 0 after other draws still acts as 1
        {12345, 310, 2147483648u},
        {4294967295u, 2999, 999},
        {789, 30, 790}, // the game's seeds of two frames 1 ms apart
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(testing::Message()
                     << "seed " << c.nFirst << ", " << c.nBefore << " draws, seed " << c.nSecond);
        std::srand(c.nFirst);
        PortableRand aOurs(c.nFirst);
        ExpectSameDraws(aOurs, c.nBefore);
        std::srand(c.nSecond);
        aOurs.Seed(c.nSecond);
        ExpectSameDraws(aOurs, kDraws);
    }
}

// Play as the game draws: every frame seeds from the time of day and takes a few draws, for every
// seed the game can make.
TEST(PortableRand, EveryGameSeedFrameByFrame) {
#ifndef __GLIBC__
    GTEST_SKIP() << "the sequence to match is the GNU C library's";
#endif
    PortableRand aOurs;
    int32_t nTime = ((9 * 60 + 30) * 60) * 1000; // 09:30:00.000
    for (int nFrame = 0; nFrame < 1000; ++nFrame) {
        const uint32_t nSeed = unsigned(nTime % 1000);
        SCOPED_TRACE(testing::Message() << "frame " << nFrame << ", seed " << nSeed);
        std::srand(nSeed);
        aOurs.Seed(nSeed);
        ExpectSameDraws(aOurs, 40);
        nTime += 41; // 41 and 1000 have no common factor: every seed comes once
    }
}

// The seed 1's first draws, as any program on the desktop prints them after srand(1); and a
// generator never seeded draws the same, as rand does before any srand.
TEST(PortableRand, UnseededDrawsAsSeedOne) {
    const int32_t aWant[] = {1804289383, 846930886, 1681692777, 1714636915, 1957747793};
    PortableRand aUnseeded;
    PortableRand aOne(1);
    for (const int32_t nWant : aWant) {
        EXPECT_EQ(aUnseeded.Next(), nWant);
        EXPECT_EQ(aOne.Next(), nWant);
    }
}
