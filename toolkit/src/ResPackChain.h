#pragma once
// A pack and the packs it changes: each "base NAME" line leads to the installed pack NAME, whose own
// base line may lead further. The combined pack is the top pack's pictures, sounds and texts over those
// of its bases. Internal to the toolkit library.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ResPackFile.h"
#include "toolkit/ResPackParser.h"

namespace respack::chain {

// One pack of the chain: its folder, its index as shown in messages, its entries and its languages.
struct Layer {
    file::PackFolder aPack;
    std::string aIndexShown;
    std::vector<IndexEntry> aEntries;
    std::vector<std::string> aLangs;
};

// An entry of the combined pack and the pack that gives it.
struct Visible {
    const Layer* pLayer;
    const IndexEntry* pEntry;
};

// Reads the index of rTop (an existing, listable folder) and of every base it leads to, top first, into
// rLayers. A base is looked for in rBasesDir (empty: the folder that holds rTop). Problems go to rErrors
// as "FILE:LINE: ..." naming the index that holds the line; the ids of refused bitmap lines go to
// rRefused. Returns false when the top index cannot be read at all; rLayers then holds only the top
// pack, without entries (its texts can still be checked). rWhole is false when a base was refused or
// could not be read: what the combined pack lacks is then not known.
bool ReadChain(const file::PackFolder& rTop, const std::string& rBasesDir, std::vector<Layer>& rLayers,
               std::vector<std::string>& rErrors, std::set<uint16_t>& rRefused, bool& rWhole);

// The entries of the combined pack: a pack's entries for an id (all its languages) hide every entry of
// the same kind and id in the packs below it. In the order of the layers, then of their files.
std::vector<Visible> Combine(const std::vector<Layer>& rLayers);

// Every language any pack of the chain has texts for, sorted.
std::vector<std::string> Languages(const std::vector<Layer>& rLayers);

} // namespace respack::chain
