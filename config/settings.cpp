#include "config/settings.h"

ConfigSettingsRecord ConfigSettings;
