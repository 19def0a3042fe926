#pragma once
// Resource pack folders on disk. ResMgr::OpenPack opens one; this names what else a tool needs of them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ResPackParser.h"
#include "WavFile.h"

class ResMgr;
struct ResRequirements;

namespace respack {

// How much a whole pack may make the loader read and keep.
struct PackBudget {
    uint64_t nPngBytes = MAX_PACK_PNG_BYTES; // all PNG files together
    uint64_t nPixels = MAX_PACK_PIXELS;      // all pictures together
    uint64_t nWavBytes = MAX_PACK_WAV_BYTES; // all WAV files together
};

// How many base packs a pack may stand on in a row: a mod of a mod of ... of the default pack.
constexpr size_t MAX_BASE_PACKS = 4;

// ResMgr::OpenPack with the given budget in place of the default one; same contract. A picture or sound
// that would overdraw the budget is refused, and the files of its kind after it are not read.
std::unique_ptr<ResMgr> OpenPack(const std::string& rDir, const std::string& rLang,
                                 const ResRequirements& rRequired, std::vector<std::string>& rErrors,
                                 const PackBudget& rBudget, std::vector<std::string>* pWarnings = nullptr,
                                 const std::string& rBasesDir = "");

// The languages of the pack folder rDir: LANG of every strings.LANG.txt in it whose LANG is a valid
// language name, sorted. Empty when the folder cannot be read.
std::vector<std::string> ListLanguages(const std::string& rDir);

// The languages of the pack rDir together with the base packs it stands on (found in rBasesDir, as for
// ResMgr::OpenPack): every language any of them has texts for, sorted. A broken chain of bases gives the
// languages of the packs that could be read; ResMgr::OpenPack reports the problem.
std::vector<std::string> ListPackLanguages(const std::string& rDir, const std::string& rBasesDir = "");

} // namespace respack
