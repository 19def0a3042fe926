#include "objects/Bombe.h"

#include "objects/Explosion.h"
#include "objects/ImplLoadImage.h"
#include "objects/ListRules.h"
#include "toolkit/Image.h"
#include "toolkit/OutputDevice.h"

namespace {
constexpr int32_t kSpeed = 10; // pixels a bomb falls per frame
}

Bombe::Bombe(ResMgr* pResMgr) : Container(1024, 0, 1) {
    pImage = ImplLoadImage(17016, pResMgr);
    if (pImage)
        aSize = pImage->GetSizePixel();
}

Bombe::~Bombe() {
    ClearAll();
    delete pImage;
}

void Bombe::InsertBombe(const Point& rPos) {
    BombeEntry* pEntry = maStore.New();
    pEntry->aPos = rPos;
    pEntry->bDead = 0;
    Insert(pEntry);
}

void Bombe::Paint(OutputDevice& rDev) {
    // Bombs below the device stay in the list and are moved on, but there is nothing to draw for them.
    const int32_t nDevHeight = rDev.GetOutputSizePixel().Height();
    for (uint32_t i = 0; i < Count(); ++i) {
        BombeEntry* pEntry = GetEntry(i);
        if (pEntry->aPos.Y() < nDevHeight)
            rDev.DrawImage(pEntry->aPos, pImage, 0);
        const Point aBottom(pEntry->aPos.X() + aSize.Width() / 2, pEntry->aPos.Y() + aSize.Height());
        pEntry->aKoll = Rectangle(aBottom, aBottom);
        pEntry->aPos.Y() += kSpeed;
    }
}

unsigned char Bombe::Kollision(Rectangle aRect, Explosion* pExplosion) {
    for (uint32_t i = 0; i < Count(); ++i) {
        BombeEntry* pEntry = GetEntry(i);
        // The bomb's current position, already moved past where it was drawn; a bomb flagged dead
        // earlier in the same pass can be struck again.
        const int32_t nX = pEntry->aPos.X();
        const int32_t nY = pEntry->aPos.Y();
        if (nX <= aRect.Left() && aRect.Right() <= nX + aSize.Width() && nY <= aRect.Top() &&
            aRect.Bottom() <= nY + aSize.Height()) {
            if (pExplosion)
                pExplosion->InsertExpl(pEntry->aPos);
            pEntry->bDead = 1;
            return 1;
        }
    }
    return 0;
}

void Bombe::RemoveBomben() {
    ImplRemoveFinished<BombeEntry>(*this, maStore, [](const BombeEntry& r) { return r.bDead != 0; });
}

void Bombe::ClearAll() {
    ImplClearAll<BombeEntry>(*this, maStore);
}
