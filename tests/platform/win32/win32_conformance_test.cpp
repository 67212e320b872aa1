// The desktop rules every backend keeps, run against the Windows desktop (Windows, or Wine on X).
#include "platform/win32/win32_desktop.h"

#include <windows.h>
// The desktop interface has members of these names.
#undef CreateWindow
#undef PostMessage

#include "support/desktop_conformance.h"

namespace mivo::test::conformance {
namespace {

struct Win32Rig {
    platform::win32::Win32Desktop desktop;
    platform::Desktop& Desktop() { return desktop; }
    int64_t NowMs() { return static_cast<int64_t>(GetTickCount64()); }
    void Busy(int ms) { Sleep(static_cast<DWORD>(ms)); }
    void BeforeLoop() {}
};

INSTANTIATE_TYPED_TEST_SUITE_P(Windows, DesktopConformance, Win32Rig);

}  // namespace
}  // namespace mivo::test::conformance
