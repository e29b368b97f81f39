/*
 * Lets the user edit an instrument's MIDI values on a property page, with a second dialog for echo
 * and bourdon. The page works on its own copy: Exchange(true) loads it and fills the controls, and
 * Exchange(false) reads them back and stores the page's fields in the edited object. Echo and
 * bourdon take another path, since "Defaults" and the second dialog write them into the edited
 * object at once. The installer at the end hands the page to the instrument sheet, which decides
 * when it is stored.
 */
#include "midi/ui/MidiControlsDlg.h"

#include "midi/ui/PatchDialog.h"
#include "model/instruments/InstrumentPresets.h"
#include "model/ui/InstrumentSheet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QSlider* Slider(QWidget* parent, int minimum, int maximum, int tick)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(minimum, maximum);
    s->setTickInterval(tick);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

QSpinBox* Spin(QWidget* parent, int minimum, int maximum)
{
    auto* s = new QSpinBox(parent);
    s->setRange(minimum, maximum);
    return s;
}

QString ProgramName(int program)
{
    return QString::fromStdU16String(GeneralMidiProgramName(program));
}

// The row's member, whatever its width.
template <class T> auto Member(T MIDIControllers::*m)
{
    // The pair reads and writes a field as an int, so that one table can hold fields of different
    // types. The setter narrows without a check and relies on the control's range.
    return std::make_pair([m](const MIDIControllers& c) { return static_cast<int>(c.*m); },
                          [m](MIDIControllers& c, int v) { c.*m = static_cast<T>(v); });
}

} // namespace

// The dialog edits a copy, so cancelling it leaves the caller's values as they were.
CMoreMidiControlsDlg::CMoreMidiControlsDlg(const MIDIControllers& values, QWidget* parent)
    : CDialogBg(777, parent, kBitmapPattern, RGB(240, 240, 240)), m_values(values)
{
    setWindowTitle("Midi controllers");
    auto* layout = new QVBoxLayout(this);

    auto* echo = new QGroupBox("Echo ", this);
    auto* echoForm = new QFormLayout(echo);
    m_echoEnabled = new QCheckBox("Enable echo", echo);
    echoForm->addRow(m_echoEnabled);
    auto* patchRow = new QHBoxLayout;
    m_patch = new QLineEdit(echo);
    m_patch->setReadOnly(true);
    auto* patchButton = new QPushButton("...", echo);
    patchButton->setAccessibleName("Choose the echo patch");
    patchRow->addWidget(m_patch);
    patchRow->addWidget(patchButton);
    echoForm->addRow("Patch", patchRow);
    m_patch->setAccessibleName("Patch");
    m_echoVolume = Slider(echo, 0, 127, 8);
    echoForm->addRow("Volume", m_echoVolume);
    m_echoDelay = Slider(echo, 0, 12, 1);
    echoForm->addRow("Delay:", m_echoDelay);
    m_echoChannel = Spin(echo, 1, 16);
    echoForm->addRow("Channel", m_echoChannel);
    m_echoOctave = Spin(echo, -1, 1);
    echoForm->addRow("Octave", m_echoOctave);
    layout->addWidget(echo);

    auto* bourdon = new QGroupBox("Bourdon octaves", this);
    auto* bourdonForm = new QFormLayout(bourdon);
    m_octaveEnabled = new QCheckBox("Enable octave", bourdon);
    bourdonForm->addRow(m_octaveEnabled);
    m_beginString = Spin(bourdon, 0, 16);
    bourdonForm->addRow("Begin string:", m_beginString);
    m_velocity = Spin(bourdon, 0, 127);
    bourdonForm->addRow("Velocity:", m_velocity);
    m_delay = Spin(bourdon, 0, 64);
    bourdonForm->addRow("Delay", m_delay);
    m_bourdonChannel = Spin(bourdon, 0, 16);
    bourdonForm->addRow("Channel", m_bourdonChannel);
    m_bourdonChannel->setAccessibleName("Bourdon channel");
    m_echoChannel->setAccessibleName("Echo channel");
    m_delay->setAccessibleName("Bourdon delay");
    m_echoDelay->setAccessibleName("Echo delay");
    layout->addWidget(bourdon);
    AddOkCancel(layout);

    // The ranges are set above, before the values, and Qt pulls a value outside them to the
    // nearest end. A stored echo channel of 0 therefore shows as 1, and OK stores 1.
    m_echoEnabled->setChecked(m_values.m_echoEnabled != 0);
    m_patch->setText(ProgramName(m_values.m_echoProgram));
    m_echoVolume->setValue(m_values.m_echoVolume);
    m_echoDelay->setValue(m_values.m_echoDelay);
    m_echoChannel->setValue(m_values.m_echoChannel);
    m_echoOctave->setValue(m_values.m_echoOctave);
    m_octaveEnabled->setChecked(m_values.m_bourdonOctave != 0);
    m_beginString->setValue(m_values.m_bourdonBeginString);
    m_velocity->setValue(m_values.m_bourdonVelocity);
    m_delay->setValue(m_values.m_bourdonDelay);
    m_bourdonChannel->setValue(m_values.m_bourdonChannel);

    // The echo's patch is chosen without sounding it.
    connect(patchButton, &QPushButton::clicked, this, [this] {
        // The chooser gets a local copy, and nothing is taken over unless it reports a choice.
        BYTE program = m_values.m_echoProgram;
        CString name;
        if (CGM_PatchDlg::ChoosePatch(program, nullptr, name, this)) {
            // The patch goes straight into the dialog's copy, as its field is read-only and OnOK
            // does not read it back.
            m_values.m_echoProgram = program;
            m_patch->setText(ProgramName(program));
        }
    });
}

