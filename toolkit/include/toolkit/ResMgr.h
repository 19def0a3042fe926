#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Sound.h"

// The ids a resource pack must carry: a pack that lacks one of them is refused.
struct ResRequirements {
    std::vector<uint16_t> aBitmapIds;
    std::vector<uint16_t> aStringIds;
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

    // Opens the pack folder rDir in language rLang and checks it whole. On success returns the manager
    // and leaves rErrors empty; otherwise returns null and fills rErrors with one line per problem, each
    // naming the file, the line and the id. Nothing is half-loaded.
    // rRequired names the ids the pack must carry; sounds are never required (a pack without them plays
    // silent).
    static std::unique_ptr<ResMgr> OpenPack(const std::string& rDir, const std::string& rLang,
                                            const ResRequirements& rRequired,
                                            std::vector<std::string>& rErrors);

private:
    std::map<uint16_t, std::string> maStrings;
    std::map<uint16_t, Bitmap> maBitmaps;
    std::map<uint16_t, Sound> maSounds;
};
