// Recovery copies in one process: when the keeper writes them and what
// they hold, where they live and who holds them, and the offer at start-up.

#include "MainWindowFixture.h"
#include "ModalHelper.h"

#include "ui/guards/TEditorGuards.h"
#include "ui/recover/frmRecover.h"
#include "ui/recovery/RecoveryHost.h"
#include "ui/recovery/RecoveryStore.h"
#include "ui/recovery/TRecoveryKeeper.h"
#include "ui/shell/TMainShell.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTreeWidget>

#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using testgui::WhenModal;

// Stands in for the editor window on the keeper's side. Its fields are public so that a test can
// change the document, variant or modified flag directly, but the keeper learns of a change only
// when the test also calls DocumentChanged or ModifiedChanged.
class StubHost : public TRecoveryHost {
public:
    const TMapLists& CopyDocument() const override { return doc; }
    int32_t CopyVariant() const override { return variant; }
    bool HasUnsavedChanges() const override { return modified; }
    // Not const, as the keeper stores the number of its copy in the origin; the first test reads
    // it back as host.origin.copy.
    TDocumentOrigin& CopyOrigin() override { return origin; }

    TMapLists doc = Templates(3);
    int32_t variant = 1;
    bool modified = true;
    TDocumentOrigin origin;
};

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so the
// waiting loops may call this before a copy exists.
std::string FileText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class KeeperTest : public ::testing::Test {
protected:
    // In milliseconds, short so that tests can wait for several intervals.
    static constexpr int kInterval = 100;

    fs::path Folder() const { return keeper.SessionFolder().toStdString(); }
    // Waits (up to 3 s) until the keeper has written n copies in all.
    bool WaitForWrites(int n)
    {
        // Asks for at least n writes and for an idle keeper, so that the files are not read while
        // another copy is being made.
        return QTest::qWaitFor([&] { return keeper.Writes() >= n && !keeper.Busy(); }, 3000);
    }

    // The order matters: the keeper takes a reference to host and a path inside dir, so it is
    // built after them and destroyed before them.
    TempDir dir;
    StubHost host;
    TRecoveryKeeper keeper {host, QString::fromStdString((dir / "recovery").string()), kInterval};
};

