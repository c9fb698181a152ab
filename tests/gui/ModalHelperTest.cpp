// The modal-window helper the other GUI tests lean on.

#include "WidgetDriver.h"

namespace {

// The outer act blocks in nested.exec(), and that event loop is what runs the inner watch's poll.
// The inner watch is armed while outer is the active modal window, so it passes outer over and
// waits for the box.
TEST(WidgetsModalHelperTest, ReachesANestedModalThroughASecondWatch)
{
    QDialog outer;
    QString innerTitle;
    std::unique_ptr<testgui::ModalWatch> inner;
    auto watch = testgui::WhenModal([&](QWidget* modal) {
        EXPECT_EQ(modal, &outer);
        inner = testgui::WhenModal([&](QWidget* box) {
            innerTitle = box->windowTitle();
            testgui::CloseModal(box);
        });
        QMessageBox nested(QMessageBox::NoIcon, "nested", "text", QMessageBox::Ok, &outer);
        nested.exec();
        outer.accept();
    });
    EXPECT_EQ(outer.exec(), QDialog::Accepted);
    EXPECT_TRUE(watch->Ran());
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->Ran());
    EXPECT_EQ(innerTitle, "nested");
}

TEST(WidgetsModalHelperTest, FailsFastWhenNoModalComesOrOneIsLeftOpen)
{
    EXPECT_NONFATAL_FAILURE(
        {
            auto watch = testgui::WhenModal([](QWidget*) {}, 100);
            EXPECT_FALSE(watch->Wait());
            EXPECT_TRUE(watch->TimedOut());
        },
        "no modal window appeared");

    // The act returns without closing the dialog, so the poll rejects it about 200 ms after
    // finding it.
    EXPECT_NONFATAL_FAILURE(
        {
            QDialog left;
            auto watch = testgui::WhenModal([](QWidget*) {}, 200);
            EXPECT_EQ(left.exec(), QDialog::Rejected); // returns: closed by the watch
            EXPECT_TRUE(watch->Ran());
            EXPECT_TRUE(watch->TimedOut());
        },
        "still open");

    EXPECT_NONFATAL_FAILURE(
        {
            QDialog outer;
            auto watch = testgui::WhenModal(
                [&](QWidget*) {
                    QMessageBox unexpected;
                    // The box blocks the act, so the poll timer cannot fire again and the guard
                    // has to close it. The act then goes on to accept outer, which leaves one
                    // failure in total, the number EXPECT_NONFATAL_FAILURE demands.
                    unexpected.exec(); // returns: closed by the watch's guard
                    outer.accept();
                },
                200);
            EXPECT_EQ(outer.exec(), QDialog::Accepted);
            EXPECT_TRUE(watch->TimedOut());
        },
        "unexpected modal window QMessageBox");
}

} // namespace
