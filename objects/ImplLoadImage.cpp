/*
 * Turns a bitmap resource into a heap image with white as its transparent colour, reporting a
 * failed allocation as null instead of throwing.
 */
#include "objects/ImplLoadImage.h"

#include <new>

#include "toolkit/Bitmap.h"
#include "toolkit/Color.h"
#include "toolkit/Image.h"
#include "toolkit/ResId.h"

Image* ImplLoadImage(uint16_t nId, ResMgr* pResMgr) {
    Image* pImage = new (std::nothrow) Image;
    if (!pImage)
        return nullptr;
    Bitmap aBitmap{ResId(nId, pResMgr)};
    *pImage = Image(aBitmap, Color(COL_WHITE));
    return pImage;
}
