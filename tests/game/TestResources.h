#pragma once
// A small in-memory resource manager for the game (every bitmap a solid, distinct colour at the size of
// the real picture, every text a short known string) and an observer that records what the toolkit shows.
#include <cstdint>
#include <string>
#include <vector>

#include "backend/headless/HeadlessBackend.h"
#include "toolkit/ResMgr.h"
#include "toolkit/Size.h"
#include "toolkit/ToolkitObserver.h"

// The texts the test resource manager holds.
namespace text {
inline const std::string kTitle = "Quorvan";
inline const std::string kCaption = "Level";
inline const std::string kPause = "Paused";
inline const std::string kHeading = "Choose your pilot";
std::string Hero(int i);        // name of hero i (0 to 4), string 7008 + i
std::string Description(int i); // string 7002 + i
inline const std::string kClearedPre = "Level ", kClearedPost = " cleared";
inline const std::string kLostPre = "Ship lost, ", kLostPost = " left";
inline const std::string kGameOver = "Game over";
inline const std::string kHighPre = "High score ", kHighMid = " beats ", kHighPost = "!";
} // namespace text

// The colour every pixel of bitmap nId has, and its size.
uint32_t BitmapColour(uint16_t nId);
Size BitmapSize(uint16_t nId);

// A resource manager with every game text and bitmap. bDeleted is set when it is destroyed.
class TestResMgr : public ResMgr {
public:
    explicit TestResMgr(bool* pDeleted = nullptr);
    ~TestResMgr() override;

private:
    bool* mpDeleted;
};

// Records what the toolkit shows: message boxes and texts drawn, pointers and sounds started.
class Recorder : public ToolkitObserver {
public:
    struct Box {
        std::string aTitle, aText;
        uint64_t nAt;
    };
    struct Text {
        std::string aClass, aText;
        int32_t nX, nY;
        uint32_t nColour;
        uint64_t nAt;
    };
    std::vector<Box> aBoxes;
    std::vector<Text> aTexts;
    std::vector<uint16_t> aPointers;
    HeadlessBackend* pBackend = nullptr;

    void OnBoxExecute(const MessBox& rBox) override;
    void OnDrawText(const OutputDevice& rDev, const Point& rPos, const Color& rColour,
                    const String& rText) override;
    void OnPointer(const Window&, const Pointer& rPointer) override {
        aPointers.push_back(rPointer.GetStyle());
    }
    void OnSound(uint16_t nId) override { aSounds.push_back(nId); }
    std::vector<uint16_t> aSounds; // every sound started, in order
    // The texts drawn with exactly this content.
    std::vector<Text> TextsOf(const std::string& rText) const;
};
