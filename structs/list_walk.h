// The fl command: walks a chain of structures with the layouts fm uses, entry by entry, in the
// dump dialect in force, following a member that points to the next entry or an embedded list
// head, and prints each entry's heading and the fields asked for (or the whole structure).
//
//   fl ADDR TAG.MEMBER [COUNT] [FIELD[,FIELD...]]
//
// Each entry costs one read: the span of bytes from the lowest to the highest byte the fields
// and MEMBER's pointer need (the whole structure when no field is named), so that a serial
// line waits for one quiet read time-out per entry rather than one per field.
#pragma once

#include "settings/preferences.h"
#include "structs/dump_command.h"
#include "structs/dump_format.h"
#include "structs/layout_model.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

constexpr uint32_t kListWalkDefaultCount = 32;
constexpr uint32_t kListWalkMaxCount = 10240;

// What the fl line asks for, checked against the layouts before anything is sent.
struct ListWalkPlan {
    const StructEntry *s = nullptr;
    std::string member;     // MEMBER as typed (dotted names allowed)
    int64_t linkOffset = 0; // where the next entry's pointer lies in the structure
    int linkSize = 4;       // its bytes: the layout's pointer size
    int64_t headOffset = 0; // subtracted from the pointer: an embedded head's offset, else 0
    bool embedded = false;  // MEMBER is a list head, not a pointer
    uint32_t count = kListWalkDefaultCount;
    std::vector<const MemberEntry *> fields; // the members shown; empty: all of them
    int64_t lo = 0, hi = 0;                  // the span read of each entry
};

// Reads "fl ADDR TAG.MEMBER [COUNT] [FIELD[,FIELD...]]" into a plan for the dialect `d`, the
// structure found as fm finds a tag (`find`). False, with the message to show (line feed
// included), when a word is missing or a TAG, MEMBER, FIELD or COUNT is bad.
bool ParseListWalk(const char *line, DumpDialect d, StructEntry *(*find)(const char *tag),
                   ListWalkPlan *plan, std::string *address, std::string *error);

// How an address word is written and read in a dialect: the classic one keeps the form ADDR
// was typed in (SEL:OFF, %LINEAR or OFF).
struct WalkAddressing {
    DumpDialect dialect = DIALECT_CLASSIC;
    enum Form { Flat, Segmented, Linear, Offset } form = Flat;
    uint32_t selector = 0;
};

// One walk: the plan, the entry being read and the entries met so far.
struct ListWalk {
    ListWalkPlan plan;
    WalkAddressing addressing;
    std::string typed; // ADDR as typed
    bool startKnown = false;
    uint64_t start = 0;
    bool resolving = false; // kdb's mdr rows carry no address: ADDR's value is asked first
    uint32_t index = 0;     // the entry being read
    uint64_t entry = 0;     // its address, once known
    std::unordered_map<uint64_t, uint32_t> seen; // entries met, by address
    // The read in flight.
    std::string request; // with its carriage return
    std::string address; // the address word in it
    int64_t readLo = 0;
    uint32_t length = 0;
};

// Starts a walk of `plan` from the word `typed`: the first read (or kdb's question for ADDR's
// value) is in walk->request. False, with the message, when ADDR cannot be used.
bool BeginListWalk(const ListWalkPlan &plan, DumpDialect d, const std::string &typed,
                   ListWalk *walk, std::string *error);

enum class WalkNext { Read, End };
struct WalkStep {
    WalkNext next = WalkNext::End;
    uint32_t result = 1; // for the end: 1 the list was walked, 0 a read was refused or cut
};

// Handles the captured answer to walk->request: prints the entry (and the walk's heading
// before the first) through the sink, or the stop that ends the walk, and sets up the next
// read in walk->request. `bytes` (capacity bytes) is the work buffer for the decoded dump.
WalkStep ListWalkReply(ListWalk *walk, const char *text, size_t length, uint8_t *bytes,
                       uint32_t capacity, const LineSink &sink);

// Whether a captured answer to walk->request is whole: every byte asked for in complete
// lines and the prompt begun after them. A pipe has no read time-out to end a capture, so the
// walk ends it as soon as this holds.
bool ListWalkReplyComplete(const ListWalk &walk, const char *text, size_t length);

// The stop a Break makes between two entries (the next one not yet asked for).
void ListWalkBreak(const ListWalk &walk, const LineSink &sink);
// The stop when the debugger gave no answer to a read.
void ListWalkNoAnswer(const ListWalk &walk, const LineSink &sink);

// The fl command on the engine: the plan, the first read; Failed when a word was bad (and
// said so) or the write failed.
DumpStart StartListWalk(const char *line);
// After the capture of a read ended: the entry printed, the next read sent (later) or the
// walk's end (now, with the result).
RequestAnswer ContinueListWalk();
// The debugger did not answer the walk's read within the limit.
void EndListWalkUnanswered();
