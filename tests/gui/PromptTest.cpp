// The prompts: the message box and the open and save dialogs, and the seam
// that answers instead of them.

#include "WidgetDriver.h"

namespace {

// The seam and the application name are shared by the whole process, so the fixture sets both to a
// known state before a test and puts them back after it. With the seam reset, the prompts open
// real dialogs that a watcher has to answer.
class PromptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::PromptSeam::Reset();
        savedName_ = QApplication::applicationName();
        QApplication::setApplicationName("Tessera Editor");
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override
    {
        // The answers set by a test capture its local variables by reference. Those are gone by
        // now, so the seam must drop the answers before anything calls them.
        platform::PromptSeam::Reset();
        QApplication::setApplicationName(savedName_);
    }

    // Creates an empty file in dir_ and gives back its full path.
    QString Touch(const QString& name) const
    {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }

    // The file names the dialog lists in dir_, once its model has read them.
    static QStringList ListedNames(QFileDialog& dialog, const QString& dir, int atLeast)
    {
        // QFileSystemModel reads a folder in the background, so the rows have to be waited for.
        auto* model = dialog.findChild<QFileSystemModel*>();
        if (!model) {
            // An ASSERT macro needs a function returning void, hence the recorded failure and the
            // empty list.
            ADD_FAILURE() << "the file dialog has no file system model";
            return {};
        }
        const QModelIndex root = model->index(dir);
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) >= atLeast; }, 3000));
        QTest::qWait(100); // let late rows in, should there be any
        QStringList names;
        for (int row = 0; row < model->rowCount(root); ++row)
            names << model->index(row, 0, root).data().toString();
        // Sorting makes the result independent of row order. It is case-sensitive with capitals
        // first: map.BIN, map.Bin, map.bin.
        names.sort();
        return names;
    }

    QTemporaryDir dir_;
    QString savedName_;
};

TEST_F(PromptTest, SeamAnswersInsteadOfDialogs)
{
    QStringList messages;
    QList<std::pair<bool, QString>> asked;
    platform::PromptSeam::SetMessageSink([&](const QString& text) { messages << text; });
    platform::PromptSeam::SetFileAnswer([&](bool save, const QString& proposed) -> std::optional<QString> {
        asked.append({save, proposed});
        // An empty optional stands for a cancelled dialog, so the two calls below cover both kinds
        // of answer.
        if (save)
            return std::nullopt;
        return QString("/maps/picked.BIN");
    });
    auto noDialog = testgui::MaybeWhenModal([](QWidget* modal) { testgui::CloseModal(modal); }, 200);

    platform::ShowMessage("Unexpected EOF");
    EXPECT_EQ(platform::PromptOpenFile(nullptr), QString("/maps/picked.BIN"));
    EXPECT_EQ(platform::PromptSaveFile(nullptr, "/maps/old.bin"), std::nullopt);

    EXPECT_EQ(messages, QStringList{"Unexpected EOF"});
    ASSERT_EQ(asked.size(), 2);
    // Opening proposes no name, so the seam is handed an empty string.
    EXPECT_EQ(asked[0], std::make_pair(false, QString()));
    EXPECT_EQ(asked[1], std::make_pair(true, QString("/maps/old.bin")));
    EXPECT_FALSE(noDialog->Ran());
}

TEST_F(PromptTest, MessageIsARealModalBoxWithTheTextAsGivenAndOnlyOk)
{
    // The tag, the entity, the line break and the percent sign would each change if the text were
    // taken as rich text or as a format string.
    const QString text = "This template is used by keyplace number 3 <b>&amp;</b>\n100%";
    auto watch = testgui::WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Tessera Editor");
        EXPECT_EQ(box->text(), text);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box->buttons().size(), 1);
        // Ends the modal loop, which lets ShowMessage below return.
        box->button(QMessageBox::Ok)->click();
    });
    platform::ShowMessage(text);
    EXPECT_TRUE(watch->Ran());
    EXPECT_FALSE(watch->TimedOut());
}

TEST_F(PromptTest, OpenDialogListsBinFilesOfAnyCaseAndAcceptsANewName)
{
    // The first three names differ only in case, so this needs a file system that tells them
    // apart. Of the others, mapbin has no dot and map.bin.bak ends in another suffix, so the
    // filter must hide them.
    for (const char* name : {"map.BIN", "map.bin", "map.Bin", "notes.txt", "mapbin", "map.bin.bak"})
        Touch(name);
    auto watch = testgui::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // AnyFile lets an open dialog accept a name that is not on disk yet.
        EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(dialog->defaultSuffix(), "bin");
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->count(), 1);
        EXPECT_EQ(types->currentText(), "Tessera");

        dialog->setDirectory(dir_.path());
        EXPECT_EQ(ListedNames(*dialog, dir_.path(), 3), (QStringList{"map.BIN", "map.Bin", "map.bin"}));

        // A name that does not exist, typed without extension.
        testgui::AcceptFileDialog(dialog, dir_.filePath("fresh"));
    });
    // The default suffix is added to the typed name, so fresh comes back as fresh.bin.
    EXPECT_EQ(platform::PromptOpenFile(nullptr), dir_.filePath("fresh.bin"));
    EXPECT_TRUE(watch->Ran());
}

TEST_F(PromptTest, SaveDialogStartsAtTheProposedFileAndReplacesWithoutAsking)
{
    Touch("notes.txt");
    const QString proposed = Touch("old.BIN");
    // Lives outside the handler because it is armed in there and read after the dialog has closed.
    std::unique_ptr<testgui::ModalWatch> confirmation;
    auto watch = testgui::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->defaultSuffix(), "bin");
        EXPECT_EQ(dialog->selectedFiles(), QStringList{proposed});
        // No filter: every file shows.
        EXPECT_EQ(ListedNames(*dialog, dir_.path(), 2), (QStringList{"notes.txt", "old.BIN"}));
        // Armed only once the save dialog is up, so that it waits for a further box and does not
        // catch the save dialog itself.
        confirmation = testgui::MaybeWhenModal([](QWidget* box) { testgui::CloseModal(box); });
        testgui::AcceptFileDialog(dialog, proposed);
    });
    EXPECT_EQ(platform::PromptSaveFile(nullptr, proposed), proposed);
    EXPECT_TRUE(watch->Ran());
    // Shows that the handler got as far as arming the second watcher; without that, the next check
    // would have nothing to ask.
    ASSERT_NE(confirmation, nullptr);
    EXPECT_FALSE(confirmation->Ran()) << "the save dialog asked before replacing";
}

TEST_F(PromptTest, CancelGivesNoFile)
{
    for (bool save : {false, true}) {
        // Names the dialog in the failure text, as both rounds share the same checks.
        SCOPED_TRACE(save ? "save" : "open");
        auto watch = testgui::WhenModal([](QWidget* modal) {
            ASSERT_NE(qobject_cast<QFileDialog*>(modal), nullptr);
            testgui::CloseModal(modal);
        });
        const std::optional<QString> answer =
            save ? platform::PromptSaveFile(nullptr, QString()) : platform::PromptOpenFile(nullptr);
        EXPECT_EQ(answer, std::nullopt);
        EXPECT_TRUE(watch->Ran());
    }
}

} // namespace