bool CMoreMidiControlsDlg::OnOK()
{
    m_values.m_echoEnabled = m_echoEnabled->isChecked() ? 1 : 0;
    m_values.m_echoVolume = static_cast<BYTE>(m_echoVolume->value());
    m_values.m_echoDelay = static_cast<BYTE>(m_echoDelay->value());
    m_values.m_echoChannel = static_cast<BYTE>(m_echoChannel->value());
    // The octave is signed, since -1 is among its choices.
    m_values.m_echoOctave = static_cast<std::int8_t>(m_echoOctave->value());
    m_values.m_bourdonOctave = m_octaveEnabled->isChecked() ? 1 : 0;
    m_values.m_bourdonBeginString = m_beginString->value();
    m_values.m_bourdonVelocity = m_velocity->value();
    m_values.m_bourdonDelay = m_delay->value();
    m_values.m_bourdonChannel = static_cast<BYTE>(m_bourdonChannel->value());
    return true;
}

bool EditMoreMidiControls(MIDIControllers& values, QWidget* parent)
{
    CMoreMidiControlsDlg dialog(values, parent);
    if (dialog.DoModal() != QDialog::Accepted) return false;
    const MIDIControllers& v = dialog.Values();
    // Only the fields this dialog edits are copied back. A control added to it needs a line here
    // as well as in the constructor and in OnOK, or its value is lost.
    values.m_echoEnabled = v.m_echoEnabled;
    values.m_echoProgram = v.m_echoProgram;
    values.m_echoVolume = v.m_echoVolume;
    values.m_echoDelay = v.m_echoDelay;
    values.m_echoChannel = v.m_echoChannel;
    values.m_echoOctave = v.m_echoOctave;
    values.m_bourdonOctave = v.m_bourdonOctave;
    values.m_bourdonBeginString = v.m_bourdonBeginString;
    values.m_bourdonVelocity = v.m_bourdonVelocity;
    values.m_bourdonDelay = v.m_bourdonDelay;
    values.m_bourdonChannel = v.m_bourdonChannel;
    return true;
}

