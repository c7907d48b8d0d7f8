#pragma once
// Whether the system saves a thread's SSE registers when it switches
// threads. Code that uses them (the carry-less-multiplication CRC-32)
// needs this as well as the processor's support: a system that does not
// save them would let other threads overwrite them.

namespace vell {

// Asked of the system once on Windows; true elsewhere.
bool SystemSavesSseState();

#ifdef _WIN32
// kernel32's IsProcessorFeaturePresent as looked up by name, or null where
// the system lacks it, which counts as no: whether it reports
// PF_XMMI64_INSTRUCTIONS_AVAILABLE.
bool SystemSavesSseState(void* isProcessorFeaturePresent);
#endif

}  // namespace vell
