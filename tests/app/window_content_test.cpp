// The main window's controls as built from the layout tables, the language button's faces, and
// the transfers between the settings record and the controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <vector>

#include "app_fixture.h"
#include "auxiliary/reset_dlg.h"
#include "content/layout.h"
#include "content/main_controls.h"
#include "content/window_settings.h"
#include "settings/profile.h"
#include "toolkit/zyl_button.h"
#include "toolkit/zyl_combox.h"
#include "toolkit/zyl_dialog.h"
#include "toolkit/zyl_image.h"
#include "toolkit/zyl_page.h"
#include "toolkit/zyl_slider.h"
#include "toolkit/zyl_static.h"
#include "support/settings_fixtures.h"

namespace mivo {
namespace {

using content::ControlRow;
using testing::AppEnvironment;
using testing::SheetColour;

// A host with the main window's controls, built as the window builds them (no window attached:
// recompositions are no-ops).
struct BuiltWindow {
    // The simulated mouse is set up before CreateMainControls runs, because the controls read it
    // when they are built. An unplugged mouse leaves out the firmware label and keeps the link
    // disconnected. The version set here becomes the firmware label's text: 7 shows as "1.7".
    explicit BuiltWindow(bool mouse_present = true, uint16_t version = 5) {
        if (!mouse_present) env.sim().hid.Unplug();
        env.sim().hid.SetVersion(version);
        content::CreateMainControls(host, link);
    }
    // The environment is declared before host and link, so it is built before them and destroyed
    // after them.
    AppEnvironment env;
    CZylDialog host;
    DeviceLink link;
};

// Lists each control's m_nID in list order, so creation order can be compared with a table's row
// order as plain id sequences.
std::vector<int> Ids(const std::vector<std::unique_ptr<CBaseCtrl>>& list) {
    std::vector<int> ids;
    for (const auto& c : list) ids.push_back(c->m_nID);
    return ids;
}

// Lists the ids of a layout table in row order, for the comparisons made with the overload above.
std::vector<int> Ids(std::span<const ControlRow> table) {
    std::vector<int> ids;
    for (const auto& c : table) ids.push_back(c.id);
    return ids;
}

// Gives the control type a built row must report. Marker and Picture rows both become image
// controls, and any other kind falls to kCtrlBase.
int ExpectedType(content::CtrlKind kind) {
    switch (kind) {
        case content::CtrlKind::Button: return kCtrlButton;
        case content::CtrlKind::Selector: return kCtrlSelector;
        case content::CtrlKind::Slider: return kCtrlSlider;
        case content::CtrlKind::Marker:
        case content::CtrlKind::Picture: return kCtrlImage;
        case content::CtrlKind::DropDown: return kCtrlCombox;
        case content::CtrlKind::Page: return kCtrlPage;
        default: return kCtrlBase;
    }
}

// Compares pictures by their top-left pixel, which tells which sheet a picture was cut from; a
// missing picture gives 0.
gfx::Pixel Colour(const gfx::ImagePtr& image) { return image ? image->At(0, 0) : 0; }

TEST(MainControls, HostAndPageListsAreInCreationOrder) {
    BuiltWindow w;
    // The host list is in creation order, not numeric order: 10 comes between 6 and 7, and 61 is
    // last. Hit testing relies on this order, because the later control in the list takes an
    // overlapping press.
    EXPECT_EQ(Ids(w.host.m_ctrls), (std::vector<int>{2, 3, 4, 5, 6, 10, 7, 8, 9, 11, 12, 13, 61}));
    auto* main = dynamic_cast<CZylPageCtrl*>(w.host.FindCtrl(ctrl::kMainPage));
    auto* advanced = dynamic_cast<CZylPageCtrl*>(w.host.FindCtrl(ctrl::kAdvancedPage));
    auto* support = dynamic_cast<CZylPageCtrl*>(w.host.FindCtrl(ctrl::kSupportPage));
    ASSERT_TRUE(main && advanced && support);
    EXPECT_EQ(Ids(main->m_children), Ids(content::MainPageControls()));
    EXPECT_EQ(Ids(advanced->m_children), Ids(content::AdvancedPageControls()));
    std::vector<int> support_ids = Ids(content::SupportPageControls());
    // The support page holds two controls beyond its table, 87 and 88, after the table's rows.
    support_ids.insert(support_ids.end(), {87, 88});
    EXPECT_EQ(Ids(support->m_children), support_ids);
}

// Every table row exists once, with its rectangle, kind, help text, host, parent and initial state.
TEST(MainControls, EveryControlHasItsIdRectangleAndInitialState) {
    BuiltWindow w;
    struct Table {
        std::span<const ControlRow> rows;
        // This value is the control that must be the row's m_pParent; 0 means the row sits
        // directly in the host list with no parent.
        int page;  // 0: the host's own list
    };
    for (const Table& table : {Table{content::FrameControls(), 0}, Table{content::MainPageControls(), 11},
                               Table{content::AdvancedPageControls(), 12}, Table{content::SupportPageControls(), 13}}) {
        for (const ControlRow& row : table.rows) {
            SCOPED_TRACE("control " + std::to_string(row.id));
            CBaseCtrl* c = w.host.FindCtrl(row.id);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->m_rect, row.rect);
            EXPECT_EQ(c->m_nType, ExpectedType(row.kind));
            EXPECT_EQ(c->m_pEvent, &w.host);
            EXPECT_EQ(c->m_pParent, table.page ? w.host.FindCtrl(table.page) : nullptr);
            // Drop-downs are skipped here because they show the chosen function's name (see the
            // drop-down test), not the table's English text.
            if (row.kind != content::CtrlKind::DropDown) {
                EXPECT_EQ(c->m_strText, row.english);
            }

            // Markers and control 49 start hidden. Controls 50 and 51 start disabled and in the
            // disabled state, and 4 starts selected. Every other row starts visible, enabled and
            // normal.
            const bool hidden = row.kind == content::CtrlKind::Marker || row.id == 49;
            EXPECT_EQ(c->m_bVisible, hidden ? 0 : 1);
            const bool disabled = row.id == 50 || row.id == 51;
            EXPECT_EQ(c->m_bEnabled, disabled ? 0 : 1);
            const int state = row.id == 4 ? kStateSelected : disabled ? kStateDisabled : kStateNormal;
            EXPECT_EQ(c->m_nState, state);
        }
    }
    // All three pages share the page rectangle and carry no text; only page 11 is visible at
    // start.
    for (int page : {11, 12, 13}) {
        CBaseCtrl* p = w.host.FindCtrl(page);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_rect, content::kPageRect);
        EXPECT_EQ(p->m_bVisible, page == 11 ? 1 : 0);
        EXPECT_TRUE(p->m_strText.empty());
    }
    CBaseCtrl* menu = w.host.FindCtrl(ctrl::kLanguageMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->m_rect, content::kLanguageMenuRect);
    EXPECT_EQ(menu->m_bVisible, 0);
    // The text table returns its string exactly as stored, leading "=" and double space included,
    // and the tab shows that same string.
    EXPECT_EQ(content::EnglishText("5"), "=Go to advanced  options for lighting and sound settings.");
    EXPECT_EQ(w.host.FindCtrl(ctrl::kAdvancedTab)->m_strText, "=Go to advanced  options for lighting and sound settings.");
}

