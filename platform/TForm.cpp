#include "TForm.h"

#include <QEvent>
#include <QScreen>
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
                ActivateWindow(this);
            }
            break;
        case QEvent::Paint:
        case QEvent::WindowActivate:
            // The frame is known once the window manager has adopted the window, which it has
            // by the time the window is painted or activated; asked earlier, Qt would keep a
            // frame of nothing. A frame that changes later is fitted again. Resizing waits until
            // the event is handled.
            if (!outerSize_.isEmpty() && ProgramArrangesWindows() &&
                windowState() == Qt::WindowNoState && FrameIsKnown() &&
                FrameSize() != fittedFrame_) {
                fittedFrame_ = FrameSize();
                QMetaObject::invokeMethod(this, &TForm::FitInsideFrame, Qt::QueuedConnection);
            }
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

QSize TForm::FrameSize() const { return frameGeometry().size() - size(); }

bool TForm::FrameIsKnown() const {
    // Asked while the window manager is still building its frame, Qt may measure the frame
    // window at its first size, 1x1, which is smaller than the window it holds.
    const QSize frame = FrameSize();
    return frame.width() >= 0 && frame.height() >= 0;
}

void TForm::FitInsideFrame() {
    const QSize frame = FrameSize();
    const QPoint controlsEnd = childrenRect().bottomRight() + QPoint(1, 1);
    resize(ClientSizeInsideFrame(outerSize_, frame, QSize(controlsEnd.x(), controlsEnd.y())));
    move(ScreenCentredPosition(screen()->geometry(), size() + frame));
}

}  // namespace platform
