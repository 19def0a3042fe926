// The pack's text formats parsed from memory: strings files with their escapes, the index, UTF-8 and
// file references.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "toolkit/EdgeRules.h"
#include "toolkit/ResPackParser.h"

namespace {

// Runs the pack's text parsers on short strings in memory and compares both what they return and
// the full wording of their errors, so a changed message must be changed here as well. Most tests
// walk a table of inputs with the expected result beside each. The names "s.txt" and "pack.txt"
// are only labels that the parsers put in front of a message; no file is opened. Some tests also
// pass a set that collects the ids of refused lines, which keeps an id that was given badly apart
// from one that was never given.
std::string Join(const std::vector<std::string>& rLines) {
    std::string a;
    for (const std::string& r : rLines)
        a += "\n  " + r;
    return a.empty() ? " (none)" : a;
}

TEST(StringsFile, EscapesAndBlanksDecode) {
    // In the raw strings pLine is what stands in the file and pText what it decodes to. In the
    // line starting with two backslashes and an n, the first backslash escapes the second, so the
    // n stays a letter and no line break results.
    struct Case {
        const char* pLine;
        const char* pText;
    } const aCases[] = {
        {R"(7017 "Level ")", "Level "},
        {R"(7018 " cleared!")", " cleared!"},
        {R"(7001 "")", ""},
        {R"(7001 "a\"b")", "a\"b"},
        {R"(7001 "back\\slash")", "back\\slash"},
        {R"(7001 "one\ntwo")", "one\ntwo"},
        {R"(7001 "\\n is not a break")", "\\n is not a break"},
        {R"(7001 "ends in a backslash\\")", "ends in a backslash\\"},
        {"7001 \"tabs after the quote\"\t  ", "tabs after the quote"},
        {"7001 \"Wähle, wer fliegt\"", "Wähle, wer fliegt"},
        {"7001 \"crlf\"\r", "crlf"},
        {"00042 \"leading zeros\"", "leading zeros"},
    };
    // Each line is parsed without a line end, so the last line of a file need not have one.
    // Blanks, tabs and a carriage return after the closing quote are dropped.
    for (const Case& r : aCases) {
        std::vector<std::string> aErrors;
        const auto aTexts = respack::ParseStrings(r.pLine, "s.txt", aErrors);
        ASSERT_TRUE(aErrors.empty()) << r.pLine << " gave:" << Join(aErrors);
        // This must stop the test when it fails, because the next check reads the first element of
        // the map.
        ASSERT_EQ(aTexts.size(), 1u) << r.pLine;
        EXPECT_EQ(aTexts.begin()->second, r.pText) << r.pLine;
    }
}