TEST(MainControls, PicturesComeFromTheSkinSheetsByState) {
    BuiltWindow w;
    auto* close = dynamic_cast<CZylButton*>(w.host.FindCtrl(ctrl::kClose));
    ASSERT_NE(close, nullptr);
    // Each state has its own sheet: normal, over and down. The expected colour is premultiplied
    // because it is compared with a loaded picture's pixel.
    EXPECT_EQ(Colour(close->m_pNormal), gfx::Premultiply(SheetColour("MainWindow_normal.png")));
    EXPECT_EQ(Colour(close->m_pHover), gfx::Premultiply(SheetColour("MainWindow_over.png")));
    EXPECT_EQ(Colour(close->m_pPressed), gfx::Premultiply(SheetColour("MainWindow_down.png")));
    // No disabled sheet is used, so the disabled picture stays null.
    EXPECT_EQ(close->m_pDisabled, nullptr);

    // Slider: track is its own picture in state 0, thumb is picture 1 (the thumb sheet, whole).
    auto* scroll = dynamic_cast<CZylSlider*>(w.host.FindCtrl(ctrl::kScrollSpeedSlider));
    ASSERT_NE(scroll, nullptr);
    // The scroll speed slider runs from 1 to 10 and starts at 1, while sliders 15 and 16 reach 11.
    // The slider range test ties these limits to the profile keys.
    EXPECT_EQ(scroll->m_nMin, 1);
    EXPECT_EQ(scroll->m_nMax, 10);
    EXPECT_EQ(scroll->m_nPos, 1);
    EXPECT_EQ(Colour(scroll->m_pTrack), gfx::Premultiply(SheetColour("MainControl_normal.png")));
    ASSERT_TRUE(scroll->m_pThumb);
    EXPECT_EQ(scroll->m_pThumb->Width(), 11);
    EXPECT_EQ(scroll->m_pThumb->Height(), 17);
    for (int id : {15, 16}) EXPECT_EQ(dynamic_cast<CZylSlider*>(w.host.FindCtrl(id))->m_nMax, 11);

    auto* marker = dynamic_cast<CZylImage*>(w.host.FindCtrl(ctrl::kFirstDpiMarker));
    ASSERT_NE(marker, nullptr);
    // A DPI marker holds exactly one picture, and it must have loaded.
    ASSERT_EQ(marker->m_pictures.size(), 1u);
    EXPECT_TRUE(marker->m_pictures[0]);

    auto* page = dynamic_cast<CZylPageCtrl*>(w.host.FindCtrl(ctrl::kAdvancedPage));
    ASSERT_TRUE(page && page->m_pBackground);
    EXPECT_EQ(page->m_pBackground->Width(), 790);
    EXPECT_EQ(page->m_pBackground->Height(), 330);

    auto* menu = dynamic_cast<CZylImageMenu*>(w.host.FindCtrl(ctrl::kLanguageMenu));
    ASSERT_NE(menu, nullptr);
    // Eighteen rows with ids 62 to 79, in order. Each row's rectangle comes from LanguageRowRect
    // in menu coordinates, and its hover picture comes from the LangSelect_over sheet.
    ASSERT_EQ(menu->m_items.size(), 18u);
    for (size_t i = 0; i < menu->m_items.size(); ++i) {
        const auto& row = *menu->m_items[i];
        EXPECT_EQ(row.m_nID, 62 + static_cast<int>(i));
        EXPECT_EQ(row.m_rect, content::LanguageRowRect(row.m_nID));
        EXPECT_EQ(Colour(row.m_pOver), gfx::Premultiply(SheetColour("LangSelect_over.png")));
    }
    EXPECT_EQ(menu->m_items.back()->m_rect, (gfx::Rect{0, 273, 100, 289}));
}

