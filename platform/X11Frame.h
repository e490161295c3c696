// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QWidget>
#include <functional>
#include <optional>

namespace platform {

// The frame that an X window manager has put around a top-level window, as it announces it in
// _NET_FRAME_EXTENTS. Qt 6.4 measures the frame once and misses it when the window manager sets
// it only later, so the window reads it here each time it is announced. Without X it does
// nothing.
class X11Frame : public QAbstractNativeEventFilter {
public:
    // `changed` runs whenever the window manager sets or changes the frame of `window`.
    X11Frame(const QWidget* window, std::function<void()> changed);
    ~X11Frame() override;
    X11Frame(const X11Frame&) = delete;
    X11Frame& operator=(const X11Frame&) = delete;

    // The frame as the window manager last announced it, in the window's own pixels, which at a
    // fractional scale are fractions of the screen's; empty where it has not.
    std::optional<QMarginsF> Extents() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::optional<QMarginsF> ReadExtents() const;

    const QWidget* window_;
    std::function<void()> changed_;
    unsigned int extentsAtom_ = 0;
    std::optional<QMarginsF> extents_;
};

}  // namespace platform
