#pragma once

// Symbols of Quillcore that programs and tests may use carry QUILLCORE_EXPORT;
// everything else stays inside the library.
#if defined(QUILLCORE_BUILD)
#define QUILLCORE_EXPORT __attribute__((visibility("default")))
#else
#define QUILLCORE_EXPORT
#endif
