// The main window's controls: frame buttons, the three pages, the language menu and the button faces.
#include "content/main_controls.h"

#include <memory>
#include <string>
#include <vector>

#include "auxiliary/sound.h"
#include "content/layout.h"
#include "resources/language.h"
#include "settings/profile.h"
#include "resources/paths.h"
#include "resources/skin.h"
#include "toolkit/zyl_button.h"
#include "toolkit/zyl_combox.h"
#include "toolkit/zyl_image.h"
#include "toolkit/zyl_page.h"
#include "toolkit/zyl_slider.h"
#include "toolkit/zyl_static.h"

namespace mivo::content {

namespace {

// Delay in milliseconds between frames, shared by both animations: one double-click play of 52
// frames lasts 52 × 40 = 2080 ms, and one breathing cycle of 100 frames lasts 4000 ms.
constexpr int kAnimationIntervalMs = 40;
// The double-click frames are numbered from 1, so the files run from DoubleClick1.jpg to
// DoubleClick52.jpg.
constexpr int kDoubleClickFrames = 52;
// The breathing frames are numbered from 0, so this count gives Mouse_Back_0.png through
// Mouse_Back_99.png.
constexpr int kBreathingFrames = 100;
// All six pictures go into one image control in file order, so picture index 0 is
// Button_Assignment_1.jpg.
constexpr int kAssignmentPictures = 6;

// These picture folders sit under UIPIC beside the module, apart from the skin pictures that
// GetSkinImage supplies.
std::filesystem::path UiPicDir() { return GetModuleDir() / "UIPIC"; }

// A row with an empty key gets empty text without a language-file lookup; otherwise the key and
// its compiled-in English are both passed to GetLangText.
std::string HelpText(const ControlRow& row) {
    if (row.text_key.empty()) return {};
    return GetLangText(row.text_key, row.english);
}

struct SliderRange {
    int min;
    int max;
};
// A slider's range is the range its profile key allows.
SliderRange RangeOf(int id) {
    // Any id other than the scroll and pointer sliders maps to DClickSpeed. The found key is
    // dereferenced directly, so each of the three names must exist in the profile key table.
    const ProfileKey* key = FindProfileKey(id == ctrl::kScrollSpeedSlider   ? "ScrollSpeed"
                                           : id == ctrl::kPointerSpeedSlider ? "PointerSpeed"
                                                                             : "DClickSpeed");
    return {key->low, key->high};
}

// Mouse button 1-6 of drop-down `id`.
int ButtonOf(int id) { return id - ctrl::kFirstKeyDropDown + 1; }

// The pictures <dir>/<stem><n><ext> for n = first..last, in order; a file that does not load
// leaves a null entry, so the count never changes.
std::vector<gfx::ImagePtr> LoadNumberedFiles(const std::filesystem::path& dir, const std::string& stem, int first,
                                             int last, const char* ext) {
    // All paths are built first and handed to LoadImageFiles in a single call.
    std::vector<std::filesystem::path> paths;
    // There is no zero padding: n = 7 gives DoubleClick7.jpg and n = 10 gives DoubleClick10.jpg.
    for (int n = first; n <= last; ++n) paths.push_back(dir / (stem + std::to_string(n) + ext));
    return LoadImageFiles(paths);
}

std::unique_ptr<CZylAnimation> MakeDoubleClickAnimation(const ControlRow& s, std::string text) {
    const auto& r = s.rect;
    // The animation starts with no frames; they are supplied later through the frame loader set
    // below.
    auto anim = std::make_unique<CZylAnimation>(std::move(text), s.id, r.left, r.top, r.right, r.bottom);
    const auto dir = UiPicDir() / "DClick_Animation";
    // Nothing is loaded here. The lambda keeps its own copy of the folder path and runs
    // LoadNumberedFiles whenever the animation calls its loader.
    anim->SetFrameLoader([dir] { return LoadNumberedFiles(dir, "DoubleClick", 1, kDoubleClickFrames, ".jpg"); });
    anim->m_nInterval = kAnimationIntervalMs;
    anim->m_bLoop = 0;
    anim->m_soundPath = dir / "DoubleClick_Sound.wav";
    anim->m_bPlaySound = 1;
    // Playback goes through PlaySoundFile, with whatever path the control passes to this callback.
    anim->m_onSound = [](const std::filesystem::path& wav) { PlaySoundFile(wav); };
    return anim;
}

// A looping clip with sound off; unlike the double-click clip, it gets no sound path and no
// callback.
std::unique_ptr<CZylAnimation> MakeBreathingAnimation(const ControlRow& s, std::string text) {
    const auto& r = s.rect;
    auto anim = std::make_unique<CZylAnimation>(std::move(text), s.id, r.left, r.top, r.right, r.bottom);
    const auto dir = UiPicDir() / "Breathing_Animation";
    // The range runs from 0 to kBreathingFrames - 1 because the breathing files start at 0.
    anim->SetFrameLoader([dir] { return LoadNumberedFiles(dir, "Mouse_Back_", 0, kBreathingFrames - 1, ".png"); });
    anim->m_nInterval = kAnimationIntervalMs;
    anim->m_bLoop = 1;
    anim->m_bPlaySound = 0;
    return anim;
}

// One child of a page, built from its table row.
std::unique_ptr<CBaseCtrl> MakePageChild(const ControlRow& s) {
    const auto& r = s.rect;
    // The text is fetched once per row and moved into whichever control the row's kind selects.
    std::string text = HelpText(s);
    switch (s.kind) {
        case CtrlKind::Button: {
            auto b = std::make_unique<CZylButton>(std::move(text), s.id, r.left, r.top, r.right, r.bottom);
            // The control's skin pictures 0, 1 and 2 of its own id, in the order SetImages takes
            // them; the same set is used for selectors and drop-downs.
            b->SetImages(GetSkinImage(s.id, 0), GetSkinImage(s.id, 1), GetSkinImage(s.id, 2));
            return b;
        }
        case CtrlKind::Selector: {
            auto c = std::make_unique<CZylSelector>(std::move(text), s.id, r.left, r.top, r.right, r.bottom);
            c->SetImages(GetSkinImage(s.id, 0), GetSkinImage(s.id, 1), GetSkinImage(s.id, 2));
            return c;
        }
        case CtrlKind::Slider: {
            // The slider's bounds come from its profile key, and SetSlider in the settings
            // transfer clamps incoming values to these same bounds.
            const SliderRange range = RangeOf(s.id);
            auto c = std::make_unique<CZylSlider>(std::move(text), s.id, range.min, range.max, r.left, r.top,
                                                  r.right, r.bottom);
            // The track picture comes from the slider's own id, and the thumb comes from
            // kSliderThumb, so every slider shares one thumb face.
            c->SetImages(GetSkinImage(s.id, 0), GetSkinImage(ctrl::kSliderThumb, 0));
            return c;
        }
        case CtrlKind::Marker: {
            auto c = std::make_unique<CZylImage>(std::move(text), s.id, r.left, r.top, r.right, r.bottom);
            c->AddPicture(GetSkinImage(s.id, 0));
            // Markers start hidden. The settings transfer shows at most one of them, and when it
            // reads settings back it treats the first visible marker as the current dpi.
            c->SetVisible(0);
            return c;
        }
        case CtrlKind::Picture: {
            auto c = std::make_unique<CZylImage>(std::move(text), s.id, r.left, r.top, r.right, r.bottom);
            const auto dir = UiPicDir() / "Assignment";
            // A file that fails to load still adds a null picture, so positions 0 to 5 stay
            // matched to files 1 to 6.
            for (gfx::ImagePtr& picture : LoadNumberedFiles(dir, "Button_Assignment_", 1, kAssignmentPictures, ".jpg")) {
                c->AddPicture(std::move(picture));
            }
            c->SetVisible(0);
            return c;
        }
        case CtrlKind::Animation:
            // Only kDoubleClickAnimation gets the one-shot clip with sound; every other Animation
            // row becomes the breathing loop.
            if (s.id == ctrl::kDoubleClickAnimation) return MakeDoubleClickAnimation(s, std::move(text));
            return MakeBreathingAnimation(s, std::move(text));
        case CtrlKind::DropDown: {
            auto c = std::make_unique<CZylComboxButton>(std::move(text), s.id, r.left, r.top, r.right, r.bottom);
            c->SetImages(GetSkinImage(s.id, 0), GetSkinImage(s.id, 1), GetSkinImage(s.id, 2));
            // Each drop-down offers what its button accepts: buttons 1 and 2 the long list, the others
            // the short one. It shows the factory function at creation.
            const int button = ButtonOf(s.id);
            // Each function's code becomes the item's id, so SelectById here and m_nSelId when
            // settings are stored back both work in Key codes.
            for (const auto& f : ButtonFunctions(button)) c->AddMenuItem(f.code, std::string(f.menu_text));
            // Key is indexed from 0, so button n shows the factory value Key[n - 1].
            c->SelectById(DefaultSettings.Key[static_cast<size_t>(button - 1)]);
            // Buttons 1 and 2 follow the handedness; they are not chosen here.
            if (button <= 2) c->SetEnabled(0);
            return c;
        }
        default:
            break;
    }
    // Rows of any other kind, such as Static, become a plain CBaseCtrl that has only its id,
    // rectangle and help text.
    return std::make_unique<CBaseCtrl>(std::move(text), s.id, r.left, r.top, r.right, r.bottom);
}

// Every page uses kPageRect and takes its background from skin picture 0 of its own id.
std::unique_ptr<CZylPageCtrl> MakePage(CZylDialog& host, int id) {
    const auto& r = kPageRect;
    auto page = std::make_unique<CZylPageCtrl>(id, r.left, r.top, r.right, r.bottom);
    page->SetBackground(GetSkinImage(id, 0));
    page->m_pEvent = &host;
    return page;
}

// Children are added in table order, and each one gets the host as m_pEvent, just as its page
// does.
void AddChildren(CZylDialog& host, CZylPageCtrl& page, std::span<const ControlRow> table) {
    for (const auto& row : table) {
        auto child = MakePageChild(row);
        child->m_pEvent = &host;
        page.AddChild(std::move(child));
    }
}

// The label shows exactly the text it is given, with no language lookup.
void AddStatic(CZylDialog& host, CZylPageCtrl& page, int id, const gfx::Rect& r, std::string text) {
    auto label = std::make_unique<CZylStatic>(std::move(text), id, r.left, r.top, r.right, r.bottom);
    label->m_pEvent = &host;
    page.AddChild(std::move(label));
}

// Each row from kFirstLanguageRow to kLastLanguageRow gets its own rectangle and three skin
// pictures keyed by its row id; the menu starts hidden.
std::unique_ptr<CZylImageMenu> MakeLanguageMenu(CZylDialog& host) {
    const auto& r = kLanguageMenuRect;
    auto menu = std::make_unique<CZylImageMenu>(ctrl::kLanguageMenu, r.left, r.top, r.right, r.bottom);
    menu->m_pEvent = &host;
    for (int row = ctrl::kFirstLanguageRow; row <= ctrl::kLastLanguageRow; ++row) {
        const gfx::Rect rr = LanguageRowRect(row);
        auto item = std::make_unique<CImageMenuItem>(rr.left, rr.top, rr.right, rr.bottom, row);
        item->SetImages(GetSkinImage(row, 0), GetSkinImage(row, 1), GetSkinImage(row, 2));
        menu->AddItem(std::move(item));
    }
    menu->SetVisible(0);
    return menu;
}

}  // namespace

void CreateMainControls(CZylDialog& host, DeviceLink& link) {
    for (const auto& s : FrameControls()) {
        const auto& r = s.rect;
        // AddButton can return null, which is why the returned pointer is checked before its state
        // is set.
        CZylButton* button = host.AddButton(&host, HelpText(s), s.id, r.left, r.top, r.right, r.bottom,
                                            GetSkinImage(s.id, 0), GetSkinImage(s.id, 1), GetSkinImage(s.id, 2));
        // The main settings page is the one shown first, so its tab starts selected.
        if (s.id == ctrl::kMainTab && button) button->m_nState = kStateSelected;
    }

    // The main page is the only page left visible. The advanced and support pages are hidden after
    // their children are added, which matches the main tab starting selected.
    auto main_page = MakePage(host, ctrl::kMainPage);
    AddChildren(host, *main_page, MainPageControls());
    host.AddCtrl(std::move(main_page));

    auto advanced = MakePage(host, ctrl::kAdvancedPage);
    AddChildren(host, *advanced, AdvancedPageControls());
    advanced->SetVisible(0);
    host.AddCtrl(std::move(advanced));

    auto support = MakePage(host, ctrl::kSupportPage);
    AddChildren(host, *support, SupportPageControls());
    // The firmware label shows the mouse found while the window is built; it is not added later.
    if (EnsureOpen(link)) {
        // The label reads "1." followed by the release number: Version 7 shows "1.7" and Version
        // 14 shows "1.14".
        AddStatic(host, *support, ctrl::kFirmwareLabel, {141, 339, 176, 353}, "1." + std::to_string(link.Version));
    }
    AddStatic(host, *support, ctrl::kSoftwareLabel, {161, 309, 212, 322}, std::string(kSoftwareVersion));
    support->SetVisible(0);
    host.AddCtrl(std::move(support));

    // The language menu is added last, after the three pages.
    host.AddCtrl(MakeLanguageMenu(host));
}

bool SetLanguageButtonFaces(CZylDialog& host, MouseSettings& settings, int id) {
    // The button lookup comes before the id is checked. When no button is found, SetImages is
    // skipped, but the window still redraws and the language is still recorded.
    auto* button = dynamic_cast<CZylButton*>(host.FindCtrl(ctrl::kLanguageButton));
    const LanguageEntry* language = LanguageForItemId(id);
    // An id with no language entry returns false before any file is read.
    if (!language) return false;
    const auto dir = UiPicDir() / "LanguageButton";
    // The stem LangSelect_<face_code> gives the files LangSelect_<face_code>_normal.jpg, _over.jpg
    // and _down.jpg in the LanguageButton folder.
    const std::string stem = "LangSelect_" + std::string(language->face_code);
    gfx::ImagePtr normal = LoadImageFile(dir / (stem + "_normal.jpg"));
    gfx::ImagePtr over = LoadImageFile(dir / (stem + "_over.jpg"));
    gfx::ImagePtr down = LoadImageFile(dir / (stem + "_down.jpg"));
    // All three or none: a half-dressed button would show a picture of another language.
    if (!normal || !over || !down) return false;
    if (button) button->SetImages(std::move(normal), std::move(over), std::move(down));
    host.Redraw();
    // settings.Language is written only after all three faces have loaded.
    settings.Language = id;
    return true;
}

}  // namespace mivo::content
