#include "data/missing.h"

MissingListRecord MissingList;
