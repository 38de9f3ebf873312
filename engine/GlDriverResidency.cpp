// The DRI driver kept resident under LeakSanitizer: each loaded "*_dri.so" is
// opened again with RTLD_NODELETE and RTLD_NOLOAD, which loads nothing new.
#include "engine/GlDriverResidency.h"

#if defined(__SANITIZE_ADDRESS__)
#define DOZIVI_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOZIVI_LEAK_CHECKED 1
#endif
#endif

#ifdef DOZIVI_LEAK_CHECKED

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

int keepIfDriver(struct dl_phdr_info* info, size_t, void*) {
    const char* path = info->dlpi_name;
    size_t length = path ? std::strlen(path) : 0;
    const char suffix[] = "_dri.so";
    if (length >= sizeof suffix - 1 &&
        std::strcmp(path + length - (sizeof suffix - 1), suffix) == 0)
        dlopen(path, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

}  // namespace

void keepGlDriverResident() { dl_iterate_phdr(keepIfDriver, nullptr); }

#else

void keepGlDriverResident() {}

#endif
