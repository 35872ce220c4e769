// Shared pieces of the structure-formatting tests: compact descriptions of what the layout
// tables hold, a line sink that records, and the settings the parser reads.
#pragma once

#include "core/app_state.h"
#include "structs/dump_format.h"
#include "structs/layout_model.h"

#include <string>
#include <vector>

namespace structstest {

// "tag[size] name:size*count ..." for parsed members, "name@offset:size" for listing ones;
// "tag[none]" when the tag is not in the table.
inline std::string DescribeStruct(const char *tag) {
    const StructEntry *s = hFindStruct(tag);
    if (!s)
        return std::string(tag) + "[none]";
    std::string out = std::string(s->name) + "[" + std::to_string(s->size) + "]";
    for (const LayoutNode *n = s->members.head; n; n = n->next) {
        const auto *m = static_cast<const MemberEntry *>(n);
        out += " " + std::string(MemberName(m));
        if (m->nameText)
            out += "@" + std::to_string(m->offset) + ":" + std::to_string(m->elementSize);
        else
            out += ":" + std::to_string(m->elementSize) + "*" + std::to_string(m->count);
    }
    return out;
}

// "name=size 'text'" (no text for the basic types), "name=<none>" when the name is no type.
inline std::string DescribeType(const char *name) {
    const TypeEntry *t = hFindType(name);
    if (!t)
        return std::string(name) + "=<none>";
    std::string out = std::string(t->name) + "=" + std::to_string(t->size);
    if (t->typeText)
        out += " '" + std::string(t->typeText) + "'";
    if (t->structure)
        out += " -> " + std::string(t->structure->name);
    return out;
}

// Every tag of the structure table, in table order (bucket by bucket).
inline std::vector<std::string> AllTags() {
    std::vector<std::string> tags;
    for (const EntryList &b : g_structTable.buckets)
        for (const LayoutNode *e = b.head; e; e = e->next)
            tags.emplace_back(static_cast<const StructEntry *>(e)->name);
    return tags;
}

inline size_t EntryCount(const LayoutTable &t) {
    size_t n = 0;
    for (const EntryList &b : t.buckets)
        n += b.count;
    return n;
}

// What a formatter or view produced: each line with its route and log format.
struct RecordedLine {
    bool shown; // true: to the display whatever the mode; false: by the capture mode
    LogFormat log;
    std::string text;
};

struct LineRecorder {
    std::vector<RecordedLine> lines;
    static void emit(void *ctx, const char *text, LogFormat log) {
        static_cast<LineRecorder *>(ctx)->lines.push_back({false, log, text});
    }
    static void show(void *ctx, const char *text, LogFormat log) {
        static_cast<LineRecorder *>(ctx)->lines.push_back({true, log, text});
    }
    LineSink sink() { return LineSink{emit, show, this}; }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const RecordedLine &l : lines)
            out.push_back(l.text);
        return out;
    }
};

} // namespace structstest
