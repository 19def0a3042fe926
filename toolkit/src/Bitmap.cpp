#include "toolkit/Bitmap.h"

#include "toolkit/ResId.h"
#include "toolkit/ResMgr.h"

Bitmap::Bitmap(const Size& rSize, std::vector<uint32_t> aPixels) {
    // A size that does not match the pixels would let GetPixel and DrawImage read past the buffer.
    if (rSize.Width() <= 0 || rSize.Height() <= 0 ||
        aPixels.size() != size_t(rSize.Width()) * size_t(rSize.Height()))
        return;
    maSize = rSize;
    maPixels = std::move(aPixels);
    for (uint32_t& n : maPixels)
        n &= 0x00FFFFFF;
}

Bitmap::Bitmap(const ResId& rId) {
    if (const ResMgr* pMgr = rId.GetResMgr()) {
        if (const Bitmap* pBmp = pMgr->FindBitmap(rId.GetId()))
            *this = *pBmp;
    }
}