// The page keeps the pointer and writes through it later, so the object must outlive the page.
// With a null pointer the page can be shown but loads and stores nothing.
MIDIControlsDlg::MIDIControlsDlg(MIDIControllers* edited) : CPropPageBg(720, kBitmapPattern), m_edited(edited)
{
    setWindowTitle("MIDI");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    auto* patchRow = new QHBoxLayout;
    m_patch = new QLineEdit(this);
    m_patch->setReadOnly(true);
    auto* patchButton = new QPushButton("...", this);
    patchButton->setAccessibleName("Choose the MIDI patch");
    patchRow->addWidget(m_patch);
    patchRow->addWidget(patchButton);
    top->addRow("MIDI Patch:", patchRow);
    m_patch->setAccessibleName("MIDI Patch");
    auto* transposeRow = new QHBoxLayout;
    m_transpose = Spin(this, -24, 24);
    m_transpose->setAccessibleName("Transpose by");
    transposeRow->addWidget(m_transpose);
    transposeRow->addWidget(new QLabel("half-steps", this));
    top->addRow("Transpose by:", transposeRow);
    layout->addLayout(top);

    struct Row {
        const char* label;
        int minimum, maximum, tick;
        std::pair<std::function<int(const MIDIControllers&)>, std::function<void(MIDIControllers&, int)>> member;
        bool hidden;
    };
    // The order here is the order on the page. A hidden row still gets its controls and takes part
    // in loading and storing, so its value also passes through the slider's range.
    const Row rows[] = {
        {"Volume", 0, 127, 8, Member(&MIDIControllers::m_volume), false},
        {"Pan position", 0, 127, 8, Member(&MIDIControllers::m_pan), false},
        {"Pressure", 0, 127, 8, Member(&MIDIControllers::m_pressure), false},
        {"Expression", 0, 127, 8, Member(&MIDIControllers::m_expression), false},
        {"Dynamic amplitude", 0, 100, 10, Member(&MIDIControllers::m_dynamicAmplitude), false},
        {"Bass/Treble", -64, 64, 8, Member(&MIDIControllers::m_bassTreble), false},
        {"Vibrato", 0, 127, 8, Member(&MIDIControllers::m_vibrato), false},
        {"Portamento ", 0, 127, 8, Member(&MIDIControllers::m_portamentoValue), false},
        {"Reverb", 0, 127, 8, Member(&MIDIControllers::m_reverb), false},
        {"Celeste", 0, 127, 8, Member(&MIDIControllers::m_celeste), false},
        {"Chorus", 0, 127, 8, Member(&MIDIControllers::m_chorus), false},
        {"Release", 0, 127, 8, Member(&MIDIControllers::m_release), true},
        {"Attack", 0, 127, 8, Member(&MIDIControllers::m_attack), true},
        {"Sustain", 0, 127, 8, Member(&MIDIControllers::m_sustain), false},
    };
    auto* grid = new QGridLayout;
    int line = 0;
    for (const Row& r : rows) {
        SliderRow row{r.minimum, r.maximum, r.tick, r.member.first, r.member.second};
        auto* label = new QLabel(r.label, this);
        row.slider = Slider(this, r.minimum, r.maximum, r.tick);
        row.edit = Spin(this, r.minimum, r.maximum);
        const QString name = QString(r.label).trimmed();
        row.slider->setAccessibleName(name);
        row.edit->setAccessibleName(name + " value");
        grid->addWidget(label, line, 0);
        grid->addWidget(row.slider, line, 1);
        grid->addWidget(row.edit, line, 2);
        if (QString(r.label) == "Dynamic amplitude") grid->addWidget(new QLabel("%", this), line, 3);
        for (QWidget* w :
             {static_cast<QWidget*>(label), static_cast<QWidget*>(row.slider), static_cast<QWidget*>(row.edit)})
            w->setVisible(!r.hidden);
        // The slider and its edit show one value.
        connect(row.slider, &QSlider::valueChanged, row.edit, &QSpinBox::setValue);
        // The two connections do not chase each other, because Qt sends valueChanged only when the
        // value really changes. Moving the slider to 70 sets the edit to 70, whose signal finds
        // the slider already there.
        connect(row.edit, qOverload<int>(&QSpinBox::valueChanged), row.slider, &QSlider::setValue);
        m_rows.push_back(std::move(row));
        ++line;
    }
    layout->addLayout(grid);

    const std::pair<const char*, BOOL MIDIControllers::*> checks[] = {
        {"Mute ", &MIDIControllers::m_mute},
        {"Monophonic", &MIDIControllers::m_monophonic},
        {"Play ornaments", &MIDIControllers::m_playOrnaments},
        {"Merge Voices to same channel", &MIDIControllers::m_mergeVoices},
        {"Softpedal", &MIDIControllers::m_softPedal},
        {"Hold pedal", &MIDIControllers::m_holdPedal},
        {"Portamento", &MIDIControllers::m_portamento},
    };
    auto* checkGrid = new QGridLayout;
    int n = 0;
    for (const auto& [text, member] : checks) {
        auto* box = new QCheckBox(text, this);
        // The portamento box would otherwise have the same accessible name as the portamento
        // slider.
        box->setAccessibleName(QString(text).trimmed() + (member == &MIDIControllers::m_portamento ? " switch" : ""));
        checkGrid->addWidget(box, n / 2, n % 2);
        m_checks.emplace_back(box, member);
        ++n;
    }
    layout->addLayout(checkGrid);
    auto* buttons = new QHBoxLayout;
    auto* defaults = new QPushButton("Defaults", this);
    auto* more = new QPushButton("Echo && Diapasons", this);
    more->setAccessibleName("Echo & Diapasons");
    buttons->addWidget(defaults);
    buttons->addWidget(more);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(patchButton, &QPushButton::clicked, this, [this] { OnChoosePatch(); });
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    connect(more, &QPushButton::clicked, this, [this] { OnEditMore(); });
}

