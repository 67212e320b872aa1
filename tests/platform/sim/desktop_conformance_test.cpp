// The desktop rules every backend keeps, run against the simulated desktop on its virtual clock.
#include "support/desktop_conformance.h"

#include "desktop_fixture.h"

namespace mivo::test::conformance {
namespace {

struct SimRig : platform::sim::testing::DesktopFixture {
    platform::Desktop& Desktop() { return desktop; }
    int64_t NowMs() { return clock.Now(); }
    void Busy(int ms) { clock.Sleep(ms); }
    // An idle loop lets virtual time pass, as a real loop waits for its next event.
    void BeforeLoop() {
        desktop.SetDriver([this] {
            desktop.Wait(5);
            return true;
        });
    }
};

// The same desktop as every system hands it out, through the logging wrapper: reporting changes
// none of the rules.
struct LoggedSimRig : SimRig {
    platform::Desktop& Desktop() { return ui; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Simulated, DesktopConformance, SimRig);
INSTANTIATE_TYPED_TEST_SUITE_P(SimulatedLogged, DesktopConformance, LoggedSimRig);

}  // namespace
}  // namespace mivo::test::conformance
