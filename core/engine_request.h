// What an engine request handler returns: the engine answers the requester with UM_DONE
// (request code, result) for it, unless the work ends later in another step, which answers.
#pragma once

#include "platform/ui/window.h"

struct RequestAnswer {
    MsgResult result = 0;
    bool later = false; // no UM_DONE now: a later step of the same work posts it
};

constexpr RequestAnswer AnswerNow(MsgResult result) {
    return {result, false};
}
constexpr RequestAnswer AnswerLater() {
    return {0, true};
}
// A request that is dropped: nobody hears of it (a second end of one dump capture).
constexpr RequestAnswer NoAnswer() {
    return {0, true};
}

// mp1 of a request is the requester, mp2 its argument.
using RequestHandler = RequestAnswer (*)(Window requester, MsgParam arg);