void MIDIControlsDlg::OnInitDialog()
{
    CPropPageBg::OnInitDialog();
    // Loading waits until the base class has done its own initialising; before this call the
    // page's copy holds nothing of the edited object.
    Exchange(true);
}

void MIDIControlsDlg::Exchange(bool toPage)
{
    // Without an object there is nothing to exchange in either direction.
    if (!m_edited) return;
    if (toPage) {
        m_values.CopyFrom(*m_edited);
        ToControls();
        return;
    }
    FromControls();
    // Echo and bourdon values are the object's own: "Defaults" and the
    // more-controls dialog change them there.
    MIDIControllers& o = *m_edited;
    // The fields are stored one by one, because copying m_values whole would put the echo and
    // bourdon values from the time of loading over newer ones.
    o.m_program = m_values.m_program;
    o.m_patchName = m_values.m_patchName;
    o.m_transposition = m_values.m_transposition;
    // Each row copies its own field through its getter and setter, so a new slider needs only an
    // entry in the table.
    for (const SliderRow& r : m_rows) r.set(o, r.get(m_values));
    for (const auto& [box, member] : m_checks) o.*member = m_values.*member;
}

void MIDIControlsDlg::ToControls()
{
    m_patch->setText(ProgramName(m_values.m_program));
    m_transpose->setValue(m_values.m_transposition);
    // Setting the slider also moves the edit beside it through their connection. A stored value
    // outside the range is shown at its limit and saved that way: a bass/treble of 90 shows as 64,
    // and storing the page writes 64.
    for (const SliderRow& r : m_rows) r.slider->setValue(std::clamp(r.get(m_values), r.minimum, r.maximum));
    for (const auto& [box, member] : m_checks) box->setChecked(m_values.*member != 0);
}

void MIDIControlsDlg::FromControls()
{
    m_values.m_transposition = m_transpose->value();
    // Reading the slider is enough, as the edit always follows it. Program and patch name are not
    // read here, because the chooser puts them directly into m_values.
    for (const SliderRow& r : m_rows) r.set(m_values, r.slider->value());
    for (const auto& [box, member] : m_checks) m_values.*member = box->isChecked() ? 1 : 0;
}

