// The simulated machine's memory: which linear addresses are mapped and what each one holds.
//
// Memory is mapped at linear 00001000-00040fff and fff00000-fff0ffff; the selector of an
// address does not matter. The dialects other than the classic one also find it at the
// kernel's direct map, ffff888000000000 + linear address. What lies there:
//   00001000  256 bytes of text
//   00002000  two thread control blocks (TCB, 60 bytes in slots of 64: tcb_idle, tcb_init)
//   00002100  the process's per-task data area (PTDA, 56 bytes: ptda), laid out as the
//             structures of tests/structs/fixtures/include/kernel/sched.h
//   00003000  a struct sim_task with its values (g_sim_task, tools/zelvon-sim/sim_task.h)
//   00030000  a chain of eight 64-byte entries for macros to walk, each beginning with the
//             linear address of the next entry (0 ends it), its place in the chain and its name
//   00030400  a tick counter: tenths of a second since the simulator started
//   00034000  ten jobs (struct sim_job of tools/zelvon-sim/sim_list.h, 8-byte pointers, a job
//             every 64 bytes: sim_job0..sim_job9) in a circle of embedded list heads and in
//             chains: one ending in a null pointer, one with a loop, one into unmapped memory
//   00035000  the same lists as struct QJOB of tests/structs/fixtures/include/kernel/queue.h
//             (4-byte pointers: qjob0..qjob9)
// Every other byte at linear address a is (a ^ (a >> 8)) & 0xff.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One block of the image: bytes at a linear address, known to gdb by its symbol (where it has
// one) across its extent, the slot the bytes stand in.
struct ImageBlock {
    const char *symbol = nullptr; // nullptr: no name
    uint32_t base = 0;
    uint32_t extent = 0; // at least bytes.size()
    std::vector<uint8_t> bytes;
    // A block whose bytes change (a counter) has none stored: its extent's bytes are made at
    // each read, from their offset.
    uint8_t (*live)(uint32_t offset) = nullptr;
};

// The image's blocks, in address order.
std::span<const ImageBlock> ImageBlocks();
// Why the image could not be served (a block outside mapped memory or over another); empty
// when every block stands on its own in mapped memory.
std::string ImageFault();

bool Mapped(uint32_t linear);
// The byte at a linear address, mapped or not.
uint8_t ByteAt(uint32_t linear);

// The linear address behind a 64-bit one: itself when it has 32 bits, else its place in the
// direct map; false for any other address.
bool LinearOf(uint64_t address, uint32_t *linear);
// A byte at a 64-bit address; false when nothing is mapped there.
bool ReadVirtual(uint64_t address, uint8_t *v);
// A byte of physical memory, which is the image at its linear addresses only.
bool ReadPhysical(uint64_t address, uint8_t *v);
