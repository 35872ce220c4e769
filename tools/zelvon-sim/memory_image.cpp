// The simulated machine's memory: the blocks of its kernel image, the tick counter and the fill.
#include "tools/zelvon-sim/memory_image.h"

#include "tools/zelvon-sim/sim_list.h"
#include "tools/zelvon-sim/sim_task.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

struct Range {
    uint32_t begin, end;
};
constexpr Range kMapped[] = {{0x00001000u, 0x00041000u}, {0xfff00000u, 0xfff10000u}};
constexpr uint64_t kDirectMap = 0xffff888000000000ull;

const Clock::time_point kStarted = Clock::now();

// Writes a block little-endian: 32-, 16- and 8-bit values, and text in a field of fixed size.
class Block {
  public:
    // A block at `base`; `extent` is the slot it stands in when that is more than its bytes.
    explicit Block(uint32_t base, const char *symbol = nullptr, uint32_t extent = 0) {
        block_.symbol = symbol;
        block_.base = base;
        block_.extent = extent;
    }
    Block &u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            block_.bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Block &u16(uint16_t v) {
        block_.bytes.push_back(uint8_t(v));
        block_.bytes.push_back(uint8_t(v >> 8));
        return *this;
    }
    Block &u8(uint8_t v) {
        block_.bytes.push_back(v);
        return *this;
    }
    Block &text(const char *t, size_t field) {
        for (size_t i = 0; i < field; ++i)
            block_.bytes.push_back(i < std::strlen(t) ? uint8_t(t[i]) : 0);
        return *this;
    }
    Block &raw(const void *data, size_t size) {
        const auto *p = static_cast<const uint8_t *>(data);
        block_.bytes.insert(block_.bytes.end(), p, p + size);
        return *this;
    }
    // The block as written, across its slot or at least its bytes.
    ImageBlock block() const {
        ImageBlock b = block_;
        b.extent = std::max(b.extent, uint32_t(b.bytes.size()));
        return b;
    }

  private:
    ImageBlock block_;
};

// 256 bytes of text at 00001000, the sentence repeated.
ImageBlock Text() {
    static const char kText[] =
        "Zelvon simulated kernel memory. The quick brown fox jumps over the "
        "lazy dog; 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ. ";
    Block b(0x00001000u);
    for (size_t i = 0; i < 0x100; ++i)
        b.u8(uint8_t(kText[i % (sizeof kText - 1)]));
    return b.block();
}

// struct TCB: next, ptda, stack, esp, flags, tid, slot, priority, state, sleeps, name[16],
// regs[4]; 60 bytes in a slot of 64.
ImageBlock Tcb(const char *symbol, uint32_t at, uint32_t next, uint32_t stack, uint16_t tid,
               uint8_t priority, uint8_t state, uint16_t sleeps, const char *name, uint32_t eax) {
    Block t(at, symbol, 0x40);
    t.u32(next).u32(0x00002100u).u32(stack).u32(stack + 0x0e80u).u32(0x11u);
    t.u16(tid).u16(uint16_t(tid + 2)).u8(priority).u8(state).u16(sleeps).text(name, 16);
    t.u32(eax).u32(0x0000fd2eu).u32(0x10u).u32(0xfff01234u);
    return t.block();
}

// struct PTDA: next, threads, pid, parent, ldt, threadcount, sem {count, owner}, module[32].
ImageBlock Ptda(const char *symbol, uint32_t at) {
    Block p(at, symbol);
    p.u32(0).u32(0x00002000u).u16(1).u16(0).u16(0x0028).u16(2).u32(1).u32(0x00002040u);
    p.text("KERNEL.EXE", 32);
    return p.block();
}

// The struct sim_task as this compiler lays it out.
ImageBlock SimTask(const char *symbol, uint32_t at) {
    sim_task t;
    sim_task_fill(&t);
    return Block(at, symbol).raw(&t, sizeof t).block();
}

// The chain at 00030000: eight entries in slots of 64 bytes, linked out of slot order. Each
// begins with the linear address of the next entry (0 ends the chain), its place in the
// chain (from 1) and its name[16]; the rest of a slot is fill.
void AddChain(std::vector<ImageBlock> *blocks) {
    constexpr uint32_t kBase = 0x00030000u, kStride = 0x40u;
    constexpr uint32_t kOrder[] = {0, 5, 2, 7, 1, 4, 6, 3}; // the slots, in chain order
    const char *const kNames[] = {"idle",   "init",  "pager", "netd",
                                  "logger", "shell", "timer", "sched"};
    constexpr uint32_t kCount = sizeof kOrder / sizeof kOrder[0];
    for (uint32_t slot = 0; slot < kCount; ++slot) {
        const uint32_t place = uint32_t(std::find(kOrder, kOrder + kCount, slot) - kOrder);
        const uint32_t next = place + 1 < kCount ? kBase + kOrder[place + 1] * kStride : 0;
        blocks->push_back(
            Block(kBase + slot * kStride).u32(next).u32(place + 1).text(kNames[slot], 16).block());
    }
}

