#pragma once
// "Instrument tuning": the courses of a tuning, its text, the number of
// tablature lines, the standard tunings, and PLAY and Stop through the shared
// preview player. The dialog edits the tuning it is given; the caller hands
// it a copy and takes the copy back when the dialog is accepted.
#include "framework/ui/DialogBase.h"

#include <array>

class nTuning;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class InstrumentTuningDlg : public CDialogBg {
public:
    static constexpr int kCourses = 16;

    InstrumentTuningDlg(nTuning& tuning, int program, QWidget* parent = nullptr);
    // The preview stops with the dialog.
    ~InstrumentTuningDlg() override;

    // The standard tunings: button caption, tuning text, tablature lines.
    struct Standard {
        const char* caption;
        const char* text;
        int lines;
    };
    static const std::array<Standard, 6>& Standards();

    void Modify();
    void Play();
    void Stop();
    void ApplyStandard(int index);
    // Course button: the string pitch editor for one course.
    void EditCourse(int course);

    QLabel* CourseText(int course) const { return m_courses[size_t(course)]; }
    QLineEdit* TuningText() const { return m_text; }
    QSpinBox* Lines() const { return m_lines; }
    QSpinBox* Tempo() const { return m_tempo; }
    QCheckBox* Reverse() const { return m_reverse; }
    QCheckBox* LowerTuning() const { return m_lower; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int result) override;

private:
    void Refresh();

    nTuning& m_tuning;
    int m_program;
    std::array<QLabel*, kCourses> m_courses{};
    std::array<QPushButton*, kCourses> m_buttons{};
    QLineEdit* m_text = nullptr;
    QSpinBox* m_lines = nullptr;
    QSpinBox* m_tempo = nullptr;
    QCheckBox* m_reverse = nullptr;
    QCheckBox* m_lower = nullptr;
};
