#pragma once
// The document New makes, for the commands that import into one.
#include "document/doc/PellarkDoc.h"
#include "model/score/Score.h"

namespace plktool {

// One section with the default instrument, as the new-document step leaves it.
inline void NewDocument(CPellarkDoc& doc)
{
    doc.DeleteContents();
    doc.m_sections.Add(new CSystemArray);
    doc.m_sections.m_current = 0;
}

} // namespace plktool
