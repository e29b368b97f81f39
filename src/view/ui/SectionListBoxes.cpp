#include "view/ui/SectionListBoxes.h"

#include "document/doc/PellarkDoc.h"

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
    for (int i = 0; i < lines.GetSize(); ++i) list->addItem(QString::fromStdString(lines.GetAt(i).ToUtf8()));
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
    doc.FillSectionList();
    Fill(Sections(), doc.m_sectionList);
}

void RefillFacsimileList(CPellarkDoc& doc)
{
    if (!Facsimiles()) return;
    CStringArray names;
    if (!doc.m_sections.IsEmpty()) {
        const CFacsimileListDlg& links = doc.GetCurrentSection()->m_facsimiles;
        for (int i = 0; i < links.GetCount(); ++i) names.Add(links.GetImageName(i));
    }
    Fill(Facsimiles(), names);
}

void SelectSectionListRow(int index)
{
    if (QListWidget* list = Sections()) list->setCurrentRow(index);
}
