// Support actions.
#include "auxiliary/support.h"

#include <cstdio>

#include "platform/desktop.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "toolkit/zyl_popup.h"

namespace mivo {

bool OpenUrl(std::string_view url) {
    platform::Shell* shell = platform::Current().shell;
    if (!shell) {
        platform::Report("shell.unavailable", url);
        return false;
    }
    return shell->OpenUrl(std::string(url));  // a page that cannot be opened goes unnoticed
}

std::string DispatchErrorText(uint32_t status) {
    char text[64];
    std::snprintf(text, sizeof text, "CreateDispatch() failed w/error 0x%08lx", static_cast<unsigned long>(status));
    return text;
}

uint32_t SendSupportMail(std::string_view address) {
    platform::Shell* shell = platform::Current().shell;
    uint32_t status = kNoShellStatus;
    if (shell) {
        status = shell->ComposeMail(std::string(address), "", "");
    } else {
        platform::Report("shell.unavailable", address);
    }
    if (status == 0) return 0;
    const std::string text = DispatchErrorText(status);
    if (platform::Desktop* desktop = platform::Current().desktop) {
        ShowMessageBox(*desktop, text, kApplicationName);
    } else {
        platform::Report("desktop.unavailable", text);
    }
    return status;
}

}  // namespace mivo
