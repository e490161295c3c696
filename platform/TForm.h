// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <memory>

#include "X11Frame.h"

namespace platform {

// Where a window of `outerSize` goes to be centred on `screen`; never left of or above it.
QPoint ScreenCentredPosition(const QRect& screen, const QSize& outerSize);

// The client size that puts a window of `outerSize` inside a frame that adds `frame` to it, but
// never smaller than `controls`, the extent of what the window holds: a frame too large for the
// design makes the window larger rather than cut a control off.
QSize ClientSizeInsideFrame(const QSize& outerSize, const QSize& frame, const QSize& controls);

// Base of the application's windows. Its designed size is the outer size, frame included: once
// the window manager reports the frame, the client area shrinks to fit inside that size, as far
// as its controls allow. The window opens centred on its screen, with the keyboard focus.
// Where the compositor places and frames windows (Wayland), the client area keeps its designed
// size: fitting it there would race the compositor's own idea of the size.
class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void OpenCentred();
    QMarginsF Frame() const;
    void FitWhenTheFrameChanged();
    void FitInsideFrame(const QMarginsF& frame);

    QSize outerSize_;
    QMarginsF fittedFrame_;
    std::unique_ptr<X11Frame> x11Frame_;
};

}  // namespace platform
