// A shared library opened at run time, for system libraries only some runs use (the sound device,
// the session bus): a run that never needs them neither loads them nor depends on them.
#pragma once

#include <dlfcn.h>

namespace mivo::platform::linux_backend {

class DynamicLibrary {
public:
    // Never unloaded, even by dlclose: such libraries keep caches behind their globals (ALSA's
    // configuration), which unmapping at exit would leave unreachable.
    explicit DynamicLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {}
    ~DynamicLibrary() {
        if (handle_) dlclose(handle_);
    }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }

    // Points `function` at the library's symbol `name`; false (and null) when there is none.
    template <class Function>
    bool Bind(const char* name, Function& function) const {
        void* symbol = handle_ ? dlsym(handle_, name) : nullptr;
        function = reinterpret_cast<Function>(symbol);
        return symbol != nullptr;
    }

private:
    void* handle_;
};

// The functions FUNCTIONS(X) names, as members of one table bound from `soname` once per process;
// null when the library or any of them is missing.
#define MIVO_DYNAMIC_MEMBER(name) decltype(&::name) name = nullptr;
#define MIVO_DYNAMIC_BIND(name) ok = library.Bind(#name, table.name) && ok;
#define MIVO_DYNAMIC_TABLE(Table, soname, FUNCTIONS)              \
    struct Table {                                                 \
        FUNCTIONS(MIVO_DYNAMIC_MEMBER)                             \
        static const Table* Get() {                                \
            static const Table* loaded = []() -> const Table* {    \
                static const DynamicLibrary library(soname);       \
                static Table table;                                \
                bool ok = static_cast<bool>(library);              \
                FUNCTIONS(MIVO_DYNAMIC_BIND)                       \
                return ok ? &table : nullptr;                      \
            }();                                                   \
            return loaded;                                         \
        }                                                          \
    };

}  // namespace mivo::platform::linux_backend
