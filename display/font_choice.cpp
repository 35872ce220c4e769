// The three-pass font choice of the display and the reading of the font list.
#include "display/font_choice.h"

#include "display/view_update.h"
#include "platform/ui/desktop.h"

#include <cstring>

static bool fixed_bitmap(const FontInfo &f) {
    return f.fixedPitch && !f.outline;
}

const FontInfo *FindDisplayFont(const FontInfo *list, uint32_t count, const char *consoleFace,
                                int32_t points, bool *fellBack) {
    *fellBack = false;
    int32_t tenths = 10 * points;
    for (uint32_t i = 0; i < count; ++i) {
        const FontInfo &f = list[i];
        char face[sizeof f.face + 1] = {};
        std::memcpy(face, f.face, sizeof f.face);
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

void LoadFontList(DisplayData *d) {
    uint32_t count = QueryPublicFonts(nullptr, 0);
    d->fontList = count ? std::make_unique<FontInfo[]>(count) : nullptr;
    d->fontCount = count ? QueryPublicFonts(d->fontList.get(), count) : 0;
    if (d->fontCount > count)
        d->fontCount = count; // the list cannot have grown in between, but never read past
}

bool SetDisplayFont(DisplayData *d, int32_t points) {
    char consoleFace[256] = {};
    ConsoleFontFace(consoleFace, sizeof consoleFace);
    bool fellBack = false;
    const FontInfo *f =
        FindDisplayFont(d->fontList.get(), d->fontCount, consoleFace, points, &fellBack);
    if (!f || fellBack)
        SoundAlarm(Alarm::Error);
    if (!f)
        return false;
    d->currentFont = const_cast<FontInfo *>(f);
    d->fontSize = points;
    std::memset(d->fontRequest.faceName, 0, sizeof d->fontRequest.faceName);
    std::memcpy(d->fontRequest.faceName, f->face, sizeof d->fontRequest.faceName - 1);
    d->fontRequest.match = f->match;
    d->visibleRows = FittingRows(d);
    RepaintAll(d);
    return true;
}
