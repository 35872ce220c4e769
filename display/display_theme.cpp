// Switching the display between the light and the dark theme.
#include "display/display_theme.h"

#include "display/display_data.h"
#include "display/view_update.h"
#include "platform/ui/scroll_bar.h"

// On the dark background the classic blue of the mark and the yellow of the found line would
// not be read: a light blue, and a dark amber under the light text.
static constexpr Color kDarkMark = 0x7AA2F7, kDarkFound = 0x5C4B00;

void SetDisplayTheme(DisplayData *d, Theme theme) {
    d->fonts.textBundle.color = DefaultForeground(theme);
    d->fonts.textBundle.backColor = DefaultBackground(theme);
    if (d->bar.window)
        SetScrollBarDark(d->bar.window, theme == Theme::Dark);
    RepaintAll(&d->view);
}

bool DarkBackground(const TextBundle &bundle) {
    return bundle.backColor == DefaultBackground(Theme::Dark);
}

Color MarkColor(const TextBundle &bundle) {
    return DarkBackground(bundle) ? kDarkMark : COLOR_BLUE;
}

Color FoundColor(const TextBundle &bundle) {
    return DarkBackground(bundle) ? kDarkFound : COLOR_FOUND;
}
