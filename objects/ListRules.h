#pragma once
#include <cstdint>
#include "toolkit/Container.h"

// The rules shared by the play-field lists, whose elements are heap records of one type owned by the
// list.

// Frees every record of type T in rList, then empties the list.
template <typename T>
void ImplClearAll(Container& rList)
{
    for (uint32_t i = 0; i < rList.Count(); ++i)
        delete static_cast<T*>(rList.GetObject(i));
    rList.Clear();
}

// Takes out and frees every record for which bFinished(record) holds. The walk goes from the last index
// down, so a removal never moves a record not yet visited.
template <typename T, typename Pred>
void ImplRemoveFinished(Container& rList, Pred bFinished)
{
    for (int64_t n = int64_t(rList.Count()) - 1; n >= 0; --n)
    {
        T* pEntry = static_cast<T*>(rList.GetObject(uint32_t(n)));
        if (bFinished(*pEntry))
        {
            rList.Remove(rList.GetPos(pEntry));
            delete pEntry;
        }
    }
}
