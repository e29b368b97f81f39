/*
 * Keeps the two list widgets of the sections pane and copies the document's lines into them.
 * SetSectionListBoxes stores the widgets in function-level statics, which the refill and sync
 * functions read on each call. The QPointers don't own the lists and turn null when a widget is
 * deleted, so a closed pane needs no call to clear them.
 */
#include "view/ui/SectionListBoxes.h"

#include "document/doc/PellarkDoc.h"
#include "framework/ui/QtStrings.h"

#include <QListWidget>
#include <QPointer>

namespace {

QPointer<QListWidget>& Sections()
{
    static QPointer<QListWidget> list;
    return list;
}

QPointer<QListWidget>& Facsimiles()
{
    static QPointer<QListWidget> list;
    return list;
}

void Fill(QListWidget* list, const CStringArray& lines)
{
    if (!list) return;
    list->clear();
    for (int i = 0; i < lines.GetSize(); ++i) list->addItem(ToQString(lines.GetAt(i)));
}

// Refills only when the lines differ, so that the user's selection and
// scroll position survive a command that changed nothing here.
void FillIfChanged(QListWidget* list, const CStringArray& lines)
{
    if (!list) return;
    bool same = list->count() == lines.GetSize();
    // Runs only when the counts agree, so item(i) exists for each line, and stops at the first
    // difference.
    for (int i = 0; same && i < lines.GetSize(); ++i) same = list->item(i)->text() == ToQString(lines.GetAt(i));
    if (!same) Fill(list, lines);
}

CStringArray FacsimileNames(const CPellarkDoc& doc)
{
    CStringArray names;
    // With no sections there is no current one to ask, and the empty result clears the list.
    if (!doc.m_sections.IsEmpty()) {
        const CFacsimileListDlg& links = doc.GetCurrentSection()->m_facsimiles;
        for (int i = 0; i < links.GetCount(); ++i) names.Add(links.GetImageName(i));
    }
    return names;
}

} // namespace

QListWidget* SectionListBox()
{
    return Sections();
}

QListWidget* FacsimileListBox()
{
    return Facsimiles();
}

void SetSectionListBoxes(QListWidget* sections, QListWidget* facsimiles)
{
    Sections() = sections;
    Facsimiles() = facsimiles;
}

void RefillSectionList(CPellarkDoc& doc)
{
    // Rebuilds m_sectionList, which the next line copies, so the order matters.
    doc.FillSectionList();
    Fill(Sections(), doc.m_sectionList);
}

void RefillFacsimileList(CPellarkDoc& doc)
{
    if (!Facsimiles()) return;
    Fill(Facsimiles(), FacsimileNames(doc));
}

void SyncSectionLists(CPellarkDoc* doc)
{
    if (!doc) {
        if (Sections()) Sections()->clear();
        if (Facsimiles()) Facsimiles()->clear();
        return;
    }
    doc->FillSectionList();
    FillIfChanged(Sections(), doc->m_sectionList);
    FillIfChanged(Facsimiles(), FacsimileNames(*doc));
    const int current = doc->m_sections.IsEmpty() ? -1 : doc->m_sections.m_current;
    // Comes after the refill, because clearing a list also drops its current row.
    if (Sections() && Sections()->currentRow() != current) SelectSectionListRow(current);
}

void SelectSectionListRow(int index)
{
    if (QListWidget* list = Sections()) list->setCurrentRow(index);
}
