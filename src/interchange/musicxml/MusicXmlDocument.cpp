// The MusicXML export of a document: the file frame and header around the
// sections' music.
#include "interchange/musicxml/MusicXmlDocument.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "framework/core/Prompt.h"
#include "framework/xmlwriter/XMLWriter.h"
#include "interchange/musicxml/MusicXmlExport.h"

bool ExportDocumentMusicXml(const CPellarkDoc& doc, const std::string& path, int section)
{
    std::vector<const CSystemArray*> sections;
    if (section < 0) {
        for (const CSystemArray* s : doc.m_sections)
            if (s) sections.push_back(s);
    } else {
        sections.push_back(doc.m_sections.GetAt(section));
    }
    XMLWriter w(CString(u"MusicXML"));
    w.OpenInMemory();
    WriteMusicXmlDocumentType(w);
    w.OpenElementWithAttribute(u"score-partwise", u"version", u"2.0");
    // One section exported is its own movement; of several, the document's
    // title or else the first section's names the score.
    const CString first = sections.empty() || !sections.front() ? CString() : sections.front()->m_titleBlock.m_text;
    doc.m_settings.WriteMusicXmlIdentification(
        w, sections.size() == 1 || doc.m_settings.m_titleBlock.m_text.IsEmpty() ? first : CString());
    WriteMusicXmlSections(w, sections);
    w.CloseElement(u"score-partwise");
    // Written whole, so that a failed export leaves what was there.
    try {
        WriteFileAtomically(path, w.GetText().data(), w.GetText().size());
    } catch (const CFileException&) {
        ShowMessage(CString("Cannot open file"));
        return false;
    }
    return true;
}
