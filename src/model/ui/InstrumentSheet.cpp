/*
 * Builds the instrument property sheet with its name, staves, tablature and pedal pages, and
 * smaller entry points that edit a tuning or a tablature instrument alone. EditInstrumentSheet
 * gives the pages references into one working copy; they load from it when initialised, write to
 * it when left, and it replaces the definition only after OK. The settings of the current staff
 * pass through shared page fields, so StoreStaffSettings must run before the current staff changes
 * and LoadStaffSettings after. Work outside the sheet goes through the installed services, and a
 * button whose service is not set is disabled.
 */
#include "model/ui/InstrumentSheet.h"

#include "framework/core/Prompt.h"
#include "framework/ui/QtStrings.h"
#include "model/instruments/InstrumentDlg.h"
#include "model/ui/FontChooser.h"
#include "model/ui/InstrumentTuningDlg.h"
#include "model/ui/TabFontsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

// The pages use an entry's position as the stored value, so reordering a list changes what
// existing instruments show; a new entry belongs at the end.
QComboBox* Combo(QWidget* parent, std::initializer_list<const char*> items)
{
    auto* c = new QComboBox(parent);
    for (const char* item : items) c->addItem(item);
    return c;
}

QSpinBox* Spin(QWidget* parent, int low, int high)
{
    auto* s = new QSpinBox(parent);
    s->setRange(low, high);
    return s;
}

QCheckBox* Check(QWidget* parent, const char* caption)
{
    return new QCheckBox(caption, parent);
}

void SetIndex(QComboBox* c, int index)
{
    // An index outside the list selects the nearest entry: 9 in a list of five becomes 4. The list
    // must already be filled, as the upper bound is count() - 1.
    c->setCurrentIndex(std::clamp(index, 0, c->count() - 1));
}

// A button whose service may be missing: disabled then.
template <class F> QPushButton* ServiceButton(QWidget* parent, const char* caption, bool available, F onClick)
{
    auto* b = new QPushButton(caption, parent);
    b->setEnabled(available);
    // With parent as the context object the connection ends when the page is destroyed, so the
    // handler cannot run on a dead page.
    QObject::connect(b, &QPushButton::clicked, parent, onClick);
    return b;
}

// The page fields of work from its stored values, staff as the shown staff.
void PrepareForPages(CInstrumentDlg& work, LONG staff)
{
    work.m_familyCopy = work.m_family;
    work.m_pageTransposition = work.m_key.m_transposition;
    work.m_workingFlag = 0;
    // An instrument without staves gets one, so the upper bound of the clamp below is at least 0
    // and there is a staff to load.
    if (work.GetStaffCount() == 0) work.AddStaff();
    work.m_currentStaff = std::clamp<LONG>(staff, 0, work.GetStaffCount() - 1);
    // Comes last because the settings are those of the staff just made current.
    work.LoadStaffSettings();
}

int Nibble(LONG value, int shift)
{
    // Takes four bits as a number from 0 to 15: from 0x5530, shift 4 gives 3 and shift 8 gives 5.
    return int((value >> shift) & 0xF);
}

} // namespace

InstrumentSheetServices& InstalledInstrumentSheetServices()
{
    // Created on the first call and shared from then on. Callers get a reference to the one set,
    // so installing a service means assigning to its member here.
    static InstrumentSheetServices services;
    return services;
}

// ---- The sheet ---------------------------------------------------------------

int EditInstrumentSheet(QWidget* parent, CInstrumentDlg& definition)
{
    // The pages edit a working copy: Cancel leaves the definition untouched.
    CInstrumentDlg work;
    work.CopyFrom(definition);
    PrepareForPages(work, definition.m_currentStaff);

    // Declared after work and therefore destroyed before it, which matters because the pages hold
    // references into work.
    CPropSheetBg sheet;
    sheet.SetTitle("Instrument properties");
    // setParent with the parent alone would reset the window flags and turn the sheet into a plain
    // child widget; passing its own flags keeps it a window.
    if (parent) sheet.setParent(parent, sheet.windowFlags());
    auto* staves = new CStavesPage(work);
    const InstrumentSheetServices& services = InstalledInstrumentSheetServices();
    // Without a MIDI service the page, program and accept members are tested as empty below, and
    // the patch number comes from the working copy instead.
    const InstrumentSheetPage midi = services.midiPage ? services.midiPage(work.m_midi) : InstrumentSheetPage{};
    // The tuning plays in the patch the MIDI page shows, chosen or not yet given back.
    auto* tablature = new TabInstrumentDlg(
        work.m_tab, [&work, midi] { return midi.program ? midi.program() : int(work.m_midi.m_program); });
    sheet.AddPage(new CInstrumentName(work));
    sheet.AddPage(staves);
    sheet.AddPage(tablature);
    if (midi.page) sheet.AddPage(midi.page);
    sheet.AddPage(new CPedalControl(work.m_pedals, work.m_tab));
    if (const auto& ornaments = services.ornamentPage) sheet.AddPage(ornaments(work));
    sheet.AddPage(new CTabFontsDlg(work.m_tab, work.m_notationFont, work.m_glyphPage.m_table));
    if (sheet.DoModal() != QDialog::Accepted) return 0;

    // The MIDI page gives its values back only here, so this has to come before work is copied to
    // the definition.
    if (midi.accept) midi.accept();
    // Two steps, in this order: the controls go to the page fields, then the page fields go to the
    // current staff. The other way round the staff would get the field values from before this
    // last store.
    staves->Store();
    work.StoreStaffSettings();
    work.m_tab.m_name = work.m_nameBlock.GetText();
    // This and the family below return the values that PrepareForPages had copied out for the
    // pages to edit.
    work.m_key.m_transposition = work.m_pageTransposition;
    // Clamped before the cast, since a BYTE would turn -1 into 255.
    work.m_family = BYTE(std::clamp<LONG>(work.m_familyCopy, 0, CInstrumentDlg::kFamilyCount - 1));
    work.m_tab.m_shortTimeSignatures = work.m_shortTimeSignatures;
    work.m_glyphPage.FillGlyphCodes();
    const LONG currentStaff = work.m_currentStaff;
    definition.CopyFrom(work);
    // Set after the copy, so the definition ends on the staff last shown whatever the copy did to
    // this field.
    definition.m_currentStaff = currentStaff;
    // Called on the definition itself, once its staves have been replaced.
    definition.LinkStaves();
    return 1;
}

