#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Bitmap.h"
#include "Sound.h"

// How long a text may be for the place it is shown in: a pack whose text is longer is refused, naming
// the place ("a pilot's name"). Characters are code points; lines are the text's line breaks plus one.
struct TextLimit {
    uint16_t nFirstId = 0;
    uint16_t nLastId = 0;
    size_t nMaxChars = 0;
    size_t nMaxLines = 1;
    std::string aPlace;
};

// The ids a resource pack must carry: a pack that lacks one of them is refused. aTextLimits bounds the
// texts by id; a text of an id no limit names is bounded only by the strings file's size.
struct ResRequirements {
    std::vector<uint16_t> aBitmapIds;
    std::vector<uint16_t> aStringIds;
    std::vector<TextLimit> aTextLimits;
    // The sounds the program plays; none is required, a sound of another id is only warned about.
    std::vector<uint16_t> aSoundIds;
};

// Texts, bitmaps and sounds by numeric id. Tests fill one from in-memory tables; a resource pack on disk is
// read by OpenPack.
class ResMgr {
public:
    ResMgr() = default;
    virtual ~ResMgr() = default;

    void AddString(uint16_t nId, std::string aUtf8) { maStrings[nId] = std::move(aUtf8); }
    void AddBitmap(uint16_t nId, Bitmap aBitmap) { maBitmaps[nId] = std::move(aBitmap); }
    void AddSound(uint16_t nId, Sound aSound) { maSounds[nId] = std::move(aSound); }

    // Null when the id is not known.
    const std::string* FindString(uint16_t nId) const;
    const Bitmap* FindBitmap(uint16_t nId) const;
    const Sound* FindSound(uint16_t nId) const;

    const std::map<uint16_t, std::string>& GetStrings() const { return maStrings; }
    const std::map<uint16_t, Bitmap>& GetBitmaps() const { return maBitmaps; }
    const std::map<uint16_t, Sound>& GetSounds() const { return maSounds; }
    // Hands the sounds over and forgets them (FindSound finds none after): the program gives them to the
    // sound board, which keeps its own, so that the samples are not held twice.
    std::map<uint16_t, Sound> TakeSounds() { return std::exchange(maSounds, {}); }

    // Opens the pack folder rDir in language rLang and checks it whole. On success returns the manager
    // and leaves rErrors empty; otherwise returns null and fills rErrors with one line per problem, each
    // naming the file, the line and the id. Nothing is half-loaded.
    // rRequired names the ids the pack must carry; sounds are never required (a pack without them plays
    // silent). With pWarnings, the pictures, texts and sounds of ids that rRequired does not name (the
    // game never shows or plays them) are each reported there as one line; they do not make the pack fail.
    // A pack whose index has a line "base NAME" changes the pack NAME of rBasesDir (empty: of the folder
    // that holds rDir): what it gives replaces the base's picture, sound or text of the same id, the
    // rest comes from the base (which may have a base of its own). Problems name the file that holds them.
    static std::unique_ptr<ResMgr> OpenPack(const std::string& rDir, const std::string& rLang,
                                            const ResRequirements& rRequired,
                                            std::vector<std::string>& rErrors,
                                            std::vector<std::string>* pWarnings = nullptr,
                                            const std::string& rBasesDir = "");

private:
    std::map<uint16_t, std::string> maStrings;
    std::map<uint16_t, Bitmap> maBitmaps;
    std::map<uint16_t, Sound> maSounds;
};
