#pragma once
// User-level messages raised by the instrument model ("Error processing
// tuning", "Invalid fret value"). The model has no windows: the shell installs
// a handler that shows a message box; without one the text goes to stderr.
#include "framework/core/CString.h"

#include <functional>

using InstrumentMessageHandler = std::function<void(const CString& text)>;

// Returns the handler it replaces.
InstrumentMessageHandler SetInstrumentMessageHandler(InstrumentMessageHandler handler);
void ShowInstrumentMessage(const CString& text);
