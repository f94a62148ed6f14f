/*
 * Creates the settings view matching a watermark's kind, under the given parent, and loads the
 * watermark into it.
 */
#include "VQWatermarkConfigurationViewController.h"

#include "VQArrowWatermarkSettingsView.h"
#include "VQImageWatermarkSettingsView.h"
#include "VQPixellateWatermarkSettingsView.h"
#include "VQShapeWatermarkSettingsView.h"
#include "VQStrikethroughWatermarkSettingsView.h"
#include "VQTextWatermarkSettingsView.h"

VQWatermarkSettingsView *VQWatermarkConfigurationViewController::viewForWatermark(const VQWatermarkPtr &watermark,
                                                                                   QWidget *parent)
{
    // A null watermark yields null, and no view is created.
    if (!watermark)
        return nullptr;
    VQWatermarkSettingsView *view = nullptr;
    switch (watermark->type()) {
    case VQWatermarkTypeText: view = new VQTextWatermarkSettingsView(parent); break;
    case VQWatermarkTypeImage: view = new VQImageWatermarkSettingsView(parent); break;
    case VQWatermarkTypeStrikethrough: view = new VQStrikethroughWatermarkSettingsView(parent); break;
    case VQWatermarkTypeShape: view = new VQShapeWatermarkSettingsView(parent); break;
    case VQWatermarkTypeArrow: view = new VQArrowWatermarkSettingsView(parent); break;
    case VQWatermarkTypePixellate: view = new VQPixellateWatermarkSettingsView(parent); break;
    // A kind outside these six also yields null, and nothing is allocated.
    default: return nullptr;
    }
    // Loading happens only after construction has finished, so the virtual loadWatermark() that
    // setWatermark() calls reaches the kind's override and not the base's empty one.
    view->setWatermark(watermark);
    return view;
}
