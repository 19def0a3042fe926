#pragma once
#include <cstdint>
#include <vector>

constexpr uint32_t CONTAINER_ENTRY_NOTFOUND = 0xFFFFFFFF;

// A list of untyped pointers. It never owns what the pointers point at.
class Container {
public:
    // nBlockSize: room reserved at once; the other two tune growth and are accepted as given.
    Container(uint16_t nBlockSize, uint16_t nInitSize, uint16_t nReSize);
    virtual ~Container();

    // Adds p after the last entry.
    void Insert(void* p);
    // Inserts p before position nPos (after the last entry when nPos is past the end).
    void Insert(void* p, uint32_t nPos);
    // The entry at nPos, or null when nPos is not below Count(). Inline: the collision pass calls it
    // for every pair of objects it tests.
    void* GetObject(uint32_t nPos) const { return nPos < maItems.size() ? maItems[nPos] : nullptr; }
    // The position of the first entry equal to p, or CONTAINER_ENTRY_NOTFOUND.
    uint32_t GetPos(const void* p) const;
    // Takes the entry at nPos out and returns it; later entries move down by one, earlier ones keep
    // their positions. Null when nPos is not below Count().
    void* Remove(uint32_t nPos);
    // Empties the list; the pointed-at objects are untouched.
    void Clear();
    uint32_t Count() const { return uint32_t(maItems.size()); }

private:
    std::vector<void*> maItems;
};
