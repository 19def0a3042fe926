/*
 * Checks how a formation of enemies takes rocket hits. Kollision tests a rectangle against the
 * enemies' hit rectangles, counts the hit, adds an explosion and returns -1 for a miss, 0 for a
 * hit the enemy survives, or the points of a destroyed one. Destroyed enemies stay in the list as
 * PHASE_DEAD until RemoveGegner takes them out and tells whether the list is now empty. The hit
 * rectangles come from DrawGegner or, through Add, straight from the test.
 */
#include <memory>

#include "PlayField.h"
#include "objects/Bombe.h"
#include "objects/Explosion.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"

class EnemyHits : public PlayField {
protected:
    void SetUp() override {
        PlayField::SetUp();
        mpShip = std::make_unique<Fighter>(Size(640, 480), &maRes);
        mpBombs = std::make_unique<Bombe>(&maRes);
        mpEnemies = std::make_unique<Gegner>(mpShip.get(), mpBombs.get(), &maRes);
        mpBlasts = std::make_unique<Explosion>(&maRes);
        // A threshold of 0 keeps random bombs out of the tests that draw the formation.
        mpEnemies->nBombThreshold = 0;
    }
    void TearDown() override {
        mpBlasts.reset();
        // The enemies were given raw pointers to the ship and the bombs, so they are released
        // before both.
        mpEnemies.reset();
        mpBombs.reset();
        mpShip.reset();
        PlayField::TearDown();
    }
    // Adds an enemy whose hit rectangle is that of one drawn at (nX, nY), and leaves it there.
    GegnerEntry* Add(uint16_t nType, int32_t nX, int32_t nY) {
        mpEnemies->InsertGegner(nType, uint16_t(nX), uint16_t(nY));
        // An unknown kind adds no entry, so nType must be 0 to 4; otherwise this would fetch an
        // older entry or none.
        GegnerEntry* e = mpEnemies->GetEntry(mpEnemies->Count() - 1);
        e->aHitRect = Rectangle(nX + 2, nY + 2, nX + 28, nY + 18);
        return e;
    }
    static Rectangle At(int32_t nX, int32_t nY) { return Rectangle(nX, nY, nX, nY); }

    std::unique_ptr<Fighter> mpShip;
    std::unique_ptr<Bombe> mpBombs;
    std::unique_ptr<Gegner> mpEnemies;
    std::unique_ptr<Explosion> mpBlasts;
};

TEST_F(EnemyHits, AnEmptyFormationIsNeverHitAndIsCleared) {
    EXPECT_EQ(mpEnemies->Kollision(At(100, 100), mpBlasts.get()), -1);
    EXPECT_EQ(mpBlasts->Count(), 0u);
    EXPECT_EQ(mpEnemies->RemoveGegner(), 1);
}

TEST_F(EnemyHits, ARocketMustLieWhollyInsideTheHitRectangle) {
    struct HitCase {
        Rectangle aRect;
        int32_t nResult;
    };
    // Enemy at (100, 50), 30 x 20: hit rectangle (102, 52)-(128, 68).
    const HitCase aCases[] = {
        {At(102, 52), 50},
        {At(128, 68), 50},
        {At(115, 60), 50},
        {Rectangle(102, 52, 128, 68), 50},
        {At(101, 60), -1},
        {At(115, 69), -1},
        {At(129, 60), -1},
        {At(115, 51), -1},
        {Rectangle(101, 52, 128, 68), -1},
    };
    for (const HitCase& c : aCases) {
        mpEnemies->ClearAll();
        mpBlasts->ClearAll();
        mpEnemies->InsertGegner(0, 100, 50);
        const Point aOffset(0, 20);
        // Drawing sets the hit rectangle from the position before the march and leaves the offset
        // of 20 out of it: y runs from 50 + 2 to 50 + 20 - 2.
        mpEnemies->DrawGegner(&Dev(), &aOffset);
        const Rectangle& r = c.aRect;
        EXPECT_EQ(mpEnemies->Kollision(r, mpBlasts.get()), c.nResult)
            << "(" << r.Left() << "," << r.Top() << ")-(" << r.Right() << "," << r.Bottom() << ")";
        EXPECT_EQ(mpBlasts->Count(), c.nResult == -1 ? 0u : 1u);
    }
}

TEST_F(EnemyHits, AnUndrawnEnemyCannotBeHit) {
    mpEnemies->InsertGegner(0, 0, 0);
    // Both points lie within the enemy's picture at (0, 0). Its rectangle is still empty, and that
    // must not count as holding even the origin.
    EXPECT_EQ(mpEnemies->Kollision(At(0, 0), mpBlasts.get()), -1);
    EXPECT_EQ(mpEnemies->Kollision(At(15, 10), mpBlasts.get()), -1);
    EXPECT_EQ(mpBlasts->Count(), 0u);
}

