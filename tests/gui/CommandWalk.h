#pragma once
// The seeded command walk through the main window and its dialogs: its
// random choices, the values it types, how it acts as a user, and the walk
// itself. The walk's members live in one file per room: the driver
// (CommandWalkTest.cpp), its checks, and the commands of the main window, the
// template dialog and the placement dialogs.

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

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QStandardPaths>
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
static inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace cmdwalk {

using walk::WindowModel;
using Focus = WindowModel::Focus;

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
inline const std::array<Number, 10> kGoodNumbers {{{"12.5", 12.5f}, {"-0.25", -0.25f}, {" 7 ", 7.0f}, {"1e3", 1000.0f},
                                           {"0.1", 0.1f}, {"-20", -20.0f}, {"1000.5", 1000.5f}, {"0", 0.0f},
                                           {"123456.789", 123456.789f}, {"-3E-2", -0.03f}}};
inline const std::array<Number, 7> kBadNumbers {
    {{"", {}}, {"abc", {}}, {"1,5", {}}, {"1.2.3", {}}, {"--1", {}}, {"1e39", {}}, {"+", {}}}};

inline const std::array<const char*, 5> kIntegers {"42", "-5", "0", "7", "2147483648"};

inline QString Name(Rng& rng)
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

inline std::string StdName(Rng& rng) { return Name(rng).toStdString(); }

template <class T = QWidget>
T* Child(const QObject* parent, const char* name)
{
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        ADD_FAILURE() << "no control " << name;
    return w;
}

inline void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

inline void ClickLine(TListBox* box, int row)
{
    const QModelIndex index = box->model()->index(row, 0);
    box->scrollTo(index);
    // A long line reaches past the visible part; click where a user could.
    const QRect r = box->visualRect(index);
    const QPoint at(std::min(r.center().x(), box->viewport()->width() / 2), r.center().y());
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
}

// Replaces an edit's text as a user would: click into it, select all, type.
inline void TypeInto(QWidget* edit, const QString& text, QWidget* keysTo = nullptr)
{
    Click(edit);
    QWidget* target = keysTo ? keysTo : edit;
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Delete);
    else
        QTest::keyClicks(target, text);
}

inline QLineEdit* SpinText(TCSpinEdit* spin) { return spin->findChild<QLineEdit*>(); }

// The offscreen platform hands activation back to no window when a modal
// closes; a user would click the window again. Focus changes (and what
// leaving a control does) only happen in the active window.
inline void Activate(QWidget* window)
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
inline bool Serve(const std::function<void()>& open, const std::function<void(QWidget*)>& act)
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
inline void NoModal(const std::function<void()>& open)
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
    CommandWalk(uint64_t seed, int steps);
    ~CommandWalk() { platform::PromptSeam::Reset(); }

    // The number of the step that failed, or -1.
    int Run();

    const QStringList& Log() const { return log_; }

