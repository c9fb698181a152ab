#pragma once
// What the tests of the toolkit stand-ins (spin edit, list box, prompts,
// modal helper, form font) share: readable failures and a window that takes
// the focus as it would for a user.

#include "ModalHelper.h"

#include "platform/qt/CSpinEdit.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/ListBox.h"
#include "platform/qt/Prompts.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <ostream>

// Readable strings in failure messages (found by argument-dependent lookup).
static inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testgui {

// Shows w as the active window so that focus moves as it would for a user.
inline void ShowActive(QWidget& w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Gives the spin edit the focus, then moves it to the next control, as Tab
// would.
inline void TabAway(QWidget& from, QWidget& to)
{
    from.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(from.hasFocus());
    to.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(to.hasFocus());
}

} // namespace testgui
