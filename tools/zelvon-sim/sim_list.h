/* The simulator's lists, in C and C++ alike, for fl to walk: ten jobs, each with an embedded
 * list head (link) and a pointer to the next job of a chain (chain). zelvon-sim holds them at
 * linear address 00034000, a job every 64 bytes, their pointers linear addresses; the tests
 * build a program from this header to have the compiler's layout.
 *
 *   link:  jobs 0, 3, 1, 4, 2 in a circle (back at job 0); every other job a circle of its own
 *   chain: 0 -> 1 -> 2 -> 3 -> 4 -> null
 *          5 -> 6 -> 7 -> 6 ...   a loop that does not pass job 5
 *          8 -> 9 -> 00050000     memory that is not there
 * tests/structs/fixtures/include/kernel/queue.h lays the same lists out as a 32-bit compiler
 * does (struct QJOB, at 00035000). */
#ifndef ZELVON_SIM_LIST_H
#define ZELVON_SIM_LIST_H

#include <stdint.h>
#include <string.h>

#define SIM_JOBS_ADDRESS 0x34000u
#define SIM_QJOBS_ADDRESS 0x35000u
#define SIM_JOB_SLOT 0x40u
#define SIM_JOB_COUNT 10
#define SIM_UNMAPPED 0x50000u

struct sim_link {
    struct sim_link *next;
    struct sim_link *prev;
};

struct sim_job {
    uint32_t id;
    uint32_t state;
    struct sim_link link;
    char name[16];
    struct sim_job *chain;
    uint64_t ticks;
};

/* Where each job's pointers lead, as job numbers: -1 null, -2 unmapped memory. */
static const int sim_job_link_next[SIM_JOB_COUNT] = {3, 4, 0, 1, 2, 5, 6, 7, 8, 9};
static const int sim_job_chain[SIM_JOB_COUNT] = {1, 2, 3, 4, -1, 6, 7, 6, 9, -2};
static const char *const sim_job_names[SIM_JOB_COUNT] = {
    "idle", "init", "pager", "netd", "logger", "shell", "timer", "sched", "lost", "stray"};

/* The job's values: id 100 + n, state n % 3, ticks 1000 * n. */
static inline uint32_t sim_job_id(int n) {
    return 100u + (uint32_t)n;
}

/* The address a pointer to job `to` holds in a list of jobs at `base`, `slot` bytes apart,
 * whose link lies `link` bytes into a job; 0 for null. */
static inline uint64_t sim_job_pointer(int to, uint64_t base, uint64_t slot, uint64_t link) {
    if (to == -1)
        return 0;
    if (to == -2)
        return SIM_UNMAPPED;
    return base + slot * (uint64_t)to + link;
}

#endif
