#pragma once
// The compiled-in catalogue of the system's 180 policies, with its areas and categories.
#include "data/rights/Policy.h"

namespace kv::rights {

struct PolicyEntry {
    const char* id;
    const char* caption;
    const char* description;
    int tag;
    int bereich;
    int kategorie;
    bool defaultGrant;
    bool grantable;
    bool isMenuItem;
    quint16 shortCut;
};

// The catalogue rows in catalogue order.
const PolicyEntry* CatalogueEntries(int* count);

QStringList CatalogueBereiche();
QStringList CatalogueKategorien();

// Fills a rights manager with the catalogue (replacing its policies and lists);
// nothing is granted.
void LoadCatalogue(TOBK_RightManager& rights);

} // namespace kv::rights