int EditTuning(QWidget* parent, nTuning& tuning, int program)
{
    // The dialog gets the caller's tuning itself, not a copy. ChangeTuning therefore passes a
    // scratch tuning and takes it over only when the result is 1.
    InstrumentTuningDlg dialog(tuning, program, parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (!accepted) return 0;
    // The course count is settled first because the next line limits the lines by it: 6 lines
    // asked for with 4 courses become 4.
    tuning.SetCourseCount(tuning.CountCourses());
    tuning.SetLineCourses(std::min(dialog.Lines()->value(), tuning.GetCourseCount()));
    return 1;
}

int EditTabInstrumentProperties(QWidget* parent, CTabInstrument& instrument, int program)
{
    CTabInstrument copy;
    // CTabInstrument::Assign writes into its argument, so this fills copy from instrument.
    // nTuning::Assign, used in ChangeTuning, goes the other way and reads from its argument.
    instrument.Assign(copy);
    CPropSheetBg sheet;
    sheet.SetTitle("Tablature");
    if (parent) sheet.setParent(parent, sheet.windowFlags());
    auto* page = new TabInstrumentDlg(copy, [program] { return program; });
    sheet.AddPage(page);
    if (sheet.DoModal() != QDialog::Accepted) return 0;
    CTabInstrument::FixAcceptedSpacings(copy);
    copy.Assign(instrument);
    // The result tells whether the tuning changed, not whether the user pressed OK: other accepted
    // settings have been copied to the instrument even when it is 0. The page is asked while the
    // sheet still exists.
    return page->TuningChanged() ? 1 : 0;
}

// ---- "Name" ------------------------------------------------------------------

CInstrumentName::CInstrumentName(CInstrumentDlg& instrument)
    : CPropPageBg(1076, kBitmapPattern), m_instrument(instrument)
{
    setWindowTitle("Name");
    // The services are tested once, while the page is built, so they must be installed before the
    // sheet opens for their buttons to be enabled.
    const InstrumentSheetServices& services = InstalledInstrumentSheetServices();
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* nameRow = new QHBoxLayout;
    m_name = new QLineEdit(this);
    m_name->setReadOnly(true);
    m_name->setAccessibleName("Name");
    nameRow->addWidget(m_name, 1);
    QPushButton* edit = ServiceButton(this, "...", bool(services.editNameBlock), [this] { OnEditName(); });
    edit->setAccessibleName("Edit name");
    nameRow->addWidget(edit);
    form->addRow("Name:", nameRow);
    m_family = new QComboBox(this);
    // Added in number order, so the combo index is the family number and can be stored as it is.
    for (int i = 0; i < CInstrumentDlg::kFamilyCount; ++i) m_family->addItem(ToQString(CInstrumentDlg::FamilyName(i)));
    form->addRow("Family:", m_family);
    layout->addLayout(form);
    m_close = Check(this, "Close systems");
    m_shortSignatures = Check(this, "Short time signatures");
    m_barLines = Check(this, "Show barlines");
    m_hideOrnaments = Check(this, "Hide ornaments ");
    m_slanted = Check(this, "Slanted note beams");
    m_longStems = Check(this, "Long note stems");
    m_fingerings = Check(this, "Fingerings above note stems");
    for (QCheckBox* c : {m_close, m_shortSignatures, m_barLines, m_hideOrnaments, m_slanted, m_longStems, m_fingerings})
        layout->addWidget(c);
    auto* buttons = new QGridLayout;
    buttons->addWidget(ServiceButton(this, "Customize ornaments", bool(services.customizeOrnaments),
                                     [this] { OnCustomizeOrnaments(); }),
                       0, 0);
    buttons->addWidget(
        ServiceButton(this, "Add to current section", bool(services.addToCurrentSection), [this] { OnAddToSection(); }),
        0, 1);
    buttons->addWidget(ServiceButton(this, "View Database", bool(services.viewDatabase), [this] { OnViewDatabase(); }),
                       1, 0);
    buttons->addWidget(
        ServiceButton(this, "Add to database", bool(services.addToDatabase), [this] { OnAddToDatabase(); }), 1, 1);
    buttons->addWidget(
        ServiceButton(this, "Set as default instrument", bool(services.setAsDefault), [this] { OnSetAsDefault(); }), 2,
        0, 1, 2);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void CInstrumentName::OnInitDialog()
{
    CPropPageBg::OnInitDialog();
    CString name = m_instrument.GetName();
    // An instrument without a name of its own shows that of its tablature part. This fills the
    // field only and stores nothing.
    if (name.IsEmpty()) name = m_instrument.m_tab.m_name;
    m_name->setText(ToQString(name));
    SetIndex(m_family, m_instrument.m_familyCopy);
    m_close->setChecked(m_instrument.m_closeSystems != 0);
    m_shortSignatures->setChecked(m_instrument.m_shortTimeSignatures != 0);
    m_barLines->setChecked(m_instrument.m_showBarLines != 0);
    m_hideOrnaments->setChecked(m_instrument.m_hideOrnaments != 0);
    m_slanted->setChecked(m_instrument.m_slantedBeams != 0);
    m_longStems->setChecked(m_instrument.m_longStems != 0);
    m_fingerings->setChecked(m_instrument.m_fingeringsAbove != 0);
}

void CInstrumentName::TakeValues()
{
    // On a page that was never shown the controls hold no instrument values; storing them would
    // overwrite good settings with unchecked boxes.
    if (!Initialised()) return;
    m_instrument.m_showBarLines = m_barLines->isChecked();
    m_instrument.m_hideOrnaments = m_hideOrnaments->isChecked();
    m_instrument.m_familyCopy = m_family->currentIndex();
    // The close-systems value is also the spacing of new staves: keep a
    // value set elsewhere while the box stays checked.
    if (!m_close->isChecked())
        m_instrument.m_closeSystems = 0;
    else if (m_instrument.m_closeSystems == 0)
        m_instrument.m_closeSystems = 1;
    m_instrument.m_shortTimeSignatures = m_shortSignatures->isChecked();
    m_instrument.m_slantedBeams = m_slanted->isChecked();
    m_instrument.m_longStems = m_longStems->isChecked();
    m_instrument.m_fingeringsAbove = m_fingerings->isChecked() ? 1 : 0;
}

bool CInstrumentName::OnKillActive()
{
    // Leaving the page is never refused; it only moves the controls' values into the working copy.
    TakeValues();
    return true;
}

void CInstrumentName::OnEditName()
{
    const auto& edit = InstalledInstrumentSheetServices().editNameBlock;
    // The name field is read-only and follows the name block, so it is refreshed only after the
    // editor reports a change.
    if (edit && edit(this, m_instrument.m_nameBlock)) m_name->setText(ToQString(m_instrument.GetName()));
}

void CInstrumentName::OnSetAsDefault()
{
    if (ShowMessage(CString("Set this instrument as the application's default instrument?"), CString(), kPromptYesNo) !=
        kAnswerYes)
        return;
    // The service receives the working copy in mid-edit, so the values still held in the controls,
    // the page fields and the family copy are first written to where they are stored.
    // EditInstrumentSheet does the same after OK.
    TakeValues();
    if (m_instrument.GetStaffCount() > 0) m_instrument.StoreStaffSettings();
    m_instrument.m_family = BYTE(std::clamp<LONG>(m_instrument.m_familyCopy, 0, CInstrumentDlg::kFamilyCount - 1));
    if (const auto& set = InstalledInstrumentSheetServices().setAsDefault) set(m_instrument);
}

void CInstrumentName::OnAddToSection()
{
    TakeValues();
    // Puts the page fields back into the current staff, which an instrument without staves does
    // not have.
    if (m_instrument.GetStaffCount() > 0) m_instrument.StoreStaffSettings();
    if (const auto& add = InstalledInstrumentSheetServices().addToCurrentSection) add(m_instrument);
}

void CInstrumentName::OnViewDatabase()
{
    const auto& view = InstalledInstrumentSheetServices().viewDatabase;
    // The service changes m_instrument in place. When it reports no choice the pages keep their
    // contents.
    if (!view || !view(this, m_instrument)) return;
    // Every page shown so far still holds the old definition's values and
    // would write them over the chosen one: they show the chosen one.
    PrepareForPages(m_instrument, 0);
    // Inside a sheet every page is reloaded, this one included; used on its own, the page loads
    // just itself.
    if (CPropSheetBg* sheet = Sheet())
        for (int i = 0; i < sheet->GetPageCount(); ++i) sheet->GetPage(i)->Reload();
    else
        OnInitDialog();
}

void CInstrumentName::OnAddToDatabase()
{
    TakeValues();
    if (const auto& add = InstalledInstrumentSheetServices().addToDatabase) add(this, m_instrument);
}

void CInstrumentName::OnCustomizeOrnaments()
{
    if (const auto& customize = InstalledInstrumentSheetServices().customizeOrnaments) customize(this, m_instrument);
}

// ---- "Staves" ----------------------------------------------------------------

CStavesPage::CStavesPage(CInstrumentDlg& instrument) : CPropPageBg(661, kBitmapPattern), m_instrument(instrument)
{
    setWindowTitle("Staves");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_preset = Combo(this, {"Tablature", "Guitar G8 clef staff", "Single voice - G clef", "Single voice - F clef",
                            "Single voice - C clef", "Grand staff", "Tablature + grand staff",
                            "Tablature + guitar staff", "Theorbo grand staff (G8+F clefs)"});
    // A preset is an action and not a stored property, so the list starts with nothing selected.
    m_preset->setCurrentIndex(-1);
    form->addRow("Select preset definition:", m_preset);
    layout->addLayout(form);
    m_tabs = new QTabBar(this);
    m_tabs->setAccessibleName("Staves");
    m_tabs->setShape(QTabBar::RoundedNorth);
    layout->addWidget(m_tabs);
    auto* staff = new QFormLayout;
    m_notation = Combo(this, {"Staff notation", "Tablature"});
    staff->addRow("Notation:", m_notation);
    m_clef = Combo(this, {"G8 clef", "G clef", "F clef", "C clef"});
    staff->addRow("Clef:", m_clef);
    m_clefStyle = Combo(this, {"Modern", "Baroque", "Renaissance"});
    staff->addRow("Clef style:", m_clefStyle);
    m_notesStyle = Combo(this, {"Regular", "Handwriting", "Square notes"});
    staff->addRow("Notes style:", m_notesStyle);
    m_voices = Combo(this, {"Upper voice", "Lower voice", "Both voices"});
    staff->addRow("Voices:", m_voices);
    m_spacing = Spin(this, 0, 15);
    staff->addRow("Spacing below staff:", m_spacing);
    m_raise = Spin(this, -8, 8);
    staff->addRow("Raise clef by:", m_raise);
    m_transpose = Spin(this, -12, 12);
    staff->addRow("Transpose by:", m_transpose);
    layout->addLayout(staff);
    m_flagDirection = Check(this, "Bottom note sets flag direction");
    m_hideMeta = Check(this, "Hide meta-events");
    layout->addWidget(m_flagDirection);
    layout->addWidget(m_hideMeta);
    layout->addStretch(1);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
    // activated comes only from the user and also when the same entry is picked again, so a preset
    // can be applied a second time; currentIndexChanged would stay silent then.
    connect(m_preset, qOverload<int>(&QComboBox::activated), this, [this](int index) { OnPreset(index); });
    // Every change goes to the page fields at once, so they are already up to date when another
    // staff tab is chosen.
    for (QComboBox* c : {m_notation, m_clef, m_clefStyle, m_notesStyle, m_voices})
        connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { StoreFields(); });
    for (QSpinBox* s : {m_spacing, m_raise, m_transpose})
        connect(s, qOverload<int>(&QSpinBox::valueChanged), this, [this] { StoreFields(); });
    for (QCheckBox* c : {m_flagDirection, m_hideMeta}) connect(c, &QCheckBox::toggled, this, [this] { StoreFields(); });
}

void CStavesPage::OnInitDialog()
{
    CPropPageBg::OnInitDialog();
    FillTabs();
}

void CStavesPage::FillTabs()
{
    // Removing and adding tabs emits currentChanged. Without the flag OnTabChanged would store
    // settings and move the current staff while the tabs are being rebuilt.
    m_loading = true;
    while (m_tabs->count() > 0) m_tabs->removeTab(0);
    for (int i = 0; i < m_instrument.GetStaffCount(); ++i) m_tabs->addTab(QString("Staff %1").arg(i + 1));
    m_tabs->setCurrentIndex(m_instrument.m_currentStaff);
    // Cleared before the call because LoadFields sets and clears the same flag itself; it does not
    // nest.
    m_loading = false;
    LoadFields();
}

void CStavesPage::LoadFields()
{
    // Each setter below can emit a change signal, and StoreFields would then write controls not
    // yet loaded over the instrument's values.
    m_loading = true;
    SetIndex(m_notation, m_instrument.m_pageNotationMode);
    SetIndex(m_clef, m_instrument.m_pageClef);
    SetIndex(m_clefStyle, m_instrument.m_pageClefStyle);
    SetIndex(m_notesStyle, m_instrument.m_notesStyle);
    // A stored 3 is shown as the last entry, index 2. While that stays selected StoreFields keeps
    // the 3; choosing index 0 or 1 replaces it.
    SetIndex(m_voices, m_instrument.m_pageVoices);
    m_spacing->setValue(m_instrument.m_pageSpacing);
    m_raise->setValue(m_instrument.m_raiseClef);
    m_transpose->setValue(m_instrument.m_pageTransposition);
    m_flagDirection->setChecked(m_instrument.m_pageFlagDirection != 0);
    m_hideMeta->setChecked(m_instrument.m_hideMetaEvents != 0);
    m_loading = false;
}

void CStavesPage::StoreFields()
{
    // Ignores signals raised by loading, and calls made before the page has been initialised, when
    // the controls hold no instrument values.
    if (m_loading || !Initialised()) return;
    m_instrument.m_pageNotationMode = m_notation->currentIndex();
    m_instrument.m_pageClef = m_clef->currentIndex();
    m_instrument.m_pageClefStyle = m_clefStyle->currentIndex();
    m_instrument.m_notesStyle = m_notesStyle->currentIndex();
    // A voices value the list has no entry for (3) stays as it was.
    if (m_instrument.m_pageVoices < m_voices->count() || m_voices->currentIndex() != m_voices->count() - 1)
        m_instrument.m_pageVoices = m_voices->currentIndex();
    m_instrument.m_pageSpacing = m_spacing->value();
    m_instrument.m_raiseClef = m_raise->value();
    m_instrument.m_pageTransposition = m_transpose->value();
    m_instrument.m_pageFlagDirection = m_flagDirection->isChecked();
    m_instrument.m_hideMetaEvents = m_hideMeta->isChecked();
}

void CStavesPage::Store()
{
    // Lets EditInstrumentSheet collect the fields after OK. If the page was never opened this does
    // nothing and the loaded page fields stand.
    StoreFields();
}

bool CStavesPage::OnKillActive()
{
    StoreFields();
    return true;
}

void CStavesPage::OnTabChanged(int index)
{
    // Besides rebuilds, this filters the index -1 that a tab bar reports when it has no tabs.
    if (m_loading || index < 0 || index >= m_instrument.GetStaffCount()) return;
    // Going from staff 0 to staff 1, the page fields are saved to staff 0 while it is still
    // current; only then does the index move and staff 1 fill the fields. Changing the order would
    // give one staff the other's settings.
    m_instrument.StoreStaffSettings();
    m_instrument.m_currentStaff = index;
    m_instrument.LoadStaffSettings();
    LoadFields();
}

void CStavesPage::OnPreset(int index)
{
    m_instrument.m_pagePreset = index;
    m_instrument.ApplyStaffPreset(index);
    // The page fields are read again before FillTabs shows them. FillTabs also rebuilds the tabs,
    // so their number matches the staves after the preset.
    m_instrument.LoadStaffSettings();
    FillTabs();
}

// ---- "Tablature" -------------------------------------------------------------

TabInstrumentDlg::TabInstrumentDlg(CTabInstrument& instrument, std::function<int()> program)
    : CPropPageBg(683, kBitmapPattern), m_instrument(instrument), m_program(std::move(program))
{
    setWindowTitle("Tablature");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* tuningRow = new QHBoxLayout;
    m_tuning = new QLineEdit("GDAFCGF", this);
    m_tuning->setMaxLength(50);
    m_tuning->setAccessibleName("Tuning");
    tuningRow->addWidget(m_tuning, 1);
    auto* change = new QPushButton("Change tuning", this);
    connect(change, &QPushButton::clicked, this, [this] { ChangeTuning(); });
    tuningRow->addWidget(change);
    const auto& editAlfabeto = InstalledInstrumentSheetServices().editAlfabeto;
    // The button state is fixed now, but the service is fetched again at the click and tested
    // there too.
    tuningRow->addWidget(ServiceButton(this, "Edit alfabeto", bool(editAlfabeto), [this] {
        if (const auto& edit = InstalledInstrumentSheetServices().editAlfabeto) edit(this, m_instrument);
    }));
    form->addRow("Tuning:", tuningRow);
    m_style = Combo(this, {"French", "Modern", "Italian", "Mixed", "Percussion"});
    form->addRow("Tablature style:", m_style);
    auto* flagsRow = new QHBoxLayout;
    m_flags = Combo(this, {"English", "Italian", "Modern", "Wendolm", "Sorvane", "Hollin", "Pradine", "Thick English",
                           "Lumbek", "Baroque", "Ostrel"});
    m_flags->setAccessibleName("Tablature flags");
    flagsRow->addWidget(m_flags, 1);
    m_flagSwitch = new QCheckBox(this);
    m_flagSwitch->setAccessibleName("Flag option");
    flagsRow->addWidget(m_flagSwitch);
    form->addRow("Tablature flags:", flagsRow);
    m_groups = Combo(
        this, {"Individual flags", "Lute beams", "Guitar beams", "Hide all flags", "Beamed groups", "Baroque groups"});
    form->addRow("Flag groups:", m_groups);
    m_frets = Combo(this, {"Chromatic", "Dulcimer 1"});
    form->addRow("Frets scale type:", m_frets);
    auto* spacingRow = new QHBoxLayout;
    m_lineSpacing = new QSlider(Qt::Horizontal, this);
    m_lineSpacing->setRange(15, 50);
    m_lineSpacing->setTickInterval(3);
    m_lineSpacing->setTickPosition(QSlider::TicksBelow);
    m_lineSpacing->setAccessibleName("Vertical line spacing");
    // The box takes a wider range than the slider beside it, and StoreToInstrument reads the box,
    // so spacings outside 15..50 remain possible.
    m_lineSpacingEdit = Spin(this, 0, 999);
    m_lineSpacingEdit->setAccessibleName("Vertical line spacing x0.10mm");
    spacingRow->addWidget(m_lineSpacing, 1);
    spacingRow->addWidget(m_lineSpacingEdit);
    spacingRow->addWidget(new QLabel("x0.10mm", this));
    form->addRow("Vertical line spacing ", spacingRow);
    m_signatureSize = new QSlider(Qt::Horizontal, this);
    m_signatureSize->setRange(50, 120);
    m_signatureSize->setTickInterval(10);
    m_signatureSize->setTickPosition(QSlider::TicksBelow);
    form->addRow("Time signature size:", m_signatureSize);
    m_diapasons = Combo(this, {"Straight", "Curved", "Scaled to font", "Thicker", "Stretched", "Wavy", "Round"});
    form->addRow("Diapason styles: ", m_diapasons);
    m_flagsDistance = Spin(this, 0, 12);
    form->addRow("Flags distance from staff: ", m_flagsDistance);
    m_diapasonsDistance = Spin(this, 0, 12);
    form->addRow("Diapasons distance from staff: ", m_diapasonsDistance);
    auto* glyphs = new QGroupBox("Tablature glyphs adjustment", this);
    auto* glyphForm = new QFormLayout(glyphs);
    m_letters = Spin(glyphs, -5, 5);
    glyphForm->addRow("Letters: ", m_letters);
    m_numbers = Spin(glyphs, -5, 5);
    glyphForm->addRow("Numbers: ", m_numbers);
    layout->addLayout(form);
    layout->addWidget(glyphs);
    auto* checks = new QGridLayout;
    m_noGroupNumbers = Check(this, "No flag group numbers");
    m_printTuning = Check(this, "Print tuning on staff");
    m_onLines = Check(this, "Draw on lines");
    m_opaque = Check(this, "Draw opaque");
    m_colouredOrnaments = Check(this, "Colored ornaments");
    m_firstFlags = Check(this, "Show first flags of bar");
    m_allFlags = Check(this, "Show all flags");
    m_alfabeto = Check(this, "Show alfabeto symbols");
    m_strumming = Check(this, "Baroque guitar strumming");
    m_baroqueRests = Check(this, "Baroque rests");
    int i = 0;
    for (QCheckBox* c : {m_noGroupNumbers, m_printTuning, m_onLines, m_opaque, m_colouredOrnaments, m_firstFlags,
                         m_allFlags, m_alfabeto, m_strumming, m_baroqueRests}) {
        // Fills two columns row by row: the sixth box, i = 5, lands in row 2, column 1.
        checks->addWidget(c, i / 2, i % 2);
        ++i;
    }
    layout->addLayout(checks);
    auto* signatureFont = new QPushButton("Signature font", this);
    // Changes the font of the page's instrument directly after OK in the font dialog, without
    // waiting for StoreToInstrument.
    connect(signatureFont, &QPushButton::clicked, this, [this] { ChooseFont(m_instrument.m_textFont, this); });
    layout->addWidget(signatureFont);

    // The link runs one way. Typing 80 in the box leaves the slider alone, which could not show it
    // and would otherwise force the value back to 50.
    connect(m_lineSpacing, &QSlider::valueChanged, m_lineSpacingEdit, &QSpinBox::setValue);
}

void TabInstrumentDlg::OnInitDialog()
{
    CPropPageBg::OnInitDialog();
    LoadFromInstrument();
}

void TabInstrumentDlg::LoadFromInstrument()
{
    const CTabInstrument& t = m_instrument;
    m_tuning->setText(ToQString(t.m_tuningText));
    SetIndex(m_style, t.m_style);
    SetIndex(m_flags, t.m_flagStyle);
    m_flagSwitch->setChecked(t.m_flagOptionB != 0);
    // Bits 0 and 1 hold the first four choices, bits 4 to 6 the later ones, and 0x80 the group
    // number switch. A stored 0xA0 has high = 2, so it shows entry 5, "Baroque groups", with the
    // numbers switched off; 16 has high = 1 and shows entry 4.
    const int high = int((t.m_flagGrouping >> 4) & 7);
    SetIndex(m_groups, int(t.m_flagGrouping & 3) + (high > 0 ? high + 3 : 0));
    m_noGroupNumbers->setChecked((t.m_flagGrouping & 0x80) != 0);
    SetIndex(m_frets, t.m_fretScale);
    m_lineSpacing->setValue(t.GetLineSpacing());
    // Has to follow the slider, whose signal writes its limited value into the box: for a spacing
    // of 60 the slider stops at 50 and sets the box to 50, and this line restores 60.
    m_lineSpacingEdit->setValue(t.GetLineSpacing());
    m_signatureSize->setValue(t.m_timeSignatureSize);
    m_printTuning->setChecked(t.m_printTuning != 0);
    m_onLines->setChecked(t.m_drawOnLines != 0);
    m_opaque->setChecked((t.m_drawOpaque & 1) != 0);
    m_colouredOrnaments->setChecked(t.m_colouredOrnaments != 0);
    m_firstFlags->setChecked(t.m_showFirstFlags != 0);
    m_allFlags->setChecked(t.m_showAllFlags != 0);
    m_alfabeto->setChecked(t.m_alfabeto.m_switch != 0);
    SetIndex(m_diapasons, t.m_diapasonStyle);
    m_strumming->setChecked((t.m_baroqueOptions & 1) != 0);
    m_baroqueRests->setChecked((t.m_baroqueOptions & 2) != 0);
    // Four settings share one number, four bits each from the lowest up. Letters and numbers are
    // stored with 5 added so they are never negative: 0 stands for -5 and 5 for no adjustment.
    m_flagsDistance->setValue(Nibble(t.m_staffOffsets, 0));
    m_diapasonsDistance->setValue(Nibble(t.m_staffOffsets, 4));
    m_letters->setValue(Nibble(t.m_staffOffsets, 8) - 5);
    m_numbers->setValue(Nibble(t.m_staffOffsets, 12) - 5);
    // From here on the controls reflect the instrument, and StoreToInstrument may write them back.
    m_loaded = true;
}

void TabInstrumentDlg::StoreToInstrument()
{
    if (!m_loaded) return;
    CTabInstrument& t = m_instrument;
    const CString typed = ToCString(m_tuning->text());
    // The tuning is set from text only if the text differs. Afterwards the field shows the text
    // the instrument holds, which need not be what was typed.
    if (typed != t.m_tuningText) {
        t.SetTuningText(typed);
        m_tuning->setText(ToQString(t.m_tuningText));
    }
    t.m_style = m_style->currentIndex();
    t.m_flagStyle = m_flags->currentIndex();
    t.m_flagOptionB = m_flagSwitch->isChecked();
    const int group = m_groups->currentIndex();
    // Reverses the decoding in LoadFromInstrument: entries 0 to 3 are stored as they are, 4 as 16
    // and 5 as 32. Entry 5 with the numbers switched off gives 32 + 128 = 160, which is 0xA0.
    t.m_flagGrouping = (group <= 3 ? group : group == 4 ? 16 : 32) | (m_noGroupNumbers->isChecked() ? 0x80 : 0);
    t.m_fretScale = m_frets->currentIndex();
    // The page shows only the line spacing, so the second spacing is passed back unchanged.
    t.SetSpacings(t.GetSecondSpacing(), m_lineSpacingEdit->value());
    t.m_timeSignatureSize = m_signatureSize->value();
    t.m_printTuning = m_printTuning->isChecked();
    t.m_drawOnLines = m_onLines->isChecked();
    // Only bit 0 belongs to the check box; the other bits keep their values.
    t.m_drawOpaque = WORD((t.m_drawOpaque & ~1u) | (m_opaque->isChecked() ? 1u : 0u));
    t.m_colouredOrnaments = m_colouredOrnaments->isChecked();
    t.m_showFirstFlags = m_firstFlags->isChecked();
    t.m_showAllFlags = m_allFlags->isChecked();
    t.m_alfabeto.m_switch = m_alfabeto->isChecked();
    t.m_diapasonStyle = m_diapasons->currentIndex();
    t.m_baroqueOptions = (m_strumming->isChecked() ? 1 : 0) | (m_baroqueRests->isChecked() ? 2 : 0);
    // Flags 3, diapasons 2, letters 1 and numbers -5 give 3 + 32 + 1536 + 0 = 1571, or 0x623. The
    // spin box ranges keep each part between 0 and 12, so none spills into its neighbour's four
    // bits.
    t.m_staffOffsets = LONG(m_flagsDistance->value() | m_diapasonsDistance->value() << 4 |
                            (m_letters->value() + 5) << 8 | (m_numbers->value() + 5) << 12);
}

bool TabInstrumentDlg::OnKillActive()
{
    StoreToInstrument();
    return true;
}

void TabInstrumentDlg::ChangeTuning()
{
    // A tuning typed but not yet taken is what the tuning dialog starts from.
    const CString typed = ToCString(m_tuning->text());
    if (typed != m_instrument.m_tuningText) m_instrument.SetTuningText(typed);
    // EditTuning works on this scratch tuning, so a cancelled dialog leaves the instrument's
    // tuning as it was.
    nTuning work;
    work.Assign(m_instrument.m_tuning);
    if (!EditTuning(this, work, m_program ? m_program() : 0)) return;
    m_tuningChanged = true;
    m_instrument.m_tuning.Assign(work);
    // The text is rebuilt from the new tuning and shown, so that StoreToInstrument later finds
    // field and text equal and does not set the tuning again from an older text.
    m_instrument.m_tuningText = m_instrument.m_tuning.Format();
    m_tuning->setText(ToQString(m_instrument.m_tuningText));
}

// ---- "Pedals" ----------------------------------------------------------------

CPedalControl::CPedalControl(CPedalArray& pedals, CTabInstrument& instrument)
    : CPropPageBg(357, kBitmapPattern), m_pedals(pedals), m_instrument(instrument)
{
    setWindowTitle("Pedals");
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabBar(this);
    m_tabs->setAccessibleName("Pedals");
    for (int i = 0; i < CPedalArray::kPedals; ++i)
        m_tabs->addTab(QString::fromUtf16(reinterpret_cast<const char16_t*>(CPedalArray::PedalLabel(i))));
    layout->addWidget(m_tabs);
    m_strings = new QTreeWidget(this);
    m_strings->setAccessibleName("Strings");
    m_strings->setRootIsDecorated(false);
    m_strings->setHeaderLabels({"String", "Tuning", "Note"});
    m_strings->setColumnWidth(0, 100);
    m_strings->setColumnWidth(1, 80);
    m_strings->setColumnWidth(2, 80);
    layout->addWidget(m_strings, 1);
    auto* form = new QFormLayout;
    m_persistent = Check(this, "Persistent");
    form->addRow(m_persistent);
    m_halfSteps = Spin(this, -12, 12);
    form->addRow("String action", m_halfSteps);
    m_caption = new QLineEdit(this);
    form->addRow("Caption", m_caption);
    layout->addLayout(form);
    auto* colourRow = new QHBoxLayout;
    m_sample = new QLabel("  0 1 2 3 4 5   ", this);
    m_sample->setAutoFillBackground(true);
    colourRow->addWidget(m_sample);
    auto* colour = new QPushButton("Tablature text color", this);
    connect(colour, &QPushButton::clicked, this, [this] { OnColour(); });
    colourRow->addWidget(colour);
    layout->addLayout(colourRow);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // Tab signals that arrive before the page is initialised are dropped, as the controls hold
        // no pedal yet and would be stored over one.
        if (!Initialised() || index < 0 || index == m_current) return;
        // StorePedal writes to the pedal numbered m_current, so it must run before that number
        // moves to the new tab.
        StorePedal();
        m_current = index;
        LoadPedal();
    });
}

