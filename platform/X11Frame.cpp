// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "X11Frame.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

namespace platform {
namespace {

xcb_connection_t* Connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

template <class Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

}  // namespace

X11Frame::X11Frame(const QWidget* window, std::function<void()> changed)
    : window_(window), changed_(std::move(changed)) {
    if (xcb_connection_t* x = Connection()) {
        static constexpr char kName[] = "_NET_FRAME_EXTENTS";
        const XReply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof kName - 1, kName), nullptr),
            &std::free);
        if (atom) extentsAtom_ = atom->atom;
    }
    if (extentsAtom_ != 0) QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Frame::~X11Frame() { QCoreApplication::instance()->removeNativeEventFilter(this); }

std::optional<QMarginsF> X11Frame::Extents() const { return extents_; }

std::optional<QMarginsF> X11Frame::ReadExtents() const {
    xcb_connection_t* x = Connection();
    const auto id = static_cast<xcb_window_t>(window_->internalWinId());
    const XReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x, xcb_get_property(x, 0, id, extentsAtom_, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // left, right, top, bottom, in the screen's pixels, of which Qt's scaling puts several in
    // one of the window's own; a side that the window manager is still building is negative.
    const qreal ratio = window_->devicePixelRatioF();
    const auto logical = [ratio](std::uint32_t side) {
        return static_cast<std::int32_t>(side) / ratio;
    };
    return QMarginsF(logical(sides[0]), logical(sides[2]), logical(sides[1]), logical(sides[3]));
}

bool X11Frame::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    if (property->atom == extentsAtom_ &&
        property->window == static_cast<xcb_window_t>(window_->internalWinId())) {
        extents_ = ReadExtents();
        changed_();
    }
    return false;
}

}  // namespace platform
