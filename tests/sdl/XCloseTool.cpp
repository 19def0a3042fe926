// quorvan-xclose TITLE: asks the top-level window titled TITLE to close, as its frame's close button
// would. Exit status 0 when such a window was found, 1 otherwise. Used by scripts/soak-live.sh.
#include <cstdio>

#include "XClient.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvan-xclose TITLE\n");
        return 2;
    }
    return XRequestClose(argv[1]) ? 0 : 1;
}