// With no numbered picture files present, the slot counts stay fixed: 52 double-click frames, 100
// breathing frames and 6 assignment pictures. An index is therefore valid whether or not a file
// loaded; the assignment slots are all null here.
TEST(MainControls, LoosePicturesKeepTheirCountsWhenFilesAreMissing) {
    BuiltWindow w;
    auto* dclick = dynamic_cast<CZylAnimation*>(w.host.FindCtrl(ctrl::kDoubleClickAnimation));
    auto* breathing = dynamic_cast<CZylAnimation*>(w.host.FindCtrl(ctrl::kBreathingAnimation));
    auto* assignment = dynamic_cast<CZylImage*>(w.host.FindCtrl(ctrl::kAssignmentPicture));
    ASSERT_TRUE(dclick && breathing && assignment);
    EXPECT_EQ(dclick->Frames().size(), 52u);
    // The double-click animation plays once at 40 ms a frame with its sound. The breathing preview
    // loops at the same rate without sound.
    EXPECT_EQ(dclick->m_nInterval, 40);
    EXPECT_EQ(dclick->m_bLoop, 0);
    EXPECT_EQ(dclick->m_bPlaySound, 1);
    EXPECT_EQ(dclick->m_soundPath, w.env.module_dir() / "UIPIC" / "DClick_Animation" / "DoubleClick_Sound.wav");
    EXPECT_EQ(breathing->Frames().size(), 100u);
    EXPECT_EQ(breathing->m_nInterval, 40);
    EXPECT_EQ(breathing->m_bLoop, 1);
    EXPECT_EQ(breathing->m_bPlaySound, 0);
    EXPECT_EQ(assignment->m_pictures.size(), 6u);
    for (const auto& p : assignment->m_pictures) EXPECT_FALSE(p);
}

