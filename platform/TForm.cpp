// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TForm.h"

#include <QEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "WindowSystem.h"

namespace platform {

QPoint ScreenCentredPosition(const QRect& screen, const QSize& outerSize) {
    const int left = std::max(0, (screen.width() - outerSize.width()) / 2);
    const int top = std::max(0, (screen.height() - outerSize.height()) / 2);
    return screen.topLeft() + QPoint(left, top);
}

QSize ClientSizeInsideFrame(const QSize& outerSize, const QSize& frame, const QSize& controls) {
    return (outerSize - frame).expandedTo(controls);
}

TForm::TForm(QWidget* parent) : QWidget(parent) {}

bool TForm::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            if (outerSize_.isEmpty()) {
                OpenCentred();
                x11Frame_ = std::make_unique<X11Frame>(this, [this] { FitWhenTheFrameChanged(); });
                // On Wayland, Qt itself hands the compositor the launch's activation token
                // (XDG_ACTIVATION_TOKEN) as the window is first shown.
                ActivateWindow(this);
            }
            break;
        case QEvent::Paint:
        case QEvent::WindowActivate:
            // Where no window manager says when it frames the window, the frame is known by the
            // time the window is painted or activated.
            FitWhenTheFrameChanged();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void TForm::OpenCentred() {
    outerSize_ = size();
    move(ScreenCentredPosition(screen()->geometry(), outerSize_));
}

QMarginsF TForm::Frame() const {
    return x11Frame_->Extents().value_or(QMarginsF(windowHandle()->frameMargins()));
}

void TForm::FitWhenTheFrameChanged() {
    if (outerSize_.isEmpty() || !ProgramArrangesWindows() || windowState() != Qt::WindowNoState)
        return;
    const QMarginsF frame = Frame();
    // Asked while the window manager is still building its frame, Qt may measure the frame
    // window at its first size, 1x1, which is smaller than the window it holds.
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0) return;
    if (frame == fittedFrame_) return;
    fittedFrame_ = frame;
    // Resizing waits until the event at hand is handled.
    QMetaObject::invokeMethod(
        this, [this, frame] { FitInsideFrame(frame); }, Qt::QueuedConnection);
}

void TForm::FitInsideFrame(const QMarginsF& frame) {
    // Rounded as a whole, not side by side: at a fractional scale the sides' errors would add up.
    const QSize frameSize(qRound(frame.left() + frame.right()),
                          qRound(frame.top() + frame.bottom()));
    const QPoint controlsEnd = childrenRect().bottomRight() + QPoint(1, 1);
    const QSize client =
        ClientSizeInsideFrame(outerSize_, frameSize, QSize(controlsEnd.x(), controlsEnd.y()));
    // Placed by its client area: Qt may still hold a frame of nothing, and so take a move of the
    // frame for one it has already made.
    const QPoint outer = ScreenCentredPosition(screen()->geometry(), client + frameSize);
    setGeometry(QRect(outer + QPoint(qRound(frame.left()), qRound(frame.top())), client));
}

}  // namespace platform
