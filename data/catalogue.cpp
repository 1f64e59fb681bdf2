#include "data/catalogue.h"

GameCatalogueRecord GameCatalogue;