TEST_F(KeeperTest, ACopyWithinTheIntervalThenNoneWhileNothingChanges)
{
    // Nothing is written at this path in the test, yet the record beside the copy must still name
    // it as the original.
    host.origin.stamp = StampFile((dir / "map.BIN").string());
    keeper.DocumentChanged();
    ASSERT_TRUE(WaitForWrites(1));
    // Stops the test on failure, since the paths below are built from copy number 1.
    ASSERT_EQ(host.origin.copy, 1);
    EXPECT_EQ(FileText(recovery::CopyPath(Folder(), 1)), SaveMapBytes(host.doc, 1));
    recovery::TCopyInfo info;
    ASSERT_TRUE(recovery::InfoFromJson(FileText(recovery::InfoPath(Folder(), 1)), info));
    EXPECT_EQ(info.original, (dir / "map.BIN").string());
    EXPECT_EQ(info.templates, 3);
    EXPECT_EQ(info.objects, 3); // 0 + 1 + 2
    EXPECT_TRUE(info.miro);

    // An idle editor writes nothing.
    QTest::qWait(5 * kInterval);
    EXPECT_EQ(keeper.Writes(), 1);

    // Changes every fifth of an interval for two and a half intervals: at
    // most one copy per interval, the last one of the last state (in TAVA,
    // as the window now holds it), and none once the changes stop.
    host.variant = 0;
    QElapsedTimer burst;
    burst.start();
    // Runs for 250 ms with a change about every 20 ms, so changes come much faster than copies may
    // be written.
    for (int i = 0; burst.elapsed() < 5 * kInterval / 2; ++i) {
        host.doc.listSAMs.push_back({float(i), 1});
        keeper.DocumentChanged();
        QTest::qWait(kInterval / 5);
    }
    // Measured rather than assumed, because the waits can overrun on a busy machine and the limit
    // on writes has to grow with them.
    const qint64 took = burst.elapsed();
    const std::string last = SaveMapBytes(host.doc, 0);
    // Waits for the content and not for a count, since the number of copies made during the burst
    // is not fixed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !keeper.Busy() && FileText(recovery::CopyPath(Folder(), 1)) == last; }, 3000));
    // Leaves out the one copy written before the burst.
    const int during = keeper.Writes() - 1;
    EXPECT_GE(during, 1);
    // Whole-number division: a burst of 250 ms allows 250 / 100 + 1 = 3 copies.
    EXPECT_LE(during, took / kInterval + 1);
    QTest::qWait(3 * kInterval);
    EXPECT_EQ(keeper.Writes(), 1 + during);

    // Back to what the file holds: the copy goes. Closing removes the folder.
    host.modified = false;
    // The host already answers false when the keeper is told, so both agree that there is nothing
    // left to keep. WriteNow then removes the copy at once instead of after the interval.
    keeper.ModifiedChanged(false);
    keeper.WriteNow();
    EXPECT_FALSE(fs::exists(recovery::CopyPath(Folder(), 1)));
    // Taken before closing, so the check does not rest on what the keeper answers afterwards.
    const fs::path folder = Folder();
    keeper.CloseCleanly();
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(KeeperTest, ADocumentChangedBetweenSlicesIsEncodedAfresh)
{
    // Large enough to take many slices.
    for (int i = 0; i < 1000000; ++i)
        host.doc.listSAMs.push_back({float(i), 2});
    keeper.DocumentChanged();
    // Once encoding has begun, the document changes under it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keeper.Busy(); }, 3000));
    // Cuts a million records down to ten and adds one. An encoder that carried on from its old
    // position would be far past the end, so the copy must hold exactly these eleven.
    host.doc.listSAMs.resize(10);
    host.doc.listSAMs.push_back({-1, -1});
    keeper.DocumentChanged();
    // Computed after the last change, so a copy of the old state or a mixture of the two cannot
    // match.
    const std::string expected = SaveMapBytes(host.doc, 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return keeper.Writes() > 0 && !keeper.Busy() && FileText(recovery::CopyPath(Folder(), 1)) == expected; },
        5000));
    // One write is enough if the encoding under way is dropped; the limit leaves room for one
    // more.
    EXPECT_LE(keeper.Writes(), 2);
}

TEST_F(KeeperTest, WriteNowWritesOnlyWhatChangedSinceTheLastCopy)
{
    // The host reports unsaved changes from the start, but without a DocumentChanged call the
    // keeper has nothing to write.
    keeper.WriteNow();
    EXPECT_EQ(keeper.Writes(), 0) << "nothing changed yet";
    keeper.DocumentChanged();
    keeper.WriteNow(); // at once, not after the interval
    EXPECT_EQ(keeper.Writes(), 1);
    EXPECT_EQ(FileText(recovery::CopyPath(Folder(), 1)), SaveMapBytes(host.doc, 1));
    keeper.WriteNow();
    // Two intervals, long enough for a delayed write left over from DocumentChanged to show
    // itself.
    QTest::qWait(2 * kInterval);
    EXPECT_EQ(keeper.Writes(), 1);
}

// ---------------------------------------------------------------- the store

// A session folder as an editor that was killed leaves it.
fs::path DeadSession(const fs::path& root, const std::string& name, const std::vector<std::pair<int, std::string>>& copies)
{
    const fs::path folder = root / name;
    fs::create_directories(folder);
    // The file exists but nobody holds it, which is what makes the session dead. Its presence
    // alone does not mean that an editor is running.
    std::ofstream(folder / "lock") << "12345\n";
    for (const auto& [n, bytes] : copies) {
        // The bytes need not be a map: finding and discarding copies works with plain text such as
        // "one".
        std::ofstream(recovery::CopyPath(folder, n), std::ios::binary) << bytes;
        recovery::TCopyInfo info;
        info.original = (root / ("map" + std::to_string(n) + ".BIN")).string();
        // A higher copy number means a later time, so copy 2 counts as newer than copy 1.
        info.writtenAt = 1700000000 + n;
        // Doubles as a mark by which a test can tell which copy it was given.
        info.templates = n;
        std::ofstream(recovery::InfoPath(folder, n)) << recovery::InfoToJson(info);
    }
    return folder;
}

