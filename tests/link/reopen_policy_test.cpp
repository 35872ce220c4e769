// The pauses between the tries to open a dropped link again, as sequences of what happens to
// the link and the pause each step leaves.
#include "link/reopen_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Clock = ReopenPolicy::Clock;

enum class Event { Drop, TryFails, Reopened, Cancel };

struct Step {
    Event event;
    int atMs;          // since the start of the sequence (Drop, Reopened)
    uint32_t pauseMs;  // the pause before the next try (Drop, TryFails)
    bool pendingAfter; // tries are still pending after the step
    bool cancelled;    // Cancel: whether tries were pending
};

struct Sequence {
    const char *name;
    std::vector<Step> steps;
};

const Sequence kSequences[] = {
    {"a name that stays away is tried ever less often, up to every 4 s",
     {{Event::Drop, 0, 250, true, false},
      {Event::TryFails, 0, 500, true, false},
      {Event::TryFails, 0, 1000, true, false},
      {Event::TryFails, 0, 2000, true, false},
      {Event::TryFails, 0, 4000, true, false},
      {Event::TryFails, 0, 4000, true, false}}},
    {"a drop soon after a reopen goes on from the pause reached",
     {{Event::Drop, 0, 250, true, false},
      {Event::TryFails, 0, 500, true, false},
      {Event::Reopened, 1000, 0, false, false},
      {Event::Drop, 2000, 1000, true, false},
      {Event::Reopened, 3000, 0, false, false},
      {Event::Drop, 3500, 2000, true, false},
      {Event::Reopened, 4000, 0, false, false},
      {Event::Drop, 4500, 4000, true, false},
      {Event::Reopened, 5000, 0, false, false},
      {Event::Drop, 6000, 4000, true, false}}},
    {"a drop the longest pause after a reopen starts afresh",
     {{Event::Drop, 0, 250, true, false},
      {Event::TryFails, 0, 500, true, false},
      {Event::TryFails, 0, 1000, true, false},
      {Event::Reopened, 2000, 0, false, false},
      {Event::Drop, 5999, 2000, true, false},
      {Event::Reopened, 6000, 0, false, false},
      {Event::Drop, 10000, 250, true, false}}},
    {"the user's own open ends the tries and the next drop starts afresh",
     {{Event::Drop, 0, 250, true, false},
      {Event::TryFails, 0, 500, true, false},
      {Event::Cancel, 0, 0, false, true},
      {Event::Drop, 100, 250, true, false},
      {Event::Reopened, 200, 0, false, false},
      {Event::Cancel, 0, 0, false, false},
      {Event::Drop, 300, 250, true, false}}},
};

TEST(ReopenPolicy, PausesFollowTheDropsAndTries) {
    // Far from the clock's start, so a link never reopened is not one reopened "soon".
    const Clock::time_point start = Clock::time_point{} + std::chrono::hours(1);
    for (const Sequence &s : kSequences) {
        SCOPED_TRACE(s.name);
        ReopenPolicy policy;
        EXPECT_FALSE(policy.pending());
        for (size_t i = 0; i < s.steps.size(); ++i) {
            const Step &step = s.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            const Clock::time_point at = start + std::chrono::milliseconds(step.atMs);
            switch (step.event) {
            case Event::Drop: EXPECT_EQ(policy.dropped(at), step.pauseMs); break;
            case Event::TryFails: EXPECT_EQ(policy.tryFailed(), step.pauseMs); break;
            case Event::Reopened: policy.reopened(at); break;
            case Event::Cancel: EXPECT_EQ(policy.cancel(), step.cancelled); break;
            }
            EXPECT_EQ(policy.pending(), step.pendingAfter);
        }
    }
}

} // namespace
