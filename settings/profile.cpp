// The profile file: key table, number conversion, load and save.
#include "settings/profile.h"

#include <utility>
#include <vector>

#include "base/ini_file.h"
#include "base/text.h"
#include "platform/platform.h"
#include "resources/control_ids.h"
#include "resources/paths.h"

namespace mivo {

namespace {

constexpr int32_t kPollingRates[] = {125, 250, 500, 1000};

// Field accessors for the key table; one per field, Key bytes and dpi flags by index. Each builder
// takes the allowed values: a list, or the range low-high.
struct Allowed {
    std::span<const int32_t> list;
    int32_t low = 0;
    int32_t high = 0;
    std::string_view meaning = {};
    bool checked_before_apply = false;
};
constexpr Allowed kOnOff{{}, 0, 1};

template <int32_t MouseSettings::*Field>
ProfileKey IntKey(std::string_view name, std::string_view default_text, Allowed allowed) {
    return {name, default_text, 0, [](const MouseSettings& s) { return s.*Field; },
            [](MouseSettings& s, int32_t v) { s.*Field = v; }, allowed.list, allowed.low, allowed.high,
            allowed.meaning, allowed.checked_before_apply};
}

template <size_t I>
ProfileKey DpiKey(std::string_view name) {
    return {name, "1", 0, [](const MouseSettings& s) { return s.DPISwitch[I]; },
            [](MouseSettings& s, int32_t v) { s.DPISwitch[I] = v; }, {}, kOnOff.low, kOnOff.high, {}, false};
}

// Every button code the mouse gets is checked: it reaches the mouse unchanged.
template <size_t I>
ProfileKey ButtonKey(std::string_view name, std::string_view default_text) {
    return {name, default_text, static_cast<int>(I) + 1,
            [](const MouseSettings& s) { return static_cast<int32_t>(s.Key[I]); },
            [](MouseSettings& s, int32_t v) { s.Key[I] = static_cast<uint8_t>(v & 0xFF); }, {}, 0, 0, {}, true};
}

using S = MouseSettings;
const std::array<ProfileKey, 25> kKeys = {
    IntKey<&S::CurDPI>("CurDPI", "1000", {kDpiSlots}),
    IntKey<&S::ScrollSpeed>("ScrollSpeed", "3", {{}, 1, 10}),
    IntKey<&S::MouseWheel>("MouseWheel", "1", kOnOff),
    IntKey<&S::OnePage>("1Page", "0", kOnOff),
    IntKey<&S::PollingRate>("PollingRate", "1000", {kPollingRates}),
    DpiKey<0>("DPISwitch250"),
    DpiKey<1>("DPISwitch500"),
    DpiKey<2>("DPISwitch1000"),
    DpiKey<3>("DPISwitch1250"),
    DpiKey<4>("DPISwitch1500"),
    DpiKey<5>("DPISwitch1750"),
    DpiKey<6>("DPISwitch2000"),
    IntKey<&S::PointerSpeed>("PointerSpeed", "6", {{}, 1, 11}),
    IntKey<&S::MouseAcceleration>("MouseAcceleration", "0", kOnOff),
    IntKey<&S::DisplayPointerTrails>("DisplayPointerTrails", "0", kOnOff),
    IntKey<&S::DClickSpeed>("DClickSpeed", "7", {{}, 1, 11}),
    // A handedness other than 1 or 2 would leave buttons 1 and 2 as they stand instead of forcing them.
    IntKey<&S::HandedMode>("HandedMode", "2", {{}, 1, 2, "1 left, 2 right", true}),
    IntKey<&S::AdjustEffect>("AdjustEffect", "2", {{}, 1, 3, "1 always on, 2 breathing, 3 off"}),
    ButtonKey<0>("Key1", "0x01"),
    ButtonKey<1>("Key2", "0x02"),
    ButtonKey<2>("Key3", "0x04"),
    ButtonKey<3>("Key4", "0x82"),
    ButtonKey<4>("Key5", "0x83"),
    ButtonKey<5>("Key6", "0x85"),
    IntKey<&S::Language>("Language", "64", {{}, ctrl::kFirstLanguageRow + 1, ctrl::kLastLanguageRow}),
};

// Matches the reading buffer of 260 characters.
constexpr size_t kValueChars = 260;

}  // namespace

const std::array<ProfileKey, 25>& ProfileKeys() { return kKeys; }

bool ProfileKeyAllows(const ProfileKey& key, int64_t value) {
    if (key.button != 0) return value >= 0 && value <= 0xFF && ButtonAccepts(key.button, static_cast<int>(value));
    if (key.list.empty()) return value >= key.low && value <= key.high;
    for (int32_t v : key.list) {
        if (v == value) return true;
    }
    return false;
}

const ProfileKey* FindProfileKey(std::string_view name) {
    for (const ProfileKey& key : kKeys) {
        if (text::EqualsNoCase(key.name, name)) return &key;
    }
    return nullptr;
}

int32_t ParseProfileValue(const ProfileKey& key, std::string_view value) {
    if (key.button == 0) return text::ParseLong(value, 10);
    const int32_t n = value.starts_with("0x") ? text::ParseLong(value, 16) : text::ParseLong(value, 10);
    return n & 0xFF;
}

void SetProfileValue(const ProfileKey& key, MouseSettings& settings, std::string_view value) {
    key.set(settings, ParseProfileValue(key, value));
}

std::string FormatProfileValue(const ProfileKey& key, const MouseSettings& settings) {
    return std::to_string(key.get(settings));
}

namespace {

// The 25 keys with the texts written for them, in table order.
std::vector<std::pair<std::string, std::string>> ProfileValues(const MouseSettings& settings) {
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(kKeys.size());
    for (const ProfileKey& key : kKeys) {
        values.emplace_back(std::string(key.name), FormatProfileValue(key, settings));
    }
    return values;
}

}  // namespace

std::filesystem::path ProfilePath() {
    const std::filesystem::path dir = GetConfigDir();
    // Never a profile in the current folder.
    return dir.empty() ? std::filesystem::path() : dir / kProfileFileName;
}

MouseSettings LoadProfileFromBytes(std::string_view bytes) {
    // One parse serves all 25 lookups; the result equals one lookup per key.
    const IniFile file = ParseIniBytes(bytes);
    MouseSettings settings;
    for (const ProfileKey& key : kKeys) {
        const std::optional<std::string> value = file.Get(kProfileSection, key.name);
        const std::string_view found = value ? std::string_view(*value) : key.default_text;
        SetProfileValue(key, settings, text::TruncateUtf16(found, kValueChars - 1));
    }
    return settings;
}

std::optional<std::string> SaveProfileToBytes(std::string_view bytes, const MouseSettings& settings) {
    return WritePrivateProfileStringsToBytes(bytes, kProfileSection, ProfileValues(settings));
}

void LoadProfile(const std::filesystem::path& path, MouseSettings& settings) {
    settings = LoadProfileFromBytes(ReadIniFileBytes(path).value_or(std::string()));
}

bool SaveProfile(const std::filesystem::path& path, const MouseSettings& settings) {
    // The configuration folder of an installed copy is made by its first save.
    if (!path.empty() && path.parent_path() == GetFolders().config) MakeConfigDir();
    const bool saved = WritePrivateProfileStrings(kProfileSection, ProfileValues(settings), path);
    // A failed write is reported by the INI layer; a good one is an observable effect of its own.
    if (saved) platform::Report("profile.save", path.string());
    return saved;
}

}  // namespace mivo
