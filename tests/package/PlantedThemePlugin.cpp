// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A platform theme plugin under the key "generic", the theme that Qt looks for on every desktop,
// for the package test to plant in a folder beside a hard link to the installed program: Qt
// looks for plugins in the program's own folder. Loaded, it says so on stderr, and that is all
// it does. Qt loads it for its metadata alone and then finds no theme in it, so it needs none of
// Qt's private headers.
#include <QObject>
#include <QtPlugin>
#include <cstdio>

namespace {

[[gnu::constructor]] void SayLoaded() { std::fputs("planted theme plugin: loaded\n", stderr); }

}  // namespace

class PlantedThemePlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformThemeFactoryInterface.5.1" FILE
                          "PlantedThemePlugin.json")
};

#include "PlantedThemePlugin.moc"
