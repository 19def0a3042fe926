/*
 * Keeps an ordered list of untyped pointers that it does not own: removing or clearing drops
 * entries without deleting what they point at.
 */
#include "toolkit/Container.h"

#include <cstddef>

Container::Container(uint16_t nBlockSize, uint16_t /*nInitSize*/, uint16_t /*nReSize*/) {
    maItems.reserve(nBlockSize);
}

Container::~Container() = default;

void Container::Insert(void* p) {
    maItems.push_back(p);
}

// A position at or past the end appends instead of failing.
void Container::Insert(void* p, uint32_t nPos) {
    if (nPos >= maItems.size())
        maItems.push_back(p);
    else
        maItems.insert(maItems.begin() + nPos, p);
}

// Linear search; with duplicates the first position is returned.
uint32_t Container::GetPos(const void* p) const {
    for (size_t i = 0; i < maItems.size(); ++i) {
        if (maItems[i] == p)
            return uint32_t(i);
    }
    return CONTAINER_ENTRY_NOTFOUND;
}

// Later entries move down by one, so positions held by callers shift.
void* Container::Remove(uint32_t nPos) {
    if (nPos >= maItems.size())
        return nullptr;
    void* p = maItems[nPos];
    maItems.erase(maItems.begin() + nPos);
    return p;
}

void Container::Clear() {
    maItems.clear();
}
