/*
 * Lists MIDI files and hands the chosen one to the desktop to be played. The list row and m_paths
 * share one index: AddEntry extends both, selecting a row stores its number in m_selected, and
 * PLAY or a double click opens the path at that number. The XHTML button works on the document
 * instead of on the list.
 */
#include "shell/dialogs/MidiPlaylist.h"

#include "framework/core/Prompt.h"
#include "framework/core/Shell.h"
#include "framework/ui/QtStrings.h"
#include "shell/CorvinTabApp.h"
#include "shell/LibraryExports.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

CMidiPlaylist::CMidiPlaylist(CPellarkDoc* doc, QWidget* frame)
    : CDialogBg(760, frame, 0, RGB(240, 240, 240)), m_doc(doc), m_frame(frame)
{
    setWindowTitle("MIDI Play list");
    setModal(false);
    // Closing deletes the window, so it must be created with new and no pointer to it may be used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setAccessibleName("MIDI files");
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    auto* play = new QPushButton("PLAY", this);
    auto* xhtml = new QPushButton("Create XHTML", this);
    auto* cancel = new QPushButton("Cancel", this);
    buttons->addWidget(play);
    buttons->addWidget(xhtml);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(play, &QPushButton::clicked, this, [this] { OnPlay(); });
    connect(xhtml, &QPushButton::clicked, this, [this] { OnCreateXhtml(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_selected = row; });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnPlay(); });
}

void CMidiPlaylist::AddEntry(const QString& text, const QString& path)
{
    m_paths << path;
    m_list->addItem(text);
}

void CMidiPlaylist::OnPlay()
{
    // An empty list or one without a current row leaves -1 here, and then nothing is opened.
    if (m_selected < 0 || m_selected >= m_paths.size()) return;
    Shell().Open(ToCString(m_paths[m_selected]));
}

void CMidiPlaylist::OnCreateXhtml()
{
    // The document may have been closed since its sections were listed.
    const CCorvinTabApp* app = CCorvinTabApp::Instance();
    const std::vector<CPellarkDoc*> open = app ? app->Documents() : std::vector<CPellarkDoc*>{};
    // m_doc is only compared with the open documents here; it is dereferenced once it has been
    // found among them.
    if (!m_doc || std::find(open.begin(), open.end(), m_doc) == open.end()) {
        ShowMessage(u"Cannot access document");
        return;
    }
    libraryexports::RunContentsExport(*m_doc, m_frame);
}
