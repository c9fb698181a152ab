// The built tessera-editor run as processes, under an X server with a window
// manager (tests/process/under_x.sh): recovery copies across a kill -9 and a
// SIGTERM, two editors at once, and a copy that cannot be read. The editor
// is changed and answered as a user would, with xdotool; its copies are
// looked at on disk.

#include "document/MapFile.h"
#include "support/MapBytes.h"
#include "support/Recorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Runs a helper program to its end; its standard output.
QString Run(const QString& program, const QStringList& args, int* status = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    if (status)
        *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

std::string FileText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The copies under a recovery folder, by session folder.
std::vector<fs::path> Copies(const fs::path& root)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& session : fs::directory_iterator(root, ec)) {
        if (!session.is_directory() || session.path().filename() == "discarded")
            continue;
        for (const auto& f : fs::directory_iterator(session.path(), ec))
            if (f.path().extension() == ".BIN" && fs::exists(fs::path(f.path()).replace_extension(".json")))
                found.push_back(f.path());
    }
    return found;
}

class Editor {
public:
    Editor(const QStringList& args, const QProcessEnvironment& env)
    {
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(TESSERA_EDITOR, args);
        EXPECT_TRUE(process_.waitForStarted(5000));
    }
    ~Editor()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    qint64 Pid() const { return process_.processId(); }
    // The id of this editor's visible window whose title matches, waiting
    // up to ms for it; empty when there is none.
    QString Window(const QString& title, int ms = 10000)
    {
        QString id;
        WaitFor(
            [&] {
                id = Run("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(Pid()), "--name", title})
                         .section('\n', 0, 0);
                return !id.isEmpty();
            },
            ms);
        return id;
    }
    // Clicks the variant switch ("X", 17 x 17 at 88,688 of the 711 high
    // form): a change to the document, which the title then shows. The form
    // sits above the status line, whose height the style decides, so the
    // clicks climb from the window's bottom in steps smaller than the switch
    // until the title changes; what lies below it takes a click harmlessly.
    void SwitchVariant(const QString& window)
    {
        const QString geometry = Run("xdotool", {"getwindowgeometry", "--shell", window});
        const int height = geometry.section("HEIGHT=", 1).section('\n', 0, 0).toInt();
        Run("xdotool", {"windowactivate", "--sync", window});
        for (int y = height - 15; y > height - 80; y -= 8) {
            Run("xdotool", {"mousemove", "--window", window, "96", QString::number(y), "click", "1"});
            if (!Window("^Tessera Editor\\*$", 700).isEmpty())
                return;
        }
    }
    // How many visible windows of this editor have a matching title.
    int Count(const QString& title)
    {
        const QString ids = Run("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(Pid()),
                                            "--name", title});
        return ids.isEmpty() ? 0 : int(ids.count('\n')) + 1;
    }
    // Keys to window (made active first), or to the focused window.
    void Keys(const QString& window, const QStringList& keys)
    {
        if (!window.isEmpty())
            Run("xdotool", {"windowactivate", "--sync", window});
        for (const QString& k : keys) {
            Run("xdotool", {"key", "--clearmodifiers", k});
            QThread::msleep(300);
        }
    }
    void Signal(int signal) { ::kill(pid_t(Pid()), signal); }
    // The exit status once it ended (within ms), -1 if it did not.
    int Ended(int ms = 10000)
    {
        if (!process_.waitForFinished(ms))
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : 128 + SIGKILL;
    }

private:
    QProcess process_;
};

const QString kMain = "^Tessera Editor\\*?$";
const QString kRecover = "^Recover unsaved maps";

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run through tests/process/under_x.sh";
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("XDG_DATA_HOME", QString::fromStdString((dir / "data").string()));
        env_.insert("XDG_CONFIG_HOME", QString::fromStdString((dir / "config").string()));
        env_.insert("QT_QPA_PLATFORM", "xcb");
        env_.insert("TESSERA_RECOVERY_INTERVAL_MS", "300");
        // Leaks inside Qt at exit are not what these tests look at.
        env_.insert("ASAN_OPTIONS", "detect_leaks=0");
        Recorder quiet;
        ASSERT_TRUE(SaveMap(map.string(), Sample(), 1, quiet));
    }
    static TMapLists Sample()
    {
        TMapLists d;
        d.listTemplates.push_back({3, 1, 0, 1, "AB", "", "R", 0, 1});
        d.list3DObjects.push_back({10, -20, 90, "T1"});
        d.listKeysites.push_back({0, 1.5f, 2.5f});
        d.listSAMs = {{5, 6}, {7, 8}};
        return d;
    }
    // What Save writes after the variant switch: the map in TAVA.
    std::string Switched() const { return SaveMapBytes(Sample(), 0); }
    std::unique_ptr<Editor> Start(const QStringList& args = {})
    {
        return std::make_unique<Editor>(args, env_);
    }
    fs::path Root() const { return dir / "data" / "tessera-editor" / "Tessera Editor" / "recovery"; }

    TempDir dir;
    fs::path map = dir / "map.BIN";
    QProcessEnvironment env_;
};

