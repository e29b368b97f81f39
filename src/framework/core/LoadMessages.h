#pragma once
// Messages found while a document is read are kept until the read is over:
// no message box opens from inside a load, and whoever opened the file shows
// the whole list in one place.
#include "framework/core/CString.h"

#include <vector>

struct LoadMessage {
    CString text;
    CString caption;
};

// Collects the messages its thread reports while it lives; scopes nest, each
// keeping only what was reported while it was the innermost on its thread.
class LoadMessageScope {
public:
    LoadMessageScope();
    ~LoadMessageScope();
    LoadMessageScope(const LoadMessageScope&) = delete;
    LoadMessageScope& operator=(const LoadMessageScope&) = delete;

    const std::vector<LoadMessage>& Messages() const { return m_messages; }
    std::vector<LoadMessage> Take() { return std::move(m_messages); }

private:
    friend void ReportLoadMessage(const CString&, const CString&);
    std::vector<LoadMessage> m_messages;
    LoadMessageScope* m_outer;
};

// Keeps text for the load in progress; with no load in progress it is shown
// at once through the prompt.
void ReportLoadMessage(const CString& text, const CString& caption = CString());
bool IsCollectingLoadMessages();
