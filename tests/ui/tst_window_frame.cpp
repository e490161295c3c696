// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window fitted inside the frame that an X window manager announces for it, on an X server
// with no window manager: the test itself announces the frame in _NET_FRAME_EXTENTS and moves
// the window, as a window manager does for a person who drags it. Run at Qt's scale 1, 2 and 1.5
// (QT_SCALE_FACTOR), where the window manager's frame stays in the screen's pixels.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QtTest>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Form1Fixture.h"
#include "HangBound.h"
#include "TApplication.h"
#include "TestMain.h"
#include "Unit1.h"

namespace {

const QSize kDesigned(239, 195);
// The X server's screen, in its own pixels.
const QSize kScreen(1024, 768);

qreal Scale() { return Form1->devicePixelRatioF(); }

// Where the unfitted window opens: its designed outer size, centred on the screen as Qt scales
// it, by the same rule at every scale.
QRect Opened() {
    const QSize screen = Form1->screen()->geometry().size();
    return QRect(QPoint((screen.width() - kDesigned.width()) / 2,
                        (screen.height() - kDesigned.height()) / 2),
                 kDesigned);
}

xcb_connection_t* Connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t FrameExtentsAtom() {
    static constexpr char kName[] = "_NET_FRAME_EXTENTS";
    xcb_connection_t* x = Connection();
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof kName - 1, kName), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t XWindowOf(const QWidget* window) {
    return static_cast<xcb_window_t>(window->internalWinId());
}

// Form1's client area as the X server has it, in the screen's pixels: with no window manager,
// the window is the root window's child.
QRect ClientAreaOnTheScreen() {
    xcb_connection_t* x = Connection();
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, XWindowOf(Form1)), nullptr), &std::free);
    return reply ? QRect(reply->x, reply->y, reply->width, reply->height) : QRect();
}

// Counts the frame announcements for one window as they reach the program. Native event
// filters run one after the other for each event, so once the count has risen, the window's
// own filter has seen that announcement too.
class FrameAnnouncements : public QAbstractNativeEventFilter {
public:
    explicit FrameAnnouncements(xcb_window_t window) : window_(window) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FrameAnnouncements() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    FrameAnnouncements(const FrameAnnouncements&) = delete;
    FrameAnnouncements& operator=(const FrameAnnouncements&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->atom == atom_ && property->window == window_) ++count_;
        return false;
    }

    int Count() const { return count_; }

private:
    xcb_window_t window_;
    xcb_atom_t atom_ = FrameExtentsAtom();
    int count_ = 0;
};

// Announces `frame` for Form1, as a window manager does, and returns once the program has
// handled the announcement and whatever it queued in answer.
bool AnnounceFrame(const QMargins& frame) {
    const FrameAnnouncements announcements(XWindowOf(Form1));
    // left, right, top, bottom; a negative side arrives as the CARDINAL of the same bits.
    const std::uint32_t sides[] = {
        static_cast<std::uint32_t>(frame.left()), static_cast<std::uint32_t>(frame.right()),
        static_cast<std::uint32_t>(frame.top()), static_cast<std::uint32_t>(frame.bottom())};
    xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, XWindowOf(Form1), FrameExtentsAtom(),
                        XCB_ATOM_CARDINAL, 32, 4, sides);
    xcb_flush(Connection());
    if (!QTest::qWaitFor([&] { return announcements.Count() > 0; }, kHangBoundMilliseconds))
        return false;
    QCoreApplication::sendPostedEvents();
    return true;
}

// Counts the paint and activation events that Form1 receives.
class PaintsAndActivations : public QObject {
public:
    PaintsAndActivations() { Form1->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint || event->type() == QEvent::WindowActivate) ++count;
        return false;
    }

    int count = 0;
};

}  // namespace

class TestWindowFrame : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(OpenForm1());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), Form1, kHangBoundMilliseconds);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(Form1->geometry(), Opened());
    }

    void cleanup() { CloseForm1(); }

    void fitsInsideTheFrameAnnounced_data() {
        QTest::addColumn<QMargins>("frame");
        QTest::newRow("openbox's frame") << QMargins(1, 24, 1, 1);
        QTest::newRow("a wider frame") << QMargins(3, 20, 3, 4);
    }

    // Frame and window together keep the designed size, scaled, within one of the screen's
    // pixels, and centred on the screen within one of the window's own: a fractional scale
    // cannot always meet either exactly.
    void fitsInsideTheFrameAnnounced() {
        QFETCH(QMargins, frame);
        QVERIFY(AnnounceFrame(frame));
        const QRect outer = ClientAreaOnTheScreen().marginsAdded(frame);
        const int tolerance = qFuzzyCompare(Scale(), 1.0) ? 0 : 1;
        const QSizeF expected = QSizeF(kDesigned) * Scale();
        QVERIFY2(qAbs(outer.width() - expected.width()) <= tolerance &&
                     qAbs(outer.height() - expected.height()) <= tolerance,
                 qPrintable(QStringLiteral("outer %1x%2").arg(outer.width()).arg(outer.height())));
        const QPoint offCentre = outer.topLeft() - QPoint((kScreen.width() - outer.width()) / 2,
                                                          (kScreen.height() - outer.height()) / 2);
        const int positionTolerance = tolerance == 0 ? 0 : qCeil(Scale());
        QVERIFY2(
            qAbs(offCentre.x()) <= positionTolerance && qAbs(offCentre.y()) <= positionTolerance,
            qPrintable(QStringLiteral("at %1,%2").arg(outer.x()).arg(outer.y())));
    }

    void keepsItsSizeWhileASideIsNegative_data() {
        QTest::addColumn<QMargins>("frame");
        // Qt measures such frames while the window manager still builds its frame, 1x1 at first.
        QTest::newRow("negative left") << QMargins(-1, 24, 1, 1);
        QTest::newRow("negative top") << QMargins(1, -1, 1, 1);
        QTest::newRow("negative right") << QMargins(1, 24, -238, 1);
        QTest::newRow("negative bottom") << QMargins(1, 24, 1, -219);
    }

    void keepsItsSizeWhileASideIsNegative() {
        QFETCH(QMargins, frame);
        QVERIFY(AnnounceFrame(frame));
        QCOMPARE(Form1->geometry(), Opened());
    }

    void aWindowMovedStaysWhereItWasPut_data() {
        QTest::addColumn<bool>("activatedAgain");
        QTest::newRow("repainted") << false;
        QTest::newRow("activated again") << true;
    }

    void aWindowMovedStaysWhereItWasPut() {
        QFETCH(bool, activatedAgain);
        QVERIFY(AnnounceFrame(QMargins(1, 24, 1, 1)));
        const QRect moved(QPoint(50, 60), Form1->size());
        const std::uint32_t position[] = {static_cast<std::uint32_t>(qRound(moved.x() * Scale())),
                                          static_cast<std::uint32_t>(qRound(moved.y() * Scale()))};
        xcb_configure_window(Connection(), XWindowOf(Form1),
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        xcb_flush(Connection());
        QTRY_COMPARE_WITH_TIMEOUT(Form1->geometry(), moved, kHangBoundMilliseconds);

        const PaintsAndActivations seen;
        if (activatedAgain) {
            QWidget other;
            other.setGeometry(600, 50, 100, 100);
            other.show();
            other.activateWindow();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &other, kHangBoundMilliseconds);
            Form1->activateWindow();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), Form1, kHangBoundMilliseconds);
        } else {
            Form1->repaint();
        }
        QVERIFY(seen.count > 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(Form1->geometry(), moved);
    }
};

LPT1IO_TEST_MAIN(TestWindowFrame)

#include "tst_window_frame.moc"
