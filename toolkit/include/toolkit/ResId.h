#pragma once
#include <cstdint>

class ResMgr;

// Names one resource: its numeric id in a resource manager.
class ResId {
public:
    ResId(uint16_t nId, ResMgr* pMgr) : mnId(nId), mpMgr(pMgr) {}
    uint16_t GetId() const { return mnId; }
    ResMgr* GetResMgr() const { return mpMgr; }

private:
    uint16_t mnId;
    ResMgr* mpMgr;
};
