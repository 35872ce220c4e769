// Shared pieces of the structure-formatting tests: their fixture files, the simulator's reply
// for the idle thread's TCB and what the parsed layout prints of it, compact descriptions of
// what the layout tables hold, and a line sink that records.
#pragma once

#include "core/app_state.h"
#include "structs/dump_format.h"
#include "structs/layout_model.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace structstest {

// The headers, listings and include tree the structure-formatting tests load.
inline const std::string kFixtures = ZELVON_SOURCE_DIR "/tests/structs/fixtures";

// A fixture file whole; empty when it cannot be read, which the parse that follows reports.
inline std::string ReadFixture(const std::string &name) {
    std::ifstream f(kFixtures + "/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The simulator's reply to "db 30:2000 l03c" (the idle thread's TCB), as the receive thread
// stores it: carriage returns gone, the echo first and the prompt last.
inline constexpr char kTcbReply[] =
    "db 30:2000 l03c\n"
    "0030:00002000 40 20 00 00 00 21 00 00-00 f0 03 00 80 fe 03 00  @ ...!..........\n"
    "0030:00002010 11 00 00 00 01 00 03 00-1f 02 2b 0a 69 64 6c 65  ..........+.idle\n"
    "0030:00002020 00 00 00 00 00 00 00 00-00 00 00 00 00 10 00 00  ................\n"
    "0030:00002030 2e fd 00 00 10 00 00 00-34 12 f0 ff              ........4...\n"
    "##";

// The idle thread's TCB printed from these bytes in the parsed layout of kernel.i.
inline const std::vector<std::string> kParsedTcb = {
    "Structure TCB:\n",
    "0030:00002000 tcb_next                     00002040 -> TCB\n",
    "0030:00002004 tcb_ptda                     00002100 -> PTDA\n",
    "0030:00002008 tcb_stack                    0003f000 \n",
    "0030:0000200C tcb_esp                      0003fe80 \n",
    "0030:00002010 tcb_flags                    00000011 \n",
    "0030:00002014 tcb_tid                      0001 \n",
    "0030:00002016 tcb_slot                     0003 \n",
    "0030:00002018 tcb_priority                 1f\n",
    "0030:00002019 tcb_state                    02\n",
    "0030:0000201A tcb_sleeps                   0a2b \n",
    "0030:0000201C tcb_name                     idle\n",
    "0030:0000202C tcb_regs                     00001000 0000fd2e 00000010 fff01234 \n",
};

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
