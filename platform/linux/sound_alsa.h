// Linux sound: the click sound through ALSA, played on the sound service's own thread.
#pragma once
#include <memory>
#include <string>

#include "platform/sound_player.h"

namespace mivo::platform::linux_backend {

// The PCM device `device` ("default" for the user's output; tests use "null") as a sink of the
// threaded sound service, which reads the files with a bounded read; null when no thread can be
// started for it.
std::unique_ptr<ThreadedSoundService> OpenAlsaSound(const std::string& device = "default");

}  // namespace mivo::platform::linux_backend
