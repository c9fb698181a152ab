// The command walk's checks: after every command the window must show what
// the walk's model expects.

#include "CommandWalk.h"

namespace cmdwalk {

// Compares the window part by part with the model m_, which the commands have already moved on.
// The checks are EXPECT ones, so a single call reports all the differences it meets; the ASSERTs
// in CheckLines leave only that helper, and Check goes on.
void CommandWalk::Check(const QString& after)
{
    // Names the command in each failure below, also in those raised inside CheckLines.
    SCOPED_TRACE("after " + after.toStdString());
    const TMapLists& doc = window_.Lists;
    EXPECT_TRUE(RunInvariantHolds(doc));
    EXPECT_TRUE(SameDocument(doc, m_.doc))
        << "document: window has " << doc.listTemplates.size() << " templates, " << doc.list3DObjects.size()
        << " objects, " << doc.listKeysites.size() << " keysites; the model " << m_.doc.listTemplates.size()
        << ", " << m_.doc.list3DObjects.size() << ", " << m_.doc.listKeysites.size();
    CheckLines("lbKeysite", doc.listKeysites, KeysiteLine);
    CheckLines("lbAirbase", doc.listAirbases, AirbaseLine);
    CheckLines("lbSAM", doc.listSAMs, SamLine);
    // The object lines are compared as whole text lists because the model keeps them as text,
    // while CheckLines builds its lines from records.
    QStringList objectLines;
    for (int i = 0; i < Box("lb3DObjects")->Count(); ++i)
        objectLines << Box("lb3DObjects")->Line(i);
    EXPECT_EQ(objectLines, m_.objectLines);

    EXPECT_EQ(Box("lb3DObjects")->ItemIndex(), m_.objSel);
    EXPECT_EQ(Box("lbKeysite")->ItemIndex(), m_.keySel);
    EXPECT_EQ(Box("lbAirbase")->ItemIndex(), m_.airSel);
    EXPECT_EQ(Box("lbSAM")->ItemIndex(), m_.samSel);

    EXPECT_EQ(LabelText("lblPopCount"), m_.countLabel);
    TCSpinEdit* spin = Spinner();
    EXPECT_EQ(spin->Text(), m_.spin.text);
    EXPECT_EQ(spin->MinValue(), 0);
    EXPECT_EQ(spin->MaxValue(), m_.spin.max);
    EXPECT_EQ(spin->isEnabled(), m_.spin.enabled);
    EXPECT_EQ(window_.RouteFormat, m_.routeFormat);
    // Exactly one of the two labels is enabled: lblTAVA for format 0, lblMIRO for anything else.
    EXPECT_EQ(Child<QLabel>(&window_, "lblTAVA")->isEnabled(), m_.routeFormat == 0);
    EXPECT_EQ(Child<QLabel>(&window_, "lblMIRO")->isEnabled(), m_.routeFormat != 0);
    EXPECT_EQ(window_.FileName, m_.fileName);

    EXPECT_EQ(LabelText("lblType"), m_.type);
    EXPECT_EQ(LabelText("lblAppObj"), m_.app);
    EXPECT_EQ(LabelText("lblBaseObj"), m_.base);
    EXPECT_EQ(LabelText("lblRouteObj"), m_.route);
    EXPECT_EQ(LabelText("lblZoom"), m_.zoom);

    EXPECT_EQ(window_.UndoAction()->isEnabled(), m_.CanUndo());
    EXPECT_EQ(window_.RedoAction()->isEnabled(), m_.CanRedo());
    EXPECT_EQ(window_.IsModified(), m_.Modified());
    // Qt replaces the [*] mark only on display; windowTitle() returns the text as it was set, so
    // the mark is compared literally.
    EXPECT_EQ(window_.windowTitle(), m_.Modified() ? "Tessera Editor[*]" : "Tessera Editor");

    // The full lists are compared, so an unexpected message fails just as a missing one does.
    EXPECT_EQ(messages_, expected_);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

template <class List, class LineFn>
void CommandWalk::CheckLines(const char* box, const List& list, LineFn line)
{
    TListBox* b = Box(box);
    // Must stop here on a difference: the loop runs to the box's count, and a box longer than the
    // list would index past its end.
    ASSERT_EQ(b->Count(), Count(list)) << box;
    for (int i = 0; i < b->Count(); ++i)
        ASSERT_EQ(b->Line(i), QString::fromLatin1(line(i, list[size_t(i)]))) << box << " line " << i;
}

void CommandWalk::CheckDialogObjects(QWidget* d, int32_t index, int selection)
{
    // Looked up under the dialog, since the main window has a box of the same name.
    TListBox* box = Child<TListBox>(d, "lb3DObjects");
    QStringList lines;
    for (int i = 0; i < box->Count(); ++i)
        lines << box->Line(i);
    EXPECT_EQ(lines, m_.RunLinesOf(index)) << "the dialog's object list";
    EXPECT_EQ(box->ItemIndex(), selection);
}

} // namespace cmdwalk
