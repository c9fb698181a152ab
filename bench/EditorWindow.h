#pragma once
// The editor's main window shown, with the file prompt answering the large
// map and messages counted, for the benchmarks that drive its commands.

#include "bench/Common.h"
#include "bench/MapGenerator.h"
#include "platform/qt/CSpinEdit.h"
#include "platform/qt/ListBox.h"
#include "platform/qt/Prompts.h"
#include "ui/main/TfrmMain.h"

#include <QTest>

#include <cstdio>
#include <optional>

namespace bench {

struct Window {
    TfrmMain main;
    int messages = 0;
    int scale;

    // The file prompt answers the large map, or the one `scale` times larger.
    explicit Window(int mapScale = 1)
        : scale(mapScale)
    {
        (void)Map(mapScale); // made now, not inside a timed Load
        AnswerPrompts();
        main.show();
        (void)QTest::qWaitForWindowExposed(&main);
    }
    ~Window() { platform::PromptSeam::Reset(); }

    // The prompts answer for this window (the last one made, until another
    // window asks for them).
    void AnswerPrompts()
    {
        const int mapScale = scale;
        platform::PromptSeam::SetFileAnswer([mapScale](bool, const QString&) {
            return std::optional<QString>(QString::fromStdString(Map(mapScale).map.string()));
        });
        platform::PromptSeam::SetMessageSink([this](const QString& text) {
            std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
            ++messages;
        });
    }

    // The Load command as the button runs it, then the repaint it causes.
    void Load()
    {
        AnswerPrompts();
        main.btnLoadClick();
        Settle();
    }
    bool Loaded() const { return HasScaledShape(main.Lists, scale) && messages == 0; }

    template <class T>
    T* Find(const char* name) { return main.findChild<T*>(name); }
    TListBox* Sams() { return Find<TListBox>("lbSAM"); }
    TCSpinEdit* Spinner() { return Find<TCSpinEdit>("sedTemplateNumber"); }
};

} // namespace bench