TEST(MainControls, LoosePicturesLoadFromTheirNumberedFiles) {
    // This builds by hand rather than with BuiltWindow, because the files must exist in the module
    // folder before CreateMainControls reads them.
    AppEnvironment env;
    const auto pic = env.module_dir() / "UIPIC";
    testing::WritePicture(pic / "Assignment" / "Button_Assignment_3.jpg", 188, 224, 0xFF0000FF);
    testing::WritePicture(pic / "Breathing_Animation" / "Mouse_Back_0.png", 97, 57, 0xFF00FF00);
    testing::WritePicture(pic / "DClick_Animation" / "DoubleClick52.jpg", 64, 35, 0xFFFF0000);
    CZylDialog host;
    DeviceLink link;
    content::CreateMainControls(host, link);
    auto* assignment = dynamic_cast<CZylImage*>(host.FindCtrl(ctrl::kAssignmentPicture));
    ASSERT_EQ(assignment->m_pictures.size(), 6u);
    // Button_Assignment_3 fills index 2, so assignment files are numbered from 1. Mouse_Back_0 is
    // the first breathing frame, and DoubleClick52 is the last of 52 frames.
    EXPECT_TRUE(assignment->m_pictures[2]);
    EXPECT_FALSE(assignment->m_pictures[3]);
    EXPECT_TRUE(dynamic_cast<CZylAnimation*>(host.FindCtrl(ctrl::kBreathingAnimation))->Frames().front());
    EXPECT_TRUE(dynamic_cast<CZylAnimation*>(host.FindCtrl(ctrl::kDoubleClickAnimation))->Frames().back());
}

TEST(MainControls, DropDownsShowTheirFunctionsAndOnlyButtonsThreeToSixOpen) {
    BuiltWindow w;
    struct Case {
        int id;
        const char* text;
        int code;
        size_t entries;
    };
    // Each case gives the drop-down id, the name it shows, its selected function code and its
    // entry count. Buttons 1 and 2 offer 9 entries, buttons 3 to 6 offer 7.
    for (const Case& c : {Case{50, "单击", 0x01, 9}, Case{51, "选单", 0x02, 9}, Case{52, "通用滚动", 0x04, 7},
                          Case{53, "向上滚动", 0x82, 7}, Case{54, "向下滚动", 0x83, 7}, Case{55, "DPI 循环", 0x81, 7}}) {
        SCOPED_TRACE(c.id);
        auto* d = dynamic_cast<CZylComboxButton*>(w.host.FindCtrl(c.id));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_strText, c.text);
        EXPECT_EQ(d->m_nSelId, c.code);
        ASSERT_TRUE(d->m_pMenu);
        EXPECT_EQ(d->m_pMenu->m_items.size(), c.entries);
    }
    auto* d53 = dynamic_cast<CZylComboxButton*>(w.host.FindCtrl(ctrl::kFirstKeyDropDown + 3));
    // Control 53 is button 4's drop-down, and its first entry is the function it shows at start.
    EXPECT_EQ(d53->m_pMenu->m_items.front().strText, "通用滚动");
    // Each drop-down offers exactly the codes its button accepts, the ones an apply lets through.
    for (int button = 1; button <= 6; ++button) {
        std::vector<int> offered, accepted;
        // Control 49 + n is button n's drop-down. Its menu entries' ids are function codes, which
        // must match ButtonFunctions(n) in the same order.
        for (const MenuItem& item : dynamic_cast<CZylComboxButton*>(w.host.FindCtrl(49 + button))->m_pMenu->m_items) {
            offered.push_back(item.nID);
        }
        for (const ButtonFunction& f : ButtonFunctions(button)) accepted.push_back(f.code);
        EXPECT_EQ(offered, accepted) << "button " << button;
    }

    // The advanced page must be showing for its controls to take input.
    w.host.FindCtrl(ctrl::kMainPage)->SetVisible(0);
    w.host.FindCtrl(ctrl::kAdvancedPage)->SetVisible(1);
    auto* d51 = dynamic_cast<CZylComboxButton*>(w.host.FindCtrl(ctrl::kFirstKeyDropDown + 1));
    // The press at 500,200 is refused and button 2's menu stays shut, since 51 starts disabled.
    // The press at 500,250 is taken and opens button 4's menu.
    EXPECT_EQ(w.host.OnLButtonDown(500, 200), 0);
    EXPECT_EQ(d51->m_pMenu->m_bOpen, 0);
    EXPECT_EQ(w.host.OnLButtonDown(500, 250), 1);
    EXPECT_EQ(d53->m_pMenu->m_bOpen, 1);
}

