// Bulk filling and prefix search of list boxes on the user-interface thread.
#include "platform/ui/list_box.h"

#include "platform/ui/dialog.h"
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"
#include "platform/ui/qt_window_text.h"

#include <QListWidget>
#include <QStringList>

// Fills a list box in one call and finds rows by prefix. Text is converted to Qt strings on the
// calling thread; the widget is looked up and used only inside RunOnUi, which waits, so the locals
// captured by reference stay valid.
static QListWidget *ListOf(Window dlg, uint32_t id) {
    return qobject_cast<QListWidget *>(WidgetOf(DialogItem(dlg, id)));
}

void ListAppendAll(Window dlg, uint32_t id, std::span<const std::string_view> items) {
    QStringList texts;
    texts.reserve(qsizetype(items.size()));
    for (std::string_view item : items)
        texts.append(TextToQt(item));
    RunOnUi([&] {
        if (QListWidget *lw = ListOf(dlg, id))
            lw->addItems(texts);
    });
}

int32_t ListFindPrefix(Window dlg, uint32_t id, int32_t from, std::string_view prefix) {
    const QString p = TextToQt(prefix);
    int32_t found = -1;
    RunOnUi([&] {
        QListWidget *lw = ListOf(dlg, id);
        if (!lw)
            return;
        // A negative start means row 0, and one past the last row finds nothing. With rows "ab",
        // "b", "abc", prefix "ab" from 1 gives 2.
        for (int i = from < 0 ? 0 : from; i < lw->count(); ++i)
            if (lw->item(i)->text().startsWith(p, Qt::CaseSensitive)) {
                found = i;
                return;
            }
    });
    return found;
}
