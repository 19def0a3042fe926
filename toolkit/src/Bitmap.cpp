#include "toolkit/Bitmap.h"

#include "toolkit/ResId.h"
#include "toolkit/ResMgr.h"

Bitmap::Bitmap(const Size& rSize, std::vector<uint32_t> aPixels) {
    // A size that does not match the pixels would let GetPixel and DrawImage read past the buffer.
    if (rSize.Width() <= 0 || rSize.Height() <= 0 ||
        aPixels.size() != size_t(rSize.Width()) * size_t(rSize.Height()))
        return;
    for (uint32_t& n : aPixels)
        n &= 0x00FFFFFF;
    maSize = rSize;
    mpPixels = std::make_shared<const std::vector<uint32_t>>(std::move(aPixels));
}

const std::vector<uint32_t>& Bitmap::NoPixels() {
    static const std::vector<uint32_t> aNone;
    return aNone;
}

Bitmap::Bitmap(const ResId& rId) {
    if (const ResMgr* pMgr = rId.GetResMgr()) {
        if (const Bitmap* pBmp = pMgr->FindBitmap(rId.GetId()))
            *this = *pBmp;
    }
}
