// Seeded random walks of user commands through the main window and its
// dialogs: clicks, typed text, keys and list selections, with every dialog
// served while it is modal. After each command the window is compared with
// WalkModel's expectation; after each Save the file is loaded into a second
// window and compared field by field.
//
//   TESSERA_WALKS=N        number of walks (seeds 1..N); default 12
//   TESSERA_WALK_STEPS=N   commands per walk; default 50
//   TESSERA_WALK_SEED=S    run only the walk with seed S
//
// A failing walk prints its seed, the failing step, the commands that led
// there and the command line that reruns exactly that walk.

#include "ModalHelper.h"
#include "WalkModel.h"

#include "document/MapFile.h"
#include "platform/TextFormat.h"
#include "platform/qt/CSpinEdit.h"
#include "platform/qt/ListBox.h"
#include "platform/qt/Prompts.h"
#include "support/MapBytes.h"
#include "support/Recorder.h"
#include "ui/common/Lines.h"
#include "ui/main/TfrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

// Failures print texts, not bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using walk::WindowModel;
using Focus = WindowModel::Focus;

int EnvInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

class Rng {
public:
    explicit Rng(uint64_t seed)
        : g_(seed)
    {
    }
    int Pick(int n) { return int(g_() % uint64_t(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }
    template <class T, size_t N>
    const T& Of(const std::array<T, N>& a) { return a[size_t(Pick(int(N)))]; }

private:
    std::mt19937_64 g_;
};

// A coordinate as typed, with the float it must give, or none when the
// dialog has to refuse it.
struct Number {
    const char* text;
    std::optional<float> value;
};
const std::array<Number, 10> kGoodNumbers {{{"12.5", 12.5f}, {"-0.25", -0.25f}, {" 7 ", 7.0f}, {"1e3", 1000.0f},
                                           {"0.1", 0.1f}, {"-20", -20.0f}, {"1000.5", 1000.5f}, {"0", 0.0f},
                                           {"123456.789", 123456.789f}, {"-3E-2", -0.03f}}};
const std::array<Number, 7> kBadNumbers {
    {{"", {}}, {"abc", {}}, {"1,5", {}}, {"1.2.3", {}}, {"--1", {}}, {"1e39", {}}, {"+", {}}}};

// Values a seed file holds; -0 comes back from an untouched edit as +0.
const std::array<float, 9> kStored {0.0f, -0.0f, 0.1f, 1e-5f, 512.5f, -20.25f, 123456.5f, 1e20f, 359.6f};

const std::array<const char*, 5> kIntegers {"42", "-5", "0", "7", "2147483648"};

QString Name(Rng& rng)
{
    switch (rng.Pick(6)) {
    case 0:
        return QString();
    case 1: {
        QString s;
        const int n = 120 + rng.Pick(160);
        for (int i = 0; i < n; ++i)
            s += QChar('a' + (i * 7 + n) % 26);
        return s;
    }
    case 2:
        return " two words ";
    default:
        return QString("name%1").arg(rng.Pick(1000));
    }
}

std::string StdName(Rng& rng) { return Name(rng).toStdString(); }

// The document of a file the walk makes itself to start from.
TMapLists SeedDocument(Rng& rng)
{
    TMapLists d;
    const int templates = rng.Pick(6);
    const std::array<int32_t, 4> flags {0, 1, 1, 5};
    for (int i = 0; i < templates; ++i) {
        TPopTemplate t {rng.Pick(200) - 50, rng.Of(flags), rng.Of(flags), rng.Of(flags), StdName(rng),
                        StdName(rng), StdName(rng), Count(d.list3DObjects), rng.Pick(5)};
        if (rng.Chance(5))
            t.ObjectCount = -1; // a file may hold one; it is an empty run
        for (int k = 0; k < t.ObjectCount; ++k)
            d.list3DObjects.push_back({rng.Of(kStored), rng.Of(kStored), rng.Of(kStored), StdName(rng)});
        d.listTemplates.push_back(t);
    }
    for (int i = rng.Pick(7); i > 0; --i) {
        const std::array<int32_t, 4> numbers {-1, templates, templates + 3, rng.Pick(templates + 1)};
        d.listKeysites.push_back({rng.Chance(70) && templates > 0 ? rng.Pick(templates) : rng.Of(numbers),
                                  rng.Of(kStored), rng.Of(kStored)});
    }
    for (int i = rng.Pick(5); i > 0; --i)
        d.listAirbases.push_back({rng.Of(kStored), rng.Of(kStored), StdName(rng)});
    for (int i = rng.Pick(6); i > 0; --i)
        d.listSAMs.push_back({rng.Of(kStored), rng.Of(kStored)});
    return d;
}

template <class T = QWidget>
T* Child(const QObject* parent, const char* name)
{
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        ADD_FAILURE() << "no control " << name;
    return w;
}

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

void ClickLine(TListBox* box, int row)
{
    const QModelIndex index = box->model()->index(row, 0);
    box->scrollTo(index);
    // A long line reaches past the visible part; click where a user could.
    const QRect r = box->visualRect(index);
    const QPoint at(std::min(r.center().x(), box->viewport()->width() / 2), r.center().y());
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
}

// Replaces an edit's text as a user would: click into it, select all, type.
void TypeInto(QWidget* edit, const QString& text, QWidget* keysTo = nullptr)
{
    Click(edit);
    QWidget* target = keysTo ? keysTo : edit;
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Delete);
    else
        QTest::keyClicks(target, text);
}

QLineEdit* SpinText(TCSpinEdit* spin) { return spin->findChild<QLineEdit*>(); }

// The offscreen platform hands activation back to no window when a modal
// closes; a user would click the window again. Focus changes (and what
// leaving a control does) only happen in the active window.
void Activate(QWidget* window)
{
    if (window && !window->isActiveWindow()) {
        window->activateWindow();
        // Usually one pass of the event loop does it; waiting sleeps 10 ms.
        QCoreApplication::processEvents();
        if (!window->isActiveWindow()) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(window, 2000)) << window->windowTitle().toStdString();
        }
    }
}

