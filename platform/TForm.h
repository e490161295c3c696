#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace platform {

// Where a window of `outerSize` goes to be centred on `screen`; never left of or above it.
QPoint ScreenCentredPosition(const QRect& screen, const QSize& outerSize);

// Base of the application's windows. Its designed size is the outer size, frame included: once
// the window manager reports the frame, the client area shrinks to fit inside that size. The
// window opens centred on its screen.
class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void OpenCentred();
    void FitInsideFrame();

    QSize outerSize_;
    bool fittedToFrame_ = false;
};

}  // namespace platform
