// Switching the display between the light and the dark theme.
#include "display/display_theme.h"

#include "display/display_data.h"
#include "display/view_update.h"
#include "platform/ui/scroll_bar.h"

void SetDisplayTheme(DisplayData *d, Theme theme) {
    SetTextTheme(&d->fonts.textBundle, theme);
    const bool dark = theme == Theme::Dark;
    if (d->bar.window)
        SetScrollBarDark(d->bar.window, dark);
    if (d->bar.across)
        SetScrollBarDark(d->bar.across, dark);
    RepaintAll(&d->view);
}