// Opens a modal with `open` and serves it with `act`; fails when none comes.
bool Serve(const std::function<void()>& open, const std::function<void(QWidget*)>& act)
{
    QWidget* owner = QApplication::activeWindow();
    testgui::ModalWatch watch(
        [&](QWidget* modal) {
            Activate(modal);
            act(modal);
        },
        5000, true, 0);
    open();
    EXPECT_TRUE(watch.Ran()) << "the expected dialog did not open";
    Activate(owner);
    return watch.Ran();
}

// Runs `open`, during which no modal may come; one that does is a failure
// and is closed.
void NoModal(const std::function<void()>& open)
{
    testgui::ModalWatch watch(
        [](QWidget* modal) {
            ADD_FAILURE() << "unexpected dialog \"" << modal->windowTitle().toStdString() << "\"";
            testgui::CloseModal(modal);
        },
        5000, false, 0);
    open();
}

struct SavedFile {
    QString path;
    TMapLists doc; // what it reads back as
    int32_t variant;
};

class CommandWalk {
public:
    CommandWalk(uint64_t seed, int steps)
        : steps_(steps)
        , rng_(seed)
    {
        platform::PromptSeam::SetMessageSink([this](const QString& text) { messages_ << text; });
        platform::PromptSeam::SetFileAnswer([this](bool save, const QString& proposed) {
            proposals_ << (save ? "save:" : "open:") + proposed;
            return nextFile_;
        });
    }
    ~CommandWalk() { platform::PromptSeam::Reset(); }

    // The number of the step that failed, or -1.
    int Run()
    {
        window_.show();
        window_.activateWindow();
        if (!QTest::qWaitForWindowActive(&window_)) {
            ADD_FAILURE() << "the main window did not become active";
            return 0;
        }
        m_.focus = QApplication::focusWidget() == Spinner() ? Focus::Spinner : Focus::Other;
        Check("start");
        if (::testing::Test::HasFailure())
            return 0;

        // The walk starts from a file it writes itself.
        const TMapLists seedDoc = SeedDocument(rng_);
        const int32_t seedVariant = rng_.Pick(2);
        const QString seedPath = Path("seed.bin");
        Recorder events;
        EXPECT_TRUE(SaveMap(seedPath.toStdString(), seedDoc, seedVariant, events));
        files_.push_back({seedPath, walk::Reloaded(seedDoc, seedVariant), walk::ReadBackVariant(seedDoc, seedVariant)});

        for (int step = 0; step < steps_; ++step) {
            step_ = step;
            expected_.clear();
            messages_.clear();
            if (step == 0)
                LoadFile(files_[0]);
            else
                RandomCommand();
            EXPECT_TRUE(window_.isActiveWindow());
            Check(QString("step %1").arg(step));
            if (::testing::Test::HasFailure())
                return step;
        }
        return -1;
    }

    const QStringList& Log() const { return log_; }

private:
    QString Path(const QString& name) const { return QString::fromStdString((dir_ / name.toStdString()).string()); }
    TCSpinEdit* Spinner() { return Child<TCSpinEdit>(&window_, "sedTemplateNumber"); }
    QPushButton* Button(const char* name) { return Child<QPushButton>(&window_, name); }
    TListBox* Box(const char* name) { return Child<TListBox>(&window_, name); }
    QString LabelText(const char* name) { return Child<QLabel>(&window_, name)->text(); }
    void Note(const QString& what) { log_ << QString("%1: %2").arg(step_).arg(what); }

    // ---------------------------------------------------------------- checks

