#include "document/doc/BuiltDocument.h"

#include "document/doc/PellarkDoc.h"
#include "model/score/Score.h"

#include <algorithm>
#include <memory>

void SettleBuiltDocument(CPellarkDoc& doc, int firstBuilt, int count)
{
    CSectionArray& sections = doc.m_sections;
    const int end = count < 0 ? sections.GetSize() : std::min(sections.GetSize(), firstBuilt + count);
    for (int i = std::max(firstBuilt, 0); i < end; ++i) {
        CSystemArray* built = sections.GetAt(i);
        if (!built) continue;
        // A section that cannot be read back stays as it was built.
        std::unique_ptr<CSystemArray> read = LoadSectionFromMemory(SaveObjectToMemory(*built));
        if (!read) continue;
        read->m_position = built->m_position;
        sections.SetAt(i, read.release());
    }
    doc.SyncSectionFormat(0);
    // Reading never keeps the stored mode: it shows no caption.
    doc.m_settings.m_titlePage.m_picture.m_captionPosition = 3;
}
