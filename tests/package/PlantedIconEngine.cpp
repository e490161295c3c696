// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
// An icon engine plugin under the key "png", which the window's own icon asks for and no
// installed plugin provides, for the package test to plant in the folder that the program is
// started from: Qt looks there for plugins where it finds no folder of the program's. Loaded, it
// says so on stderr, and that is all it does; Qt then finds no engine in it and draws the icon
// itself, so it needs nothing of Qt but Qt Core.
#include <QObject>
#include <QtPlugin>
#include <cstdio>

namespace {

[[gnu::constructor]] void SayLoaded() {
    std::fputs("planted icon engine plugin: loaded\n", stderr);
}

}  // namespace

class PlantedIconEngine : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QIconEngineFactoryInterface" FILE
                          "PlantedIconEngine.json")
};

#include "PlantedIconEngine.moc"
