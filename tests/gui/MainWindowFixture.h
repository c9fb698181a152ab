/*
 * Drives a real TfrmMain the way a user would, by finding child widgets by object name and
 * clicking them. SetUp puts callbacks into PromptSeam that record each prompt in the fixture's
 * lists and answer it from nextFile or questionAnswer, so no dialog blocks the test. Load and Save
 * therefore set nextFile first and click afterwards. Templates builds documents with predictable
 * values, which Write stores in the temporary directory.
 */
#pragma once
// A main window whose prompts are answered by the test: file dialogs return
// the path the test chose, message boxes are collected.

#include "document/MapFile.h"
#include "platform/TextFormat.h"
#include "platform/qt/CSpinEdit.h"
#include "platform/qt/ListBox.h"
#include "platform/qt/Prompts.h"
#include "support/MapBytes.h"
#include "support/Recorder.h"
#include "ui/main/TfrmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest/QTest>
#include <gtest/gtest.h>

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::PromptSeam::SetMessageSink([this](const QString& text) { messages << text; });
        platform::PromptSeam::SetFileAnswer([this](bool save, const QString& proposed) {
            proposals << (save ? "save:" : "open:") + proposed;
            // An empty optional means the user cancelled. The value is not cleared after use, so
            // later dialogs get the same path until a test changes it.
            return nextFile;
        });
        platform::PromptSeam::SetMessageDetailSink(
            [this](const QString&, const QString& informative) { informatives << informative; });
        platform::PromptSeam::SetQuestionAnswer([this](const QString& text, const QString&) {
            questions << text;
            return questionAnswer;
        });
    }
    void TearDown() override
    {
        // The callbacks hold this, and the lists they fill are destroyed before window, so they
        // must be gone before the fixture's members are.
        platform::PromptSeam::Reset();
        platform::SetDecimalSeparator('.');
    }

    template <class T = QWidget>
    T* Find(const char* name)
    {
        // A missing name records a failure and still returns null, because ASSERT_NE cannot be
        // used in a function that returns a value.
        T* w = window.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLabel* Label(const char* name) { return Find<QLabel>(name); }
    TListBox* Box(const char* name) { return Find<TListBox>(name); }
    TCSpinEdit* Spinner() { return Find<TCSpinEdit>("sedTemplateNumber"); }
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }

    QStringList Lines(const char* box)
    {
        QStringList out;
        TListBox* b = Box(box);
        for (int i = 0; i < b->Count(); ++i)
            out << b->Line(i);
        return out;
    }

    std::filesystem::path Write(const std::string& name, const std::vector<char>& bytes)
    {
        WriteFileBytes(dir / name, bytes);
        return dir / name;
    }
    // Variant 0 is written as TAVA and 1 as MIRO.
    std::filesystem::path Write(const std::string& name, const TMapLists& doc, int32_t variant)
    {
        Recorder events;
        EXPECT_TRUE(SaveMap((dir / name).string(), doc, variant, events));
        return dir / name;
    }
    void Load(const std::filesystem::path& path)
    {
        nextFile = QString::fromStdString(path.string());
        Click("btnLoad");
    }
    void Save(const std::filesystem::path& path)
    {
        nextFile = QString::fromStdString(path.string());
        Click("btnSave");
    }

    // Declared before window, so the directory outlives it.
    TempDir dir;
    TfrmMain window;
    QStringList messages;
    QStringList informatives; // what each message said below its text
    QStringList proposals;
    QStringList questions; // replace another file, overwrite a changed one
    bool questionAnswer = true;
    std::optional<QString> nextFile;
};

// n templates; template i has type 10 + i, names Ai/Bi/Ri, i objects.
inline TMapLists Templates(int n)
{
    TMapLists d;
    for (int i = 0; i < n; ++i) {
        std::string s = std::to_string(i);
        // The object count is taken before this template's own objects are added, so it is the
        // index of its first one: for n = 3 the templates start at 0, 0 and 1 and own 0, 1 and 2
        // objects.
        d.listTemplates.push_back({10 + i, 1, 1, 1, "A" + s, "B" + s, "R" + s, Count(d.list3DObjects), i});
        for (int k = 0; k < i; ++k)
            d.list3DObjects.push_back({float(k) + 0.5f, -float(i), 90.0f, "obj" + s + std::to_string(k)});
    }
    return d;
}

// The same, with the window's remembered settings (sizes, the map's place)
// in a test location, empty at the start and at the end.
class SettingsMainWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
    }
    void TearDown() override
    {
        QSettings().clear();
        MainWindowTest::TearDown();
    }
};
