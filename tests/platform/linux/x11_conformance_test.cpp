// The desktop rules every backend keeps, run against the X11 desktop on the test display.
#include "x11_fixture.h"

#include "support/desktop_conformance.h"

namespace mivo::test::conformance {
namespace {

class X11Rig {
public:
    X11Rig() : keeper_(OpenTestDisplay()) {
        if (keeper_) desktop_ = std::make_unique<X11Desktop>();
    }
    ~X11Rig() {
        desktop_.reset();
        if (keeper_) XCloseDisplay(keeper_);
    }
    platform::Desktop& Desktop() {
        // No display is a failure here, not a skip: the check runs these tests in Xvfb.
        if (!desktop_ || !desktop_->IsOpen()) ADD_FAILURE() << "no X display; run the tests under xvfb-run";
        return *desktop_;
    }
    int64_t NowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void Busy(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void BeforeLoop() {}

private:
    Display* keeper_;
    std::unique_ptr<X11Desktop> desktop_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(X11, DesktopConformance, X11Rig);

}  // namespace
}  // namespace mivo::test::conformance
