#pragma once
// Changes a design window's design as a user would, while keeping what it holds: every key a
// sheet field reports counts as a change, also one that only moves the cursor.

#include <QLineEdit>
#include <QTest>

#include "mainwindow/MainWindow.h"

inline void touchDesign(MainWindow *window) { QTest::keyClick(window->EditXScale(), Qt::Key_Right); }
