// Cut, Copy, Paste and Duplicate through the system clipboard in the JSON
// form: between two main windows, out to tessera-map build, in from JSON
// written elsewhere, and every kind of bad clipboard text refused.

#include "MainWindowFixture.h"
#include "interchange/JsonForm.h"
#include "ui/edit/EditCommands.h"
#include "ui/edit/MapClipboard.h"
#include "ui/find/FindBar.h"
#include "ui/map/MapCanvas.h"
#include "ui/map/frmMap.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

// Keysites stand on templates 0 and 2, and there are three SAMs, one airbase and three templates.
// The counts and index numbers the tests expect follow from these.
TMapLists Fixture()
{
    TMapLists d = Templates(3); // template i: type 10 + i, i objects
    d.listKeysites = {{0, 1, 2}, {2, 3, 4}};
    d.listAirbases = {{5, 6, "Alpha"}};
    d.listSAMs = {{7, 8}, {9, 10}, {11, 12}};
    return d;
}

// Reads the plain text form, the one another program would get.
QString ClipboardText() { return QGuiApplication::clipboard()->mimeData()->text(); }

// Starts each test with an active main window that has the fixture map loaded and an empty
// clipboard. Tests work as a user does: FocusLine chooses a line, Keys sends a shortcut to
// whatever has the focus, and Clipped parses the result back into lists.
class ClipboardTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QStandardPaths::setTestModeEnabled(true);
        // Settings and clipboard outlive a single test, so both are emptied before the window is
        // used; the settings are emptied again in TearDown.
        QSettings().clear();
        QGuiApplication::clipboard()->clear();
        Load(Write("start.bin", Fixture(), 1));
        Show(window);
    }
    void TearDown() override
    {
        QSettings().clear();
        MainWindowTest::TearDown();
    }
    // Activation takes effect some time after it is asked for, so it is asked for again until the
    // window has it. A failed ASSERT leaves just this function; a test that calls it directly goes
    // on.
    static void Show(QWidget& w)
    {
        w.show();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            w.activateWindow();
            return w.isActiveWindow();
        }));
    }
    // A line chosen and focused, as a click leaves it.
    void FocusLine(TfrmMain& w, const char* box, int row)
    {
        auto* b = w.findChild<TListBox*>(box);
        b->setFocus();
        b->SetItemIndex(row);
    }
    void Keys(const char* keys) { QTest::keySequence(QApplication::focusWidget(), QKeySequence(keys)); }
    void SetClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }
    // Parses the clipboard with the JSON reader. A parse error is recorded as a failure but does
    // not stop the test, so callers check the size of a list before they index it where an empty
    // one would matter.
    TMapLists Clipped()
    {
        TMapLists d;
        int32_t variant = 0;
        interchange::TJsonError error;
        const QByteArray json = ClipboardText().toUtf8();
        EXPECT_TRUE(interchange::ReadJson(json.constData(), size_t(json.size()), d, variant, error)) << error.Text();
        return d;
    }
};

TEST_F(ClipboardTest, CopyInOneWindowPastesAtTheEndOfTheListInAnother)
{
    FocusLine(window, "lbSAM", 1);
    Keys("Ctrl+C");
    // The clipboard owns this object and may drop it once events run, so it is read right away and
    // not kept for later.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(clipboard::kMimeType));
    EXPECT_EQ(data->data(clipboard::kMimeType), data->text().toUtf8()) << "the same document twice";
    // Readable where it is pasted as text: one record a line.
    EXPECT_EQ(ClipboardText().count('\n') > 3, true) << ClipboardText().toStdString();
    const TMapLists copied = Clipped();
    ASSERT_EQ(copied.listSAMs.size(), 1u);
    EXPECT_TRUE(SameRecord(copied.listSAMs[0], window.Lists.listSAMs[1]));
    EXPECT_TRUE(copied.listTemplates.empty() && copied.listKeysites.empty());

    // A second main window in the same process, with empty lists and a history of its own; the
    // clipboard is what the two have in common.
    TfrmMain other;
    Show(other);
    // The focus is on the keysites with no line chosen, yet the SAM lands in the SAM list: the
    // kind of the record decides the list, not the focus.
    FocusLine(other, "lbKeysite", -1);
    Keys("Ctrl+V");
    ASSERT_EQ(other.Lists.listSAMs.size(), 1u);
    EXPECT_EQ(other.Lists.listSAMs[0].X, 9.0f);
    EXPECT_EQ(other.findChild<TListBox*>("lbSAM")->ItemIndex(), 0) << "the last pasted line, as Add leaves it";
    EXPECT_EQ(other.History().UndoName(), "Paste SAM 0");
    // Again: a second one after it.
    Keys("Ctrl+V");
    EXPECT_EQ(other.Lists.listSAMs.size(), 2u);
    EXPECT_EQ(other.History().UndoName(), "Paste SAM 1");
    other.Undo();
    other.Undo();
    EXPECT_TRUE(other.Lists.listSAMs.empty());
}

