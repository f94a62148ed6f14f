#pragma once

// Picks the settings view of a watermark's kind and loads the watermark into it.
//
// Threads: main thread only.

#include "model/VQWatermark.h"

class QWidget;
class VQWatermarkSettingsView;

class VQWatermarkConfigurationViewController
{
public:
    // The settings view of the watermark's kind, loaded; null for an unknown kind.
    static VQWatermarkSettingsView *viewForWatermark(const VQWatermarkPtr &watermark, QWidget *parent = nullptr);
};
