// Drop-down lists of numbers in the settings dialogs.
#include "settings/list_choice.h"

#include "core/dialog_text.h"
#include "platform/ui/dialog.h"

#include <string>

// Fills drop-down lists with numbers and reads the chosen one back from the item's text. The
// fillers empty the list, append the items while remembering the first that equals the current
// value, and select it at the end; an index still at -1 means no selection.
static void append_number(Window dlg, uint32_t id, int32_t value, int32_t current,
                          int32_t *selected) {
    const int32_t index = ListAppend(dlg, id, std::to_string(value));
    if (*selected < 0 && value == current)
        *selected = index;
}

void FillNumberList(Window dlg, uint32_t id, std::string_view items, int32_t current) {
    int32_t selected = -1;
    ListClear(dlg, id);
    // An item that is not a number is still listed, but it cannot become the initial selection.
    ForEachWord(items, [&](std::string_view item) {
        const int32_t index = ListAppend(dlg, id, item);
        int32_t value = 0;
        if (selected < 0 && ParseWholeNumber(item, &value) && value == current)
            selected = index;
    });
    ListSelect(dlg, id, selected);
}

void FillNumberRange(Window dlg, uint32_t id, int32_t first, int32_t last, int32_t step,
                     int32_t current) {
    int32_t selected = -1;
    ListClear(dlg, id);
    // The step must be positive for the loop to end. 2 to 18 by 2 gives nine items.
    for (int32_t v = first; v <= last; v += step)
        append_number(dlg, id, v, current, &selected);
    ListSelect(dlg, id, selected);
}

void FillNumberDoubling(Window dlg, uint32_t id, int32_t first, int32_t last, int32_t current) {
    int32_t selected = -1;
    ListClear(dlg, id);
    // The first value must be above 0, since doubling 0 never passes the last.
    for (int32_t v = first; v <= last; v *= 2)
        append_number(dlg, id, v, current, &selected);
    ListSelect(dlg, id, selected);
}

int32_t SelectedNumber(Window dlg, uint32_t id, int32_t previous) {
    const int32_t index = ListSelection(dlg, id);
    if (index < 0)
        return previous;
    char text[16];
    ListItemText(dlg, id, index, text, sizeof text);
    int32_t value = 0;
    if (!ParseWholeNumber(text, &value))
        return previous;
    return int16_t(value);
}
