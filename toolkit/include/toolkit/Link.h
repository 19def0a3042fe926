#pragma once
#include <cstdint>

// A handler as an object and static function pair: Call(p) runs pFn(pInst, p).
class Link {
public:
    using Stub = int32_t (*)(void* pInst, void* pCaller);

    Link() = default;
    Link(void* pInst, Stub pFn) : mpInst(pInst), mpFn(pFn) {}

    bool IsSet() const { return mpFn != nullptr; }
    int32_t Call(void* pCaller) const { return mpFn ? mpFn(mpInst, pCaller) : 0; }

private:
    void* mpInst = nullptr;
    Stub mpFn = nullptr;
};
