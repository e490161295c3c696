#include "TForm.h"

#include <QEvent>
#include <QScreen>
#include <algorithm>

namespace platform {

QPoint ScreenCentredPosition(const QRect& screen, const QSize& outerSize) {
    const int left = std::max(0, (screen.width() - outerSize.width()) / 2);
    const int top = std::max(0, (screen.height() - outerSize.height()) / 2);
    return screen.topLeft() + QPoint(left, top);
}

TForm::TForm(QWidget* parent) : QWidget(parent) {}

bool TForm::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            if (outerSize_.isEmpty()) OpenCentred();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The frame becomes known only after the window manager has adopted the window.
            if (!fittedToFrame_ && !outerSize_.isEmpty()) FitInsideFrame();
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

void TForm::FitInsideFrame() {
    const QSize frame = frameGeometry().size() - size();
    if (frame.isNull()) return;
    fittedToFrame_ = true;
    resize(outerSize_ - frame);
    move(ScreenCentredPosition(screen()->geometry(), outerSize_));
}

}  // namespace platform