void CPedalControl::OnInitDialog()
{
    CPropPageBg::OnInitDialog();
    // The course count is taken from the instrument whenever the page is initialised, and the list
    // is built anew to match it.
    m_pedals.m_stringCount = m_instrument.GetCourseCount();
    m_strings->clear();
    for (int i = 0; i < m_pedals.m_stringCount; ++i) {
        auto* item = new QTreeWidgetItem(m_strings);
        item->setText(0, QString("String %1").arg(i + 1));
        item->setText(1, QString::number(m_instrument.GetTuning().GetOpenMidi(i)));
        item->setText(2, ToQString(m_instrument.GetCoursePitchName(i)));
        item->setTextAlignment(1, Qt::AlignRight);
        item->setTextAlignment(2, Qt::AlignRight);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Giving the item a check state is what makes the check box appear; the flag above only
        // lets the user change it. LoadPedal sets the real state.
        item->setCheckState(0, Qt::Unchecked);
    }
    m_tabs->setCurrentIndex(m_current);
    // Called directly because the tab handler ignores a change to the pedal that is already
    // current.
    LoadPedal();
}

void CPedalControl::LoadPedal()
{
    const CPedal* p = m_pedals.GetAt(m_current);
    if (!p) return;
    m_persistent->setChecked(p->m_persistent != 0);
    m_halfSteps->setValue(p->m_halfSteps);
    m_caption->setText(ToQString(p->m_caption));
    for (int i = 0; i < m_strings->topLevelItemCount(); ++i)
        m_strings->topLevelItem(i)->setCheckState(0, p->AffectsString(i) ? Qt::Checked : Qt::Unchecked);
    ShowColour();
}

