#pragma once
// The editor of meta-events: opening an event runs the dialog of its type,
// loaded from the event's fields, and writes the values back on OK. The
// application installs it as the one editor CMetaEvent::Edit runs.
#include <functional>

class CMetaEvent;
class CPageDlg;
class QWidget;
class nChordArray;

// Where the event is being edited.
struct MetaEditContext {
    nChordArray* voice = nullptr; // the voice being edited (the lyrics walk it)
    int cursor = 0;               // its chord index
    int sectionCount = 1;         // of the document, for internal links
    CPageDlg* page = nullptr;     // the document's page settings (text fonts)
    QWidget* parent = nullptr;
};
using MetaEditContextSource = std::function<MetaEditContext()>;

// Runs the dialog of the event's type: 1 when the event was changed (type
// 255 then asks for its removal), 0 after Cancel or when the type has no
// dialog here.
int EditMetaEvent(CMetaEvent& event, int which, const MetaEditContext& context);

// Dialogs that live with other parts of the program (MIDI controller
// events, ornament glyphs, grace notes) register themselves for their type;
// null removes one.
using MetaEventDialog = std::function<int(CMetaEvent& event, int which, const MetaEditContext& context)>;
void SetMetaEventDialog(int type, MetaEventDialog dialog);

// Makes EditMetaEvent the editor of every event, asking context where the
// edit happens; an empty source removes it.
void InstallMetaEventEditor(MetaEditContextSource context);