// The jobs of sim_list.h at `base`, a job every SIM_JOB_SLOT bytes, with pointers of
// `pointer` bytes (8: struct sim_job as this compiler lays it out; 4: struct QJOB of
// kernel/queue.h as a 32-bit compiler does). Symbols name them for gdb: PREFIX0, PREFIX1, ...
void AddJobs(std::vector<ImageBlock> *blocks, uint32_t base, int pointer,
             const char *const (&symbols)[SIM_JOB_COUNT]) {
    const uint32_t link = 8; // after id and state, in both layouts
    for (int n = 0; n < SIM_JOB_COUNT; ++n) {
        int prev = n;
        for (int m = 0; m < SIM_JOB_COUNT; ++m)
            if (sim_job_link_next[m] == n)
                prev = m;
        Block b(base + uint32_t(n) * SIM_JOB_SLOT, symbols[n], SIM_JOB_SLOT);
        auto ptr = [&](uint64_t v) -> Block & {
            b.u32(uint32_t(v));
            return pointer == 8 ? b.u32(uint32_t(v >> 32)) : b;
        };
        b.u32(sim_job_id(n)).u32(uint32_t(n % 3));
        ptr(sim_job_pointer(sim_job_link_next[n], base, SIM_JOB_SLOT, link));
        ptr(sim_job_pointer(prev, base, SIM_JOB_SLOT, link));
        b.text(sim_job_names[n], 16);
        ptr(sim_job_pointer(sim_job_chain[n], base, SIM_JOB_SLOT, 0));
        ptr(1000u * uint32_t(n));
        blocks->push_back(b.block());
    }
}

// The builder writes sim_list.h's structure as the compiler lays it out.
static_assert(offsetof(sim_job, link) == 8 && offsetof(sim_job, name) == 24 &&
              offsetof(sim_job, chain) == 40 && offsetof(sim_job, ticks) == 48 &&
              sizeof(sim_job) == 56 && sizeof(sim_job) <= SIM_JOB_SLOT);

constexpr const char *kJobSymbols[SIM_JOB_COUNT] = {"sim_job0", "sim_job1", "sim_job2", "sim_job3",
                                                    "sim_job4", "sim_job5", "sim_job6", "sim_job7",
                                                    "sim_job8", "sim_job9"};
constexpr const char *kQjobSymbols[SIM_JOB_COUNT] = {"qjob0", "qjob1", "qjob2", "qjob3", "qjob4",
                                                     "qjob5", "qjob6", "qjob7", "qjob8", "qjob9"};

// The tick counter at 00030400: a 32-bit count of tenths of a second since the start, read
// afresh at each byte.
ImageBlock Ticks() {
    ImageBlock b;
    b.base = 0x00030400u;
    b.extent = 4;
    b.live = [](uint32_t at) {
        const auto tenths =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kStarted).count() /
            100;
        return uint8_t(uint32_t(tenths) >> (8 * at));
    };
    return b;
}

// The kernel image, in address order. A new structure is a builder above and a line here;
// with a symbol, gdb knows it as &symbol. ImageFault, checked at start-up, names a block that
// lies over another or outside mapped memory.
const std::vector<ImageBlock> &Blocks() {
    static const std::vector<ImageBlock> blocks = [] {
        std::vector<ImageBlock> b;
        b.push_back(Text());
        b.push_back(Tcb("tcb_idle", 0x00002000u, 0x00002040u, 0x0003f000u, 1, 0x1f, 2, 0x0a2b,
                        "idle", 0x00001000u));
        b.push_back(
            Tcb("tcb_init", 0x00002040u, 0, 0x0003e000u, 2, 0x10, 3, 0x0005, "init", 0x00002000u));
        b.push_back(Ptda("ptda", 0x00002100u));
        b.push_back(SimTask("g_sim_task", SIM_TASK_ADDRESS));
        AddChain(&b);
        b.push_back(Ticks());
        AddJobs(&b, SIM_JOBS_ADDRESS, 8, kJobSymbols);
        AddJobs(&b, SIM_QJOBS_ADDRESS, 4, kQjobSymbols);
        return b;
    }();
    return blocks;
}

} // namespace

std::span<const ImageBlock> ImageBlocks() {
    return Blocks();
}

std::string ImageFault() {
    uint64_t free = 0; // the first address the blocks so far leave free
    for (const ImageBlock &b : Blocks()) {
        const uint64_t end = uint64_t(b.base) + b.extent;
        const char *fault = b.base < free ? "lies over the one before it or out of address order"
                            : b.extent > 0 && (!Mapped(b.base) || !Mapped(uint32_t(end - 1)))
                                ? "is not all in mapped memory"
                                : nullptr;
        if (fault) {
            char text[120];
            std::snprintf(text, sizeof text, "the image block at %08x %s", b.base, fault);
            return text;
        }
        free = end;
    }
    return {};
}

bool Mapped(uint32_t linear) {
    for (const Range &r : kMapped)
        if (linear >= r.begin && linear < r.end)
            return true;
    return false;
}

uint8_t ByteAt(uint32_t linear) {
    for (const ImageBlock &b : Blocks()) {
        const uint32_t at = linear - b.base;
        if (linear >= b.base && at < (b.live ? b.extent : b.bytes.size()))
            return b.live ? b.live(at) : b.bytes[at];
    }
    return uint8_t((linear ^ (linear >> 8)) & 0xffu);
}

bool LinearOf(uint64_t address, uint32_t *linear) {
    if (address <= UINT32_MAX)
        *linear = uint32_t(address);
    else if (address >= kDirectMap && address - kDirectMap <= UINT32_MAX)
        *linear = uint32_t(address - kDirectMap);
    else
        return false;
    return true;
}

bool ReadVirtual(uint64_t address, uint8_t *v) {
    uint32_t linear = 0;
    if (!LinearOf(address, &linear) || !Mapped(linear))
        return false;
    *v = ByteAt(linear);
    return true;
}

bool ReadPhysical(uint64_t address, uint8_t *v) {
    return address <= UINT32_MAX && ReadVirtual(address, v);
}
