// Private to the REXX seam: the data-queue service of one macro run, the interpreter's
// external-queue protocol served on 127.0.0.1 for one queue whose name is a random token.
#pragma once

#include "platform/rexx/rexx.h"

#include <memory>
#include <string>

class RexxQueueServer {
  public:
    explicit RexxQueueServer(const RexxHandlers &handlers);
    ~RexxQueueServer(); // stops the service
    RexxQueueServer(const RexxQueueServer &) = delete;
    RexxQueueServer &operator=(const RexxQueueServer &) = delete;

    // Draws the token, listens on an ephemeral port of 127.0.0.1 and starts serving; false
    // when any of that fails (nothing is left listening then).
    bool start();
    // The name a macro selects to use this service: "TOKEN@127.0.0.1:PORT".
    const std::string &queueName() const;
    const std::string &token() const;
    // Stops listening, drops every connection and ends the service's thread.
    void stop();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};
