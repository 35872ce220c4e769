// Decoding the debugger's reply to a byte-dump request: the address of the first row and the
// bytes of the rows, as the debugger prints them ("SSSS:OOOOOOOO xx xx ... xx-xx ... ascii").
#pragma once

#include <cstddef>
#include <cstdint>

// Why a dialect's decoding stopped before it had the requested bytes.
enum class DumpEnd {
    Complete,      // every requested byte
    Ended,         // the reply ended (the debugger stopped, or the capture was cut short)
    DebuggerError, // the debugger reported an error instead of the next bytes
    OutOfOrder,    // a row's address does not follow the bytes before it
    Malformed,     // a row that is not in the dialect's form
};

struct DumpDecoded {
    uint32_t segment = 0;
    uint32_t base = 0;  // offset of the first byte, as the debugger printed it
    uint32_t count = 0; // bytes stored
    // Dialects other than the classic one: the flat address of the first byte (segment and
    // base do not apply), and why the decoding stopped.
    bool flat = false;
    uint64_t address = 0;
    DumpEnd end = DumpEnd::Complete;
};

enum class DecodeResult { Ok, AddressError };

// Decodes `text` (the reply after the receive thread dropped NULs and carriage returns) into
// `bytes`, at most `capacity` of them; the echo of the request on the first line is skipped.
// AddressError: the first dump line does not begin with a readable address (the debugger
// answered with something other than a dump).
DecodeResult DecodeDumpReply(const char *text, size_t length, uint8_t *bytes, size_t capacity,
                             DumpDecoded *out);

// One row's values as sscanf with "%x %x %x %x %x %x %x %x-%x %x %x %x %x %x %x %x" reads
// them from [p, end): the number of values read, or -1 when the text ends before the first.
int ScanDumpRow(const char *p, const char *end, uint32_t values[16]);
