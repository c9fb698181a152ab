#pragma once
// What the recovery keeper asks of the window that owns the document.

#include "document/FileStamp.h"
#include "document/MapDocument.h"

#include <cstdint>

class TRecoveryHost {
public:
    virtual ~TRecoveryHost() = default;
    virtual const TMapLists& CopyDocument() const = 0;
    virtual int32_t CopyVariant() const = 0;
    // The document differs from its file: there is work to keep.
    virtual bool HasUnsavedChanges() const = 0;
    // The document's file and the number of its copy, which the keeper sets.
    virtual TDocumentOrigin& CopyOrigin() = 0;
};
