// Tab orders, Enter and Esc, the main window's shortcuts, and the names a
// screen reader announces for every control of every form.

#include "MainWindowFixture.h"
#include "ModalHelper.h"
#include "ui/dialogs/airbasePlacementEd.h"
#include "ui/dialogs/keysitePlacementEd.h"
#include "ui/dialogs/popTemplateEd.h"
#include "ui/dialogs/samPlacementEd.h"
#include "ui/dialogs/threeDObjectEd.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>

namespace {

using testgui::WhenModal;

// The names of the controls that Tab visits from the focused one, in order,
// until it comes back round.
QStringList TabCycle(QWidget* window, int steps)
{
    QStringList names;
    for (int i = 0; i < steps; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        // A spin edit's inner line edit stands for the spin edit.
        if (!focus->objectName().startsWith("sed") && qobject_cast<QAbstractSpinBox*>(focus->parentWidget()))
            focus = focus->parentWidget();
        names << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    (void)window;
    return names;
}

// Every control a user reaches by keyboard, with what a screen reader says.
void ExpectEveryControlNamed(QWidget* form)
{
    const auto controls = form->findChildren<QWidget*>();
    int checked = 0;
    for (QWidget* w : controls) {
        const bool input = qobject_cast<QLineEdit*>(w) || qobject_cast<TListBox*>(w) || qobject_cast<TCSpinEdit*>(w)
            || qobject_cast<QAbstractButton*>(w);
        if (!input || qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || w->objectName().isEmpty())
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr) << w->objectName().toStdString();
        EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
            << form->objectName().toStdString() << "." << w->objectName().toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 0) << form->objectName().toStdString();
}

class KeyboardTest : public MainWindowTest {
protected:
    void Show()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST_F(KeyboardTest, MainWindowTabOrder)
{
    Load(Write("t.bin", Templates(3), 1)); // spinner enabled, so Tab reaches it
    Show();
    Find("sedTemplateNumber")->setFocus();
    const QStringList order = {"sedTemplateNumber", "lb3DObjects", "btnAddTemplate", "btnEditTemplate",
                               "btnDeleteTemplate", "lbKeysite", "btnKeySiteAdd", "btnKeysiteEdit",
                               "btnKeysiteDelete", "lbAirbase", "btnAirfieldEdit", "btnAirfieldAdd",
                               "btnAirfieldDelete", "lbSAM", "btnSAMEdit", "btnSAMAdd", "btnSAMDelete",
                               "btnLoad", "btnSave", "btnChangeMode", "btnNew"};
    EXPECT_EQ(TabCycle(&window, int(order.size()) + 1), order + QStringList {"sedTemplateNumber"});
}

TEST_F(KeyboardTest, ShortcutsRunTheFileCommands)
{
    Load(Write("t.bin", Templates(3), 1));
    Show();
    proposals.clear();
    nextFile.reset();
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(proposals, (QStringList {"open:", "save:" + window.FileName}));
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Label("lblPopCount")->text(), "0");
    EXPECT_EQ(Find<QPushButton>("btnNew")->text(), "New"); // captions untouched
}

TEST_F(KeyboardTest, TemplateDialogTabOrderEnterAndEsc)
{
    Load(Write("t.bin", Templates(2), 1));
    QStringList order;
    auto watch = WhenModal([&](QWidget* d) {
        d->findChild<QWidget*>("sedType")->setFocus();
        order = TabCycle(d, 14);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    Click("btnEditTemplate");
    ASSERT_TRUE(watch->Ran());
    EXPECT_EQ(order, (QStringList {"sedType", "chbAppObject", "chbBaseObject", "chbRouteObject", "edAppObject",
                                   "edBaseObject", "edRouteObject", "btnOK", "lb3DObjects", "btnAddObject",
                                   "btnEditObject", "btnDeleteObject", "btnCancel", "sedType"}));

    // Enter in an edit presses the default button: Apply in add mode, then OK.
    auto add = WhenModal([](QWidget* d) {
        auto* type = d->findChild<TCSpinEdit*>("sedType");
        type->setFocus();
        type->SetText("77");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Apply
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // OK
    });
    Click("btnAddTemplate");
    ASSERT_TRUE(add->Ran());
    ASSERT_EQ(window.Lists.listTemplates.size(), 3u);
    EXPECT_EQ(window.Lists.listTemplates[2].Type, 77);
}

TEST_F(KeyboardTest, ObjectDialogTabOrderRunsBackwardsThroughTheNumbers)
{
    T3DObject object {1, 2, 3, "n"};
    QStringList order;
    auto watch = WhenModal([&](QWidget* d) {
        d->findChild<QWidget*>("edName")->setFocus();
        order = TabCycle(d, 7);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(Edit3DObject(object, "Edit 3D object"));
    ASSERT_TRUE(watch->Ran());
    EXPECT_EQ(order, (QStringList {"edName", "edHeading", "edZ", "edX", "btnOK", "btnCancel", "edName"}));

    auto enter = WhenModal([](QWidget* d) {
        auto* x = d->findChild<QLineEdit*>("edX");
        x->setFocus();
        x->setText("8");
        QTest::keyClick(x, Qt::Key_Enter);
    });
    EXPECT_TRUE(Edit3DObject(object, "Edit 3D object"));
    EXPECT_EQ(object.X, 8.0f);
}

TEST_F(KeyboardTest, EveryControlOfEveryFormHasAName)
{
    ExpectEveryControlNamed(&window);
    auto name = [this](const char* control) {
        return QAccessible::queryAccessibleInterface(Find(control))->text(QAccessible::Name);
    };
    EXPECT_EQ(name("lb3DObjects"), "3D Objects");
    EXPECT_EQ(name("sedTemplateNumber"), "Template number");
    EXPECT_EQ(name("lbKeysite"), "City/Keysite placement");
    EXPECT_EQ(name("btnLoad"), "Load");

    TfrmPopTemplateEd templateDialog;
    ExpectEveryControlNamed(&templateDialog);
    EXPECT_EQ(templateDialog.findChild<QWidget*>("edAppObject")->accessibleName(), "Approximation object");
    EXPECT_EQ(templateDialog.findChild<QWidget*>("lb3DObjects")->accessibleName(), "Objects");
    Tfrm3DObjectEd objectDialog;
    ExpectEveryControlNamed(&objectDialog);
    EXPECT_EQ(objectDialog.findChild<QWidget*>("edX")->accessibleName(), "X");
    TfrmKeysitePlacementEd keysite;
    ExpectEveryControlNamed(&keysite);
    EXPECT_EQ(keysite.findChild<QWidget*>("sedTemplate")->accessibleName(), "Template");
    EXPECT_EQ(keysite.findChild<QWidget*>("edZ")->accessibleName(), "Z");
    TfrmSamPlacementEd sam;
    ExpectEveryControlNamed(&sam);
    TfrmAirbasePlacementEd airbase;
    ExpectEveryControlNamed(&airbase);
    EXPECT_EQ(airbase.findChild<QWidget*>("edObjectName")->accessibleName(), "Object");
}

} // namespace
