#pragma once
// Resource pack folders on disk. ResMgr::OpenPack opens one; this names what else a tool needs of them.
#include <string>
#include <vector>

namespace respack {

// The languages of the pack folder rDir: LANG of every strings.LANG.txt in it whose LANG is a valid
// language name, sorted. Empty when the folder cannot be read.
std::vector<std::string> ListLanguages(const std::string& rDir);

}  // namespace respack
