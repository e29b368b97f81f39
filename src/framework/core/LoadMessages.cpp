/*
 * Keeps a chain of open scopes for each thread, linked through m_outer; a report goes to the
 * innermost one, or to the prompt when none is open.
 */
#include "framework/core/LoadMessages.h"

#include "framework/core/Prompt.h"

namespace {
LoadMessageScope*& Innermost()
{
    thread_local LoadMessageScope* scope = nullptr;
    return scope;
}
} // namespace

LoadMessageScope::LoadMessageScope() : m_outer(Innermost())
{
    Innermost() = this;
}

LoadMessageScope::~LoadMessageScope()
{
    // Scopes must end in the reverse order of their making, or Innermost() would name the wrong
    // one.
    Innermost() = m_outer;
}

void ReportLoadMessage(const CString& text, const CString& caption)
{
    if (LoadMessageScope* scope = Innermost())
        scope->m_messages.push_back({text, caption});
    else
        ShowMessage(text, caption);
}

bool IsCollectingLoadMessages()
{
    return Innermost() != nullptr;
}
