/*
 * Looks up a loaded string, bitmap or sound by its id and returns a pointer into the manager's own
 * map, or null for an unknown id.
 */
#include "toolkit/ResMgr.h"

const std::string* ResMgr::FindString(uint16_t nId) const {
    auto it = maStrings.find(nId);
    return it == maStrings.end() ? nullptr : &it->second;
}

const Bitmap* ResMgr::FindBitmap(uint16_t nId) const {
    auto it = maBitmaps.find(nId);
    return it == maBitmaps.end() ? nullptr : &it->second;
}

const Sound* ResMgr::FindSound(uint16_t nId) const {
    auto it = maSounds.find(nId);
    return it == maSounds.end() ? nullptr : &it->second;
}
