/*
 * Looks up a backend by its exact name and makes it. CreateBackend finds the row through
 * FindBackend and, for an unknown name, lists the rows through ListBackendNames, so lookup and
 * message read the same table.
 */
#include "backend/BackendTable.h"

#include "src/Backend.h"

const BackendEntry* FindBackend(std::string_view aName) {
    for (const BackendEntry& rEntry : GetBackendTable()) {
        if (aName == rEntry.pName)
            return &rEntry;
    }
    return nullptr;
}

std::string ListBackendNames() {
    std::string aNames;
    for (const BackendEntry& rEntry : GetBackendTable())
        aNames += (aNames.empty() ? "" : ", ") + std::string(rEntry.pName);
    return aNames;
}

std::unique_ptr<Backend> CreateBackend(std::string_view aName, const BackendConfig& rConfig,
                                       std::string& rError) {
    const BackendEntry* pEntry = FindBackend(aName);
    if (!pEntry) {
        rError = "no backend '" + std::string(aName) + "' in this build (it has " + ListBackendNames() + ")";
        return nullptr;
    }
    std::unique_ptr<Backend> pBackend = pEntry->pCreate(rConfig, rError);
    // Gives null a reason even when the create function left rError empty.
    if (!pBackend && rError.empty())
        rError = "the " + std::string(aName) + " backend cannot start";
    return pBackend;
}
