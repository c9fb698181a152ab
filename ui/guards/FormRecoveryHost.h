#pragma once
// The recovery keeper's view of the main window: its document, variant,
// unsaved state and origin.

#include "ui/main/TfrmMain.h"
#include "ui/recovery/RecoveryHost.h"

class TFormRecoveryHost : public TRecoveryHost {
public:
    explicit TFormRecoveryHost(TfrmMain& form)
        : form_(form)
    {
    }
    const TMapLists& CopyDocument() const override { return form_.Lists; }
    int32_t CopyVariant() const override { return form_.RouteFormat; }
    bool HasUnsavedChanges() const override { return form_.IsModified(); }
    TDocumentOrigin& CopyOrigin() override { return form_.Origin(); }

private:
    TfrmMain& form_;
};
