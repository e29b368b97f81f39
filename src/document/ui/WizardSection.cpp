/*
 * Collects the values and up to kRows instruments of a new section on a wizard page and builds the
 * section from them. Attach must come first, since it creates the section and the instrument
 * database that the handlers use. UpdateData moves values between controls and members,
 * SyncSection between members and section. An instrument row has a slot that holds either a
 * pointer into the database or its own copy, and OnDestroy turns the values and slots into the
 * final section.
 */
#include "document/ui/WizardSection.h"

#include "document/doc/PellarkDoc.h"
#include "document/ui/DocumentDialogs.h"
#include "framework/core/Prompt.h"
#include "framework/ui/QtStrings.h"
#include "model/score/Score.h"
#include "model/ui/InstrumentTuningDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox* Spin(QWidget* parent, int low, int high, const QString& name = {})
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(low, high);
    if (!name.isEmpty()) spin->setAccessibleName(name);
    return spin;
}

} // namespace

// The buttons that need an installed dialog are enabled or disabled once, here, so the dialogs
// must be installed before the page is created. The lists stay empty until FillInstrumentLists,
// because the database does not exist before Attach.
CWizardSection::CWizardSection() : CPropPageBg(369, kBitmapPattern)
{
    setWindowTitle("Section wizard");
    const DocumentDialogs& dialogs = InstalledDocumentDialogs();
    auto* layout = new QVBoxLayout(this);

    auto* texts = new QGridLayout;
    m_nameEdit = new QLineEdit(this);
    m_authorEdit = new QLineEdit(this);
    auto* nameLabel = new QLabel("Name:", this);
    auto* authorLabel = new QLabel("Author", this);
    nameLabel->setBuddy(m_nameEdit);
    authorLabel->setBuddy(m_authorEdit);
    auto* nameBlock = new QPushButton("...", this);
    auto* authorBlock = new QPushButton("...", this);
    nameBlock->setAccessibleName("Name settings");
    authorBlock->setAccessibleName("Author settings");
    nameBlock->setEnabled(bool(dialogs.editTextBlock));
    authorBlock->setEnabled(bool(dialogs.editTextBlock));
    connect(nameBlock, &QPushButton::clicked, this, [this] { OnEditName(); });
    connect(authorBlock, &QPushButton::clicked, this, [this] { OnEditAuthor(); });
    texts->addWidget(nameLabel, 0, 0);
    texts->addWidget(m_nameEdit, 0, 1);
    texts->addWidget(nameBlock, 0, 2);
    texts->addWidget(authorLabel, 1, 0);
    texts->addWidget(m_authorEdit, 1, 1);
    texts->addWidget(authorBlock, 1, 2);
    layout->addLayout(texts);

    auto* values = new QHBoxLayout;
    auto* key = new QGroupBox("Key", this);
    auto* keyForm = new QFormLayout(key);
    m_alterationsSpin = Spin(key, 0, 7);
    keyForm->addRow("Clef alterations", m_alterationsSpin);
    m_flat = new QRadioButton("Bemol", key);
    m_sharp = new QRadioButton("Sharp", key);
    auto* signs = new QHBoxLayout;
    signs->addWidget(m_flat);
    signs->addWidget(m_sharp);
    keyForm->addRow(signs);
    values->addWidget(key);

    auto* time = new QGroupBox("Time", this);
    auto* timeForm = new QFormLayout(time);
    auto* metre = new QHBoxLayout;
    m_numeratorSpin = Spin(time, 1, 32, "Signature");
    m_denominatorSpin = Spin(time, 1, 32, "Signature denominator");
    metre->addWidget(m_numeratorSpin);
    metre->addWidget(new QLabel("/", time));
    metre->addWidget(m_denominatorSpin);
    timeForm->addRow("Signature", metre);
    m_tempoSpin = Spin(time, 10, 200);
    timeForm->addRow("Tempo", m_tempoSpin);
    m_offsetSpin = Spin(time, -7, 10);
    m_offsetSpin->setSuffix(" mm");
    timeForm->addRow("L.Offset", m_offsetSpin);
    values->addWidget(time);

    auto* staves = new QGroupBox("Staves", this);
    auto* stavesForm = new QFormLayout(staves);
    m_perPageSpin = Spin(staves, 1, 30);
    stavesForm->addRow("per page", m_perPageSpin);
    m_pageSettings = new QPushButton("Page settings", staves);
    m_pageSettings->setEnabled(bool(dialogs.pageSettings));
    connect(m_pageSettings, &QPushButton::clicked, this, [this] { OnPageSettings(); });
    stavesForm->addRow(m_pageSettings);
    values->addWidget(staves);
    layout->addLayout(values);

    auto* instruments = new QGroupBox("Instruments", this);
    auto* grid = new QGridLayout(instruments);
    for (int row = 0; row < kRows; ++row) {
        const QString number = QString::number(row + 1);
        auto* label = new QLabel("Instrument " + number, instruments);
        auto* list = new QComboBox(instruments);
        label->setBuddy(list);
        m_lists[size_t(row)] = list;
        // This signal also fires when code changes the selection, so code that refills a list must
        // block it, or OnInstrumentChanged replaces the slot.
        connect(list, &QComboBox::currentIndexChanged, this, [this, row] { OnInstrumentChanged(row); });
        auto* edit = new QPushButton("Edit", instruments);
        edit->setAccessibleName("Edit instrument " + number);
        edit->setEnabled(bool(dialogs.instrumentSheet));
        connect(edit, &QPushButton::clicked, this, [this, row] { EditInstrument(row); });
        grid->addWidget(label, row, 0);
        grid->addWidget(list, row, 1);
        grid->addWidget(edit, row, 2);
        // The first row gets no Clear button, and ClearInstrument refuses row 0 as well.
        if (row > 0) {
            auto* clear = new QPushButton("Clear", instruments);
            clear->setAccessibleName("Clear instrument " + number);
            connect(clear, &QPushButton::clicked, this, [this, row] { ClearInstrument(row); });
            grid->addWidget(clear, row, 3);
        }
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(instruments, 1);

    auto* buttons = new QHBoxLayout;
    auto* database = new QPushButton("Instrument database", this);
    connect(database, &QPushButton::clicked, this, [this] { OnInstrumentDatabase(); });
    m_more = new QPushButton("More section options...", this);
    m_more->setEnabled(bool(dialogs.sectionProperties));
    connect(m_more, &QPushButton::clicked, this, [this] { OnMoreOptions(); });
    buttons->addWidget(database);
    buttons->addStretch(1);
    buttons->addWidget(m_more);
    layout->addLayout(buttons);
}

CWizardSection::~CWizardSection() = default;

// Without a document, or with one that has no sections, the new section starts empty.
// LoadInstruments comes last: the slots may still point into the previous database, and it clears
// them before they are read again.
void CWizardSection::Attach(CPellarkDoc* doc)
{
    m_doc = doc;
    if (doc && !doc->m_sections.IsEmpty()) {
        // A further section starts like the one the user is in.
        m_newSection = std::make_unique<CSystemArray>(doc->GetCurrentSection());
        m_newSection->AddSystem(0);
    } else {
        m_newSection = std::make_unique<CSystemArray>();
    }
    m_database = std::make_unique<CInstrumentTemplates>();
    m_database->LoadApplicationDatabase();
    LoadInstruments();
}

// LoadInstruments takes both the instruments and the page values from the new section. The lists
// are refilled only once the controls are initialised; before that the refill is left to
// OnSetActive.
void CWizardSection::ReplaceSection(std::unique_ptr<CSystemArray> section)
{
    m_newSection = std::move(section);
    LoadInstruments();
    if (Initialised()) FillInstrumentLists();
}

void CWizardSection::TakeControls()
{
    if (Initialised()) UpdateData(true);
}

// The slots get their own copies, so editing a row does not touch the section's definitions. Null
// definitions take no row: A, null, B fill rows 0 and 1. Definitions beyond kRows are not loaded.
void CWizardSection::LoadInstruments()
{
    for (Slot& slot : m_slots) slot.Clear();
    int row = 0;
    for (const CInstrumentDlg* d : m_newSection->m_definitions) {
        if (row == kRows) break;
        if (!d) continue;
        m_slots[size_t(row)].own = std::make_unique<CInstrumentDlg>();
        m_slots[size_t(row)].own->CopyFrom(*d);
        ++row;
    }
    SyncSection(true);
}

// With true the members are read from the section, with false they are written to it. Sign 0 means
// flats in both directions. Instruments are not written here; BuildSection does that.
void CWizardSection::SyncSection(bool fromSection)
{
    CSystemArray& s = *m_newSection;
    if (fromSection) {
        m_metreDenominator = s.m_metreDenominator;
        m_metreNumerator = s.m_metreNumerator;
        m_alterationSign = s.m_key.IsFlats() ? 0 : 1;
        m_leftOffset = s.m_leftOffset;
        m_clefAlterations = s.m_key.GetCount();
        m_name = s.m_titleBlock.m_text;
        m_author = s.m_authorBlock.m_text;
        m_tempo = s.TempoBpm();
        m_systemsPerPage = s.m_stavesPerPage;
        return;
    }
    s.m_metreDenominator = m_metreDenominator;
    s.m_metreNumerator = m_metreNumerator;
    s.m_key.Set(m_clefAlterations, m_alterationSign == 0);
    s.m_leftOffset = m_leftOffset;
    s.m_titleBlock.m_text = m_name;
    s.m_authorBlock.m_text = m_author;
    // The tempo sits in the low 12 bits and the higher bits are kept: 0x5064 with a tempo of 120
    // (0x078) becomes 0x5078.
    s.m_tempoWord = (s.m_tempoWord & ~DWORD(0xFFF)) | DWORD(m_tempo & 0xFFF);
    s.m_stavesPerPage = m_systemsPerPage;
}

const CInstrumentDlg* CWizardSection::SlotInstrument(int row) const
{
    return row >= 0 && row < kRows ? m_slots[size_t(row)].Get() : nullptr;
}

// With true the controls go to the members, with false the members to the controls. The second
// direction leaves the lists alone; FillInstrumentLists selects their entries.
void CWizardSection::UpdateData(bool save)
{
    if (save) {
        m_name = ToCString(m_nameEdit->text());
        m_author = ToCString(m_authorEdit->text());
        m_clefAlterations = m_alterationsSpin->value();
        m_alterationSign = m_sharp->isChecked() ? 1 : 0;
        m_metreNumerator = m_numeratorSpin->value();
        m_metreDenominator = m_denominatorSpin->value();
        m_tempo = m_tempoSpin->value();
        m_leftOffset = m_offsetSpin->value();
        m_systemsPerPage = m_perPageSpin->value();
        for (int row = 0; row < kRows; ++row) m_choices[size_t(row)] = m_lists[size_t(row)]->currentIndex();
        return;
    }
    m_nameEdit->setText(ToQString(m_name));
    m_authorEdit->setText(ToQString(m_author));
    // The spin boxes hold values within the page's ranges.
    m_alterationsSpin->setValue(m_clefAlterations);
    (m_alterationSign == 0 ? m_flat : m_sharp)->setChecked(true);
    m_numeratorSpin->setValue(m_metreNumerator);
    m_denominatorSpin->setValue(m_metreDenominator);
    m_tempoSpin->setValue(m_tempo);
    m_offsetSpin->setValue(m_leftOffset);
    m_perPageSpin->setValue(m_systemsPerPage);
}

void CWizardSection::FillInstrumentLists()
{
    UpdateData(false);
    const std::vector<CString> names = m_database->Names();
    for (int row = 0; row < kRows; ++row) {
        QComboBox* list = m_lists[size_t(row)];
        // Without the blocker, clear() and setCurrentIndex would run OnInstrumentChanged and
        // replace an instrument of the row's own with a preset.
        const QSignalBlocker quiet(list);
        list->clear();
        for (const CString& name : names)
            list->addItem(name.IsEmpty() ? QString("Unnamed instrument") : ToQString(name));
        int shown = -1;
        if (const CInstrumentDlg* d = m_slots[size_t(row)].Get()) {
            // The preset it came from, else one of the same name, else the
            // row's own entry: a filled row always shows a selection.
            for (int i = 0; i < m_database->GetSize() && shown < 0; ++i)
                if (m_database->GetAt(i) == d) shown = i;
            for (int i = 0; i < int(names.size()) && shown < 0; ++i)
                if (names[size_t(i)] == d->GetName()) shown = i;
            // The entry is only for show, as the slot keeps its own instrument. Row 1 with a
            // single name selects 0, and with no names the result is -1, no selection.
            if (shown < 0) shown = std::min(row, int(names.size()) - 1);
        }
        list->setCurrentIndex(shown);
    }
    // Takes the values back after the spin boxes have clamped them, so a section tempo of 240
    // becomes 200 in m_tempo, and m_choices gets the new selections.
    UpdateData(true);
}

void CWizardSection::OnInitDialog()
{
    CPropPageBg::OnInitDialog();
    UpdateData(false);
}

void CWizardSection::OnSetActive()
{
    FillInstrumentLists();
}

bool CWizardSection::OnKillActive()
{
    UpdateData(true);
    return true;
}

// Choosing an entry drops the row's own edited copy and points the slot into the database, which
// must stay alive as long as the slot is used. An index without a preset sets the choice to -1.
void CWizardSection::OnInstrumentChanged(int row)
{
    const int i = m_lists[size_t(row)]->currentIndex();
    Slot& slot = m_slots[size_t(row)];
    slot.Clear();
    slot.preset = m_database->GetAt(i);
    m_choices[size_t(row)] = slot.preset ? i : -1;
}

// The sheet edits a copy of the preset selected in the list, so the database entry stays as it is.
// The slot changes only when the sheet returns true; it then owns the copy and no longer points at
// a preset.
void CWizardSection::EditInstrument(int row)
{
    const int i = m_lists[size_t(row)]->currentIndex();
    const CInstrumentDlg* preset = m_database->GetAt(i);
    if (!preset) {
        ShowMessage(CString::Formatted("Instrument index invalid: %d", i));
        return;
    }
    const auto& sheet = InstalledDocumentDialogs().instrumentSheet;
    if (!sheet) return;
    auto copy = std::make_unique<CInstrumentDlg>();
    copy->CopyFrom(*preset);
    // The copy starts without a marked range of the preset's.
    copy->m_markStart = -1;
    copy->m_markEnd = 0;
    if (!sheet(this, *copy)) return;
    Slot& slot = m_slots[size_t(row)];
    slot.preset = nullptr;
    slot.own = std::move(copy);
}

void CWizardSection::ClearInstrument(int row)
{
    if (row <= 0 || row >= kRows) return;
    m_slots[size_t(row)].Clear();
    const QSignalBlocker quiet(m_lists[size_t(row)]);
    m_lists[size_t(row)]->setCurrentIndex(-1);
    m_choices[size_t(row)] = -1;
}

// The controls are taken first, because the final UpdateData(false) writes the members back and
// would lose typed values. field is m_name or m_author, so that call also brings in the text just
// typed before it goes to the block.
void CWizardSection::EditBlock(CString& field, bool title)
{
    const auto& edit = InstalledDocumentDialogs().editTextBlock;
    if (!edit) return;
    UpdateData(true);
    CTrackText& block = title ? m_newSection->m_titleBlock : m_newSection->m_authorBlock;
    block.m_text = field;
    edit(this, block);
    field = block.m_text;
    UpdateData(false);
}

void CWizardSection::OnEditName()
{
    EditBlock(m_name, true);
}

void CWizardSection::OnEditAuthor()
{
    EditBlock(m_author, false);
}

// The staves per page afterwards come from the document's page settings, even when the dialog
// changed nothing, and replace the number typed on this page.
void CWizardSection::OnPageSettings()
{
    const auto& run = InstalledDocumentDialogs().pageSettings;
    if (!run || !m_doc) return;
    UpdateData(true);
    run(this, *m_doc);
    m_systemsPerPage = m_doc->m_settings.m_pageSettings.m_systemsPerPage;
    m_newSection->m_stavesPerPage = m_systemsPerPage;
    UpdateData(false);
}

void CWizardSection::OnInstrumentDatabase()
{
    // The tuning of the database's first instrument, or a fresh one.
    CInstrumentDlg* first = m_database->GetAt(0);
    CInstrumentDlg none;
    CInstrumentDlg& instrument = first ? *first : none;
    InstrumentTuningDlg dialog(instrument.m_tab.GetTuning(), instrument.m_midi.m_program, this);
    dialog.exec();
}

// The section gets the page's values first, so the properties dialog starts from what the user
// sees. They are read back only when it returns true.
void CWizardSection::OnMoreOptions()
{
    const auto& run = InstalledDocumentDialogs().sectionProperties;
    if (!run || !m_doc) return;
    UpdateData(true);
    SyncSection(false);
    if (run(this, *m_newSection, *m_doc)) {
        SyncSection(true);
        UpdateData(false);
    }
}

// Fills the section with copies of the filled slots in row order; empty slots are skipped, so rows
// 0 and 2 give two definitions. SyncSection(false) must have run, since m_stavesPerPage decides
// how many systems are added: 6 gives six.
void CWizardSection::BuildSection()
{
    CSystemArray& s = *m_newSection;
    s.ClearAll();
    for (const Slot& slot : m_slots) {
        const CInstrumentDlg* from = slot.Get();
        if (!from) continue;
        auto* d = new CInstrumentDlg;
        d->CopyFrom(*from);
        for (int i = 0; i < d->GetStaffCount(); ++i) d->GetStaff(i)->m_spacingBelow = 3;
        d->m_pageSpacing = 3;
        d->LinkStaves();
        s.m_definitions.Add(d);
    }
    if (m_doc) m_doc->m_settings.m_pageSettings.m_systemsPerPage = m_systemsPerPage;
    for (int i = 0; i < s.m_stavesPerPage; ++i) s.AddSystem(0);
}

// Does nothing while there is no section, as before Attach. The order counts: the controls are
// read, the members go to the section, and BuildSection then uses its staves per page and the
// slots, which are cleared only after they have been copied.
void CWizardSection::OnDestroy()
{
    if (!m_newSection) return;
    m_newSection->ClearAll();
    UpdateData(true);
    SyncSection(false);
    BuildSection();
    for (Slot& slot : m_slots) slot.Clear();
}
