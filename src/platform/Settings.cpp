// The program-wide settings record.
#include "platform/Settings.h"

namespace orvel {

SettingsRecord Settings;

}  // namespace orvel
