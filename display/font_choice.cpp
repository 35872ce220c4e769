// The three-pass font choice of the display and the reading of the font list.
#include "display/font_choice.h"

#include "platform/ui/desktop.h"

#include <cstring>

// LoadFontList has to run before ChooseDisplayFont, which searches the loaded list through
// FindDisplayFont; with a count of 0 the search finds nothing. The chosen entry is kept as a
// pointer into that list, while the paint request gets its own copy of the face name and match
// number.
static bool fixed_bitmap(const FontInfo &f) {
    return f.fixedPitch && !f.outline;
}

const FontInfo *FindDisplayFont(const FontInfo *list, uint32_t count, const char *consoleFace,
                                int32_t points, bool *fellBack) {
    *fellBack = false;
    int32_t tenths = 10 * points;
    for (uint32_t i = 0; i < count; ++i) {
        const FontInfo &f = list[i];
        // One byte longer than the field, so a face that fills it still ends in a zero for strstr.
        char face[sizeof f.face + 1] = {};
        std::memcpy(face, f.face, sizeof f.face);
        // The listed face need only occur somewhere within consoleFace; an empty one would match
        // every string, hence the face[0] test.
        if (face[0] && std::strstr(consoleFace, face) && f.pointSizeTenths == tenths &&
            fixed_bitmap(f))
            return &f;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (list[i].pointSizeTenths == tenths && fixed_bitmap(list[i]))
            return &list[i];
    for (uint32_t i = 0; i < count; ++i)
        if (fixed_bitmap(list[i])) {
            *fellBack = true;
            return &list[i];
        }
    return nullptr;
}

void LoadFontList(DisplayFonts *f) {
    uint32_t count = QueryPublicFonts(nullptr, 0);
    // Replacing the list frees the entries f->current may point into, so a reload must be followed
    // by a new choice.
    f->list = count ? std::make_unique<FontInfo[]>(count) : nullptr;
    f->count = count ? QueryPublicFonts(f->list.get(), count) : 0;
    if (f->count > count)
        f->count = count; // the list cannot have grown in between, but never read past
}

bool ChooseDisplayFont(DisplayFonts *f, int32_t points) {
    char consoleFace[256] = {};
    ConsoleFontFace(consoleFace, sizeof consoleFace);
    bool fellBack = false;
    const FontInfo *chosen =
        FindDisplayFont(f->list.get(), f->count, consoleFace, points, &fellBack);
    if (!chosen || fellBack)
        SoundAlarm(Alarm::Error);
    if (!chosen)
        return false;
    f->current = chosen;
    f->size = points;
    std::memset(f->request.faceName, 0, sizeof f->request.faceName);
    std::memcpy(f->request.faceName, chosen->face, sizeof f->request.faceName - 1);
    f->request.match = chosen->match;
    return true;
}
