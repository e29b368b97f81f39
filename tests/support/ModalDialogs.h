#pragma once
// Driving modal dialogs from a test: act runs on the next modal dialog of
// type T once it is shown (exec() has started its loop); a dialog that
// never comes fails the test instead of hanging it.
#include "framework/ui/DialogBase.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

namespace modal {

// The widgets' application, made once for the test program.
inline void EnsureApp()
{
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "dialog_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

template <class T = QDialog> void WhenShown(std::function<void(T&)> act, int timeoutMs = 5000)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, waited, timeoutMs] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            *waited += 10;
            if (*waited > timeoutMs) {
                timer->deleteLater();
                ADD_FAILURE() << "no modal dialog came";
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start(10);
}

// The control of the active modal dialog named name, or a failed test.
template <class C> C* Control(QWidget& dialog, const QString& name)
{
    C* c = FindControl<C>(&dialog, name);
    EXPECT_NE(c, nullptr) << "no control named " << name.toStdString();
    return c;
}

// Shows dialog and fails the test for each visible control without an
// accessible name.
inline void ExpectEveryControlNamed(QDialog& dialog)
{
    dialog.show();
    QApplication::processEvents();
    for (QWidget* w : UnnamedControls(&dialog))
        if (w->isVisibleTo(&dialog))
            ADD_FAILURE() << dialog.windowTitle().toStdString() << ": " << w->metaObject()->className();
    dialog.hide();
}

// A row of a list, clicked (or double-clicked) as a user does, scrolled
// into view first.
inline void ClickRow(QTreeWidgetItem* row, bool twice = false)
{
    ASSERT_NE(row, nullptr);
    QTreeWidget* tree = row->treeWidget();
    tree->scrollToItem(row);
    const QPoint at = tree->visualItemRect(row).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    if (twice) QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

// The first row of a list whose first column reads text, or null.
inline QTreeWidgetItem* RowNamed(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> rows = tree ? tree->findItems(text, Qt::MatchExactly, 0) : QList<QTreeWidgetItem*>();
    return rows.isEmpty() ? nullptr : rows.front();
}

} // namespace modal
