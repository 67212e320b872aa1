// Windows HID bus: SetupAPI enumeration, CreateFileW, HidD_* feature reports, device broadcasts.
#include "platform/win32/win32_hid.h"

// clang-format off
#include <windows.h>
#include <dbt.h>
// mingw's hidsdi.h declares the functions without C linkage.
extern "C" {
#include <hidsdi.h>
}
#include <setupapi.h>
// clang-format on

#include <cstddef>
#include <span>

#include "platform/device_broadcast.h"
#include "platform/platform.h"
#include "platform/win32/win32_text.h"

namespace mivo::platform::win32 {

namespace {

// Asks the HID class driver for its device interface class GUID on each call; Enumerate and
// RegisterHidBroadcasts both filter on it, so listing and broadcasts cover the same interfaces.
GUID HidClass() {
    GUID guid;
    HidD_GetHidGuid(&guid);
    return guid;
}

// Owns one handle opened by Win32HidBus::Open and closes it on destruction; copying is deleted, so
// the handle is closed exactly once.
class Win32HidDevice final : public HidDevice {
public:
    explicit Win32HidDevice(HANDLE handle) : handle_(handle) {}
    ~Win32HidDevice() override { CloseHandle(handle_); }
    Win32HidDevice(const Win32HidDevice&) = delete;
    Win32HidDevice& operator=(const Win32HidDevice&) = delete;

    bool GetAttributes(HidAttributes& out) override {
        HIDD_ATTRIBUTES attributes{};
        // Size must be set before the call: the driver reads it to know which structure it fills.
        attributes.Size = sizeof attributes;
        if (!HidD_GetAttributes(handle_, &attributes)) return false;
        out.vendor_id = attributes.VendorID;
        out.product_id = attributes.ProductID;
        out.version = attributes.VersionNumber;
        return true;
    }
    // GetLastError is read straight after the failed call, before any other API call can overwrite
    // it, and HidStatusOfError classifies it.
    HidStatus SetFeature(const FeatureReport& report) override {
        FeatureReport copy = report;  // the call takes a non-const buffer
        if (HidD_SetFeature(handle_, copy.data(), static_cast<ULONG>(copy.size()))) return HidStatus::Ok;
        return HidStatusOfError(GetLastError());
    }
    // The report must already have its full length, which sets how many bytes are requested, and,
    // as HidD_GetFeature expects, carry the report ID in its first byte.
    HidStatus GetFeature(FeatureReport& report) override {
        if (HidD_GetFeature(handle_, report.data(), static_cast<ULONG>(report.size()))) return HidStatus::Ok;
        return HidStatusOfError(GetLastError());
    }

private:
    HANDLE handle_;
};

// Registered once per process by RegisterNotifications; later registrations fail and the existing
// class is reused.
constexpr wchar_t kNotifyClass[] = L"MivoHidBroadcasts";

}  // namespace

// For example, ERROR_DEVICE_REMOVED gives DeviceError, while ERROR_ACCESS_DENIED, or any other
// code, gives Refused.
HidStatus HidStatusOfError(unsigned long error) {
    switch (error) {
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_GEN_FAILURE:
        case ERROR_DEVICE_REMOVED:
        case ERROR_INVALID_HANDLE:
            return HidStatus::DeviceError;
        default:
            return HidStatus::Refused;
    }
}

// The portable decoder reads the records by these offsets and numbers.
static_assert(sizeof(DEV_BROADCAST_HDR) == kBroadcastHeaderBytes);
static_assert(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) == kBroadcastNameOffset);
static_assert(DBT_DEVTYP_DEVICEINTERFACE == kBroadcastDeviceInterface);
// DecodeDeviceBroadcast compares the raw wparam against the DBT codes, so these event values must
// equal them.
static_assert(DBT_DEVICEARRIVAL == static_cast<uint32_t>(DeviceEvent::Arrival));
static_assert(DBT_DEVICEREMOVECOMPLETE == static_cast<uint32_t>(DeviceEvent::RemoveComplete));

DeviceBroadcast DecodeDeviceBroadcast(uintptr_t wparam, intptr_t lparam) {
    const auto event = static_cast<uint32_t>(wparam);
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lparam);
    // Other events may carry a number rather than a record in lparam: it is not read.
    if ((wparam != DBT_DEVICEARRIVAL && wparam != DBT_DEVICEREMOVECOMPLETE) || !header) {
        // An empty span makes the decoder see an event with no record.
        return DecodeDeviceBroadcastRecord(event, {});
    }
    // The span is the record's own stated size, so it covers the header and the variable-length
    // name after it.
    return DecodeDeviceBroadcastRecord(
        event, std::span(reinterpret_cast<const uint8_t*>(header), header->dbch_size));
}