TEST_F(ProcessTest, AKilledEditorsCopyIsOfferedAtTheNextStart)
{
    auto editor = Start({QString::fromStdString(map.string())});
    const QString window = editor->Window(kMain);
    ASSERT_FALSE(window.isEmpty());
    editor->SwitchVariant(window);
    ASSERT_TRUE(WaitFor([&] { return Copies(Root()).size() == 1; }, 10000)) << "no copy within the interval";
    const fs::path copy = Copies(Root())[0];
    EXPECT_EQ(FileText(copy), Switched()) << "the copy is what Save would write";
    editor->Signal(SIGKILL);
    editor->Ended();

    auto next = Start();
    const QString offer = next->Window(kRecover);
    ASSERT_FALSE(offer.isEmpty()) << "frmRecover did not appear";
    next->Keys(offer, {"Return"}); // Recover
    // The copy became the window's map, marked changed, and this editor's copy.
    EXPECT_TRUE(WaitFor([&] { return !next->Window("^Tessera Editor\\*$", 100).isEmpty(); }, 5000));
    EXPECT_FALSE(fs::exists(copy));
    ASSERT_EQ(Copies(Root()).size(), 1u);
    EXPECT_EQ(FileText(Copies(Root())[0]), Switched());
}

TEST_F(ProcessTest, SigtermWritesAFreshCopyAndKeepsIt)
{
    env_.insert("TESSERA_RECOVERY_INTERVAL_MS", "600000"); // no copy on time
    auto editor = Start({QString::fromStdString(map.string())});
    const QString window = editor->Window(kMain);
    ASSERT_FALSE(window.isEmpty());
    editor->SwitchVariant(window);
    ASSERT_FALSE(editor->Window("^Tessera Editor\\*$").isEmpty());
    EXPECT_TRUE(Copies(Root()).empty());
    editor->Signal(SIGTERM);
    EXPECT_EQ(editor->Ended(), 128 + SIGTERM) << "it quits without a question";
    ASSERT_EQ(Copies(Root()).size(), 1u);
    EXPECT_EQ(FileText(Copies(Root())[0]), Switched());
}

TEST_F(ProcessTest, ALiveEditorsCopyIsNotOfferedToAnother)
{
    auto first = Start({QString::fromStdString(map.string())});
    const QString window = first->Window(kMain);
    ASSERT_FALSE(window.isEmpty());
    first->SwitchVariant(window);
    ASSERT_TRUE(WaitFor([&] { return Copies(Root()).size() == 1; }, 10000));

    auto second = Start();
    ASSERT_FALSE(second->Window(kMain).isEmpty());
    EXPECT_TRUE(second->Window(kRecover, 2000).isEmpty()) << "the first editor is alive";

    first->Signal(SIGKILL);
    first->Ended();
    auto third = Start();
    EXPECT_FALSE(third->Window(kRecover).isEmpty()) << "once it is gone, its copy is offered";
}

TEST_F(ProcessTest, ACopyThatCannotBeReadIsPutAsideByDiscardAndOfferedNoMore)
{
    // As an editor that died while its copy was damaged would leave it.
    const fs::path session = Root() / "1-gone";
    fs::create_directories(session);
    std::ofstream(session / "lock") << "1\n";
    std::ofstream(session / "1.BIN", std::ios::binary) << std::string("\xff\xff\xff\xff\x02\x00", 6);
    std::ofstream(session / "1.json") << "{\"format\":\"tessera-recovery\",\"version\":1,\"original\":\"\","
                                         "\"writtenAt\":1700000000,\"variant\":\"MIRO\",\"counts\":{\"templates\":1,"
                                         "\"objects\":0,\"keysites\":0,\"airbases\":0,\"sams\":0},"
                                         "\"originalFile\":null,\"pid\":1}";
    auto editor = Start();
    const QString offer = editor->Window(kRecover);
    ASSERT_FALSE(offer.isEmpty());
    editor->Keys(offer, {"Return"}); // Recover: "Unexpected EOF", which takes the focus
    // The message box is titled as the main window is.
    ASSERT_TRUE(WaitFor([&] { return editor->Count("^Tessera Editor$") == 2; }, 10000));
    editor->Keys(QString(), {"Return"});
    ASSERT_TRUE(WaitFor([&] { return editor->Count("^Tessera Editor$") == 1; }, 10000));
    // Discard. The window may take a moment to have the keyboard back after
    // the message box; its button acts once, and then the window is gone.
    bool gone = false;
    for (int attempt = 0; attempt < 5 && !gone; ++attempt) {
        editor->Keys(offer, {"alt+i"});
        gone = WaitFor([&] { return editor->Window(kRecover, 100).isEmpty(); }, 2000);
    }
    EXPECT_TRUE(gone);
    EXPECT_TRUE(fs::exists(Root() / "discarded" / "1-gone-1.BIN"));
    EXPECT_FALSE(fs::exists(session));
    editor->Signal(SIGKILL);
    editor->Ended();

    auto next = Start();
    ASSERT_FALSE(next->Window(kMain).isEmpty());
    EXPECT_TRUE(next->Window(kRecover, 2000).isEmpty());
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