// The sliders cover exactly the values their profile keys allow.
TEST(MainControls, SliderRangesAreTheProfileKeyRanges) {
    BuiltWindow w;
    // Each slider's limits must equal its profile key's low and high bounds, so every position
    // stores a value the profile accepts.
    for (const auto& [id, key] : {std::pair{ctrl::kScrollSpeedSlider, "ScrollSpeed"},
                                  std::pair{ctrl::kPointerSpeedSlider, "PointerSpeed"},
                                  std::pair{ctrl::kDoubleClickSpeedSlider, "DClickSpeed"}}) {
        auto* slider = dynamic_cast<CZylSlider*>(w.host.FindCtrl(id));
        ASSERT_NE(slider, nullptr) << key;
        EXPECT_EQ(slider->m_nMin, FindProfileKey(key)->low) << key;
        EXPECT_EQ(slider->m_nMax, FindProfileKey(key)->high) << key;
    }
}

// The named controls that scripts reach exist where the name table says, each name and ID once.
TEST(ControlIds, NamedControlsExistInTheirWindows) {
    // A name or id seen twice makes insert return false for the second copy, and the test fails.
    std::set<std::string_view> names;
    std::set<int> ids;
    for (const ctrl::ControlName& c : ctrl::kControlNames) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_TRUE(names.insert(c.name).second);
        EXPECT_TRUE(ids.insert(c.id).second);
        std::span<const DialogButton> buttons;
        // Main-window controls must have a layout row. Device-check and reset controls must appear
        // in that dialog's button list; the continue skips that list check for Main.
        switch (c.window) {
            case ctrl::ControlWindow::Main:
                EXPECT_NE(content::FindControlRow(c.id), nullptr);
                continue;
            case ctrl::ControlWindow::DeviceCheck: buttons = kDeviceCheckButtons; break;
            case ctrl::ControlWindow::Reset: buttons = kResetButtons; break;
        }
        EXPECT_TRUE(std::ranges::any_of(buttons, [&](const DialogButton& b) { return b.id == c.id; }));
    }
    // IDs are unique across the main window's tables.
    std::set<int> all;
    // The host's FindCtrl reaches controls of all four tables by id alone, so ids must be unique
    // across the tables, not only within each one.
    for (auto table : {content::FrameControls(), content::MainPageControls(), content::AdvancedPageControls(),
                       content::SupportPageControls()}) {
        for (const ControlRow& row : table) EXPECT_TRUE(all.insert(row.id).second) << row.id;
    }
}

TEST(MainControls, VersionLabelsDependOnTheMouseAtCreation) {
    {
        // With the mouse present at creation, the firmware label exists and shows the version, and
        // the link is marked connected.
        BuiltWindow w(/*mouse_present=*/true, /*version=*/7);
        auto* firmware = dynamic_cast<CZylStatic*>(w.host.FindCtrl(ctrl::kFirmwareLabel));
        ASSERT_NE(firmware, nullptr);
        EXPECT_EQ(firmware->m_strText, "1.7");
        EXPECT_EQ(firmware->m_rect, (gfx::Rect{141, 339, 176, 353}));
        EXPECT_EQ(w.link.Connected, 1);
        EXPECT_EQ(w.host.FindCtrl(ctrl::kSoftwareLabel)->m_strText, "1.14");
    }
    {
        // Without the mouse there is no firmware label, and the software label is built at 161,309
        // to 212,322.
        BuiltWindow w(/*mouse_present=*/false);
        EXPECT_EQ(w.host.FindCtrl(ctrl::kFirmwareLabel), nullptr);
        EXPECT_EQ(w.link.Connected, 0);
        ASSERT_NE(w.host.FindCtrl(ctrl::kSoftwareLabel), nullptr);
        EXPECT_EQ(w.host.FindCtrl(ctrl::kSoftwareLabel)->m_rect, (gfx::Rect{161, 309, 212, 322}));
    }
}

