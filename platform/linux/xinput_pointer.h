// Linux pointer settings: the X input devices' acceleration properties and the core pointer control.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pointer_settings.h"

namespace mivo::platform::linux_backend {

// Its own connection to the X display named by `display` (DISPLAY when empty); null when there
// is no display to reach.
std::unique_ptr<PointerDevices> OpenXInputPointer(const std::string& display = {});

}  // namespace mivo::platform::linux_backend
