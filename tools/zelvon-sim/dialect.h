// What sets one debugger's way of talking apart: its prompt, greeting, echo, pager and commands.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

class Session;

// What a key does while the pager holds lines back; a key a dialect does not list does
// nothing, and the pager still waits.
enum class PagerStep {
    Quit, // drop the rest
    Line, // one more line
    Page, // one more page
    Rest, // all the rest, with no more pages
};
struct PagerKey {
    unsigned char key;
    PagerStep step;
};

// A pager: after a page less one line it holds the rest back until a key lets more out.
struct Pager {
    size_t pageLines = 0;                // the lines of a page at first; 0 for no pager
    const char *prompt = "";             // shown while it holds lines back
    const char *quitReply = "";          // what it answers its quit key, before the prompt
    std::span<const PagerKey> keys = {}; // its keys
};

// A dialect sets what differs from the plain way: no greeting, commands read as typed, an
// echo of each key, plain addresses and no pager.
struct Dialect {
    const char *name = "";     // the word of --dialect
    const char *prompt = "";   // unless --prompt gives another
    const char *greeting = ""; // before a connection's first prompt
    bool foldCase = false;     // command words are read in lower case
    bool redrawEcho = false;   // each key redraws the whole line, as QEMU's monitor does
    bool styled = false;       // addresses are coloured at first
    Pager pager = {};
    // Runs a command line but an empty one or flood, whose words after the command are `args`;
    // false when it has ended with a prompt of its own (after the pager).
    bool (*command)(Session &session, const std::string &cmd,
                    const std::vector<std::string> &args) = nullptr;
};

extern const Dialect kClassicDialect; // classic_dialect.cpp
extern const Dialect kKdbDialect;     // kdb_dialect.cpp
extern const Dialect kQemuDialect;    // qemu_dialect.cpp
extern const Dialect kGdbDialect;     // gdb_dialect.cpp
extern const Dialect kUBootDialect;   // uboot_dialect.cpp