// Filtering on the HID class means only HID interface arrivals and removals reach the window.
void* RegisterHidBroadcasts(void* window) {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = HidClass();
    return RegisterDeviceNotificationW(static_cast<HWND>(window), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

// A message-only window plus its registration; Proc finds its Notifier through GWLP_USERDATA. The
// destructor unregisters before destroying the window, so no registration outlives it.
struct Win32HidBus::Notifier {
    HWND window = nullptr;
    HDEVNOTIFY registration = nullptr;
    std::function<void(const DeviceBroadcast&)> handler;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
        if (msg == WM_DEVICECHANGE) {
            // USERDATA stays zero until RegisterNotifications sets it, so a message arriving
            // earlier finds self null and is dropped.
            auto* self = reinterpret_cast<Notifier*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            if (self && self->handler) self->handler(DecodeDeviceBroadcast(wparam, lparam));
            // Every WM_DEVICECHANGE gets TRUE, which also grants any removal query.
            return TRUE;
        }
        return DefWindowProcW(hwnd, msg, wparam, lparam);
    }

    ~Notifier() {
        if (registration) UnregisterDeviceNotification(registration);
        if (window) DestroyWindow(window);
    }
};

Win32HidBus::Win32HidBus() = default;
Win32HidBus::~Win32HidBus() = default;

// Lists the device path of each present HID interface, narrowed to UTF-8. An interface whose
// details cannot be read is skipped, and the loop ends at the first failed
// SetupDiEnumDeviceInterfaces.
std::vector<std::string> Win32HidBus::Enumerate() {
    std::vector<std::string> paths;
    GUID hid = HidClass();
    HDEVINFO list = SetupDiGetClassDevsW(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (list == INVALID_HANDLE_VALUE) {
        Report("hid.enumerate-failed", std::to_string(GetLastError()));
        return paths;
    }
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        if (!SetupDiEnumDeviceInterfaces(list, nullptr, &hid, index, &data)) break;
        DWORD required = 0;
        // With no buffer, this call fails by design and only reports the required size.
        SetupDiGetDeviceInterfaceDetailW(list, &data, nullptr, 0, &required, nullptr);
        // Too small to hold even the fixed part of the record, so the interface is skipped.
        if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
        // The detail record is variable-sized; an aligned buffer of DWORDs holds it.
        std::vector<DWORD> buffer((required + sizeof(DWORD) - 1) / sizeof(DWORD));
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        // cbSize is the size of the fixed structure, not of the whole buffer.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(list, &data, detail, required, nullptr, nullptr)) continue;
        paths.push_back(Narrow(detail->DevicePath));
    }
    SetupDiDestroyDeviceInfoList(list);
    return paths;
}

// Sharing read and write lets the device open even while other handles hold it; failure returns
// null without a report.
std::unique_ptr<HidDevice> Win32HidBus::Open(const std::string& path) {
    HANDLE handle = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32HidDevice>(handle);
}

// A later call only swaps the handler and keeps the window and registration. If setup fails, the
// local notifier is destroyed, taking its window with it, and notifier_ stays empty so the next
// call retries.
bool Win32HidBus::RegisterNotifications(std::function<void(const DeviceBroadcast&)> handler) {
    if (notifier_) {
        notifier_->handler = std::move(handler);
        return notifier_->registration != nullptr;
    }
    auto notifier = std::make_unique<Notifier>();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Notifier::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kNotifyClass;
    RegisterClassExW(&wc);  // fails harmlessly when the class exists already
    notifier->window = CreateWindowExW(0, kNotifyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    if (!notifier->window) return false;
    // The Notifier is heap-allocated and later moved into notifier_ by owning pointer, so this
    // address stays valid.
    SetWindowLongPtrW(notifier->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(notifier.get()));
    notifier->registration = static_cast<HDEVNOTIFY>(RegisterHidBroadcasts(notifier->window));
    if (!notifier->registration) return false;
    notifier->handler = std::move(handler);
    notifier_ = std::move(notifier);
    return true;
}

}  // namespace mivo::platform::win32