TEST(StringsFile, BadLinesNameLineAndId) {
    // The id runs up to the first blank or tab, which is why the line "no id" is reported with the
    // id "no including its opening quote. Columns count from 1: in the café line the id takes 1 to
    // 4, the blank 5, the quote 6 and c, a, f 7 to 9, so the bad byte is at 10.
    struct Case {
        const char* pLine;
        const char* pError; // for the file "s.txt", the bad line being line 2
    } const aCases[] = {
        {"7001", "s.txt:2: expected one blank and a quoted text after the id (id 7001)"},
        {"7001  \"two blanks\"", "s.txt:2: expected one blank and a quoted text after the id (id 7001)"},
        {"7001\t\"tab\"", "s.txt:2: expected one blank and a quoted text after the id (id 7001)"},
        {"7001 \"open", "s.txt:2: text has no closing quote (id 7001)"},
        {"7001 \"a\"b\"", "s.txt:2: unexpected characters after the closing quote (id 7001)"},
        {"7001 \"a\\tb\"", "s.txt:2: unknown escape \\t; the escapes are \\\" \\\\ \\n (id 7001)"},
        {"7001 \"a\tb\"",
         "s.txt:2: control character 0x09 in the text; write \\n for a line break (id 7001)"},
        {"70x1 \"a\"", "s.txt:2: id \"70x1\" is not a number; expected ID \"TEXT\""},
        {"65536 \"a\"", "s.txt:2: id 65536 is out of range 1 to 65535; expected ID \"TEXT\""},
        {"0 \"a\"", "s.txt:2: id 0 is out of range 1 to 65535; expected ID \"TEXT\""},
        {" 7001 \"a\"", "s.txt:2: missing id; expected ID \"TEXT\""},
        {"\"no id\"", "s.txt:2: id \"\"no\" is not a number; expected ID \"TEXT\""},
        {"7001 \"caf\xE9\"", "s.txt:2: invalid UTF-8 at column 10 (id 7001)"},
        {"7002 \"x\"", "s.txt:2: duplicate id, first given at line 1 (id 7002)"},
    };
    for (const Case& r : aCases) {
        std::vector<std::string> aErrors;
        std::set<uint16_t> aRefused;
        const auto aTexts = respack::ParseStrings(std::string("7002 \"first\"\n") + r.pLine + "\n", "s.txt",
                                                  aErrors, &aRefused);
        // The whole list is compared, so a bad line must give exactly one error and no further
        // ones caused by the first.
        EXPECT_EQ(aErrors, std::vector<std::string>{r.pError}) << r.pLine << " gave:" << Join(aErrors);
        EXPECT_EQ(aTexts.size(), 1u) << r.pLine << ": only the good first line is kept";
        EXPECT_EQ(aTexts.at(7002), "first") << r.pLine << ": a duplicate keeps the first text";
    }
}

TEST(StringsFile, CommentsBlankLinesAndByteOrderMarkAreSkipped) {
    std::vector<std::string> aErrors;
    std::set<uint16_t> aRefused;
    const auto aTexts = respack::ParseStrings(
        "\xEF\xBB\xBF# heading\n\n   \n  # indented comment\n7001 \"a\"\n"
        "7002 \"b\"\n7003 broken\n",
        "s.txt", aErrors, &aRefused);
    EXPECT_EQ(aTexts, (std::map<uint16_t, std::string>{{7001, "a"}, {7002, "b"}}));
    // Skipped lines are still counted: heading, empty line, blanks and indented comment are 1 to
    // 4, the two good texts 5 and 6, so the broken one is 7.
    EXPECT_EQ(aErrors, std::vector<std::string>{
                           "s.txt:7: expected one blank and a quoted text after the id (id 7003)"});
    EXPECT_EQ(aRefused, std::set<uint16_t>{7003}) << "a refused line still names its id";
}

TEST(StringsFile, EscapeRoundTrips) {
    // The last text holds a backslash before an n and another before a quote. It comes back
    // unchanged only if EscapeText escapes the backslashes as well as the quotes and line breaks.
    for (const char* p :
         {"", "plain", "Level ", "a \"quoted\" word", "c:\\dir\\", "two\nlines\n", "\\n\\\""}) {
        std::string aBack;
        std::string aWhy;
        ASSERT_TRUE(respack::UnescapeText(EscapeText(p), aBack, aWhy)) << p << ": " << aWhy;
        EXPECT_EQ(aBack, p);
    }
}

TEST(Index, EntriesAndTheirLines) {
    std::vector<std::string> aErrors;
    // Unlike a strings file, the index allows blanks and tabs before an entry and any run of them
    // between fields. The blank and carriage return at the end must not become part of the file
    // name.
    const auto aEntries = respack::ParseIndex(
        "# pictures\n\nbitmap 17000 enemy0-a.png\n\tbitmap\t17001   sub/e1.png \r\n", "pack.txt", aErrors);
    EXPECT_TRUE(aErrors.empty()) << Join(aErrors);
    ASSERT_EQ(aEntries.size(), 2u);
    EXPECT_EQ(aEntries[0].nId, 17000);
    EXPECT_EQ(aEntries[0].aFile, "enemy0-a.png");
    // nLine is the line in the file, with the comment and the empty line counted, so that later
    // errors about the entry can point to it.
    EXPECT_EQ(aEntries[0].nLine, 3);
    EXPECT_EQ(aEntries[1].nId, 17001);
    EXPECT_EQ(aEntries[1].aFile, "sub/e1.png");
    EXPECT_EQ(aEntries[1].nLine, 4);
}

