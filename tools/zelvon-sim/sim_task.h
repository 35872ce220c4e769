/* The simulator's structure of today's kind, in C and C++ alike: 8-byte values, a pointer,
 * bit-fields, arrays of 2-, 4- and 8-byte elements, a character array, a nested structure, a
 * union and a run of zero bytes. zelvon-sim holds one at linear address 00003000; the tests
 * build a program from this header to have the compiler's layout and the true values. */
#ifndef ZELVON_SIM_TASK_H
#define ZELVON_SIM_TASK_H

#include <stdint.h>
#include <string.h>

#define SIM_TASK_ADDRESS 0x3000u

struct sim_stats {
    int32_t runs;
    int16_t faults;
};

struct sim_task {
    uint64_t id;
    struct sim_task *next;
    unsigned state : 3;
    unsigned flags : 5;
    signed prio : 4;
    uint16_t ports[4];
    uint32_t counters[3];
    uint64_t stamps[2];
    char comm[16];
    struct sim_stats stats;
    union {
        uint32_t word;
        uint16_t halves[2];
    } u;
    int8_t nice;
    uint8_t ready;
    uint8_t spare[48];
    int64_t delta;
};

/* The values the simulator's copy holds. */
static inline void sim_task_fill(struct sim_task *t) {
    memset(t, 0, sizeof *t);
    t->id = 0x1122334455667788ull;
    t->next = (struct sim_task *)(uintptr_t)0xffff888000004000ull;
    t->state = 5;
    t->flags = 0x13;
    t->prio = -3;
    t->ports[0] = 0x0016;
    t->ports[1] = 0x0050;
    t->ports[2] = 0x01bb;
    t->ports[3] = 0xffff;
    t->counters[0] = 1;
    t->counters[1] = 0x10000;
    t->counters[2] = 0xdeadbeef;
    t->stamps[0] = 0x0123456789abcdefull;
    t->stamps[1] = 0xfedcba9876543210ull;
    strcpy(t->comm, "sim-init");
    t->stats.runs = 0x1234;
    t->stats.faults = -1;
    t->u.word = 0xcafef00d;
    t->nice = -5;
    t->ready = 1;
    t->delta = -1000000;
}

#endif