TEST_F(ClipboardTest, CutIsCopyAndDeleteInOneStepAndDuplicateTouchesNoClipboard)
{
    FocusLine(window, "lbAirbase", 0);
    // Counted before the cut, because copy and delete together must add one step and not two.
    const size_t steps = window.History().Count();
    Keys("Ctrl+X");
    EXPECT_TRUE(window.Lists.listAirbases.empty());
    EXPECT_EQ(window.History().Count(), steps + 1);
    EXPECT_EQ(window.History().UndoName(), "Cut airbase 0");
    EXPECT_EQ(Clipped().listAirbases[0].ObjectName, "Alpha");
    window.Undo();
    ASSERT_EQ(window.Lists.listAirbases.size(), 1u);

    // A marker text: were Duplicate to go through the clipboard, the marker would be gone
    // afterwards.
    QGuiApplication::clipboard()->setText("unchanged");
    FocusLine(window, "lbKeysite", 1);
    Keys("Ctrl+D");
    ASSERT_EQ(window.Lists.listKeysites.size(), 3u);
    EXPECT_TRUE(SameRecord(window.Lists.listKeysites[2], window.Lists.listKeysites[1]));
    EXPECT_EQ(window.History().UndoName(), "Duplicate keysite 2");
    EXPECT_EQ(ClipboardText(), "unchanged");
    // The copy is chosen at index 2. It stands on template 2, yet the spinner still reads 0, so
    // choosing it did not bring that template on show.
    EXPECT_EQ(Box("lbKeysite")->ItemIndex(), 2);
    EXPECT_EQ(Spinner()->Text(), "0") << "the program's selection runs no click";
}

TEST_F(ClipboardTest, TheTextFormIsWhatTesseraMapBuildWritesByteForByte)
{
    // Puts template 2 on show, the one the copy action then takes together with its two objects.
    Spinner()->SetValue(2);
    window.Commands().CopyTemplateAction()->trigger();
    const std::filesystem::path json = dir / "clip.json", built = dir / "built.BIN";
    {
        // The inner block destroys the file object, which flushes and closes it before the other
        // process reads the JSON.
        QFile f(QString::fromStdString(json.string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ClipboardText().toUtf8());
    }
    QProcess build;
    build.start(TESSERA_MAP, {"build", QString::fromStdString(json.string()), "-o",
                              QString::fromStdString(built.string())});
    ASSERT_TRUE(build.waitForFinished(20000));
    EXPECT_EQ(build.exitCode(), 0) << build.readAllStandardError().toStdString();
    TMapLists expected;
    // The copied template stands alone in its document, so its run must start at 0 instead of its
    // place in the window's object list. Its two objects are taken from that old place.
    expected.listTemplates = {window.Lists.listTemplates[2]};
    expected.listTemplates[0].FirstObject = 0;
    expected.list3DObjects = {window.Lists.list3DObjects.begin() + window.Lists.listTemplates[2].FirstObject,
                              window.Lists.list3DObjects.begin() + window.Lists.listTemplates[2].FirstObject + 2};
    EXPECT_EQ(ReadFileBytes(built), ReadFileBytes(Write("expected.BIN", expected, 1)));
}

TEST_F(ClipboardTest, KeysitesPastedWithTemplatesNameTheCopiesAndAloneKeepTheirNumbers)
{
    // JSON as tessera-map dump --json writes it: a template and a keysite on it.
    TMapLists other;
    other.listTemplates = {{77, 1, 0, 0, "Imported", "", "", 0, 1}};
    other.list3DObjects = {{1, 1, 1, "mast"}};
    // The 0 counts within the copied document and means "Imported", not the window's own template
    // 0.
    other.listKeysites = {{0, 50, 60}};
    SetClipboardText(QString::fromStdString(interchange::JsonText(other, 0)));
    FocusLine(window, "lbSAM", -1);
    // Listens from before the first paste, so the count of 1 further down also shows that this
    // paste reported nothing.
    QSignalSpy status(&window, &TfrmMain::StatusMessage);
    Keys("Ctrl+V");
    ASSERT_EQ(window.Lists.listTemplates.size(), 4u);
    EXPECT_EQ(window.Lists.listTemplates[3].Type, 77);
    EXPECT_TRUE(RunInvariantHolds(window.Lists));
    // Looked up through the pasted template's FirstObject, because the object now lies behind
    // those the window already had.
    EXPECT_EQ(window.Lists.list3DObjects[size_t(window.Lists.listTemplates[3].FirstObject)].Name, "mast");
    // The window had templates 0 to 2, so the copy became number 3 and the keysite's 0 became 3
    // with it.
    EXPECT_EQ(window.Lists.listKeysites.back().Template, 3) << "renumbered to the pasted copy";
    EXPECT_EQ(Lines("lbKeysite").last(), "# 2  Template #  3 X=50.000 Z=60.000");
    EXPECT_EQ(Label("lblPopCount")->text(), "4");
    EXPECT_EQ(Label("lblType")->text(), "77") << "the pasted template on show";
    EXPECT_EQ(window.History().UndoName(), "Paste 1 template and 1 placement");
    EXPECT_EQ(status.count(), 0);
    // One undo takes back the template, its object and the keysite together.
    window.Undo();
    EXPECT_TRUE(SameDocument(window.Lists, Fixture()));
    EXPECT_EQ(Label("lblPopCount")->text(), "3");

    // Alone: the numbers stay; two of them name no template here.
    TMapLists alone;
    // After the undo the window has templates 0 to 2 again: 1 names one of them, 3 and -4 do not.
    // All three are pasted with their numbers as they are, and the message counts the two.
    alone.listKeysites = {{1, 0, 0}, {3, 0, 0}, {-4, 0, 0}};
    SetClipboardText(QString::fromStdString(interchange::JsonText(alone, 1)));
    Keys("Ctrl+V");
    ASSERT_EQ(window.Lists.listKeysites.size(), 5u);
    EXPECT_EQ(window.Lists.listKeysites[2].Template, 1);
    EXPECT_EQ(window.Lists.listKeysites[3].Template, 3);
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.first().first().toString(), "2 pasted keysites name no template of this map");
}

