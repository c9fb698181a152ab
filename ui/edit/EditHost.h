#pragma once
// What the commands over many records need from the window that owns the
// document. They know that window only through this.

#include "document/EditHistory.h"

#include <QString>

#include <cstdint>
#include <memory>

class TfrmMap;

class TEditHost {
public:
    virtual ~TEditHost() = default;
    virtual TMapLists& EditDocument() = 0;
    virtual int32_t EditVariant() const = 0;
    // The template whose 3D objects the main window lists (-1: none).
    virtual int32_t ShownTemplate() const = 0;
    // The map window once it was opened, else null.
    virtual TfrmMap* EditMap() const = 0;
    // A command has changed the document: keep its step, and show what it
    // changed as Undo and Redo of that step show it.
    virtual void CommitEdit(std::unique_ptr<TEditStep> step, const TStepFocus& focus) = 0;
    // A passing note in the status line.
    virtual void ShowEditStatus(const QString& text) = 0;
};
