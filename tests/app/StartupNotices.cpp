// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Prints each start-up notification message that reaches the X server's root window, one a
// line, until it is ended. A message comes in pieces of 20 bytes: the first in a client message
// of type _NET_STARTUP_INFO_BEGIN, the rest of type _NET_STARTUP_INFO, up to its NUL byte.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

int main() {
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x) != 0) return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_atom_t begin = Atom(x, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(x, "_NET_STARTUP_INFO");
    // Senders address the root window with this mask: listening for it is what receives them.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);
    std::puts("listening");
    std::fflush(stdout);
    std::string message;
    while (xcb_generic_event_t* event = xcb_wait_for_event(x)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* piece = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (piece->type == begin) message.clear();
            if (piece->format == 8 && (piece->type == begin || piece->type == more)) {
                const char* bytes = reinterpret_cast<const char*>(piece->data.data8);
                const std::size_t length = strnlen(bytes, 20);
                message.append(bytes, length);
                if (length < 20) {
                    std::puts(message.c_str());
                    std::fflush(stdout);
                    message.clear();
                }
            }
        }
        std::free(event);
    }
    return 0;
}