TEST_F(ClipboardTest, AClipboardWithoutMapRecordsIsRefusedNamingTheProblem)
{
    FocusLine(window, "lbSAM", 0);
    const size_t steps = window.History().Count();
    struct Case {
        QString text;
        const char* says;
    };
    // The cases go deeper step by step: no text, broken JSON, a wrong field or format, then single
    // values and records, and last a well-formed map with nothing in it. 1e39 is a valid JSON
    // number but exceeds the float maximum of about 3.4e38.
    const Case cases[] = {
        {"", "the clipboard holds no map records"},
        {"just some words", "JSON syntax error at byte 0"},
        {"{\"format\":\"tessera-map\",", "JSON syntax error"},
        {"{\"a\":1}", "$.a: unknown field"},
        {"{\"format\":\"other\"}", "not a \"tessera-map\" document"},
        {R"({"format":"tessera-map","version":1,"variant":"miro","templates":[],"keysites":[],"airbases":[],
             "sams":[{"x":"ten","z":1}]})",
         "$.sams[0].x: expected a number"},
        {R"({"format":"tessera-map","version":1,"variant":"tava","templates":[],"keysites":[],"airbases":[],
             "sams":[{"x":1e39,"z":1}]})",
         "number outside float32"},
        {R"({"format":"tessera-map","version":1,"variant":"tava","templates":[],"keysites":[],"airbases":[{"x":1,"z":2}],
             "sams":[]})",
         "missing field \"name\""},
        {R"({"format":"tessera-map","version":1,"variant":"tava","templates":[{"objectCount":2,"type":1,"appFlag":0,
             "appName":"","baseFlag":0,"baseName":"","routeFlag":0,"routeName":"","objects":[]}],"keysites":[],
             "airbases":[],"sams":[]})",
         "objectCount 2 disagrees with the 0 objects given"},
        {R"({"format":"tessera-map","version":1,"variant":"tava","templates":[],"keysites":[],"airbases":[],"sams":[]})",
         "the map on the clipboard holds no records"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that exactly one message can be asked for each time.
        messages.clear();
        SetClipboardText(c.text);
        Keys("Ctrl+V");
        ASSERT_EQ(messages.size(), 1) << c.text.toStdString();
        EXPECT_TRUE(messages[0].startsWith("Nothing pasted: ")) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(c.says)) << messages[0].toStdString();
        // A refused paste leaves neither a partly changed map nor an empty undo step.
        EXPECT_TRUE(SameDocument(window.Lists, Fixture())) << c.text.toStdString();
        EXPECT_EQ(window.History().Count(), steps);
    }
    // An image, no text at all.
    auto* image = new QMimeData;
    image->setImageData(QImage(4, 4, QImage::Format_RGB32));
    // The clipboard takes over the object, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(image);
    messages.clear();
    Keys("Ctrl+V");
    EXPECT_EQ(messages, QStringList {"Nothing pasted: the clipboard holds no map records."});
}