void CPedalControl::StorePedal()
{
    // Before initialisation the string list is empty and the fields blank, and storing them would
    // wipe the pedal's caption and action.
    if (!Initialised()) return;
    CPedal* p = m_pedals.GetAt(m_current);
    if (!p) return;
    p->m_persistent = m_persistent->isChecked();
    p->m_halfSteps = m_halfSteps->value();
    p->m_caption = ToCString(m_caption->text());
    // Strings the page does not list keep their bits.
    DWORD mask =
        m_strings->topLevelItemCount() >= 32 ? 0 : p->m_stringMask & ~((1u << m_strings->topLevelItemCount()) - 1);
    // With 7 strings listed, the mask above has dropped bits 0 to 6, and each checked string sets
    // its own again. The mask has 32 bits and a shift by 32 is undefined, so longer lists start
    // from 0 and strings beyond the first 32 are not stored.
    for (int i = 0; i < m_strings->topLevelItemCount() && i < 32; ++i)
        if (m_strings->topLevelItem(i)->checkState(0) == Qt::Checked) mask |= 1u << i;
    p->m_stringMask = mask;
    ShowColour();
}

void CPedalControl::ShowColour()
{
    const CPedal* p = m_pedals.GetAt(m_current);
    if (!p) return;
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::WindowText, QColor(GetRValue(p->m_color), GetGValue(p->m_color), GetBValue(p->m_color)));
    palette.setColor(QPalette::Window, QColor(0xfa, 0xfa, 0xfa));
    m_sample->setPalette(palette);
}

void CPedalControl::OnColour()
{
    CPedal* p = m_pedals.GetAt(m_current);
    if (!p) return;
    COLORREF chosen = p->m_color;
    // The colour goes straight to the pedal, since no control holds it for StorePedal to read. A
    // cancelled choice changes only the local copy.
    if (PickColour(chosen, this)) p->m_color = chosen;
    ShowColour();
}

bool CPedalControl::OnKillActive()
{
    StorePedal();
    return true;
}

void CPedalControl::OnDestroy()
{
    // Stores the shown pedal when the page is destroyed as well. After OnKillActive this repeats
    // the same values, so the order of the two does not matter.
    StorePedal();
}
