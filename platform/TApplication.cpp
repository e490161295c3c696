// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TApplication.h"

#include <QFile>
#include <QMessageBox>
#include <QPointer>

#include "ApplicationTitle.h"
#include "WindowSystem.h"
#include "WindowsFonts.h"

namespace platform {
namespace {

// QApplication keeps references to these for its whole life.
int qtArgc = 1;
char qtProgramName[] = "lpt1io";
char* qtArgv[] = {qtProgramName, nullptr};

}  // namespace

TApplication* Application = nullptr;

TApplication::TApplication()
    : qt_(qtArgc, qtArgv),
      title_(DefaultApplicationTitle(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")))) {
    // The Windows style draws a group's title in its frame line, as the forms are designed.
    QApplication::setStyle(QStringLiteral("Windows"));
    InstallWindowsFontStandIns();
    Application = this;
}

TApplication::~TApplication() {
    forms_.clear();
    Application = nullptr;
}

void TApplication::Run() {
    if (mainForm_ == nullptr) return;
    mainForm_->show();
    QApplication::exec();
}

void TApplication::HandleException(const Exception& exception) {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    if (dynamic_cast<const EAbort*>(&exception) != nullptr) return;
    ShowException(exception);
}

void TApplication::ShowException(const Exception& exception) {
    const QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, title_, exception.Message() + u'.', QMessageBox::Ok,
                    previouslyActive);
    // The message may quote whatever the user typed: show it as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // Shown first so that it takes the keyboard focus, which no window manager may give it.
    box.show();
    ActivateWindow(&box);
    box.exec();
    if (previouslyActive) ActivateWindow(previouslyActive);
}

}  // namespace platform
