#pragma once
#include <cstdint>
#include <vector>

#include "toolkit/Container.h"

// The rules shared by the play-field lists, whose elements are heap records of one type owned by the
// list.

// Frees every record of type T in rList, then empties the list.
template <typename T>
void ImplClearAll(Container& rList) {
    for (uint32_t i = 0; i < rList.Count(); ++i)
        delete static_cast<T*>(rList.GetObject(i));
    rList.Clear();
}

// Takes out and frees every record for which bFinished(record) holds. The walk goes from the last index
// down, so a removal never moves a record not yet visited.
template <typename T, typename Pred>
void ImplRemoveFinished(Container& rList, Pred bFinished) {
    for (int64_t n = int64_t(rList.Count()) - 1; n >= 0; --n) {
        T* pEntry = static_cast<T*>(rList.GetObject(uint32_t(n)));
        if (bFinished(*pEntry)) {
            rList.Remove(rList.GetPos(pEntry));
            delete pEntry;
        }
    }
}

// The records a list has freed, kept for its next insertions: the lists that gain and lose records in
// every frame (bombs, rockets, explosions) then take nothing from the heap once play has warmed up.
// The store owns what it keeps and frees it when it is destroyed, after its list.
template <typename T>
class RecordStore {
public:
    RecordStore() = default;
    ~RecordStore() {
        for (T* p : maSpare)
            delete p;
    }
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // A record in the state a new one has: a kept one reset, else a new one.
    T* New() {
        if (maSpare.empty())
            return new T;
        T* p = maSpare.back();
        maSpare.pop_back();
        *p = T();
        return p;
    }
    // Takes back a record that its list no longer holds.
    void Free(T* p) { maSpare.push_back(p); }

private:
    std::vector<T*> maSpare;
};

// ImplClearAll, with the records going back to rStore.
template <typename T>
void ImplClearAll(Container& rList, RecordStore<T>& rStore) {
    for (uint32_t i = 0; i < rList.Count(); ++i)
        rStore.Free(static_cast<T*>(rList.GetObject(i)));
    rList.Clear();
}

// ImplRemoveFinished, with the records going back to rStore.
template <typename T, typename Pred>
void ImplRemoveFinished(Container& rList, RecordStore<T>& rStore, Pred bFinished) {
    for (int64_t n = int64_t(rList.Count()) - 1; n >= 0; --n) {
        T* pEntry = static_cast<T*>(rList.GetObject(uint32_t(n)));
        if (bFinished(*pEntry)) {
            rList.Remove(uint32_t(n));
            rStore.Free(pEntry);
        }
    }
}
