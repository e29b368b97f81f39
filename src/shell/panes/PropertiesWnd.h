#pragma once
// The "Properties" pane: the active document's settings and its current
// section's, grouped under headings in a tree of property rows, each value
// edited in place and written straight back into the document.
#include "framework/ui/CommandRouter.h"

#include <QDockWidget>
#include <QStyledItemDelegate>
#include <QVariant>

class CDocumentSettings;
class CPellarkDoc;
class CSystemArray;
class QComboBox;
class QSortFilterProxyModel;
class QStandardItem;
class QStandardItemModel;
class QToolBar;
class QTreeView;

// The table's rows by identifier.
namespace prop {
enum Row {
    kDocumentTitle = 0,
    kDocumentComposer,
    kDocumentEditor,
    kHorizontalCursor,
    kLeftMargin,
    kTopMargin,
    kRightMargin,
    kBottomMargin,
    kSectionPageBreaks,
    kProportionalSpacing,
    kBarNumbersInside,
    kPageOrientation,
    kSectionTitle,
    kComposer,
    kGlobalAuthor,
    kSubTitle,
    kTitleFont,
    kComposerFont,
    kSubTitleFont,
    kKeyDescription,
    kKeyName,
    kAlterationsType,
    kAlterations,
    kMinor,
    kBeats,
    kBeatValue,
    kTempo,
    kMovement,
    kBarNumberOffset,
    kStavesPerPage,
    kClefLeftOffset,
    kResetOffset,
    kMidiRepeats,
    kExcludeFromContents,
    kPageBreakAfter,
    kRowCount
};
enum class Kind { kText, kNumber, kChoice, kCheck, kFont };

// Item data of a row's value cell.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kKindRole = Qt::UserRole + 2;

// What a row shows of the document, and what an edit of it writes back
// (numbers masked to their field's width, as the fields hold them).
QVariant ReadValue(int row, const CSystemArray& section, const CDocumentSettings& settings);
// False for the rows that write nothing.
bool WriteValue(int row, const QVariant& value, CSystemArray& section, CDocumentSettings& settings);
} // namespace prop

// The editors of the value column: a line, a spin box within the row's
// range, an editable list of the row's choices.
class CPropertyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

class CPropertiesWnd : public QDockWidget, public CCmdTarget {
public:
    explicit CPropertiesWnd(QWidget* parent = nullptr);

    QTreeView* Tree() const { return m_view; }
    QToolBar* ToolBar() const { return m_toolbar; }
    QComboBox* Objects() const { return m_objects; }
    QStandardItemModel* Model() const { return m_model; }
    // The value cell of a row of the table.
    QStandardItem* ValueItem(int row) const { return m_values[row]; }
    QStandardItem* NameItem(int row) const { return m_names[row]; }
    QStandardItem* InstrumentsGroup() const { return m_instruments; }

    // Every row from the document's current section and settings; none
    // (the document closed) makes edits go nowhere.
    void UpdateFromDocument(CPellarkDoc* doc);
    CPellarkDoc* Document() const { return m_doc; }
    // Called after each edit was written, for the frame to redraw.
    std::function<void()> onChanged;
    // Runs a command of the window ("Document settings").
    std::function<void(int id)> runCommand;
    // A font row's font dialog.
    void ChooseRowFont(int row);

private:
    void Build();
    void RegisterCommands();
    void OnPropertyChanged(QStandardItem* item);
    void OnExpandAll();
    void OnSort();
    bool IsSorted() const;
    void OnDocumentProperties();

    QComboBox* m_objects = nullptr;
    QToolBar* m_toolbar = nullptr;
    QTreeView* m_view = nullptr;
    QStandardItemModel* m_model = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
    QStandardItem* m_names[prop::kRowCount] = {};
    QStandardItem* m_values[prop::kRowCount] = {};
    QStandardItem* m_instruments = nullptr;
    CPellarkDoc* m_doc = nullptr;
    int m_expandAll = 1;
    bool m_updating = false;
};
