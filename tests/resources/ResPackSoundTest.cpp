// Resource pack sounds: WAV files load with their samples, stay within the budget, and broken ones are
// refused. 16-bit samples stay in their file, mapped, for as long as a copy of the sound lives.
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "PackFixture.h"
#include "game/ResourceIds.h"
#include "toolkit/ResMgr.h"
#include "toolkit/ResPack.h"

namespace {

// Loads packs with sounds and checks their samples, how long a sound file stays mapped, and the
// limit on all WAV files together; BrokenSoundCases then adds the sounds' share to the table of
// broken packs. WriteWav makes the 16-bit files, whose samples count up from 1, so the expected
// values follow from the length. Wav8 makes the 8-bit ones by changing an encoded header. The
// tests write the files and their index lines first and open the pack after that.
TEST_F(PackDir, SoundsLoadWithTheirSamples) {
    fs::create_directory(maPack / "sound");
    WriteWav(maPack / "sound/a.wav", 3);
    WriteWav(maPack / "b.wav", 5, 22050);
    // A sound may share its id with a picture: the kinds are apart.
    std::ofstream(maPack / "pack.txt", std::ios::app) << "sound 27000 sound/a.wav\n\tsound  17000 b.wav\n";
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(maPack.string(), "en", GameResources(), aErrors);
    ASSERT_NE(pMgr, nullptr) << "errors:" << Join(aErrors);
    ASSERT_EQ(pMgr->GetSounds().size(), 2u);
    const Sound* pA = pMgr->FindSound(27000);
    ASSERT_NE(pA, nullptr);
    const std::span<const int16_t> aA = pA->Samples();
    EXPECT_EQ(std::vector<int16_t>(aA.begin(), aA.end()), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(pA->nRate, 44100);
    const Sound* pB = pMgr->FindSound(17000);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(pB->nRate, 22050);
    EXPECT_EQ(pB->Frames(), 5u);
    EXPECT_NE(pMgr->FindBitmap(17000), nullptr);
    EXPECT_EQ(pMgr->FindSound(27001), nullptr);
}

// Whether this process maps a file named rName (one replaced since shows as "(deleted)").
bool IsMapped(const std::string& rName) {
    // Linux lists one mapping per line here with the file's path at the end. The slash before the
    // name keeps a file whose longer name merely ends in rName from matching.
    std::ifstream aMaps("/proc/self/maps");
    std::string aLine;
    while (std::getline(aMaps, aLine))
        if (aLine.find("/" + rName) != std::string::npos)
            return true;
    return false;
}

// An 8-bit mono WAV of the bytes aData (128 is silence).
std::string Wav8(const std::string& aData) {
    // No samples gives the 44-byte header alone, written for 16-bit mono; the fields that depend
    // on the sample size and the length are then set for one byte per frame.
    std::string a = respack::EncodeWav(nullptr, 0, 8000, 1);
    a[32] = 1; // block align
    a[34] = 8; // bits per sample
    const uint32_t nLen = uint32_t(aData.size());
    // Both lengths are little-endian, lowest byte first. Offset 40 holds the length of the data,
    // offset 4 that of the file after its first 8 bytes, so three samples give 3 and 39.
    for (int k = 0; k < 4; ++k) {
        a[40 + k] = char((nLen >> (8 * k)) & 0xFF);
        a[4 + k] = char(((36 + nLen) >> (8 * k)) & 0xFF);
    }
    return a + aData;
}

TEST_F(PackDir, SixteenBitSamplesStayInTheirFileWhileASoundHoldsThem) {
    struct Case {
        const char* pName;
        bool b16; // else 8-bit, which is widened into memory
        std::vector<int16_t> aWant;
    };
    // An 8-bit sample b becomes (b - 128) * 256, so the bytes 0x00, 0x80 and 0xFF give -32768, 0
    // and 32512.
    const Case aCases[] = {
        {"sixteen.wav", true, {1, 2, 3, 4}},
        {"eight.wav", false, {-32768, 0, 32512}},
    };
    std::string aIndex;
    for (const Case& r : aCases) {
        if (r.b16)
            WriteWav(maPack / r.pName, r.aWant.size(), 8000);
        else
            WriteAll(maPack / r.pName, Wav8(std::string("\x00\x80\xFF", 3)));
        // The 16-bit sound gets id 27000 and the 8-bit one 27001. AddSound ends only the last
        // line, so the break between the two is put in here.
        aIndex += std::string(aIndex.empty() ? "" : "\n") + "sound " +
                  std::to_string(27000 + (r.b16 ? 0 : 1)) + " " + r.pName;
    }
    AddSound(aIndex);
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(maPack.string(), "en", GameResources(), aErrors);
    ASSERT_NE(pMgr, nullptr) << "errors:" << Join(aErrors);
    std::vector<Sound> aKept;
    for (const Case& r : aCases) {
        const Sound* p = pMgr->FindSound(uint16_t(27000 + (r.b16 ? 0 : 1)));
        ASSERT_NE(p, nullptr) << r.pName;
        EXPECT_EQ(IsMapped(r.pName), r.b16) << r.pName;
        // The copy must keep the samples usable after the manager is gone.
        aKept.push_back(*p);
        // A file put in the sound's place (as an installer does) leaves the loaded samples as they were.
        const fs::path aNew = maPack / "new.wav";
        WriteWav(aNew, 2, 8000);
        // A rename gives the name to a new file while the mapped one lives on without a name.
        // Writing into the old file instead would change or cut off the samples under the mapping.
        fs::rename(aNew, maPack / r.pName);
    }
    // From here only the copies in aKept can hold the mapping.
    pMgr.reset();
    for (size_t i = 0; i < std::size(aCases); ++i) {
        const Case& r = aCases[i];
        const std::span<const int16_t> aGot = aKept[i].Samples();
        EXPECT_EQ(std::vector<int16_t>(aGot.begin(), aGot.end()), r.aWant) << r.pName;
        EXPECT_EQ(aKept[i].Frames(), r.aWant.size()) << r.pName;
        EXPECT_EQ(IsMapped(r.pName), r.b16) << r.pName << ": the copy holds the mapping";
    }
    aKept.clear();
    for (const Case& r : aCases)
        EXPECT_FALSE(IsMapped(r.pName)) << r.pName << ": the mapping outlived the last copy";
}

TEST_F(PackDir, SoundsTogetherStayWithinTheBudget) {
    WriteWav(maPack / "s1.wav", 100);
    WriteWav(maPack / "s2.wav", 100);
    WriteWav(maPack / "s3.wav", 100);
    AddSound("sound 27000 s1.wav\nsound 27001 s2.wav\nsound 27002 s3.wav");
    const uint64_t nOne = fs::file_size(maPack / "s1.wav");
    respack::PackBudget aBudget;
    // The three files are equally long, so two fit with one byte to spare and the third goes over.
    // The budget counts whole files, headers included.
    aBudget.nWavBytes = 2 * nOne + 1;
    std::vector<std::string> aErrors;
    EXPECT_TRUE(respack::OpenPack(maPack.string(), "en", GameResources(), aErrors, aBudget) == nullptr);
    EXPECT_EQ(aErrors, std::vector<std::string>{Shown("pack.txt") + ":" +
                                                std::to_string(LineOf("pack.txt", "s3.wav")) +
                                                ": s3.wav would take the pack's WAV files past " +
                                                std::to_string(2 * nOne + 1) + " bytes in all (id 27002)"});
}

} // namespace

// The sounds.
std::vector<BrokenCase> BrokenSoundCases() {
    using P = PackDir;
    // Each case pairs the step that breaks the pack with the line expected for it. The second
    // function looks up the line number in the index, so it must run after the first has added its
    // line; before that LineOf finds nothing and fails the test.
    return {
        {"missing WAV", [](P& r) { r.AddSound("sound 27000 gone.wav"); },
         [=](P& r) {
             return At(r, "pack.txt", "gone.wav") + "gone.wav is missing (id 27000)";
         }},
        {"sound line without a file", [](P& r) { r.AddSound("sound 27000"); },
         [=](P& r) {
             return At(r, "pack.txt", "sound 27000") + "expected \"sound ID FILE\", got 2 fields (id 27000)";
         }},
        {"duplicate sound id",
         [](P& r) {
             WriteWav(r.maPack / "s.wav", 10);
             // t.wav is never written. The second line is refused for its id alone, so no error
             // about a missing file may join it.
             r.AddSound("sound 27000 s.wav\nsound 27000 t.wav");
         },
         [=](P& r) {
             return At(r, "pack.txt", "t.wav") + "duplicate id, first given at line " +
                    std::to_string(r.LineOf("pack.txt", "s.wav")) + " (id 27000)";
         }},
        {"file that is not a WAV",
         [](P& r) {
             // A picture under a WAV name shows that the content decides and not the ending.
             WritePng(r.maPack / "s.wav", 1, 1, 0);
             r.AddSound("sound 27000 s.wav");
         },
         [=](P& r) {
             return At(r, "pack.txt", "s.wav") + "s.wav is not a WAV file (no RIFF WAVE header) (id 27000)";
         }},
        {"truncated WAV",
         [](P& r) {
             WriteWav(r.maPack / "s.wav", 10);
             // Ten samples make 44 + 20 = 64 bytes. Cut to 50, the file keeps its header and 6
             // bytes of samples; byte 36 is where the data chunk begins.
             fs::resize_file(r.maPack / "s.wav", 50);
             r.AddSound("sound 27000 s.wav");
         },
         [=](P& r) {
             return At(r, "pack.txt", "s.wav") +
                    "s.wav is truncated (the file ends inside chunk data at byte 36) (id 27000)";
         }},
        {"WAV longer than ten seconds",
         [](P& r) {
             // 80000 frames at 8000 a second are exactly the ten seconds allowed. One more lasts
             // 10000.125 ms, which the message rounds up to 10001.
             WriteWav(r.maPack / "s.wav", 80001, 8000);
             r.AddSound("sound 27000 s.wav");
         },
         [=](P& r) {
             return At(r, "pack.txt", "s.wav") + "s.wav lasts 10001 ms; at most 10000 are allowed (id 27000)";
         }},
        {"WAV over 4 MiB",
         [](P& r) {
             WriteWav(r.maPack / "s.wav", 10);
             // Growing the file fills it with zeros up to one byte past 4 MiB, while its header
             // still speaks of ten samples.
             fs::resize_file(r.maPack / "s.wav", (4u << 20) + 1);
             r.AddSound("sound 27000 s.wav");
         },
         [=](P& r) {
             return At(r, "pack.txt", "s.wav") +
                    "s.wav is too large (4194305 bytes; at most 4194304 are allowed) (id 27000)";
         }},
        {"WAV reference with ..", [](P& r) { r.AddSound("sound 27000 ../s.wav"); },
         [=](P& r) {
             return At(r, "pack.txt", "s.wav") +
                    "file name \"../s.wav\" leaves the pack folder through '..' (id 27000)";
         }},
        {"WAV link pointing outside",
         [](P& r) {
             WriteWav(r.maRoot / "outside.wav", 10);
             // The target is relative to the folder of the link, so it leads to the file just
             // written in maRoot. That file is a good WAV, which leaves its place as the only
             // reason to refuse it.
             fs::create_symlink("../outside.wav", r.maPack / "s.wav");
             r.AddSound("sound 27000 s.wav");
         },
         [=](P& r) {
             return At(r, "pack.txt", "s.wav") + "s.wav is a link that points outside the pack folder (to " +
                    fs::canonical(r.maRoot / "outside.wav").string() + ") (id 27000)";
         }},
    };
}
