#pragma once

// An editor canvas that only shows: presses, moves and releases of the mouse do nothing.
// Drawing, keys, the context menu and drops behave as in the editor view.
//
// Threads: main thread only.

#include "editor/VQEditorView.h"

class QUILLCORE_EXPORT VQStaticEditorView : public VQEditorView
{
    Q_OBJECT

public:
    using VQEditorView::VQEditorView;

protected:
    bool handlesMouse() const override { return false; }
};