TEST(Index, BadLinesNameLineAndId) {
    // A bitmap line may have a fourth field, the language. A file name with a blank in it is
    // therefore split, and its second half, "b.png", is refused as a language name. A sound line
    // has no such field, so four fields are already too many. The id is added to a message once it
    // has been read as valid; the UTF-8 error comes without one.
    struct Case {
        const char* pLine;
        const char* pError; // the bad line is line 1 of "pack.txt"
    } const aCases[] = {
        {"picture 17000 a.png",
         "pack.txt:1: unknown entry \"picture\"; expected \"bitmap ID FILE\" or \"sound ID FILE\""},
        {"bitmap", "pack.txt:1: expected \"bitmap ID FILE\", got 1 fields"},
        {"bitmap 17000", "pack.txt:1: expected \"bitmap ID FILE\", got 2 fields (id 17000)"},
        {"bitmap 17000 a b.png c", "pack.txt:1: expected \"bitmap ID FILE\", got 5 fields (id 17000)"},
        {"sound 17000 a.wav de", "pack.txt:1: expected \"sound ID FILE\", got 4 fields (id 17000)"},
        {"bitmap 17000 a b.png",
         "pack.txt:1: invalid language name \"b.png\" (two or three lower-case letters, optionally a region: "
         "de, pt_BR) (id 17000)"},
        {"bitmap 17000 a.png DE",
         "pack.txt:1: invalid language name \"DE\" (two or three lower-case letters, optionally a region: "
         "de, pt_BR) (id 17000)"},
        {"bitmap -1 a.png", "pack.txt:1: id \"-1\" is not a number"},
        {"bitmap 99999 a.png", "pack.txt:1: id 99999 is out of range 1 to 65535"},
        {"bitmap 17000 ../a.png",
         "pack.txt:1: file name \"../a.png\" leaves the pack folder through '..' (id 17000)"},
        {"bitmap 17000 art/../../a.png",
         "pack.txt:1: file name \"art/../../a.png\" leaves the pack folder through '..' (id 17000)"},
        {"bitmap 17000 /etc/passwd",
         "pack.txt:1: file name \"/etc/passwd\" is an absolute path, not one inside the pack folder (id "
         "17000)"},
        {"bitmap 17000 ./a.png",
         "pack.txt:1: file name \"./a.png\" has an empty or '.' component (id 17000)"},
        {"bitmap 17000 a//b.png",
         "pack.txt:1: file name \"a//b.png\" has an empty or '.' component (id 17000)"},
        {"bitmap 17000 dir/", "pack.txt:1: file name \"dir/\" names a folder, not a file (id 17000)"},
        {"bitmap 17000 a\\b.png",
         "pack.txt:1: file name \"a\\b.png\" holds a backslash or a control character (id 17000)"},
        // The name is shown with its control character escaped, so the message stays one line.
        {"bitmap 17000 a\x7F.png",
         "pack.txt:1: file name \"a\\x7F.png\" holds a backslash or a control character (id 17000)"},
        {"bitmap 17000 \xFF.png", "pack.txt:1: invalid UTF-8 at column 14"},
    };
    for (const Case& r : aCases) {
        std::vector<std::string> aErrors;
        const auto aEntries = respack::ParseIndex(r.pLine, "pack.txt", aErrors);
        // A refused line leaves no entry behind, not even one with the id alone.
        EXPECT_TRUE(aEntries.empty()) << r.pLine;
        EXPECT_EQ(aErrors, std::vector<std::string>{r.pError}) << r.pLine << " gave:" << Join(aErrors);
    }
}

