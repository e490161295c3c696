// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <memory>
#include <new>
#include <vector>

#include "Exception.h"

namespace platform {

// The application object: owns Qt's application and every form, runs the event loop, and is the
// one place where a command's failure is caught and shown.
class TApplication {
public:
    // Qt gets no part of the user's command line: the program takes no arguments.
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // No initialisation hook is installed, so there is nothing to run.
    void Initialize() {}

    // Creates a form owned by the application. `reference` points at the form before its
    // constructor runs, and is emptied again if construction fails. The first form is the main one.
    template <class Form>
    void CreateForm(Form*& reference);

    // Shows the main form and processes events until it is closed.
    void Run();

    // Runs an event handler. An Exception that leaves it is handled here and goes no further:
    // exceptions must never unwind through Qt.
    template <class Handler>
    void Dispatch(Handler&& handler) noexcept;

    // Releases a mouse grab, then shows the exception unless it is a silent EAbort.
    void HandleException(const Exception& exception);

    // The error box: the message and a period, with a stop icon and one OK button, modal for the
    // whole application. The window that was active is active again afterwards.
    void ShowException(const Exception& exception);

    const QString& Title() const { return title_; }
    QWidget* MainForm() const { return mainForm_; }

private:
    QApplication qt_;
    std::vector<std::unique_ptr<QWidget>> forms_;
    QWidget* mainForm_ = nullptr;
    QString title_;
};

// The one application object, set while it exists.
extern TApplication* Application;

template <class Form>
void TApplication::CreateForm(Form*& reference) {
    void* storage = ::operator new(sizeof(Form));
    reference = static_cast<Form*>(storage);
    try {
        new (storage) Form();
    } catch (...) {
        reference = nullptr;
        ::operator delete(storage);
        throw;
    }
    forms_.emplace_back(reference);
    if (mainForm_ == nullptr) mainForm_ = reference;
}

template <class Handler>
void TApplication::Dispatch(Handler&& handler) noexcept {
    try {
        handler();
    } catch (const Exception& exception) {
        HandleException(exception);
    }
}

}  // namespace platform