TEST(RecoveryStore, OnlyCopiesOfEditorsThatAreGoneAreOffered)
{
    TempDir dir;
    const fs::path root = dir / "recovery";
    DeadSession(root, "1-dead", {{1, "one"}, {2, "two"}});
    const fs::path live = DeadSession(root, "2-live", {{1, "live"}});
    DeadSession(root, "3-empty", {});
    // The folder is built just like a dead one; holding its lock is the whole difference. The
    // variable must stay in scope during the searches, as the lock goes with it.
    std::optional<recovery::TSessionLock> alive = recovery::TSessionLock::Take(live);
    ASSERT_TRUE(alive);

    std::vector<recovery::TOrphanSession> found = recovery::FindOrphans(root, "4-own");
    ASSERT_EQ(found.size(), 1u);
    // The result carries the lock of the session it found, so a session stays claimed for as long
    // as found exists.
    EXPECT_EQ(found[0].lock.Folder().filename(), "1-dead");
    ASSERT_EQ(found[0].copies.size(), 2u);
    EXPECT_EQ(found[0].copies[0].data.templates, 2) << "the newest first";
    EXPECT_TRUE(found[0].copies[0].infoRead);
    EXPECT_FALSE(fs::exists(root / "3-empty")) << "an empty session is cleared away";
    // While this search holds the dead session, another finds nothing there.
    EXPECT_TRUE(recovery::FindOrphans(root, "5-other").empty());
}

TEST(RecoveryStore, DiscardKeepsTheNewestFiveAside)
{
    TempDir dir;
    const fs::path root = dir / "recovery";
    std::vector<std::pair<int, std::string>> copies;
    for (int n = 1; n <= 7; ++n)
        copies.push_back({n, std::to_string(n)});
    DeadSession(root, "1-dead", copies);
    std::vector<recovery::TOrphanSession> found = recovery::FindOrphans(root, "own");
    ASSERT_EQ(found.size(), 1u);
    // Copy 1 first, copy 7 last.
    for (auto it = found[0].copies.rbegin(); it != found[0].copies.rend(); ++it) {
        // Moves the copy into the discarded folder under the session's name and its number, for
        // example 1-dead-3.
        ASSERT_TRUE(recovery::DiscardCopy(*it, root, "1-dead"));
        QTest::qWait(5); // times a file system can tell apart
    }
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(root / "discarded"))
        kept.push_back(e.path().filename().string());
    // A directory iterator promises no order.
    std::sort(kept.begin(), kept.end());
    // Seven discarded less the oldest two leaves copies 3 to 7, each with its map and its record:
    // ten files.
    EXPECT_EQ(kept, (std::vector<std::string> {"1-dead-3.BIN", "1-dead-3.json", "1-dead-4.BIN", "1-dead-4.json",
                                               "1-dead-5.BIN", "1-dead-5.json", "1-dead-6.BIN", "1-dead-6.json",
                                               "1-dead-7.BIN", "1-dead-7.json"}));
}

