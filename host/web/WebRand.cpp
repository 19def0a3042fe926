// The page's srand and rand: the desktop's sequence (PortableRand) in place of its own C library's, so
// that a game recorded in the page plays the same on the desktop and back. Being the program's own, these
// two come before the C library's archive, whose srand and rand are then never linked in. Both stay
// exported (Module._srand, Module._rand): the browser test draws from them as the game does.
#include <emscripten.h>

#include <cstdlib>

#include "host/web/PortableRand.h"

namespace {

// The one generator behind srand and rand; made at its first use, so that it draws as seeded with 1
// even for a caller that runs before the program's statics are made.
PortableRand& Generator() {
    static PortableRand aGenerator;
    return aGenerator;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void srand(unsigned nSeed) {
    Generator().Seed(nSeed);
}

extern "C" EMSCRIPTEN_KEEPALIVE int rand() {
    return Generator().Next();
}
