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
//
// This file is the driver: it starts each walk from a file it writes, picks
// the commands and runs the walks.

#include "CommandWalk.h"

namespace cmdwalk {

namespace {

int EnvInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Values a seed file holds; -0 comes back from an untouched edit as +0.
const std::array<float, 9> kStored {0.0f, -0.0f, 0.1f, 1e-5f, 512.5f, -20.25f, 123456.5f, 1e20f, 359.6f};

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

} // namespace

CommandWalk::CommandWalk(uint64_t seed, int steps)
    : steps_(steps)
    , rng_(seed)
{
    platform::PromptSeam::SetMessageSink([this](const QString& text) { messages_ << text; });
    // The walk knows what the clipboard holds from the start; the map
    // window's settings stay out of the user's.
    QGuiApplication::clipboard()->clear();
    QStandardPaths::setTestModeEnabled(true);
    platform::PromptSeam::SetFileAnswer([this](bool save, const QString& proposed) {
        proposals_ << (save ? "save:" : "open:") + proposed;
        return nextFile_;
    });
}

int CommandWalk::Run()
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
    const std::vector<char> seedBytes = ReadFileBytes(seedPath.toStdString()); // a Save may write over it
    files_.push_back({seedPath, walk::Reloaded(seedDoc, seedVariant), walk::ReadBackVariant(seedDoc, seedVariant)});

    for (int step = 0; step < steps_; ++step) {
        step_ = step;
        expected_.clear();
        messages_.clear();
        TMapLists before = m_.doc;
        const int32_t routeBefore = m_.routeFormat;
        const QString fileNameBefore = m_.fileName;
        const QString originBefore = m_.origin;
        view_ = {};
        forceStep_ = markClean_ = turnedBack_ = false;
        if (step == 0)
            LoadFile(files_[0]);
        else
            RandomCommand();
        // The window keeps a step for every command that changed the document.
        if (!turnedBack_ && (forceStep_ || m_.routeFormat != routeBefore || !SameDocument(before, m_.doc)))
            m_.Record(std::move(before), routeBefore, fileNameBefore, originBefore, view_);
        if (markClean_)
            m_.MarkClean();
        EXPECT_TRUE(window_.isActiveWindow());
        Check(QString("step %1").arg(step));
        if (::testing::Test::HasFailure())
            return step;
    }
    step_ = steps_;
    UndoAndRedoEverything(seedBytes);
    return ::testing::Test::HasFailure() ? steps_ : -1;
}

std::vector<char> CommandWalk::SavedBytes(const char* name)
{
    const std::filesystem::path path = dir_ / name;
    Recorder events;
    EXPECT_TRUE(SaveMap(path.string(), window_.Lists, window_.RouteFormat, events));
    return ReadFileBytes(path);
}

void CommandWalk::UndoAndRedoEverything(const std::vector<char>& seedBytes)
{
    expected_.clear();
    messages_.clear();
    const std::vector<char> end = SavedBytes("end.bin");
    const size_t endDone = m_.done;
    // Back to the first step, the Load of the walk's start file.
    while (m_.done > 1) {
        TurnBack(false, false);
        Check("undoing everything");
        if (::testing::Test::HasFailure())
            return;
    }
    if (m_.dropped == 0) {
        EXPECT_EQ(SavedBytes("undone.bin"), seedBytes)
            << "undoing everything but the first Load gives the start file";
    }
    if (m_.CanUndo()) {
        TurnBack(false, false);
        Check("undoing the first Load");
    }
    // Redone up to where the walk ended, then whatever it had left undone.
    while (m_.done < endDone && !::testing::Test::HasFailure()) {
        TurnBack(true, false);
        Check("redoing everything");
    }
    EXPECT_EQ(SavedBytes("redone.bin"), end) << "redoing everything gives the end";
    while (m_.CanRedo() && !::testing::Test::HasFailure()) {
        TurnBack(true, false);
        Check("redoing what the walk left undone");
    }
}

void CommandWalk::RandomCommand()
{
    struct Choice {
        int weight;
        void (CommandWalk::*run)();
    };
    static const std::array<Choice, 25> choices {{
        {5, &CommandWalk::Undo},           {3, &CommandWalk::Redo},
        {3, &CommandWalk::Load},           {3, &CommandWalk::Save},
        {1, &CommandWalk::New},            {2, &CommandWalk::ChangeMode},
        {4, &CommandWalk::SpinnerSteps},   {4, &CommandWalk::SpinnerTyping},
        {3, &CommandWalk::ClickObject},    {3, &CommandWalk::ClickKeysite},
        {3, &CommandWalk::ClickOtherLine}, {5, &CommandWalk::TemplateAdd},
        {6, &CommandWalk::TemplateEdit},   {3, &CommandWalk::TemplateDelete},
        {3, &CommandWalk::PlacementAdd},   {3, &CommandWalk::PlacementAdd},
        {4, &CommandWalk::PlacementEdit},  {3, &CommandWalk::PlacementDelete},
        {1, &CommandWalk::PlacementDelete},
        {4, &CommandWalk::FindCommand},    {2, &CommandWalk::Copy},
        {2, &CommandWalk::Cut},            {1, &CommandWalk::CopyTemplate},
        {3, &CommandWalk::Paste},          {1, &CommandWalk::MapGroupDelete},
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

} // namespace cmdwalk