TEST(RecoveryStore, TheSidecarReadsBackAndRefusesWhatIsNotOne)
{
    recovery::TCopyInfo info;
    // The quotes in the name have to be escaped in the JSON and come back unchanged.
    info.original = "/maps/Gulf \"west\".BIN";
    info.writtenAt = 1700000123;
    info.miro = false;
    info.templates = 1;
    info.objects = 2;
    info.keysites = 3;
    info.airbases = 4;
    info.sams = 5;
    info.originalExisted = true;
    info.originalSize = 99;
    // Larger than 2 to the power of 53, so a detour through a double would lose the last digits.
    info.originalMtimeNs = 1700000000123456789;
    info.originalDevice = 2049;
    // The largest unsigned 64-bit value, which fits neither a double exactly nor a signed 64-bit
    // integer.
    info.originalInode = 18446744073709551615u;
    recovery::TCopyInfo back;
    ASSERT_TRUE(recovery::InfoFromJson(recovery::InfoToJson(info), back));
    EXPECT_EQ(recovery::InfoToJson(back), recovery::InfoToJson(info));
    EXPECT_EQ(back.original, info.original);
    // Compared directly as well, because a number spoilt while writing would look the same in both
    // texts above.
    EXPECT_EQ(back.originalInode, info.originalInode);
    // The number one takes the singular, here and in the window's rows.
    EXPECT_EQ(recovery::CountsText(back), "TAVA: 1 template, 2 3D objects, 3 keysites, 4 airbases, 5 SAMs");
    // In turn: no text, an array, a different version, a foreign format, and a number where the
    // file name should be a string.
    for (const char* text : {"", "[]", "{\"format\":\"tessera-recovery\",\"version\":2}", "{\"format\":\"x\"}",
                             "{\"format\":\"tessera-recovery\",\"version\":1,\"original\":3}"})
        EXPECT_FALSE(recovery::InfoFromJson(text, back)) << text;
}

// ---------------------------------------------------------------- the offer

class OfferTest : public MainWindowTest {
protected:
    // The shell's recovery folder is this test's own.
    bool homeSet_ = qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir / "data").string()));
    fs::path Root() const { return shell.Guards().Keeper().Root().toStdString(); }
    QTreeWidget* Rows(QWidget* d) { return d->findChild<QTreeWidget*>("lvCopies"); }

    // Declared after homeSet_ because members are built in order: XDG_DATA_HOME has to point into
    // the test's folder before the shell is constructed.
    TMainShell shell;
};

TEST_F(OfferTest, RecoverMakesTheCopyTheWindowsChangedDocument)
{
    const fs::path original = Write("gulf.BIN", Templates(2), 1);
    TMapLists held = Templates(2);
    // The extra SAM sets the copy apart from the file on disk, so the checks below can tell which
    // of them was loaded.
    held.listSAMs.push_back({7, 8});
    const fs::path folder = DeadSession(Root(), "1-dead", {{1, SaveMapBytes(held, 1)}});
    recovery::TCopyInfo info;
    info.original = original.string();
    info.writtenAt = 1700000000;
    info.templates = 2;
    info.sams = 1;
    // The stamp of the file as it stands now goes into the record, and recovery has to hand the
    // same stamp to the window.
    const TFileStamp stamp = StampFile(original.string());
    info.originalExisted = true;
    info.originalSize = stamp.size;
    info.originalMtimeNs = stamp.mtimeNs;
    info.originalDevice = stamp.device;
    info.originalInode = stamp.inode;
    // Replaces the record DeadSession wrote, which names a map1.BIN that does not exist.
    std::ofstream(recovery::InfoPath(folder, 1)) << recovery::InfoToJson(info);

    TfrmMain& form = *shell.Form();
    QString title, row, note;
    auto watch = WhenModal([&](QWidget* d) {
        EXPECT_EQ(d->objectName(), "frmRecover");
        title = d->windowTitle();
        ASSERT_EQ(Rows(d)->topLevelItemCount(), 1);
        // Kept in variables of the test, since the dialog is gone when they are compared.
        row = Rows(d)->topLevelItem(0)->text(0) + " | " + Rows(d)->topLevelItem(0)->text(2);
        note = d->findChild<QLabel*>("lblNote")->text();
        testgui::Press(d, "btnRecover"); // the last one: the window closes
    });
    // Returns once the offer has been answered; the empty name means that no file was asked for at
    // start.
    shell.Guards().Start(QString());
    ASSERT_TRUE(watch->Ran());
    EXPECT_EQ(title, QString::fromUtf8("Recover unsaved maps \u2013 Tessera Editor"));
    // The counts come from the record and not from the map: Templates(2) holds 0 + 1 = 1 object,
    // but info.objects was left unset and the row says 0.
    EXPECT_EQ(row, QString::fromStdString(original.string()) + " | MIRO: 2 templates, 0 3D objects, 0 keysites, "
                                                               "0 airbases, 1 SAM");
    EXPECT_TRUE(note.startsWith("Recover brings the copy back")) << note.toStdString();
    EXPECT_TRUE(SameDocument(form.Lists, held));
    // The recovered state is not in the original file yet, so it counts as unsaved.
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(form.FileName, QString::fromStdString(original.string()));
    EXPECT_EQ(form.Origin().stamp, stamp) << "a later save compares with the file as it was then";
    EXPECT_FALSE(fs::exists(folder)) << "the copy moved into this editor's own folder";
    EXPECT_TRUE(fs::exists(recovery::CopyPath(shell.Guards().Keeper().SessionFolder().toStdString(), 1)));
    // The whole recovery is a single undo step.
    form.Undo(); // the empty start comes back
    EXPECT_TRUE(form.Lists.listSAMs.empty());
}

