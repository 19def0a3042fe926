#pragma once
// A contact sheet: every bitmap of a resource manager on one picture, for review.
#include <cstddef>
#include <cstdint>

#include "toolkit/Bitmap.h"

class ResMgr;

// Draws every bitmap of rMgr in id order, each enlarged nZoom times over a mid-grey checker (so white,
// the transparent colour, shows as checker and near-white opaque pixels as white) with its id and size
// written below it, flowed into rows on a dark background.
Bitmap DrawContactSheet(const ResMgr& rMgr, int32_t nZoom);
