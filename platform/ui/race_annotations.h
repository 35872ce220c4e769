// Tells ThreadSanitizer about hand-overs it cannot see for itself: Qt's event queue passes an
// event from the posting thread to the user-interface thread under Qt's own locks, and Qt is
// not built with the sanitizer. Nothing in other builds.
#pragma once

#if defined(__SANITIZE_THREAD__) && __has_include(<sanitizer/tsan_interface.h>)
#include <sanitizer/tsan_interface.h>
inline void HandOverFrom(void *what) {
    __tsan_release(what);
}
inline void HandOverTo(void *what) {
    __tsan_acquire(what);
}
#else
inline void HandOverFrom(void *) {}
inline void HandOverTo(void *) {}
#endif