    void Check(const QString& after)
    {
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
        EXPECT_EQ(Child<QLabel>(&window_, "lblTAVA")->isEnabled(), m_.routeFormat == 0);
        EXPECT_EQ(Child<QLabel>(&window_, "lblMIRO")->isEnabled(), m_.routeFormat != 0);
        EXPECT_EQ(window_.FileName, m_.fileName);

        EXPECT_EQ(LabelText("lblType"), m_.type);
        EXPECT_EQ(LabelText("lblAppObj"), m_.app);
        EXPECT_EQ(LabelText("lblBaseObj"), m_.base);
        EXPECT_EQ(LabelText("lblRouteObj"), m_.route);
        EXPECT_EQ(LabelText("lblZoom"), m_.zoom);

        EXPECT_EQ(messages_, expected_);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    template <class List, class LineFn>
    void CheckLines(const char* box, const List& list, LineFn line)
    {
        TListBox* b = Box(box);
        ASSERT_EQ(b->Count(), Count(list)) << box;
        for (int i = 0; i < b->Count(); ++i)
            ASSERT_EQ(b->Line(i), QString::fromLatin1(line(i, list[size_t(i)]))) << box << " line " << i;
    }

    // ---------------------------------------------------------------- commands

    void RandomCommand()
    {
        struct Choice {
            int weight;
            void (CommandWalk::*run)();
        };
        static const std::array<Choice, 17> choices {{
            {3, &CommandWalk::Load},           {3, &CommandWalk::Save},
            {1, &CommandWalk::New},            {2, &CommandWalk::ChangeMode},
            {4, &CommandWalk::SpinnerSteps},   {4, &CommandWalk::SpinnerTyping},
            {3, &CommandWalk::ClickObject},    {3, &CommandWalk::ClickKeysite},
            {3, &CommandWalk::ClickOtherLine}, {5, &CommandWalk::TemplateAdd},
            {6, &CommandWalk::TemplateEdit},   {3, &CommandWalk::TemplateDelete},
            {3, &CommandWalk::PlacementAdd},   {3, &CommandWalk::PlacementAdd},
            {4, &CommandWalk::PlacementEdit},  {3, &CommandWalk::PlacementDelete},
            {1, &CommandWalk::PlacementDelete},
        }};
        int total = 0;
        for (const Choice& c : choices)
            total += c.weight;
        int pick = rng_.Pick(total);
        for (const Choice& c : choices) {
            if (pick < c.weight) {
                (this->*c.run)();
                return;
            }
            pick -= c.weight;
        }
    }

    // A click on a main window button that opens no dialog of ours.
    void Press(const char* button)
    {
        m_.FocusTo(Focus::Other);
        NoModal([&] { Click(Button(button)); });
    }

    void LoadFile(const SavedFile& f)
    {
        Note("Load " + f.path);
        nextFile_ = f.path;
        Press("btnLoad");
        m_.Load(f.path, f.doc, f.variant);
    }

    void Load()
    {
        const int kind = rng_.Pick(10);
        if (kind < 7) {
            LoadFile(files_[size_t(rng_.Pick(int(files_.size())))]);
        } else if (kind < 9) {
            const QString path = Path("missing.bin");
            Note("Load of a missing file");
            nextFile_ = path;
            Press("btnLoad");
            expected_ << kMsgFileMissing;
            m_.Load(path, std::nullopt, 0);
        } else {
            Note("Load, cancelled");
            nextFile_.reset();
            Press("btnLoad");
        }
    }

    void Save()
    {
        const int kind = rng_.Pick(10);
        if (kind == 0) {
            Note("Save, cancelled");
            nextFile_.reset();
            Press("btnSave");
            EXPECT_EQ(proposals_.last(), "save:" + m_.fileName);
            return;
        }
        const QString path = kind < 4 && !m_.fileName.isEmpty() && !m_.fileName.endsWith("missing.bin")
                                 ? m_.fileName
                                 : Path(QString("saved%1.bin").arg(files_.size()));
        Note("Save to " + path);
        nextFile_ = path;
        Press("btnSave");
        EXPECT_EQ(proposals_.last(), "save:" + m_.fileName) << "the save dialog proposes the last file";
        expected_ << "Done";
        m_.fileName = path;

        SavedFile saved {path, walk::Reloaded(m_.doc, m_.routeFormat), walk::ReadBackVariant(m_.doc, m_.routeFormat)};
        // A second window reads the file back.
        TfrmMain second;
        const int before = int(messages_.size());
        nextFile_ = path;
        Child<QPushButton>(&second, "btnLoad")->click();
        EXPECT_EQ(messages_.size(), before) << "reading back " << path.toStdString();
        EXPECT_TRUE(SameDocument(second.Lists, saved.doc)) << "the file read back differs: " << path.toStdString();
        EXPECT_EQ(second.RouteFormat, saved.variant);
        std::erase_if(files_, [&](const SavedFile& f) { return f.path == path; });
        files_.push_back(std::move(saved));
    }

    void New()
    {
        Note("New");
        Press("btnNew");
        m_.New();
    }

    void ChangeMode()
    {
        Note("Change variant");
        Press("btnChangeMode");
        m_.routeFormat = m_.routeFormat == 0 ? 1 : 0;
    }

    // The spinner takes keys only while it is enabled; a user would not try.
    void FocusSpinner()
    {
        m_.FocusTo(Focus::Spinner);
        Click(SpinText(Spinner()));
    }

    void SpinnerSteps()
    {
        if (!m_.spin.enabled)
            return TemplateAdd();
        const bool up = rng_.Chance(50);
        const int n = 1 + rng_.Pick(3);
        Note(QString("Spinner: %1 x %2").arg(up ? "Up" : "Down").arg(n));
        FocusSpinner();
        for (int i = 0; i < n; ++i) {
            QTest::keyClick(Spinner(), up ? Qt::Key_Up : Qt::Key_Down);
            m_.spin.Step(up);
        }
    }

    // Types key by key: every keystroke is a change the window answers.
    void TypeKeys(const QString& keys)
    {
        for (QChar c : keys) {
            QTest::keyClick(Spinner(), c.toLatin1());
            m_.spin.Typed(m_.spin.text + c);
        }
    }

    void SpinnerTyping()
    {
        if (!m_.spin.enabled)
            return TemplateEdit();
        FocusSpinner();
        QTest::keyClick(Spinner(), Qt::Key_A, Qt::ControlModifier);
        const int n = m_.Templates();
        switch (rng_.Pick(6)) {
        case 0: { // delete the whole text
            Note("Spinner: delete the text");
            QTest::keyClick(Spinner(), Qt::Key_Delete);
            m_.spin.Typed(QString());
            break;
        }
        case 1: { // not a number
            const QString text = rng_.Chance(50) ? "x" : "-";
            Note("Spinner: type " + text);
            QTest::keyClicks(Spinner(), text);
            m_.spin.Typed(text);
            break;
        }
        case 2: { // a negative number: digits first, then a minus in front
            const QString digits = QString::number(1 + rng_.Pick(9));
            Note("Spinner: type -" + digits + " (minus put in front)");
            QTest::keyClicks(Spinner(), digits);
            m_.spin.Typed(digits);
            QTest::keyClick(Spinner(), Qt::Key_Home);
            QTest::keyClicks(Spinner(), "-");
            m_.spin.Typed("-" + digits);
            break;
        }
        default: { // a number, maybe past the last template
            const QString text = QString::number(rng_.Pick(n + 3));
            Note("Spinner: type " + text);
            QTest::keyClicks(Spinner(), text.left(1));
            m_.spin.Typed(text.left(1));
            TypeKeys(text.mid(1));
            break;
        }
        }
    }

    void ClickObject()
    {
        const int lines = int(m_.objectLines.size());
        if (lines == 0)
            return ClickKeysite();
        if (m_.focus == Focus::Spinner) {
            // Tab to the list first, so that the spinner's leaving (which may
            // show another template) happens before the line is picked.
            Note("Tab from the spinner");
            QTest::keyClick(Spinner(), Qt::Key_Tab);
            m_.FocusTo(Focus::Objects);
            if (m_.objectLines.isEmpty())
                return;
        }
        const int row = rng_.Pick(int(m_.objectLines.size()));
        Note(QString("Click 3D object line %1").arg(row));
        m_.ClickObjectLine(row);
        NoModal([&] { ClickLine(Box("lb3DObjects"), row); });
    }

    void ClickKeysite()
    {
        const int lines = Count(m_.doc.listKeysites);
        if (lines == 0)
            return PlacementAdd();
        const int row = rng_.Pick(lines);
        Note(QString("Click keysite line %1").arg(row));
        m_.ClickKeysiteLine(row);
        NoModal([&] { ClickLine(Box("lbKeysite"), row); });
    }

    void ClickOtherLine()
    {
        const bool airbase = rng_.Chance(50);
        const int lines = airbase ? Count(m_.doc.listAirbases) : Count(m_.doc.listSAMs);
        if (lines == 0)
            return PlacementAdd();
        const int row = rng_.Pick(lines);
        Note(QString("Click %1 line %2").arg(airbase ? "airbase" : "SAM").arg(row));
        m_.FocusTo(Focus::Other);
        (airbase ? m_.airSel : m_.samSel) = row;
        NoModal([&] { ClickLine(Box(airbase ? "lbAirbase" : "lbSAM"), row); });
    }

    // ---------------------------------------------------------------- template dialog

    // What the template dialog shows; written into the record on Apply/OK.
    struct TemplateForm {
        QString type = "0";
        std::array<bool, 3> checked {};
        std::array<QString, 3> names;
    };
    static constexpr std::array<const char*, 3> kChecks {"chbAppObject", "chbBaseObject", "chbRouteObject"};
    static constexpr std::array<const char*, 3> kNameEdits {"edAppObject", "edBaseObject", "edRouteObject"};

    void WriteTemplate(const TemplateForm& f, TPopTemplate& t)
    {
        int32_t type = 0;
        t.Type = platform::TryStrToInt(f.type.toStdString(), type) ? type : 0;
        std::array<int32_t*, 3> flags {&t.HasAppObject, &t.HasBaseObject, &t.HasRouteObject};
        std::array<std::string*, 3> names {&t.AppObject, &t.BaseObject, &t.RouteObject};
        for (size_t i = 0; i < 3; ++i) {
            *flags[i] = f.checked[i] ? 1 : 0;
            if (f.checked[i])
                *names[i] = f.names[i].toStdString();
        }
    }

    void ChangeTemplateFields(QWidget* d, TemplateForm& f)
    {
        for (int k = rng_.Pick(4); k > 0; --k) {
            const int what = rng_.Pick(3);
            if (what == 0) {
                f.type = rng_.Chance(20) ? (rng_.Chance(50) ? "abc" : "") : QString(rng_.Of(kIntegers));
                Note("  type " + f.type);
                auto* spin = Child<TCSpinEdit>(d, "sedType");
                TypeInto(SpinText(spin), f.type, spin);
            } else if (what == 1) {
                const size_t row = size_t(rng_.Pick(3));
                Note(QString("  toggle ") + kChecks[row]);
                Click(Child(d, kChecks[row]));
                f.checked[row] = !f.checked[row];
            } else {
                const size_t row = size_t(rng_.Pick(3));
                if (!f.checked[row])
                    continue; // a greyed edit takes no typing
                f.names[row] = Name(rng_);
                Note(QString("  name %1 (%2 chars)").arg(kNameEdits[row]).arg(f.names[row].size()));
                TypeInto(Child(d, kNameEdits[row]), f.names[row]);
            }
        }
    }

    void CheckDialogObjects(QWidget* d, int32_t index, int selection)
    {
        TListBox* box = Child<TListBox>(d, "lb3DObjects");
        QStringList lines;
        for (int i = 0; i < box->Count(); ++i)
            lines << box->Line(i);
        EXPECT_EQ(lines, m_.RunLinesOf(index)) << "the dialog's object list";
        EXPECT_EQ(box->ItemIndex(), selection);
    }

    // Fills the 3D object dialog; true when it closed with OK, with the object
    // as it then is in `o`.
    bool ServeObjectDialog(QWidget* d, T3DObject& o)
    {
        const int outcome = rng_.Pick(10); // 0-6 good, 7-8 bad first, 9 cancel
        std::array<QString, 4> texts;
        auto fill = [&](bool good) {
            const std::array<const char*, 3> edits {"edX", "edZ", "edHeading"};
            std::array<float*, 3> fields {&o.X, &o.Z, &o.Heading};
            const int bad = good ? -1 : rng_.Pick(3);
            for (size_t i = 0; i < 3; ++i) {
                if (good && rng_.Chance(30)) { // left as shown
                    if (*fields[i] == 0)
                        *fields[i] = 0.0f; // -0 shows as 0
                    continue;
                }
                const Number& n = int(i) == bad ? rng_.Of(kBadNumbers) : rng_.Of(kGoodNumbers);
                TypeInto(Child(d, edits[i]), n.text);
                if (n.value)
                    *fields[i] = *n.value;
            }
            if (rng_.Chance(60)) {
                o.Name = StdName(rng_);
                TypeInto(Child(d, "edName"), QString::fromStdString(o.Name));
            }
        };
        if (outcome >= 7) {
            T3DObject scratch = o;
            std::swap(scratch, o);
            fill(false);
            std::swap(scratch, o);
            Note("    object dialog: bad number");
            Click(Child(d, "btnOK"));
            expected_ << "Bad parameter";
            EXPECT_TRUE(d->isVisible()) << "the object dialog stays open after a bad number";
            if (outcome == 9 || rng_.Chance(40)) {
                Note("    object dialog: Cancel");
                Click(Child(d, "btnCancel"));
                return false;
            }
            // Every edit is typed again below, so what the bad try left does
            // not count.
            const std::array<const char*, 3> edits {"edX", "edZ", "edHeading"};
            std::array<float*, 3> fields {&o.X, &o.Z, &o.Heading};
            for (size_t i = 0; i < 3; ++i) {
                const Number& n = rng_.Of(kGoodNumbers);
                TypeInto(Child(d, edits[i]), n.text);
                *fields[i] = *n.value;
            }
            o.Name = StdName(rng_);
            TypeInto(Child(d, "edName"), QString::fromStdString(o.Name));
        } else if (outcome == 6) {
            Note("    object dialog: Cancel");
            if (rng_.Chance(50))
                Click(Child(d, "btnCancel"));
            else
                QTest::keyClick(d, Qt::Key_Escape);
            return false;
        } else {
            fill(true);
        }
        Note("    object dialog: OK");
        if (rng_.Chance(25)) {
            QWidget* x = Child(d, "edX");
            Click(x);
            QTest::keyClick(x, Qt::Key_Return);
        } else {
            Click(Child(d, "btnOK"));
        }
        return true;
    }

    void ObjectCommands(QWidget* d, int32_t index)
    {
        int selection = -1;
        for (int k = rng_.Pick(4); k > 0; --k) {
            TListBox* box = Child<TListBox>(d, "lb3DObjects");
            const int lines = box->Count();
            const int what = rng_.Pick(10);
            if (what < 4) {
                Note("  object Add");
                T3DObject o;
                bool ok = false;
                Serve([&] { Click(Child(d, "btnAddObject")); },
                      [&](QWidget* od) {
                          EXPECT_EQ(od->windowTitle(), "Add 3D object");
                          EXPECT_EQ(Child<QLineEdit>(od, "edX")->text(), "0");
                          ok = ServeObjectDialog(od, o);
                      });
                if (ok) {
                    m_.AddObject(index, o);
                    selection = -1;
                }
            } else if (what < 6 && lines > 0) {
                const int row = rng_.Pick(lines);
                Note(QString("  select object line %1").arg(row));
                ClickLine(box, row);
                selection = row;
            } else if (what < 8) {
                Note(QString("  object Edit, line %1").arg(selection));
                if (selection < 0) {
                    NoModal([&] { Click(Child(d, "btnEditObject")); });
                    continue;
                }
                const TPopTemplate& t = m_.doc.listTemplates[size_t(index)];
                T3DObject o = m_.doc.list3DObjects[size_t(t.FirstObject + selection)];
                bool ok = false;
                Serve([&] { Click(Child(d, "btnEditObject")); },
                      [&](QWidget* od) {
                          EXPECT_EQ(od->windowTitle(), "Edit 3D object");
                          EXPECT_EQ(Child<QLineEdit>(od, "edName")->text().toStdString(), o.Name);
                          ok = ServeObjectDialog(od, o);
                      });
                if (ok) {
                    m_.doc.list3DObjects[size_t(t.FirstObject + selection)] = o;
                    selection = -1;
                }
            } else {
                Note(QString("  object Delete, line %1").arg(selection));
                if (selection < 0) {
                    NoModal([&] { Click(Child(d, "btnDeleteObject")); });
                    continue;
                }
                NoModal([&] { Click(Child(d, "btnDeleteObject")); });
                m_.DeleteObject(index, selection);
                selection = -1;
            }
            CheckDialogObjects(d, index, selection);
        }
    }

    void TemplateAdd()
    {
        const int outcome = rng_.Pick(3); // 0 Cancel, 1 Apply then Cancel, 2 Apply then OK
        Note(QString("Template Add: %1").arg(std::array {"Cancel", "Apply, Cancel", "Apply, OK"}[outcome]));
        m_.FocusTo(Focus::Other);
        Serve([&] { Click(Button("btnAddTemplate")); },
              [&](QWidget* d) {
                  EXPECT_EQ(d->windowTitle(), "Add template");
                  EXPECT_EQ(Child<QPushButton>(d, "btnOK")->text(), "Apply");
                  EXPECT_FALSE(Child(d, "btnAddObject")->isEnabled());
                  TemplateForm f;
                  ChangeTemplateFields(d, f);
                  if (outcome == 0) {
                      Click(Child(d, "btnCancel"));
                      return;
                  }
                  Click(Child(d, "btnOK")); // Apply
                  EXPECT_TRUE(d->isVisible()) << "Apply leaves the dialog open";
                  EXPECT_EQ(Child<QPushButton>(d, "btnOK")->text(), "OK");
                  m_.doc.listTemplates.push_back(TPopTemplate {});
                  const int32_t index = m_.Templates() - 1;
                  WriteTemplate(f, m_.doc.listTemplates.back());
                  ObjectCommands(d, index);
                  ChangeTemplateFields(d, f);
                  if (outcome == 1) {
                      if (rng_.Chance(50))
                          Click(Child(d, "btnCancel"));
                      else
                          QTest::keyClick(d, Qt::Key_Escape);
                      return;
                  }
                  Click(Child(d, "btnOK"));
                  WriteTemplate(f, m_.doc.listTemplates[size_t(index)]);
              });
        m_.AfterTemplateAdd();
    }

    void TemplateEdit()
    {
        m_.FocusTo(Focus::Other);
        const int32_t i = m_.spin.Value();
        if (i < 0 || i >= m_.Templates()) {
            Note("Template Edit: no template");
            NoModal([&] { Click(Button("btnEditTemplate")); });
            return;
        }
        const bool ok = rng_.Chance(60);
        Note(QString("Template Edit %1: %2").arg(i).arg(ok ? "OK" : "Cancel"));
        Serve([&] { Click(Button("btnEditTemplate")); },
              [&](QWidget* d) {
                  EXPECT_EQ(d->windowTitle(), "Edit template");
                  const TPopTemplate& t = m_.doc.listTemplates[size_t(i)];
                  TemplateForm f;
                  f.type = QString::number(t.Type);
                  f.checked = {t.HasAppObject != 0, t.HasBaseObject != 0, t.HasRouteObject != 0};
                  const std::array<const std::string*, 3> names {&t.AppObject, &t.BaseObject, &t.RouteObject};
                  for (size_t k = 0; k < 3; ++k) {
                      f.names[k] = f.checked[k] ? QString::fromStdString(*names[k]) : QString();
                      EXPECT_EQ(Child<QCheckBox>(d, kChecks[k])->isChecked(), f.checked[k]) << kChecks[k];
                      EXPECT_EQ(Child<QLineEdit>(d, kNameEdits[k])->text(), f.names[k]) << kNameEdits[k];
                      EXPECT_EQ(Child(d, kNameEdits[k])->isEnabled(), f.checked[k]) << kNameEdits[k];
                  }
                  EXPECT_EQ(Child<TCSpinEdit>(d, "sedType")->Text(), f.type);
                  CheckDialogObjects(d, i, -1);
                  ChangeTemplateFields(d, f);
                  ObjectCommands(d, i);
                  ChangeTemplateFields(d, f);
                  if (!ok) {
                      Click(Child(d, "btnCancel"));
                      return;
                  }
                  Click(Child(d, "btnOK"));
                  WriteTemplate(f, m_.doc.listTemplates[size_t(i)]);
              });
        if (ok)
            m_.ShowTemplate(i);
    }

    void TemplateDelete()
    {
        m_.FocusTo(Focus::Other);
        const int32_t i = m_.spin.Value();
        Note(QString("Template Delete %1").arg(i));
        NoModal([&] { Click(Button("btnDeleteTemplate")); });
        if (i < 0 || i >= m_.Templates())
            return;
        if (std::optional<QString> refusal = m_.DeleteTemplate(i))
            expected_ << *refusal;
    }

    // ---------------------------------------------------------------- placements

    enum class Kind { Keysite, Airbase, Sam };
    struct KindInfo {
        const char* name;
        const char* box;
        const char* add;
        const char* edit;
        const char* del;
        const char* addCaption;
        const char* editCaption;
    };
    static KindInfo Info(Kind k)
    {
        switch (k) {
        case Kind::Keysite:
            return {"keysite", "lbKeysite", "btnKeySiteAdd", "btnKeysiteEdit", "btnKeysiteDelete", "Add keysite",
                    "Edit keysite"};
        case Kind::Airbase:
            return {"airbase", "lbAirbase", "btnAirfieldAdd", "btnAirfieldEdit", "btnAirfieldDelete",
                    "Add airfield", "Edit airfield"};
        default:
            return {"SAM", "lbSAM", "btnSAMAdd", "btnSAMEdit", "btnSAMDelete", "Add SAM", "Edit SAM"};
        }
    }
    Kind PickKind() { return std::array {Kind::Keysite, Kind::Airbase, Kind::Sam}[size_t(rng_.Pick(3))]; }
    int& Selection(Kind k) { return k == Kind::Keysite ? m_.keySel : (k == Kind::Airbase ? m_.airSel : m_.samSel); }

    // The fields of any placement record.
    struct Placement {
        int32_t templ = 0;
        float x = 0, z = 0;
        std::string name;
    };

    // Serves a placement dialog; true when it closed with OK, `p` then holding
    // what it stored. In edit mode the keysite's template spin edit is bounded
    // by the templates; it has the focus when the dialog opens, and each time
    // the focus leaves it, it pulls its value into the bounds again.
    bool ServePlacement(QWidget* d, Kind kind, Placement& p, bool adding)
    {
        walk::SpinModel spin;
        bool spinFocused = kind == Kind::Keysite;
        if (!adding) {
            spin.max = m_.Templates() - 1;
            spin.SetValue(p.templ);
            if (kind == Kind::Keysite) {
                EXPECT_EQ(Child<TCSpinEdit>(d, "sedTemplate")->Text(), spin.text);
            }
        }
        auto leaveSpin = [&] {
            if (spinFocused)
                spin.FocusOut();
            spinFocused = false;
        };
        auto typeEdit = [&](const char* edit, const QString& text) {
            leaveSpin();
            TypeInto(Child(d, edit), text);
        };
        auto press = [&](const char* button) {
            leaveSpin();
            Click(Child(d, button));
        };
        auto typeFields = [&](bool good) {
            if (kind == Kind::Keysite && rng_.Chance(50)) {
                const std::array<const char*, 7> texts {"-3", "500", "0", "1", "2", "abc", ""};
                const QString text = rng_.Of(texts);
                Note("    template " + text);
                auto* spinEdit = Child<TCSpinEdit>(d, "sedTemplate");
                TypeInto(SpinText(spinEdit), text, spinEdit);
                spinFocused = true;
                spin.Typed(text);
            }
            const int bad = good ? -1 : rng_.Pick(2);
            std::array<float*, 2> fields {&p.x, &p.z};
            const std::array<const char*, 2> edits {"edX", "edZ"};
            for (size_t i = 0; i < 2; ++i) {
                if (good && !adding && rng_.Chance(25)) { // left as shown
                    if (*fields[i] == 0)
                        *fields[i] = 0.0f;
                    continue;
                }
                const Number& n = int(i) == bad ? rng_.Of(kBadNumbers) : rng_.Of(kGoodNumbers);
                Note(QString("    %1 '%2'").arg(edits[i]).arg(n.text));
                typeEdit(edits[i], n.text);
                if (n.value)
                    *fields[i] = *n.value;
            }
            if (kind == Kind::Airbase && rng_.Chance(60)) {
                p.name = StdName(rng_);
                Note(QString("    name (%1 chars)").arg(p.name.size()));
                typeEdit("edObjectName", QString::fromStdString(p.name));
            }
        };
        const int outcome = rng_.Pick(10); // 0-6 good, 7-8 bad first, 9 cancel
        if (outcome == 9) {
            Note("    Cancel");
            if (rng_.Chance(50))
                press("btnCancel");
            else
                QTest::keyClick(d, Qt::Key_Escape);
            return false;
        }
        if (outcome >= 7) {
            Placement scratch = p;
            std::swap(scratch, p);
            typeFields(false);
            std::swap(scratch, p);
            Note("    OK refused");
            press("btnOK");
            expected_ << "Bad parameter";
            EXPECT_TRUE(d->isVisible()) << "the dialog stays open after a bad number";
            if (rng_.Chance(40)) {
                Note("    Cancel");
                press("btnCancel");
                return false;
            }
            const std::array<const char*, 2> edits {"edX", "edZ"};
            std::array<float*, 2> fields {&p.x, &p.z};
            for (size_t i = 0; i < 2; ++i) {
                const Number& n = rng_.Of(kGoodNumbers);
                typeEdit(edits[i], n.text);
                *fields[i] = *n.value;
            }
            if (kind == Kind::Airbase)
                p.name = scratch.name;
        } else {
            typeFields(true);
        }
        Note("    OK");
        if (rng_.Chance(25)) {
            leaveSpin();
            QWidget* z = Child(d, "edZ");
            Click(z);
            QTest::keyClick(z, Qt::Key_Return);
        } else {
            press("btnOK");
        }
        if (kind == Kind::Keysite)
            p.templ = spin.Value();
        return true;
    }

    Placement RecordOf(Kind kind, int i)
    {
        switch (kind) {
        case Kind::Keysite: {
            const auto& r = m_.doc.listKeysites[size_t(i)];
            return {r.Template, r.X, r.Z, {}};
        }
        case Kind::Airbase: {
            const auto& r = m_.doc.listAirbases[size_t(i)];
            return {0, r.X, r.Z, r.ObjectName};
        }
        default: {
            const auto& r = m_.doc.listSAMs[size_t(i)];
            return {0, r.X, r.Z, {}};
        }
        }
    }

    void Store(Kind kind, int i, const Placement& p)
    {
        switch (kind) {
        case Kind::Keysite:
            m_.doc.listKeysites[size_t(i)] = {p.templ, p.x, p.z};
            break;
        case Kind::Airbase:
            m_.doc.listAirbases[size_t(i)] = {p.x, p.z, p.name};
            break;
        default:
            m_.doc.listSAMs[size_t(i)] = {p.x, p.z};
        }
    }

    int Records(Kind kind)
    {
        return kind == Kind::Keysite ? Count(m_.doc.listKeysites)
                                     : (kind == Kind::Airbase ? Count(m_.doc.listAirbases) : Count(m_.doc.listSAMs));
    }

    void PlacementAdd()
    {
        const Kind kind = PickKind();
        const KindInfo info = Info(kind);
        Note(QString("Add %1").arg(info.name));
        m_.FocusTo(Focus::Other);
        Placement p;
        bool ok = false;
        Serve([&] { Click(Button(info.add)); },
              [&](QWidget* d) {
                  EXPECT_EQ(d->windowTitle(), info.addCaption);
                  EXPECT_EQ(Child<QLineEdit>(d, "edX")->text(), "");
                  ok = ServePlacement(d, kind, p, true);
              });
        if (!ok)
            return;
        switch (kind) {
        case Kind::Keysite:
            m_.doc.listKeysites.push_back({});
            break;
        case Kind::Airbase:
            m_.doc.listAirbases.push_back({});
            break;
        default:
            m_.doc.listSAMs.push_back({});
        }
        Store(kind, Records(kind) - 1, p);
        Selection(kind) = Records(kind) - 1;
    }

    void PlacementEdit()
    {
        const Kind kind = PickKind();
        const KindInfo info = Info(kind);
        m_.FocusTo(Focus::Other);
        const int i = Selection(kind);
        Note(QString("Edit %1, line %2").arg(info.name).arg(i));
        if (i < 0) {
            NoModal([&] { Click(Button(info.edit)); });
            return;
        }
        Placement p = RecordOf(kind, i);
        bool ok = false;
        Serve([&] { Click(Button(info.edit)); },
              [&](QWidget* d) {
                  EXPECT_EQ(d->windowTitle(), info.editCaption);
                  if (kind == Kind::Airbase) {
                      EXPECT_EQ(Child<QLineEdit>(d, "edObjectName")->text().toStdString(), p.name);
                  }
                  ok = ServePlacement(d, kind, p, false);
              });
        if (ok)
            Store(kind, i, p);
    }

    void PlacementDelete()
    {
        const Kind kind = PickKind();
        const KindInfo info = Info(kind);
        m_.FocusTo(Focus::Other);
        const int i = Selection(kind);
        Note(QString("Delete %1, line %2").arg(info.name).arg(i));
        NoModal([&] { Click(Button(info.del)); });
        if (i < 0)
            return;
        switch (kind) {
        case Kind::Keysite:
            m_.doc.listKeysites.erase(m_.doc.listKeysites.begin() + i);
            break;
        case Kind::Airbase:
            m_.doc.listAirbases.erase(m_.doc.listAirbases.begin() + i);
            break;
        default:
            m_.doc.listSAMs.erase(m_.doc.listSAMs.begin() + i);
        }
        Selection(kind) = -1;
    }

    int steps_;
    int step_ = 0;
    Rng rng_;
    TempDir dir_;
    TfrmMain window_;
    WindowModel m_;
    QStringList messages_;
    QStringList expected_;
    QStringList proposals_;
    std::optional<QString> nextFile_;
    std::vector<SavedFile> files_;
    QStringList log_;
};

TEST(CommandWalk, SeededWalksThroughTheMainWindow)
{
    const int steps = EnvInt("TESSERA_WALK_STEPS", 50);
    const int only = EnvInt("TESSERA_WALK_SEED", 0);
    const int walks = only > 0 ? 1 : EnvInt("TESSERA_WALKS", 12);
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    for (int w = 0; w < walks; ++w) {
        const uint64_t seed = only > 0 ? uint64_t(only) : uint64_t(w + 1);
        CommandWalk walk(seed, steps);
        const int failed = walk.Run();
        ++done;
        if (failed >= 0) {
            std::string log;
            for (const QString& line : walk.Log())
                log += "  " + line.toStdString() + "\n";
            ADD_FAILURE() << "walk with seed " << seed << " failed at step " << failed << "\n"
                          << log << "rerun it with: TESSERA_WALK_SEED=" << seed << " TESSERA_WALK_STEPS=" << failed + 1
                          << " QT_QPA_PLATFORM=offscreen build/tests/tessera_gui_tests"
                             " --gtest_filter=CommandWalk.*";
            break;
        }
    }
    std::printf("[ walks    ] %d walk(s) of %d commands in %.1f s\n", done, steps, double(clock.elapsed()) / 1000.0);
}

} // namespace
