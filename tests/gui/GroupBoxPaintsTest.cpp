// Group boxes skip the repaints that lie wholly where they draw nothing: the
// window looks exactly as one whose boxes repaint every time.

#include "platform/qt/Application.h"
#include "platform/qt/GroupBoxPaints.h"

#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A group box with a label inside it, one that crosses its frame and an
// opaque control (as a list box), which the box's first paint leaves out.
struct Form {
    QWidget window;
    QGroupBox* box = new QGroupBox("Template", &window);
    QLabel* inside = new QLabel("AAA", box);
    QLabel* acrossFrame = new QLabel("BBB", box);
    QWidget* opaque = new QWidget(box);
    platform::TGroupBoxPaints* paints = nullptr;

    Form(bool skip, const QString& sheet)
    {
        window.setStyleSheet(sheet);
        window.resize(330, 180);
        box->setGeometry(8, 8, 300, 150);
        inside->setGeometry(40, 40, 170, 13);
        acrossFrame->setGeometry(250, 80, 80, 13);
        opaque->setGeometry(40, 100, 120, 30);
        opaque->setAutoFillBackground(true);
        if (skip)
            paints = platform::SkipBlankGroupBoxPaints(&window);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        Settle();
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // What the window shows: its backing store, repainted in parts.
    QImage OnScreen() { return window.screen()->grabWindow(window.winId()).toImage(); }
};

TEST(GroupBoxPaintsTest, SkippedRepaintsLeaveTheWindowAsItWouldBe)
{
    struct Change {
        const char* what;
        std::function<void(Form&)> apply;
    };
    const Change changes[] = {
        {"text inside", [](Form& f) { f.inside->setText("x1"); }},
        {"longer text inside", [](Form& f) { f.inside->setText("a longer text, 12345"); }},
        {"text across the frame", [](Form& f) { f.acrossFrame->setText("changed"); }},
        {"title", [](Form& f) { f.box->setTitle("Another title"); }},
        {"text inside again", [](Form& f) { f.inside->setText("y"); }},
        {"box resized", [](Form& f) { f.box->resize(280, 140); }},
        {"text inside after", [](Form& f) { f.inside->setText("after the resize"); }},
        {"label moved onto the title", [](Form& f) { f.inside->move(20, 0); }},
        {"text over the title", [](Form& f) { f.inside->setText("over the title"); }},
        {"disabled", [](Form& f) { f.box->setEnabled(false); }},
        {"text inside, disabled", [](Form& f) { f.inside->setText("z"); }},
    };
    for (const QString& sheet : {QString(), platform::FormStyleSheet()}) {
        SCOPED_TRACE(sheet.isEmpty() ? "the test style" : "the form style sheet");
        Form skipping(true, sheet), usual(false, sheet);
        EXPECT_EQ(skipping.paints->Findings(), 0) << "showing the window waits for no finding";
        for (const Change& c : changes) {
            SCOPED_TRACE(c.what);
            c.apply(skipping);
            c.apply(usual);
            Form::Settle();
            ASSERT_EQ(skipping.OnScreen(), usual.OnScreen());
            // A second change of the same kind, once the box's ink is known.
            c.apply(skipping);
            c.apply(usual);
            skipping.inside->setText(skipping.inside->text() + "!");
            usual.inside->setText(usual.inside->text() + "!");
            Form::Settle();
            ASSERT_EQ(skipping.OnScreen(), usual.OnScreen());
        }
        if (!sheet.isEmpty()) {
            EXPECT_GT(skipping.paints->Skipped(), 0) << "the style sheet's boxes draw nothing inside";
        }
    }
}

} // namespace