TEST_F(EnemyHits, AnEnemyTakesTheHitsOfItsKindThenPays) {
    GegnerEntry* e = Add(2, 100, 50);
    // Kind 2 needs three hits. The first two return 0, which differs from the -1 of a miss, and
    // the third returns the points.
    const int32_t aResults[] = {0, 0, 150};
    for (uint32_t nHit = 0; nHit < 3; ++nHit) {
        EXPECT_EQ(mpEnemies->Kollision(At(110, 60), mpBlasts.get()), aResults[nHit]) << "hit " << nHit + 1;
        EXPECT_EQ(e->nHits, int32_t(nHit + 1));
        ASSERT_EQ(mpBlasts->Count(), nHit + 1);
        EXPECT_EQ(mpBlasts->GetEntry(nHit)->aPos, Point(100, 50)) << "explosion at the enemy's corner";
    }
    EXPECT_EQ(e->nPhase, Gegner::PHASE_DEAD);

    EXPECT_EQ(mpEnemies->Kollision(At(110, 60), mpBlasts.get()), -1) << "a destroyed enemy is not hit again";
    EXPECT_EQ(mpBlasts->Count(), 3u);
    EXPECT_EQ(mpEnemies->RemoveGegner(), 1);
    EXPECT_EQ(mpEnemies->Count(), 0u);
}

TEST_F(EnemyHits, EveryEnemyHoldingTheRocketIsHitAndTheLastDecides) {
    struct PairCase {
        uint16_t nFirstType;
        uint16_t nSecondType;
        int32_t nResult;
    };
    const PairCase aCases[] = {
        {0, 1, 0},  // first destroyed, second survives: 0
        {1, 0, 50}, // first survives, second destroyed: its points
        {0, 0, 50},
        {1, 1, 0},
    };
    // The hit rectangles (102, 52)-(128, 68) and (112, 57)-(138, 73) both hold (120, 60). The
    // results overwrite each other instead of adding up, so two enemies of kind 0 give 50 and not
    // 100, and a survivor in second place turns the first one's 50 into 0.
    for (const PairCase& c : aCases) {
        mpEnemies->ClearAll();
        mpBlasts->ClearAll();
        Add(c.nFirstType, 100, 50);
        Add(c.nSecondType, 110, 55);
        Add(0, 300, 50);
        EXPECT_EQ(mpEnemies->Kollision(At(120, 60), mpBlasts.get()), c.nResult)
            << "kinds " << c.nFirstType << " then " << c.nSecondType;
        ASSERT_EQ(mpBlasts->Count(), 2u);
        EXPECT_EQ(mpBlasts->GetEntry(0)->aPos, Point(100, 50));
        EXPECT_EQ(mpBlasts->GetEntry(1)->aPos, Point(110, 55));
        EXPECT_EQ(mpEnemies->GetEntry(2)->nHits, 0);
    }
}

TEST_F(EnemyHits, GegnerDestCountsHitsWithoutChangingThePhase) {
    Add(1, 100, 50);
    // Kind 1 needs two hits, so the answer turns to 1 at the second. Later calls go on counting,
    // and marking the enemy dead is not part of this method.
    EXPECT_EQ(mpEnemies->GegnerDest(0), 0);
    EXPECT_EQ(mpEnemies->GegnerDest(0), 1);
    EXPECT_EQ(mpEnemies->GegnerDest(0), 1);
    EXPECT_EQ(mpEnemies->GetEntry(0)->nHits, 3);
    EXPECT_EQ(mpEnemies->GetEntry(0)->nPhase, 0);
}

TEST_F(EnemyHits, GetKollIsTheMiddleOfTheBottomEdge) {
    Add(0, 100, 50);
    Add(3, 7, 0);
    // Taken from the position and the 30 x 20 picture, not from the hit rectangle: 100 + 15 and 50
    // + 20.
    EXPECT_EQ(mpEnemies->GetKoll(0), Rectangle(115, 70, 115, 70));
    EXPECT_EQ(mpEnemies->GetKoll(1), Rectangle(22, 20, 22, 20));
}

TEST_F(EnemyHits, RemoveGegnerKeepsTheSurvivorsInOrder) {
    // Enemies stand at x 0, 40, 80 and 120; the dead ones at 40 and 120 go, and phase 1 counts as
    // alive like phase 0.
    const int32_t aPhases[] = {0, Gegner::PHASE_DEAD, 1, Gegner::PHASE_DEAD};
    for (int32_t i = 0; i < 4; ++i)
        Add(0, 40 * i, 0)->nPhase = aPhases[i];
    EXPECT_EQ(mpEnemies->RemoveGegner(), 0);
    ASSERT_EQ(mpEnemies->Count(), 2u);
    EXPECT_EQ(mpEnemies->GetEntry(0)->aPos.X(), 0);
    EXPECT_EQ(mpEnemies->GetEntry(1)->aPos.X(), 80);

    mpEnemies->GetEntry(0)->nPhase = Gegner::PHASE_DEAD;
    mpEnemies->GetEntry(1)->nPhase = Gegner::PHASE_DEAD;
    EXPECT_EQ(mpEnemies->RemoveGegner(), 1);
}
