// A debugger link the test serves itself: a Unix socket in a scratch directory, opened the way
// the program opens a link name and put in place as the program's link.
#pragma once

#include "core/link_state.h"
#include "platform/os/link_device.h"
#include "platform/testing/test_devices.h"

#include <string>

namespace testkit {

class ServedLink {
  public:
    // False when the socket cannot be served or the link does not open.
    bool open() {
        dir_ = MakeTestDir();
        const std::string path = dir_ + "/link";
        LinkKind kind;
        if (dir_.empty() || !server_.listenUnix(path) || !(handle_ = LinkOpen(path.c_str(), &kind)))
            return false;
        peer_ = server_.accept(30000);
        g_link.port.attach(handle_, kind);
        // A freshly opened link is up, whatever an earlier test's link did before it.
        g_link.linkDown = LINK_UP;
        return peer_.valid();
    }
    ~ServedLink() {
        g_link.port.detach();
        if (handle_)
            LinkClose(handle_);
        peer_.close();
        server_.close();
        if (!dir_.empty())
            RemoveTestDir(dir_);
    }

    LinkHandle handle() const { return handle_; }
    TestStream &peer() { return peer_; } // the debugger's end
    const std::string &dir() const { return dir_; }

  private:
    std::string dir_;
    TestServer server_;
    TestStream peer_;
    LinkHandle handle_ = 0;
};

} // namespace testkit