// Overlapping frame buttons: the later one in the host list takes the press.
TEST(MainControls, PressesGoToTheTopmostControl) {
    struct Case {
        int x, y, pressed;
    };
    // Each case gives a press point and the one control among 2 to 10 that must end up pressed;
    // every other frame button must stay unpressed.
    for (const Case& c : {Case{769, 10, 3}, Case{165, 100, 5}, Case{642, 470, 8}, Case{712, 470, 9}}) {
        BuiltWindow w;
        SCOPED_TRACE(c.pressed);
        EXPECT_EQ(w.host.OnLButtonDown(c.x, c.y), 1);
        for (int id : {2, 3, 4, 5, 6, 7, 8, 9, 10}) {
            EXPECT_EQ(w.host.FindCtrl(id)->m_bPressed, id == c.pressed ? 1 : 0) << id;
        }
    }
    BuiltWindow w;
    // A point just past the language button's edge hits no control, so the host returns 0.
    EXPECT_EQ(w.host.OnLButtonDown(50, 462), 0) << "the language button ends at x = 45";
}

TEST(LanguageFaces, AllThreeFacesOrNothing) {
    AppEnvironment env;
    testing::WriteLanguageFaces(env.module_dir(), "SCHIN", 0xFF204080);
    testing::WriteLanguageFaces(env.module_dir(), "TUR", 0xFF804020);
    // Removing one of TUR's three face files leaves that language with an incomplete set.
    std::filesystem::remove(env.module_dir() / "UIPIC" / "LanguageButton" / "LangSelect_TUR_down.jpg");
    CZylDialog host;
    DeviceLink link;
    content::CreateMainControls(host, link);
    auto* button = dynamic_cast<CZylButton*>(host.FindCtrl(ctrl::kLanguageButton));
    ASSERT_NE(button, nullptr);
    const gfx::Pixel skin = Colour(button->m_pNormal);
    MouseSettings settings;
    settings.Language = 64;

    // Each refused id returns false and leaves both the button's normal picture and
    // settings.Language unchanged.
    for (int id : {78, 62, 80, 0}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(content::SetLanguageButtonFaces(host, settings, id));
        EXPECT_EQ(Colour(button->m_pNormal), skin);
        EXPECT_EQ(settings.Language, 64);
    }

    // A success stores the id in settings.Language and replaces the normal, hover and pressed
    // faces. The disabled face stays null, and the face is 34 wide.
    EXPECT_TRUE(content::SetLanguageButtonFaces(host, settings, 73));
    EXPECT_EQ(settings.Language, 73);
    ASSERT_TRUE(button->m_pNormal && button->m_pHover && button->m_pPressed);
    EXPECT_NE(Colour(button->m_pNormal), skin);
    EXPECT_EQ(button->m_pNormal->Width(), 34);
    EXPECT_EQ(button->m_pDisabled, nullptr);
}

// A window with its controls and a record, for the settings transfers.
struct SettingsWindow {
    // Unlike BuiltWindow, this leaves the simulated device in its default state.
    SettingsWindow() { content::CreateMainControls(host, link); }
    template <class T>
    T& Get(int id) {
        auto* c = dynamic_cast<T*>(host.FindCtrl(id));
        if (!c) throw std::runtime_error("no control " + std::to_string(id));
        return *c;
    }
    int On(int id) { return Get<CZylSelector>(id).m_bOn; }
    // Controls 23 to 29 are the DPI markers. The visible ones tell which DPI step the window
    // shows, and none is visible for a value it has no marker for.
    std::vector<int> VisibleMarkers() {
        std::vector<int> ids;
        for (int id = 23; id <= 29; ++id) {
            if (host.FindCtrl(id)->m_bVisible) ids.push_back(id);
        }
        return ids;
    }
    AppEnvironment env;
    CZylDialog host;
    DeviceLink link;
};