TEST_F(OfferTest, ACopyThatFailsToLoadIsPutAsideByDiscardAndOfferedNoMore)
{
    DeadSession(Root(), "1-dead", {{1, std::string("\xff\xff\xff\xff\x01", 5)}});
    QStringList said;
    // Catches the load error as text, so no message box opens on top of the offer.
    platform::PromptSeam::SetMessageSink([&](const QString& text) { said << text; });
    auto watch = WhenModal([&](QWidget* d) {
        // The failed load leaves the window open, so the same handler can go on to discard the
        // copy.
        testgui::Press(d, "btnRecover");
        EXPECT_EQ(Rows(d)->topLevelItemCount(), 1) << "a copy that cannot be read stays";
        testgui::Press(d, "btnDiscard");
    });
    shell.Guards().Start(QString());
    ASSERT_TRUE(watch->Ran());
    EXPECT_EQ(said, QStringList({"Unexpected EOF"}));
    // The failed load must not have touched the document, which is still the empty one from the
    // start.
    EXPECT_TRUE(shell.Form()->Lists.listTemplates.empty());
    EXPECT_TRUE(fs::exists(Root() / "discarded" / "1-dead-1.BIN"));
    EXPECT_TRUE(recovery::FindOrphans(Root(), "own").empty());
}

TEST_F(OfferTest, LaterKeepsTheCopyAndTheFileNamedAtStartIsLoaded)
{
    const fs::path file = Write("named.BIN", Templates(3), 1);
    // One template here against three in the named file, so the count below shows which of them
    // was loaded.
    DeadSession(Root(), "1-dead", {{1, SaveMapBytes(Templates(1), 1)}});
    auto watch = WhenModal([&](QWidget* d) { testgui::Press(d, "btnLater"); });
    shell.Guards().Start(QString::fromStdString(file.string()));
    ASSERT_TRUE(watch->Ran());
    EXPECT_EQ(Count(shell.Form()->Lists.listTemplates), 3);
    EXPECT_FALSE(shell.Form()->IsModified());
    // Finding the session again also shows that the shell released its lock, as a held session
    // would not be listed.
    EXPECT_EQ(recovery::FindOrphans(Root(), "own").size(), 1u);
}

TEST(RecoverWindow, ShowDifferencesIsTheRecordDiffOfTheFileAndTheCopy)
{
    TempDir dir;
    TMapLists doc = Templates(2);
    Recorder events;
    ASSERT_TRUE(SaveMap((dir / "disk.BIN").string(), doc, 1, events));
    // The only change between the two saves, so the comparison has a single record to report.
    doc.listSAMs.push_back({5, 6});
    ASSERT_TRUE(SaveMap((dir / "copy.BIN").string(), doc, 1, events));
    const QString text = RecoveryDiffText(QString::fromStdString((dir / "disk.BIN").string()),
                                          QString::fromStdString((dir / "copy.BIN").string()));
    // The new SAM has index 0 because Templates(2) brings none of its own. Only the end of the
    // text is compared, so whatever comes before that line is left open.
    EXPECT_TRUE(text.endsWith("\n+ sam 0: x=5 z=6\n")) << text.toStdString();
    EXPECT_TRUE(RecoveryDiffText(QString::fromStdString((dir / "disk.BIN").string()),
                                 QString::fromStdString((dir / "disk.BIN").string()))
                    .endsWith("The copy holds the same map as the file on disk.\n"));
}

} // namespace
