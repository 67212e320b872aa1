// The profile file "1.cfg": the settings record stored as 25 decimal keys under "ConfigData".
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/mouse_settings.h"

namespace mivo {

inline constexpr std::string_view kProfileSection = "ConfigData";
inline constexpr std::string_view kProfileFileName = "1.cfg";

// One key of the profile: its name, the text read when it is missing, the field it stores, and the
// values it allows. This table is the one place those values are written down: mivoctl checks and
// describes them, the window builds its lists and ranges from them, and an apply checks the keys
// marked checked_before_apply.
struct ProfileKey {
    std::string_view name;
    std::string_view default_text;
    // Mouse button 1-6 for Key1-Key6, 0 for every other key. A button key allows the codes of
    // ButtonFunctions(button); "0x" texts are hexadecimal and only the low 8 bits are stored.
    int button;
    int32_t (*get)(const MouseSettings&);
    void (*set)(MouseSettings&, int32_t);
    // The values allowed: this list, or when it is empty every value from low to high.
    std::span<const int32_t> list;
    int32_t low;
    int32_t high;
    // What the numbers stand for, for help texts ("1 left, 2 right"); empty when they say it.
    std::string_view meaning;
    // A value outside the allowed ones would reach the mouse as it is (the reports do not encode
    // it), so an apply gives it the factory value first.
    bool checked_before_apply;
};

// Whether `value` is one of the values `key` allows.
bool ProfileKeyAllows(const ProfileKey& key, int64_t value);

// The 25 keys in the order they are read and written.
const std::array<ProfileKey, 25>& ProfileKeys();
// The key whose name matches without regard to case, or null.
const ProfileKey* FindProfileKey(std::string_view name);

// The number a profile text stands for under `key` (decimal in the manner of the C library; for
// Key1-Key6 a text beginning with "0x" is hexadecimal and the result is cut to its low 8 bits).
int32_t ParseProfileValue(const ProfileKey& key, std::string_view text);
// Stores a profile text into the field of `key`.
void SetProfileValue(const ProfileKey& key, MouseSettings& settings, std::string_view text);
// The text written for the field of `key` ("%d"; Key bytes as 0-255).
std::string FormatProfileValue(const ProfileKey& key, const MouseSettings& settings);

// GetConfigDir() / "1.cfg" (beside the program, or in the configuration folder of an installed
// copy), built afresh at each call; empty when that folder is unknown.
std::filesystem::path ProfilePath();

// Every field from a profile's bytes, with no file: missing section or keys give the default
// texts; bytes over kMaxIniFileBytes read as an empty file.
MouseSettings LoadProfileFromBytes(std::string_view bytes);
// A profile's new bytes after writing all 25 keys into `bytes` (empty for a new file); none when
// the write is refused (see WritePrivateProfileStringsToBytes).
std::optional<std::string> SaveProfileToBytes(std::string_view bytes, const MouseSettings& settings);

// Fills every field from the file (LoadProfileFromBytes on its bytes); a missing file reads as
// empty.
void LoadProfile(const std::filesystem::path& path, MouseSettings& settings);
// Writes all 25 keys in one atomic replacement of the file. False when the file could not be
// written (the old file is then left intact and the failure reported).
bool SaveProfile(const std::filesystem::path& path, const MouseSettings& settings);

}  // namespace mivo
