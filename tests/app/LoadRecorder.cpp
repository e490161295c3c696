// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A Qt generic plugin that says on stderr that it was loaded, as soon as it is and before Qt
// asks anything of it: the sign that code chosen by the environment ran in the program.
#include <unistd.h>

#include <QGenericPlugin>

namespace {

[[gnu::constructor]] void RecordLoad() {
    constexpr char kLoaded[] = "load recorder: loaded\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLoaded, sizeof kLoaded - 1);
}

}  // namespace

class LoadRecorder : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "LoadRecorder.json")

public:
    QObject* create(const QString&, const QString&) override { return nullptr; }
};

#include "LoadRecorder.moc"
