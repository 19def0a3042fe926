#pragma once
#include <cstdint>

class Image;
class ResMgr;

// Builds a sprite or picture from bitmap resource nId of pResMgr: a new heap Image in which white
// (0xFFFFFF) is transparent. The caller owns the result and deletes it. Null only when the Image object
// itself cannot be allocated; a missing id gives whatever (empty) bitmap the resource manager yields.
Image* ImplLoadImage(uint16_t nId, ResMgr* pResMgr);
