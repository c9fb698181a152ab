#pragma once
// What the find bar asks of the main window: where the user stands, showing
// a match as the user's choice of it would, and the matches on the map.

#include "ui/find/FindBar.h"

class TfrmMain;

class TFindBridge : public TFindHost {
public:
    explicit TFindBridge(TfrmMain& window)
        : window_(window)
    {
    }

    const TMapLists& FindDocument() const override;
    findtext::TMatch FindStart(const QWidget* from) const override;
    void ShowFound(const findtext::TMatch& match) override;
    void HighlightFound(const findtext::TFindIndex& index, const findtext::TFindResult* result,
                        const findtext::TMatch& current) override;
    void FocusFound(const findtext::TMatch& match) override;

private:
    TfrmMain& window_;
};
