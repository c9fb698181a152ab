// The main window at other sizes than its designed one, and the keys on
// list lines: Delete and Enter in the main window, Enter and a double-click
// on an object line of the template dialog.

#include "MainWindowFixture.h"
#include "ModalHelper.h"
#include "ui/shell/TMainShell.h"

#include <QGroupBox>
#include <QSettings>
#include <QStandardPaths>

namespace {

using testgui::WhenModal;

// At() gives a rectangle relative to the control's parent widget, not to the window. A control
// inside a group box therefore shows only its shift within the box, and the shift of the box
// itself has to be checked on the box.
class WindowGrowthTest : public SettingsMainWindowTest {
protected:
    QRect At(const char* name) { return Find(name)->geometry(); }
};

TEST_F(WindowGrowthTest, TallerTheListsShareTheHeightWiderTheButtonsKeepRight)
{
    const QSize designed(726, 711);
    EXPECT_EQ(window.size(), designed);
    EXPECT_EQ(window.minimumSize(), designed);
    const char* names[] = {"GroupBox1", "GroupBox4", "lb3DObjects", "lbKeysite", "lbAirbase", "lbSAM", "lblZoom",
                           "btnDeleteTemplate", "btnSAMAdd", "btnLoad", "btnNew", "btnChangeMode", "lblTAVA",
                           "sedTemplateNumber", "Label6"};
    // Taken at the designed size before the first resize. Every later shift and growth is measured
    // against these rectangles.
    std::map<std::string, QRect> before;
    for (const char* n : names)
        before[n] = At(n);

    // Qt holds back resize events for a hidden widget until it is shown, so the window has to be
    // on screen before its controls can follow a new size.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resize(designed + QSize(60, 101));
    QCoreApplication::processEvents();
    auto moved = [&](const char* n) { return At(n).topLeft() - before[n].topLeft(); };
    auto grown = [&](const char* n) { return At(n).size() - before[n].size(); };
    // 101 more pixels: 26 for the first list, 25 for each of the others.
    EXPECT_EQ(grown("lb3DObjects"), QSize(60, 26));
    EXPECT_EQ(grown("lbKeysite"), QSize(60, 25));
    EXPECT_EQ(grown("lbAirbase"), QSize(60, 25));
    EXPECT_EQ(grown("lbSAM"), QSize(60, 25));
    EXPECT_EQ(grown("GroupBox1"), QSize(60, 26));
    // The box top goes down by the growth of the three lists above it: 26 + 25 + 25 = 76.
    EXPECT_EQ(moved("GroupBox4"), QPoint(0, 76));
    // QRect::bottom() is top + height - 1, hence the + 1. A top 76 lower and a height 25 larger
    // put the lower edge the full 101 pixels down.
    EXPECT_EQ(At("GroupBox4").bottom() + 1, 520 + 145 + 101);
    EXPECT_EQ(grown("lblZoom"), QSize(60, 0));
    EXPECT_EQ(moved("lblZoom"), QPoint(0, 26));
    EXPECT_EQ(moved("btnDeleteTemplate"), QPoint(60, 26));
    EXPECT_EQ(moved("btnSAMAdd"), QPoint(60, 25));
    EXPECT_EQ(moved("btnLoad"), QPoint(60, 101));
    EXPECT_EQ(moved("btnNew"), QPoint(60, 101));
    EXPECT_EQ(moved("btnChangeMode"), QPoint(0, 101)) << "the variant corner stays left";
    EXPECT_EQ(moved("lblTAVA"), QPoint(0, 101));
    // Whole rectangles are compared here, so these controls must neither move nor grow.
    EXPECT_EQ(At("sedTemplateNumber"), before["sedTemplateNumber"]);
    EXPECT_EQ(At("Label6"), before["Label6"]);
    EXPECT_EQ(grown("btnLoad"), QSize(0, 0));

    // Back at the designed size, every control where the form puts it.
    window.resize(designed);
    QCoreApplication::processEvents();
    // Absolute rectangles again: an odd pixel left with one of the lists after shrinking would
    // show here.
    for (const char* n : names)
        EXPECT_EQ(At(n), before[n]) << n;
    // Never smaller.
    window.resize(designed - QSize(100, 100));
    QCoreApplication::processEvents();
    // The minimum size equals the designed size, so the smaller request is clamped to it.
    EXPECT_EQ(window.size(), designed);
}

TEST_F(WindowGrowthTest, TheShellGrowsAndItsSizeIsRemembered)
{
    {
        // The inner scope destroys this shell before main/size is set below, so nothing it does
        // can overwrite the stored value.
        TMainShell shell;
        shell.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
        // The shell's own size is read, not assumed. The form inside it must gain exactly what the
        // shell gains.
        const QSize first = shell.size();
        shell.resize(first + QSize(40, 120));
        QCoreApplication::processEvents();
        EXPECT_EQ(shell.Form()->size(), QSize(726 + 40, 711 + 120));
        // 120 extra pixels over the four lists are 30 for each, with no remainder this time.
        EXPECT_EQ(shell.Form()->findChild<QWidget*>("lbSAM")->height(), 89 + 30);
        shell.resize(first);
        QCoreApplication::processEvents();
        EXPECT_EQ(shell.Form()->size(), QSize(726, 711));
    }
    QSettings().setValue("main/size", QSize(900, 850));
    TMainShell shell;
    // Called on the form, but it is the shell around it that must take the stored size.
    shell.Form()->RestoreWindowSize();
    EXPECT_EQ(shell.size(), QSize(900, 850));
}

TEST_F(WindowGrowthTest, DeleteAndEnterOnAPlacementLine)
{
    TMapLists d = Templates(2);
    d.listKeysites = {{1, 5, 6}};
    d.listSAMs = {{1, 2}, {3, 4}, {5, 6}};
    Load(Write("m.bin", d, 1));
    window.show();
    window.activateWindow();
    // Keyboard focus needs an active window. Without this wait setFocus() below might not take
    // effect yet.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TListBox* sams = Box("lbSAM");
    sams->setFocus();
    sams->SetItemIndex(1);
    QTest::keyClick(sams, Qt::Key_Delete);
    // The line with 3 and 4 is gone and the one after it is renumbered from 2 to 1.
    EXPECT_EQ(Lines("lbSAM"), (QStringList {"# 0  X=1.000 Z=2.000", "# 1  X=5.000 Z=6.000"}));
    // The selection is cleared, not passed to the next line, so pressing Delete again cannot
    // remove a second SAM.
    EXPECT_EQ(sams->ItemIndex(), -1);
    EXPECT_EQ(window.History().UndoName(), "Delete SAM 1");
    QTest::keyClick(sams, Qt::Key_Delete); // no line: nothing
    EXPECT_EQ(window.History().UndoName(), "Delete SAM 1");

    QString title;
    // The watch has to be in place before the key is sent, because keyClick() does not return
    // until the modal dialog is closed.
    auto watch = WhenModal([&](QWidget* dialog) {
        title = dialog->windowTitle();
        testgui::CloseModal(dialog);
    });
    sams->SetItemIndex(0);
    QTest::keyClick(sams, Qt::Key_Return);
    EXPECT_TRUE(watch->Ran());
    EXPECT_EQ(title, "Edit SAM");
    // Without a line Enter does nothing.
    sams->SetItemIndex(-1);
    // If a dialog did open, this would close it, so the test would fail at the check below and not
    // hang.
    auto none = testgui::MaybeWhenModal([](QWidget* dialog) { testgui::CloseModal(dialog); }, 300);
    QTest::keyClick(sams, Qt::Key_Return);
    EXPECT_FALSE(none->Ran());
}

TEST_F(WindowGrowthTest, EnterOrADoubleClickOnAnObjectLineEditsTheObject)
{
    Load(Write("m.bin", Templates(3), 1));
    Spinner()->SetValue(2);
    QStringList seen;
    auto watch = WhenModal([&](QWidget* dialog) {
        TListBox* objects = testgui::In<TListBox>(dialog, "lb3DObjects");
        objects->setFocus();
        objects->SetItemIndex(1);
        // A second watch, set up while the template dialog is still open, catches the object
        // dialog that opens on top of it.
        auto inner = WhenModal([&](QWidget* object) {
            seen << object->windowTitle() + " " + testgui::In<QLineEdit>(object, "edName")->text();
            testgui::CloseModal(object);
        });
        QTest::keyClick(objects, Qt::Key_Return);
        EXPECT_TRUE(inner->Ran());
        EXPECT_TRUE(dialog->isVisible()) << "Enter on a line is not OK";
        auto again = WhenModal([&](QWidget* object) {
            seen << object->windowTitle() + " " + testgui::In<QLineEdit>(object, "edName")->text();
            testgui::CloseModal(object);
        });
        // visualRect() is in viewport coordinates, so the double-click must go to the viewport and
        // not to the list itself.
        const QRect line = objects->visualRect(objects->model()->index(0, 0));
        QTest::mouseDClick(objects->viewport(), Qt::LeftButton, {}, line.center());
        EXPECT_TRUE(again->Ran());
        testgui::CloseModal(dialog);
    });
    Click("btnEditTemplate");
    EXPECT_TRUE(watch->Ran());
    EXPECT_EQ(seen, (QStringList {"Edit 3D object obj21", "Edit 3D object obj20"}));
}

} // namespace
