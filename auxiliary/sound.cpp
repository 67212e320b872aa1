// Sound playback.
#include "auxiliary/sound.h"

#include <memory>
#include <string>
#include <system_error>

#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "resources/paths.h"

namespace mivo {

namespace fs = std::filesystem;

namespace {

// The run's current player; it ends with the run. A sound still playing then is left to the
// sound service, which stops it when its owner destroys it after the run: the run's end adds
// nothing to the event log, as when the process ended with a sound playing.
struct CurrentSoundState {
    std::unique_ptr<Sound> player;
    ~CurrentSoundState() {
        if (player) player->m_bPlaying = 0;
    }
};

std::unique_ptr<Sound>& Player() { return platform::CurrentRun().State<CurrentSoundState>().player; }

void ReportError(std::string_view what, const fs::path& path, const std::error_code& ec) {
    platform::Report(what, path.string() + ": " + ec.message());
}

}  // namespace

// ---- Sound

Sound::Sound() : m_pService(platform::Current().sound) {
    if (!m_pService) platform::Report("sound.unavailable");
}

Sound::~Sound() {
    if (m_pService && m_bPlaying) m_pService->Stop();
}

void Sound::Play(const fs::path& path) {
    if (!m_pService) return;
    if (!m_pService->Play(path)) platform::Report("sound.play-failed", path.string());
    m_bPlaying = 1;
}

// ---- PlaySoundFile

fs::path SoundCopyFolder() {
    std::error_code ec;
    const fs::path temp = GetTempDir();
    // No temporary folder reported: the folder is relative to the current directory.
    fs::path base = temp;
    platform::Paths* paths = platform::Current().paths;
    if (!temp.empty() && paths && paths->TempDirIsShared()) {
        // Others may create names in the temporary folder: keep the copies in a folder of our own.
        base = paths->PrivateTempFolder();
        if (base.empty()) {
            platform::Report("sound.unsafe-folder", temp.string());
            return {};
        }
    }
    const fs::path folder = base / "TempFiles";
    fs::create_directory(folder, ec);
    const fs::file_status st = fs::symlink_status(folder, ec);
    if (ec || st.type() != fs::file_type::directory) {
        platform::Report("sound.unsafe-folder", folder.string());
        return {};
    }
    return folder;
}

void PlaySoundFile(const fs::path& path) {
    const fs::path name = path.filename();
    const fs::path folder = SoundCopyFolder();
    fs::path target;
    if (!folder.empty() && !name.empty()) {
        target = folder / name;
        std::error_code ec;
        // Never write through a link planted at the target name: replace the link itself.
        if (fs::is_symlink(fs::symlink_status(target, ec))) {
            platform::Report("sound.link-removed", target.string());
            fs::remove(target, ec);
        }
        // An older copy goes before the new one is made, and only when there is a new one to make:
        // overwrite_existing cannot be relied on (one standard library on Windows compares file
        // identities the system does not report there and refuses every overwrite).
        if (fs::is_regular_file(path, ec) && fs::exists(fs::symlink_status(target, ec))) fs::remove(target, ec);
        if (!fs::copy_file(path, target, ec) || ec) {
            // An older copy of the same name, if any, is played instead.
            ReportError("sound.copy-failed", path, ec);
        }
    } else if (name.empty()) {
        platform::Report("sound.copy-failed", path.string() + ": no file name");
    }
    std::unique_ptr<Sound>& player = Player();
    player.reset();
    if (target.empty()) return;
    player = std::make_unique<Sound>();
    player->Play(target);
}

Sound* CurrentSound() { return Player().get(); }

void ResetCurrentSound() { Player().reset(); }

}  // namespace mivo