TEST_F(ClipboardTest, ObjectLinesGoToTheTemplateOnShowAndTextFieldsKeepTheirKeys)
{
    // Template 2's second object, copied from its line.
    Spinner()->SetValue(2);
    FocusLine(window, "lb3DObjects", 1);
    Keys("Ctrl+C");
    const TMapLists copied = Clipped();
    ASSERT_EQ(copied.list3DObjects.size(), 1u);
    // The name's digits are template 2, object 1.
    EXPECT_EQ(copied.list3DObjects[0].Name, "obj21");
    // Into template 1's list: appended to its run.
    Spinner()->SetValue(1);
    FocusLine(window, "lb3DObjects", -1);
    Keys("Ctrl+V");
    EXPECT_EQ(window.Lists.listTemplates[1].ObjectCount, 2);
    EXPECT_EQ(Lines("lb3DObjects").last(), "# 1  X=2 Z=-2 H= 90 Nm=obj21");
    EXPECT_EQ(window.History().UndoName(), "Paste 1 3D object");
    // The runs of all templates share one object list, so a longer run for template 1 must leave
    // the other templates pointing at their own objects.
    EXPECT_TRUE(RunInvariantHolds(window.Lists));
    // Delete on an object line takes that object.
    FocusLine(window, "lb3DObjects", 0);
    Keys("Del");
    EXPECT_EQ(window.Lists.listTemplates[1].ObjectCount, 1);
    EXPECT_EQ(window.History().UndoName(), "Delete 3D object 0");
    // The first undo brings the deleted object back, the second takes the pasted one out.
    window.Undo();
    window.Undo();
    EXPECT_TRUE(SameDocument(window.Lists, Fixture()));

    // In a text field the keys mean the text.
    const size_t steps = window.History().Count();
    window.FindAction()->trigger();
    QLineEdit* edit = Find<QLineEdit>("edtFind");
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, "alpha");
    edit->selectAll();
    Keys("Ctrl+C");
    EXPECT_EQ(ClipboardText(), "alpha");
    Keys("Del");
    EXPECT_EQ(edit->text(), "");
    Keys("Ctrl+V");
    EXPECT_EQ(edit->text(), "alpha");
    EXPECT_EQ(window.History().Count(), steps);
    EXPECT_TRUE(SameDocument(window.Lists, Fixture()));
}

TEST_F(ClipboardTest, PasteOnTheMapPutsTheMiddleUnderThePointerAndChoosesThePasted)
{
    window.MapAction()->trigger();
    TfrmMap* map = window.MapWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(map));
    TMapCanvas* canvas = map->Canvas();
    // With the size fixed, the middle of the canvas is pixel (200, 150). At scale 1 around (1000,
    // 2000), pixel (250, 100) lies 50 to the right and 50 up, and Z grows upwards: world (1050,
    // 2050).
    canvas->setFixedSize(400, 300);
    QCoreApplication::processEvents();
    canvas->View().CenterOn(1000, 2000);
    canvas->View().SetScale(1);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        map->activateWindow();
        return map->isActiveWindow();
    }));
    TMapLists records;
    records.listSAMs = {{10, 10}, {30, 50}}; // middle (20, 30)
    SetClipboardText(QString::fromStdString(interchange::JsonText(records, 1)));
    QCursor::setPos(canvas->mapToGlobal(QPoint(250, 100))); // world (1050, 2050)
    QCoreApplication::processEvents();
    double px = 0, pz = 0;
    // Asks the canvas where the pointer is instead of relying on the computed place, so the
    // expected values hold to the last digit.
    canvas->PointerWorld(px, pz);
    canvas->setFocus();
    Keys("Ctrl+V");
    ASSERT_EQ(window.Lists.listSAMs.size(), 5u);
    // The middle (20, 30) moves to the pointer. With the pointer at (1050, 2050), the first SAM
    // goes from (10, 10) to (1040, 2030).
    EXPECT_EQ(window.Lists.listSAMs[3].X, float(10 + px - 20));
    EXPECT_EQ(window.Lists.listSAMs[3].Z, float(10 + pz - 30));
    EXPECT_EQ(window.Lists.listSAMs[4].X - window.Lists.listSAMs[3].X, 20.0f) << "offsets kept";
    EXPECT_EQ(mapview::SelectionText(canvas->Selected()), "2 selected: 2 SAMs");
    EXPECT_EQ(window.History().UndoName(), "Paste 2 placements");

    // Duplicate on the map: in place, and the copies are the choice.
    Keys("Ctrl+D");
    // Three SAMs from the fixture, two pasted and two duplicated; the copies are numbers 5 and 6
    // and lie exactly on 3 and 4.
    ASSERT_EQ(window.Lists.listSAMs.size(), 7u);
    EXPECT_TRUE(SameRecord(window.Lists.listSAMs[5], window.Lists.listSAMs[3]));
    EXPECT_TRUE(canvas->Selected().Contains({TPlacementKind::Sam, 6}));
    EXPECT_EQ(window.History().UndoName(), "Duplicate 2 placements");
}

} // namespace

