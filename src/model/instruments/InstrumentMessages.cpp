/*
 * Sends each message to one place: the installed handler, else the load-message collector while it
 * is collecting, else stderr.
 */
#include "model/instruments/InstrumentMessages.h"

#include "framework/core/LoadMessages.h"

#include <cstdio>
#include <utility>

namespace {
InstrumentMessageHandler& Handler()
{
    static InstrumentMessageHandler handler;
    return handler;
}
} // namespace

InstrumentMessageHandler SetInstrumentMessageHandler(InstrumentMessageHandler handler)
{
    // An empty handler is allowed and brings back the two fallbacks.
    return std::exchange(Handler(), std::move(handler));
}

void ShowInstrumentMessage(const CString& text)
{
    if (Handler())
        Handler()(text);
    else if (IsCollectingLoadMessages())
        ReportLoadMessage(text);
    else
        std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
}
