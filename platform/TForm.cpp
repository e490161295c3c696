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
        case QEvent::Paint:
            // The frame is known once the window manager has adopted the window, which it has
            // by the time the window is painted. Resizing waits until the painting is done.
            if (!fittedToFrame_ && frameGeometry().size() != size()) {
                fittedToFrame_ = true;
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

void TForm::FitInsideFrame() {
    resize(outerSize_ - (frameGeometry().size() - size()));
    move(ScreenCentredPosition(screen()->geometry(), outerSize_));
}

}  // namespace platform
