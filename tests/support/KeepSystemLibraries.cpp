// Linked into every test program. LeakSanitizer names the library that made a leaked
// allocation only while that library is still mapped when it reports, at exit. The GL driver
// and the other system libraries that SDL and GL load for themselves are unloaded as the X
// display closes, so a leak inside one of them shows as "<unknown module>" and no entry of
// the suppression list can match it. In a test program a library from the system folders is
// therefore never unloaded; our own libraries still are, so tests of unloading keep working.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

bool IsSystemLibrary(void* handle)
{
    link_map* map = nullptr;
    if (!handle)
        return false;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return false;
    const char* name = map->l_name;
    return std::strncmp(name, "/usr/", 5) == 0 || std::strncmp(name, "/lib", 4) == 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int dlclose(void* handle)
{
    using Close = int (*)(void*);
    static const Close systemClose = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    if (IsSystemLibrary(handle))
        return 0;
    return systemClose(handle);
}
