/*
 * Copies the text found for a ResId; without manager or text, maStr stays unset.
 */
#include "toolkit/String.h"

#include "toolkit/ResId.h"
#include "toolkit/ResMgr.h"

String::String(const ResId& rId) {
    if (const ResMgr* pMgr = rId.GetResMgr()) {
        if (const std::string* pText = pMgr->FindString(rId.GetId()))
            maStr = *pText;
    }
}