namespace {

// Processes of the test's own, ended however the test ends.
struct Child : QProcess {
    // Asks the process to end, forces it after three seconds, and waits once more so that it is
    // gone before the QProcess is destroyed.
    ~Child() override
    {
        if (state() != QProcess::NotRunning) {
            terminate();
            if (!waitForFinished(3000))
                kill();
            waitForFinished(3000);
        }
    }
};

// The offscreen platform's clipboard lives inside one process: between two
// processes it takes a real X server, here one started by the test.
TEST(ClipboardProcesses, ATemplateCopiedInOneEditorPastesInAnother)
{
    TempDir dir;
    // Declared before the two editors and so destroyed after them: they do not lose their display
    // while they are still running.
    Child xvfb;
    // With -displayfd the server picks a free display itself and writes its number to the given
    // descriptor, here standard output, once it is ready.
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb.waitForStarted(5000)) << "Xvfb is needed (scripts/setup.sh installs it)";
    QString display;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The number may arrive in pieces, so the output is gathered until its line is
            // complete.
            display += QString::fromLatin1(xvfb.readAllStandardOutput());
            return display.endsWith('\n');
        },
        15000))
        << "Xvfb gave no display number";
    // The changed environment goes to the child processes alone; the test itself stays on the
    // platform it was started with.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":" + display.trimmed());
    env.insert("QT_QPA_PLATFORM", "xcb");

    Recorder events;
    TMapLists source = Templates(3);
    source.listTemplates[2].AppObject = "copied between editors";
    const std::string from = (dir / "from.bin").string(), to = (dir / "to.bin").string(),
                      out = (dir / "out.bin").string();
    ASSERT_TRUE(SaveMap(from, source, 1, events));
    ASSERT_TRUE(SaveMap(to, Templates(1), 1, events));

    Child copier;
    copier.setProcessEnvironment(env);
    copier.start(TESSERA_CLIPBOARD_PEER, {"copy", QString::fromStdString(from), "2"});
    QByteArray said;
    // Waits for the whole line or for the process to end, so that an early exit fails at once and
    // not after twenty seconds. The check below tells the two apart.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += copier.readAllStandardOutput();
            return said.contains("copied\n") || copier.state() == QProcess::NotRunning;
        },
        20000));
    ASSERT_TRUE(said.contains("copied")) << copier.readAllStandardError().toStdString();

    // Runs while the copier is still alive: under X the program that owns the clipboard hands out
    // its content on request.
    Child paster;
    paster.setProcessEnvironment(env);
    paster.start(TESSERA_CLIPBOARD_PEER, {"paste", QString::fromStdString(to), QString::fromStdString(out)});
    ASSERT_TRUE(paster.waitForFinished(20000));
    const QString log = QString::fromLocal8Bit(paster.readAllStandardError());
    EXPECT_EQ(paster.exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains("application/x-tessera-map+json")) << log.toStdString();
    EXPECT_TRUE(log.contains("text/plain")) << log.toStdString();
    // Closing its standard input lets the copier finish, which must happen after the paste is
    // done.
    copier.closeWriteChannel();
    EXPECT_TRUE(copier.waitForFinished(10000));
    EXPECT_EQ(copier.exitCode(), 0);

    TMapLists pasted;
    int32_t variant = 0;
    ASSERT_EQ(LoadMap(out, pasted, variant, events), TLoadResult::Loaded);
    // The target map had one template, so the pasted one is number 1. Type 12 and the object name
    // obj21 show that it is the source's template 2 with its objects.
    ASSERT_EQ(pasted.listTemplates.size(), 2u);
    const TPopTemplate& t = pasted.listTemplates[1];
    EXPECT_EQ(t.AppObject, "copied between editors");
    EXPECT_EQ(t.Type, 12);
    ASSERT_EQ(t.ObjectCount, 2);
    EXPECT_EQ(pasted.list3DObjects[size_t(t.FirstObject + 1)].Name, "obj21");
}

} // namespace