TEST(WindowSettings, ShowThenStoreKeepsEveryField) {
    SettingsWindow w;
    MouseSettings shown = test::EveryFieldChanged();
    // Here HandedMode 1 turns on selector 44 and leaves 43 off, the DPI value shows marker 28
    // alone, and button 1's drop-down shows the menu function.
    content::ShowSettings(w.host, shown);

    EXPECT_EQ(w.Get<CZylSlider>(14).m_nPos, 7);
    EXPECT_EQ(w.On(20), 1);
    EXPECT_EQ(w.On(22), 0);
    EXPECT_EQ(w.On(44), 1) << "HandedMode 1 is shown by selector 44";
    EXPECT_EQ(w.On(43), 0);
    EXPECT_EQ(w.On(47), 1);
    EXPECT_EQ(w.Get<CZylComboxButton>(50).m_strText, "选单");
    EXPECT_EQ(w.VisibleMarkers(), std::vector<int>{28});

    MouseSettings stored;
    stored.Language = shown.Language;  // no control shows the language: the record keeps it
    // StoreFromControls returns true and also writes 1.cfg in the module folder. Reading that file
    // back must give the same record, so a record whose every field has a control survives show,
    // store and reload.
    EXPECT_TRUE(content::StoreFromControls(w.host, stored));
    EXPECT_EQ(stored, shown);
    MouseSettings reloaded;
    LoadProfile(w.env.module_dir() / "1.cfg", reloaded);
    EXPECT_EQ(reloaded, shown);
}

// Values that no control can show leave the controls (and so the record) as they were.
TEST(WindowSettings, ValuesWithoutAControlSurviveARoundTrip) {
    SettingsWindow w;
    MouseSettings odd = DefaultSettings;
    // None of these values has a control for it: 750 matches no marker, 300 no rate selector, and
    // HandedMode 0 and AdjustEffect 9 no selector. A scroll speed of 25 is past the slider's
    // maximum of 10.
    odd.CurDPI = 750;
    odd.PollingRate = 300;
    odd.ScrollSpeed = 25;
    odd.HandedMode = 0;
    odd.AdjustEffect = 9;
    odd.Key[5] = 0x01;  // "click" is not offered to button 6
    content::ShowSettings(w.host, odd);

    EXPECT_TRUE(w.VisibleMarkers().empty());
    for (int id : {19, 20, 21, 22, 43, 44, 45, 46, 47}) EXPECT_EQ(w.On(id), 0) << id;
    // The scroll speed is clamped to 10. Button 6's drop-down ignores the code it does not offer
    // and keeps 0x81.
    EXPECT_EQ(w.Get<CZylSlider>(14).m_nPos, 10);
    EXPECT_EQ(w.Get<CZylComboxButton>(55).m_nSelId, 0x81);

    MouseSettings stored = odd;
    content::StoreFromControls(w.host, stored);
    // Fields with no control showing them keep their old values through the store. ScrollSpeed and
    // Key[5] take what the controls show, so they change to 10 and 0x81.
    EXPECT_EQ(stored.CurDPI, 750);
    EXPECT_EQ(stored.PollingRate, 300);
    EXPECT_EQ(stored.ScrollSpeed, 10);
    EXPECT_EQ(stored.HandedMode, 0);
    EXPECT_EQ(stored.AdjustEffect, 9);
    EXPECT_EQ(stored.Key[5], 0x81);
}

