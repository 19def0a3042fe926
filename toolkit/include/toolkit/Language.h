#pragma once
// Which language of a resource pack the texts come from. A language name is what follows "strings." in
// a pack's strings file (respack::IsValidLanguage says which names are well formed); a region language
// ("pt_BR") falls back to its base language ("pt"), and any language to English.
#include <string>
#include <string_view>
#include <vector>

// The language every pack is expected to have, and the one used when nothing else fits.
constexpr const char* kDefaultLanguage = "en";

// The language a locale name asks for: the locale without its codeset and modifier, the language part
// lower-cased ("pt_BR.UTF-8" gives "pt_BR", "de_DE@euro" "de_DE", "sr@latin" "sr"). "" for "C",
// "POSIX", their codeset forms ("C.UTF-8") and anything that is not a well-formed language name then.
std::string LocaleLanguage(std::string_view aLocale);

// The base language of a name: "pt_BR" and "pt-BR" give "pt"; a name without a region gives itself.
std::string BaseLanguage(std::string_view aLang);

// What ChooseLanguage picked.
struct LanguageChoice {
    std::string aLang;   // the language to open
    bool bFound = false; // aLang is the language asked for or its base; false when it is the default
};

// The one rule for picking a pack's language: aWanted when rHave holds it, else its base language when
// rHave holds that, else kDefaultLanguage (whether or not rHave holds it: opening the pack then says what
// is missing). rHave: the pack's languages, as respack::ListLanguages gives them. An empty or malformed
// aWanted asks for nothing (the options refuse a malformed --lang before it gets here).
LanguageChoice ChooseLanguage(std::string_view aWanted, const std::vector<std::string>& rHave);
