#pragma once

// What every fuzz target needs before its first input: a headless QGuiApplication (image
// plugins, fonts) and quiet logging, since hostile inputs make the code under test log a
// line per refusal.

void VQFuzzInitialize();
