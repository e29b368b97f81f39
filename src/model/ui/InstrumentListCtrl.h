#pragma once
// The report list of instrument definitions that the instrument database
// and preset dialogs show: name (with the family's picture), tuning, tab
// style, font, MIDI patch, ornaments, flags and flag links.
#include "framework/core/Arrays.h"

#include <QTreeWidget>

class CInstrumentDlg;

class CInstrumentListCtrl : public QTreeWidget {
public:
    explicit CInstrumentListCtrl(QWidget* parent = nullptr);
    // The eight columns and the family pictures.
    void Setup();
    // A row for the definition at row (appended when row is outside the
    // list); the row keeps the definition as its data.
    void AddInstrument(CInstrumentDlg& definition, int row);
    // Every definition of the family, all of them for -1, in their order.
    void AddInstrumentsOfFamily(const CObjectArray<CInstrumentDlg>& definitions, int family);
    // The definition of a row, or null.
    CInstrumentDlg* Definition(int row) const;
};
