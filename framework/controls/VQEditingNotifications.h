#pragma once

// The names of the notifications the editing views and the main window exchange, and the
// length of their animations.

inline constexpr char kVQPresetSelected[] = "preset-selected";                          // object: the preset
inline constexpr char kVQWatermarkSelectionChanged[] = "watermark-selection-changed";   // no object
inline constexpr char kVQWatermarkConfigurationChanged[] = "watermark-configuration-changed"; // no object
inline constexpr char kVQWatermarkSettingsToggle[] = "toggle";                          // object: the settings view
inline constexpr double kVQAnimationDuration = 0.2;                                     // seconds
