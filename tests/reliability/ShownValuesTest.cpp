// Messages never echo all of a value from outside: an option's name or value is shown by its first 40
// bytes, counted in bytes of the value (a multi-byte letter counts its bytes, and may be cut inside),
// escaped, with "..." where it was cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Options.h"

namespace {

// Builds both the raw argument and its expected escaped form, so one count n on each side keeps
// the two in step.
std::string Repeat(const std::string& r, size_t n) {
    std::string a;
    for (size_t i = 0; i < n; ++i)
        a += r;
    return a;
}

const std::string kE = "\xC3\xA9"; // é, two bytes
// The doubled backslashes make this eight plain characters for the two bytes of kE. Limits count
// bytes before escaping, so 20 letters fill 40 bytes yet show as 160 characters.
const std::string kEShown = "\\xC3\\xA9";

struct ShownCase {
    const char* pName;
    // Passed to ParseOptions as it stands, with no program name in front.
    std::vector<std::string> aArgs;
    std::string aError;
};

TEST(ShownValuesTest, OptionValuesAreCutAtFortyBytes) {
    static_assert(kShownValueBytes == 40, "the table is written for 40 bytes");
    const std::string k40(40, 'x');
    // The cut inside a letter: "a" and 20 letters are 41 bytes, so 40 bytes keep "a", 19 letters
    // (38 bytes) and the lone \xC3 of the twentieth. An unknown option's dashes count too, which
    // leaves room for 38 q's.
    const ShownCase aCases[] = {
        {"--clock of 40 bytes, whole",
         {"--clock", k40},
         "bad time '" + k40 + "' for --clock (HH:MM:SS, 00:00:00 to 23:59:59)"},
        {"--clock of 41 bytes, cut",
         {"--clock", k40 + "y"},
         "bad time '" + k40 + "...' for --clock (HH:MM:SS, 00:00:00 to 23:59:59)"},
        {"--lang of 20 two-byte letters (40 bytes), whole",
         {"--lang", Repeat(kE, 20)},
         "bad language '" + Repeat(kEShown, 20) +
             "' for --lang (2 or 3 lower-case letters, then maybe _ and a region: en, de, pt_BR)"},
        {"--lang of 21 two-byte letters, cut after 20",
         {"--lang=" + Repeat(kE, 21)},
         "bad language '" + Repeat(kEShown, 20) +
             "...' for --lang (2 or 3 lower-case letters, then maybe _ and a region: en, de, pt_BR)"},
        {"--volume cut inside a letter",
         {"--volume", "a" + Repeat(kE, 20)},
         "bad volume 'a" + Repeat(kEShown, 19) + "\\xC3..." + "' for --volume (0 to 100)"},
        {"--scale of 100000 bytes",
         {"--scale", std::string(100000, '9')},
         "bad factor '" + std::string(40, '9') + "...' for --scale (0 to 16)"},
        {"unknown option of 100000 bytes",
         {"--" + std::string(99998, 'q')},
         "unknown option '--" + std::string(38, 'q') + "...'"},
        {"unexpected argument of 41 bytes", {k40 + "z"}, "unexpected argument '" + k40 + "...'"},
    };
    for (const ShownCase& r : aCases) {
        // Fresh for each case, so no option or message carries over from the case before.
        Options aOptions;
        std::string aError;
        EXPECT_FALSE(ParseOptions(r.aArgs, aOptions, aError)) << r.pName;
        EXPECT_EQ(aError, r.aError) << r.pName;
    }
}

TEST(ShownValuesTest, PathsAreCutAt256Bytes) {
    static_assert(kShownPathBytes == 256, "written for 256 bytes");
    const std::string k256(256, 'p');
    EXPECT_EQ(ShownPath(k256), k256);
    // The 257th byte alone brings the "..." and is itself not shown.
    EXPECT_EQ(ShownPath(k256 + "/"), k256 + "...");
    EXPECT_EQ(ShownPath(Repeat(kE, 128)), Repeat(kEShown, 128));
    // 129 letters are 258 bytes; the cut at 256 falls between two letters, so no half letter
    // shows.
    EXPECT_EQ(ShownPath(Repeat(kE, 129)), Repeat(kEShown, 128) + "...");
}

} // namespace