private:
    QString Path(const QString& name) const { return QString::fromStdString((dir_ / name.toStdString()).string()); }
    TCSpinEdit* Spinner() { return Child<TCSpinEdit>(&window_, "sedTemplateNumber"); }
    QPushButton* Button(const char* name) { return Child<QPushButton>(&window_, name); }
    TListBox* Box(const char* name) { return Child<TListBox>(&window_, name); }
    QString LabelText(const char* name) { return Child<QLabel>(&window_, name)->text(); }
    void Note(const QString& what) { log_ << QString("%1: %2").arg(step_).arg(what); }

    void RandomCommand(); // the driver's pick of the next command

    // ---------------------------------------------------------------- checks (CommandWalkChecks.cpp)

    void Check(const QString& after);

    template <class List, class LineFn>
    void CheckLines(const char* box, const List& list, LineFn line);
    void CheckDialogObjects(QWidget* d, int32_t index, int selection);

    // ---------------------------------------------------------------- main window (CommandWalkMainWindow.cpp)

    void Press(const char* button);
    void LoadFile(const SavedFile& f);
    void Load();
    void Save();
    void New();
    void ChangeMode();
    void FocusSpinner();
    void SpinnerSteps();
    void TypeKeys(const QString& keys);
    void SpinnerTyping();
    void ClickObject();
    void ClickKeysite();
    void ClickOtherLine();
    // Undo or Redo by its key (Ctrl+Z; Ctrl+Shift+Z or Ctrl+Y) or, with the
    // focus in the spinner, whose text takes the keys, by the action.
    void TurnBack(bool redo, bool byKey);
    void Undo() { TurnBack(false, rng_.Chance(70)); }
    void Redo() { TurnBack(true, rng_.Chance(70)); }
    // At the end of a walk: everything undone, then everything redone.
    void UndoAndRedoEverything(const std::vector<char>& seedBytes);
    std::vector<char> SavedBytes(const char* name);

    // ---------------------------------------------------------------- template dialog (CommandWalkTemplates.cpp)

    // What the template dialog shows; written into the record on Apply/OK.
    struct TemplateForm {
        QString type = "0";
        std::array<bool, 3> checked {};
        std::array<QString, 3> names;
    };
    static constexpr std::array<const char*, 3> kChecks {"chbAppObject", "chbBaseObject", "chbRouteObject"};
    static constexpr std::array<const char*, 3> kNameEdits {"edAppObject", "edBaseObject", "edRouteObject"};

    void WriteTemplate(const TemplateForm& f, TPopTemplate& t);
    void ChangeTemplateFields(QWidget* d, TemplateForm& f);
    bool ServeObjectDialog(QWidget* d, T3DObject& o);
    void ObjectCommands(QWidget* d, int32_t index);
    void TemplateAdd();
    void TemplateEdit();
    void TemplateDelete();

    // ---------------------------------------------------------------- placements (CommandWalkPlacements.cpp)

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
    static KindInfo Info(Kind k);
    Kind PickKind() { return std::array {Kind::Keysite, Kind::Airbase, Kind::Sam}[size_t(rng_.Pick(3))]; }
    int& Selection(Kind k) { return k == Kind::Keysite ? m_.keySel : (k == Kind::Airbase ? m_.airSel : m_.samSel); }
    static walk::StepView::Area Area(Kind k)
    {
        using A = walk::StepView::Area;
        return k == Kind::Keysite ? A::Keysite : (k == Kind::Airbase ? A::Airbase : A::Sam);
    }

    // The fields of any placement record.
    struct Placement {
        int32_t templ = 0;
        float x = 0, z = 0;
        std::string name;
    };

    bool ServePlacement(QWidget* d, Kind kind, Placement& p, bool adding);
    Placement RecordOf(Kind kind, int i);
    void Store(Kind kind, int i, const Placement& p);
    int Records(Kind kind);
    void PlacementAdd();
    void PlacementEdit();
    void PlacementDelete();

    // ---------------------------------------------------------------- find, clipboard, map (CommandWalkEdit.cpp)

    // A match as the walk's own plain search finds it.
    struct Match {
        enum class Area { Template, Object, Keysite, Airbase, Sam } area;
        int32_t index;
        int32_t line;
    };
    std::vector<Match> Matches(const std::string& phrase) const;
    // Reads the find bar's count, checks it against the matches and brings
    // the match it names on show in the model; false when none is.
    bool Observe(const std::string& phrase, int& rank);
    void FindCommand();
    void CopyOrCut(bool cut);
    void Copy() { CopyOrCut(false); }
    void Cut() { CopyOrCut(true); }
    void CopyTemplate();
    void Paste();
    void MapGroupDelete();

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
    std::optional<TMapLists> clipboard_; // what the walk copied last
    Match lastFound_ {};                 // the match the find bar showed last
    // What the command that runs tells the model's history.
    walk::StepView view_;
    bool forceStep_ = false;  // Load read a file: a step even when nothing changed
    bool markClean_ = false;  // the document now matches its file
    bool turnedBack_ = false; // an Undo or Redo, not a command
    QStringList log_;
};

} // namespace cmdwalk