void MIDIControlsDlg::OnChoosePatch()
{
    // The controls are read first, since ToControls below refills all of them from m_values and
    // would undo slider moves not yet taken over.
    FromControls();
    BYTE program = m_values.m_program;
    CString name;
    if (!CGM_PatchDlg::ChoosePatch(program, nullptr, name, this)) return;
    m_values.m_program = program;
    // Name and program are replaced together, so that the stored name keeps matching the patch.
    m_values.m_patchName = name;
    ToControls();
}

void MIDIControlsDlg::OnDefaults()
{
    // Starts from a fresh object, so a field not set below has whatever a new MIDIControllers
    // gives it. Of these, Exchange(false) stores only program, patch name, transposition, rows and
    // boxes.
    MIDIControllers d;
    d.m_volume = 120;
    d.m_expression = 100;
    d.m_pan = 64;
    d.m_pressure = 64;
    d.m_sustain = 8;
    d.m_reverb = 40;
    d.m_dynamicAmplitude = 10;
    // Programs count from 0, so 24 is the nylon-string guitar of General MIDI.
    d.m_program = 24;
    d.m_patchName = CString(GeneralMidiProgramName(24));
    d.m_playOrnaments = 1;
    // Switches and numbers need a loop each, since a pointer to a BOOL member and one to a LONG
    // member are different types.
    for (BOOL MIDIControllers::*m :
         {&MIDIControllers::m_mute, &MIDIControllers::m_monophonic, &MIDIControllers::m_mergeVoices,
          &MIDIControllers::m_softPedal, &MIDIControllers::m_holdPedal, &MIDIControllers::m_portamento})
        d.*m = 0;
    for (LONG MIDIControllers::*m :
         {&MIDIControllers::m_bassTreble, &MIDIControllers::m_celeste, &MIDIControllers::m_chorus,
          &MIDIControllers::m_release, &MIDIControllers::m_attack})
        d.*m = 0;
    d.m_vibrato = 0;
    d.m_portamentoValue = 0;
    d.m_transposition = 0;
    m_values = d;
    // These go into the edited object at once, while the values above wait in m_values until the
    // page is stored. Leaving the page without storing it does not bring the old echo and bourdon
    // values back.
    if (m_edited) {
        MIDIControllers& o = *m_edited;
        o.m_echoEnabled = 0;
        o.m_echoChannel = 10;
        o.m_echoDelay = 0;
        o.m_echoVolume = 0;
        o.m_echoProgram = 0;
        o.m_bourdonChannel = 0;
        o.m_bourdonDelay = 0;
        o.m_bourdonVelocity = 0;
        o.m_bourdonBeginString = 0;
        o.m_bourdonOctave = 0;
    }
    // Needed to show the new values; otherwise the next FromControls would read the old slider
    // positions over them.
    ToControls();
}

void MIDIControlsDlg::OnEditMore()
{
    // The dialog gets the edited object itself, so its OK takes effect without the page being
    // stored.
    if (m_edited) EditMoreMidiControls(*m_edited, this);
}

void InstallInstrumentSheetMidiPage()
{
    // The function runs each time a sheet asks for a MIDI page and makes a new one. Page and
    // callbacks refer to the same values, which must stay alive as long as they do.
    InstalledInstrumentSheetServices().midiPage = [](MIDIControllers& values) {
        auto* page = new MIDIControlsDlg(&values);
        InstrumentSheetPage sheetPage;
        sheetPage.page = page;
        sheetPage.accept = [page] {
            // A page that was never initialised has not loaded the object, and storing it would
            // overwrite good values with those of untouched controls.
            if (page->Initialised()) page->Exchange(false);
        };
        // The page's program counts as soon as it is chosen, before anything is stored; until the
        // page is initialised the object's own is given.
        sheetPage.program = [page, &values] { return page->Initialised() ? page->Program() : int(values.m_program); };
        return sheetPage;
    };
}