TEST(Index, PicturesPerLanguageNeedADefaultAndComeOncePerLanguage) {
    std::vector<std::string> aErrors;
    std::set<uint16_t> aRefused;
    const auto aEntries = respack::ParseIndex(
        "bitmap 17028 intro.png\n"
        "bitmap 17028 intro-de.png de\n"
        "bitmap 17028 intro-br.png pt_BR\n"
        "bitmap 17028 other-de.png de\n"
        "bitmap 17032 heroes-de.png de\n"
        "bitmap 17028 again.png\n"
        "sound 17028 intro.wav\n",
        "pack.txt", aErrors, &aRefused);
    const std::vector<std::string> aWant = {
        "pack.txt:4: duplicate id for language de, first given at line 2 (id 17028)",
        "pack.txt:6: duplicate id, first given at line 1 (id 17028)",
        "pack.txt:5: picture for language de without a default picture (a \"bitmap ID FILE\" line without a "
        "language) (id 17032)",
    };
    EXPECT_EQ(aErrors, aWant) << Join(aErrors);
    // 17028 is not in the set although two of its lines were refused, because its first entries
    // stand. 17032 has no entry left.
    EXPECT_EQ(aRefused, std::set<uint16_t>{17032}) << "a refused language picture is not missing as well";
    // The kept entries are in file order. The sound with id 17028 is no duplicate, as pictures and
    // sounds are counted separately.
    const struct {
        uint16_t nId;
        const char *pFile, *pLang;
    } aKept[] = {{17028, "intro.png", ""},
                 {17028, "intro-de.png", "de"},
                 {17028, "intro-br.png", "pt_BR"},
                 {17028, "intro.wav", ""}};
    // The loop below indexes aKept by the entries' positions, so a different count must end the
    // test here.
    ASSERT_EQ(aEntries.size(), std::size(aKept));
    for (size_t i = 0; i < aEntries.size(); ++i) {
        EXPECT_EQ(aEntries[i].nId, aKept[i].nId) << i;
        EXPECT_EQ(aEntries[i].aFile, aKept[i].pFile) << i;
        EXPECT_EQ(aEntries[i].aLang, aKept[i].pLang) << i;
    }
}

TEST(Utf8, FirstBadByte) {
    const size_t npos = std::string_view::npos;
    // nBad is the offset at which the faulty sequence starts, not the byte where the fault shows:
    // "a\xC3z" gives 1, the lead byte, and not 2. npos means the whole text is valid, which
    // includes the empty text and the control character 0x7F.
    struct Case {
        std::string_view aText;
        size_t nBad;
    } const aCases[] = {
        {"", npos},
        {"plain ascii", npos},
        {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x9A\x80", npos}, // ä € and a rocket
        {"\x7F", npos},
        {"ab\x80", 2},                  // lone continuation byte
        {"a\xC3", 1},                   // cut short at the end
        {"a\xC3z", 1},                  // continuation missing
        {"\xC0\xAF", 0},                // overlong '/'
        {"\xE0\x80\xAF", 0},            // overlong, three bytes
        {"\xED\xA0\x80", 0},            // surrogate U+D800
        {"\xF4\x90\x80\x80", 0},        // above U+10FFFF
        {"ok \xF8\x88\x80\x80\x80", 3}, // five-byte form
        {"\xFF", 0},
    };
    for (const Case& r : aCases)
        EXPECT_EQ(respack::FindInvalidUtf8(r.aText), r.nBad) << "text of " << r.aText.size() << " bytes";
}

TEST(Language, Names) {
    // Two and three letters, a region of two to eight letters or digits; one past each end refused.
    for (const char* p : {"en", "de", "fil", "pt_BR", "zh-Hant", "sr-Latn", "en-12345678", "de_AT"})
        EXPECT_TRUE(respack::IsValidLanguage(p)) << p;
    // Letters are plain ASCII only. "ñu" and "dé" are three bytes each in UTF-8, so a check of the
    // length alone would let them through. Slashes and dots must be refused because the language
    // becomes part of a file name, as in strings.de.txt.
    for (const char* p : {"", "e", "EN", "engl", "en_", "en_X", "en-123456789", "../en", "en/de", "en.x",
                          "de\n", "dé", "ñu", "de_É1", "de_AT_x"})
        EXPECT_FALSE(respack::IsValidLanguage(p)) << p;
}

} // namespace