// A hand-edited profile may hold any number for an on/off setting: every non-zero value shows as on,
// and what the window stores is 0 or 1, so a click can always switch it off.
TEST(WindowSettings, OddOnOffValuesShowAsOnAndStoreZeroOrOne) {
    SettingsWindow w;
    MouseSettings odd = DefaultSettings;
    odd.MouseWheel = 5;
    odd.OnePage = 0;
    odd.MouseAcceleration = 2;
    odd.DisplayPointerTrails = -1;
    odd.DPISwitch = {2, -1, 1, 0, 7, 1, 1};
    odd.Language = 64;
    content::ShowSettings(w.host, odd);
    // Selector 30 + i shows DPISwitch[i]; only index 3 holds 0, so only 33 is off. Selectors 17,
    // 37 and 38 show MouseWheel, MouseAcceleration and DisplayPointerTrails, so 5, 2 and -1 all
    // show as on.
    for (int id : {17, 37, 38, 30, 31, 32, 34, 35, 36}) EXPECT_EQ(w.On(id), 1) << id;
    EXPECT_EQ(w.On(33), 0);

    MouseSettings stored = odd;
    content::StoreFromControls(w.host, stored);
    // Every non-zero value is stored as 1, so 7 and -1 in DPISwitch both become 1.
    EXPECT_EQ(stored.MouseWheel, 1);
    EXPECT_EQ(stored.MouseAcceleration, 1);
    EXPECT_EQ(stored.DisplayPointerTrails, 1);
    EXPECT_EQ(stored.DPISwitch, (std::array<int32_t, 7>{1, 1, 1, 0, 1, 1, 1}));

    // One click on each switches it off.
    for (int id : {37, 38, 30, 31}) {
        auto& selector = w.Get<CZylSelector>(id);
        const gfx::Rect r = selector.m_rect;
        // A selector toggles on a press followed by a release at its centre; both calls return 1
        // when the control takes them.
        ASSERT_EQ(selector.OnLButtonDown((r.left + r.right) / 2, (r.top + r.bottom) / 2), 1) << id;
        ASSERT_EQ(selector.OnLButtonUp((r.left + r.right) / 2, (r.top + r.bottom) / 2), 1) << id;
    }
    content::StoreFromControls(w.host, stored);
    EXPECT_EQ(stored.MouseAcceleration, 0);
    EXPECT_EQ(stored.DisplayPointerTrails, 0);
    // The clicks on 30 and 31 clear DPISwitch[0] and [1], and the clicks on 37 and 38 clear
    // acceleration and trails; the store writes the file too.
    EXPECT_EQ(stored.DPISwitch, (std::array<int32_t, 7>{0, 0, 1, 0, 1, 1, 1}));
    MouseSettings reloaded;
    LoadProfile(w.env.module_dir() / "1.cfg", reloaded);
    EXPECT_EQ(reloaded.MouseAcceleration, 0);
    EXPECT_EQ(reloaded.DPISwitch[1], 0);
}

TEST(WindowSettings, SlidersClampBothWays) {
    SettingsWindow w;
    MouseSettings s = DefaultSettings;
    s.ScrollSpeed = -3;
    s.PointerSpeed = 12;
    s.DClickSpeed = 0;
    // Each value is clamped to its slider's range: -3 becomes 1, 12 becomes 11 and 0 becomes 1.
    content::ShowSettings(w.host, s);
    EXPECT_EQ(w.Get<CZylSlider>(14).m_nPos, 1);
    EXPECT_EQ(w.Get<CZylSlider>(15).m_nPos, 11);
    EXPECT_EQ(w.Get<CZylSlider>(16).m_nPos, 1);
}

TEST(WindowSettings, ProfileWithANonNumericCurDpiShowsNoMarker) {
    SettingsWindow w;
    std::ofstream(w.env.module_dir() / "1.cfg") << "[ConfigData]\nCurDPI=fast\nPollingRate=500\n";
    MouseSettings s;
    // A non-numeric CurDPI loads as 0, which matches no marker. The other keys still load, so
    // PollingRate=500 turns on selector 21.
    content::LoadAndShowProfile(w.host, s);
    EXPECT_EQ(s.CurDPI, 0);
    EXPECT_TRUE(w.VisibleMarkers().empty());
    EXPECT_EQ(w.On(21), 1);
}

TEST(WindowSettings, LanguageFacesFollowTheRecordedLanguage) {
    SettingsWindow w;
    testing::WriteLanguageFaces(w.env.module_dir(), "ENG", 0xFF336699);
    MouseSettings s;
    s.Language = 64;
    // ShowSettings puts the recorded language's faces on the language button (control 10) and
    // leaves settings.Language at 64.
    content::ShowSettings(w.host, s);
    auto& button = w.Get<CZylButton>(10);
    ASSERT_TRUE(button.m_pNormal);
    EXPECT_EQ(button.m_pNormal->Width(), 34);
    EXPECT_EQ(s.Language, 64);
}

}  // namespace
}  // namespace mivo
