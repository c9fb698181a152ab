// The placement lists of the main window on a long map: which line is
// selected and which lines are in sight after each command, and that a
// command changes only the lines it must.

#include "MainWindowFixture.h"
#include "ModalHelper.h"

#include <QAccessible>
#include <QSignalSpy>

namespace {

using testgui::WhenModal;

class ListCommandsTest : public MainWindowTest {
protected:
    static constexpr int kPlacements = 1000;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        TMapLists d = Templates(8);
        for (int i = 0; i < kPlacements; ++i) {
            d.listKeysites.push_back({i % 8 == 5 ? 6 : i % 8, float(i), 0});
            d.listSAMs.push_back({float(i), float(-i)});
        }
        Load(Write("long.bin", d, 1));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    static int Whole(TListBox* b) { return b->viewport()->height() / TListBox::kLineHeight; }
    static bool InSight(TListBox* b, int row)
    {
        return b->viewport()->rect().contains(b->visualRect(b->model()->index(row, 0)));
    }
    static void Draw()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    static QString Sam(int position, int x) { return QString("#%1  X=%2.000 Z=%3.000").arg(position, 2).arg(x).arg(x ? -x : 0); }
    void SamDialog(const char* button, const char* x, const char* z)
    {
        auto watch = WhenModal([=](QWidget* d) {
            d->findChild<QLineEdit*>("edX")->setText(x);
            d->findChild<QLineEdit*>("edZ")->setText(z);
            QTest::mouseClick(d->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
        Click(button);
        EXPECT_TRUE(watch->Ran()) << button;
    }
};

TEST_F(ListCommandsTest, SelectionAndScrollingFollowEachCommand)
{
    TListBox* sams = Box("lbSAM");
    ASSERT_EQ(sams->Count(), kPlacements);
    EXPECT_EQ(sams->ItemIndex(), -1);
    EXPECT_EQ(sams->TopIndex(), 0);

    // A line chosen from the map is selected and brought into sight.
    window.SelectPlacement(TPlacementKind::Sam, 500);
    EXPECT_EQ(sams->ItemIndex(), 500);
    EXPECT_TRUE(InSight(sams, 500));
    const int top = sams->TopIndex();

    // Delete: nothing selected, nothing scrolled; the next line takes the
    // deleted one's place with its new number.
    Click("btnSAMDelete");
    Draw();
    EXPECT_EQ(sams->ItemIndex(), -1);
    EXPECT_EQ(sams->TopIndex(), top);
    EXPECT_EQ(sams->Line(500), Sam(500, 501));
    EXPECT_EQ(sams->Line(998), Sam(998, 999));

    // Undo: the line is back, selected and in sight; the later ones are
    // numbered as before.
    window.UndoAction()->trigger();
    Draw();
    EXPECT_EQ(sams->Count(), kPlacements);
    EXPECT_EQ(sams->ItemIndex(), 500);
    EXPECT_TRUE(InSight(sams, 500));
    EXPECT_EQ(sams->Line(500), Sam(500, 500));
    EXPECT_EQ(sams->Line(501), Sam(501, 501));

    // Redo: gone again, nothing selected, its place still in sight.
    window.RedoAction()->trigger();
    Draw();
    EXPECT_EQ(sams->ItemIndex(), -1);
    EXPECT_TRUE(InSight(sams, 500));
    EXPECT_EQ(sams->Line(500), Sam(500, 501));

    // Add: the new last line, selected and in sight at the bottom.
    SamDialog("btnSAMAdd", "7", "-7");
    Draw();
    EXPECT_EQ(sams->Count(), kPlacements);
    EXPECT_EQ(sams->ItemIndex(), kPlacements - 1);
    EXPECT_EQ(sams->Line(kPlacements - 1), Sam(kPlacements - 1, 7));
    EXPECT_EQ(sams->TopIndex(), kPlacements - Whole(sams));

    // Edit: the line keeps its selection and the view stays where it is.
    sams->SetItemIndex(2);
    const int editTop = sams->TopIndex();
    SamDialog("btnSAMEdit", "3", "-3");
    Draw();
    EXPECT_EQ(sams->ItemIndex(), 2);
    EXPECT_EQ(sams->TopIndex(), editTop);
    EXPECT_EQ(sams->Line(2), Sam(2, 3));

    // A Load starts every list from its top with nothing selected.
    Load(dir / "long.bin");
    Draw();
    EXPECT_EQ(sams->ItemIndex(), -1);
    EXPECT_EQ(sams->TopIndex(), 0);
    EXPECT_EQ(sams->Line(500), Sam(500, 500));
}

TEST_F(ListCommandsTest, TemplateDeleteRenumbersTheKeysiteLinesWithoutRebuildingThem)
{
    TListBox* keysites = Box("lbKeysite");
    window.SelectPlacement(TPlacementKind::Keysite, 700);
    const int top = keysites->TopIndex();
    const QStringList before = Lines("lbKeysite");
    QSignalSpy resets(keysites->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(keysites->model(), &QAbstractItemModel::dataChanged);

    // No keysite uses template 5; those of 6 and 7 move down by one.
    Spinner()->SetValue(5);
    Click("btnDeleteTemplate");
    Draw();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(resets.count(), 0);
    // Only the lines in sight are told; the others are made anew when they
    // come into sight.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), top);
    EXPECT_LE(changed[0][1].toModelIndex().row(), top + Whole(keysites));
    EXPECT_EQ(keysites->ItemIndex(), -1);
    EXPECT_EQ(keysites->TopIndex(), top);
    const QStringList after = Lines("lbKeysite");
    for (int k = 0; k < kPlacements; ++k) {
        const int was = k % 8 == 5 ? 6 : k % 8;
        const QString expected = was > 5 ? QString(before[k]).replace(QString("Template #  %1").arg(was),
                                                                      QString("Template #  %1").arg(was - 1))
                                         : before[k];
        ASSERT_EQ(after[k], expected) << k;
    }

    // Its Undo puts the numbers back, nothing selected.
    window.SelectPlacement(TPlacementKind::Keysite, 3);
    window.UndoAction()->trigger();
    Draw();
    EXPECT_EQ(Lines("lbKeysite"), before);
    EXPECT_EQ(keysites->ItemIndex(), -1);
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(ListCommandsTest, AfterNewTheKeysiteLinesStillFollowARenumbering)
{
    Click("btnNew");
    for (int i = 0; i < 2; ++i) {
        auto watch = WhenModal([](QWidget* d) {
            auto* ok = d->findChild<QPushButton*>("btnOK");
            QTest::mouseClick(ok, Qt::LeftButton); // Apply
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        Click("btnAddTemplate");
    }
    {
        auto watch = WhenModal([](QWidget* d) {
            d->findChild<TCSpinEdit*>("sedTemplate")->SetText("1");
            d->findChild<QLineEdit*>("edX")->setText("1");
            d->findChild<QLineEdit*>("edZ")->setText("2");
            QTest::mouseClick(d->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
        Click("btnKeySiteAdd");
    }
    ASSERT_EQ(Lines("lbKeysite"), QStringList {"# 0  Template #  1 X=1.000 Z=2.000"});
    Spinner()->SetValue(0);
    Click("btnDeleteTemplate");
    EXPECT_EQ(Lines("lbKeysite"), QStringList {"# 0  Template #  0 X=1.000 Z=2.000"});
}

TEST_F(ListCommandsTest, TheListsReachScreenReadersLineByLine)
{
    window.SelectPlacement(TPlacementKind::Sam, 42);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Box("lbSAM"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(QAccessible::Name), "SAM/AAA placement");
    ASSERT_EQ(box->childCount(), kPlacements);
    for (int i = 0; i < kPlacements; ++i) {
        ASSERT_EQ(box->child(i)->text(QAccessible::Name), Sam(i, i)) << i;
        ASSERT_EQ(box->child(i)->state().selected, i == 42) << i;
    }
}

} // namespace
